#!/usr/bin/env bash
# The desktop program end to end, on a virtual X display: start vexa with a model file,
# find the window named after the file, check that it shows a shaded picture, and quit
# with Ctrl+Q, which must end the program cleanly.
# Usage: vexa_e2e.sh VEXA MODEL-FILE
set -euo pipefail
vexa=$1
model=$2
here=$(dirname "$0")
work=$(mktemp -d)
pid=""
xvfb=""
trap 'kill $pid $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT

# Xvfb picks a free display itself and writes its number only once it takes
# connections, so parallel runs cannot race for one display. Without -noreset the server
# resets whenever its last client leaves, and the program's first connection fails when
# it comes during such a reset (after one of xdotool's searches).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.txt" &
xvfb=$!
for _ in $(seq 300); do
  [[ -s "$work/display" ]] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if [[ ! -s "$work/display" ]]; then
  echo "FAIL: Xvfb did not start"; cat "$work/xvfb.txt"; exit 1
fi
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
# A settings store of its own, so the test leaves the user's alone.
export XDG_CONFIG_HOME=$work/config

"$vexa" "$model" >"$work/out.txt" 2>&1 &
pid=$!

window=""
for _ in $(seq 150); do
  window=$(xdotool search --name "$(basename "$model")" 2>/dev/null | head -1 || true)
  [[ -n "$window" ]] && break
  sleep 0.1
done
if [[ -z "$window" ]]; then
  echo "FAIL: no window named after $model on $DISPLAY"; cat "$work/out.txt" "$work/xvfb.txt"; exit 1
fi
echo "window $window: $(xdotool getwindowname "$window")"

sleep 1.5  # the first picture
xwd -root -silent >"$work/screen.xwd"
python3 "$here/picture_check.py" "$work/screen.xwd"

xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+q
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: vexa did not quit on Ctrl+Q"; exit 1
fi
status=0
wait "$pid" || status=$?
if [[ $status -ne 0 ]]; then
  echo "FAIL: vexa ended with status $status"; cat "$work/out.txt"; exit 1
fi
echo "PASS: the window showed the model and vexa quit cleanly"
