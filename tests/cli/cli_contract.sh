#!/usr/bin/env bash
# Checks vexa-cli's exit codes and messages: 0 success, 1 unreadable file, 2 usage error.
set -u
cli=$1
examples=$2
fail=0

expect() {  # expect CODE PATTERN -- ARGS...
  local code=$1 pattern=$2
  shift 3
  local out rc
  out=$("$cli" "$@" 2>&1)
  rc=$?
  if [[ $rc -ne $code ]] || ! grep -q -- "$pattern" <<<"$out"; then
    echo "FAIL: vexa-cli $* -> exit $rc (want $code), output:"
    echo "$out"
    fail=1
  fi
}

expect 0 "Usage: vexa-cli" -- --help
expect 0 "vexa-cli [0-9]" -- --version
expect 2 "no command given" --
expect 2 "unknown command 'frobnicate'" -- frobnicate
expect 2 "info takes one FILE" -- info
expect 1 "cannot read /nonexistent/x.mol: file not found" -- info /nonexistent/x.mol
expect 1 "access denied" -- info /
for f in "$examples"/*.mol; do
  expect 0 "elements:   99" -- info "$f"
done

if [[ $fail -eq 0 ]]; then echo "cli contract: all passed"; fi
exit $fail
