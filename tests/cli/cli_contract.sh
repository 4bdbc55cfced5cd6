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
  expect 0 "Formula: " -- info "$f"
done
expect 0 "Formula: C8H10N4O2" -- info "$examples/caffeine.mol"
expect 1 "cannot read /etc/hostname" -- info /etc/hostname
expect 2 "convert takes IN and OUT" -- convert "$examples/caffeine.mol"
out=$(mktemp -d)
expect 0 "Wrote 24 atoms and 25 bonds" -- convert "$examples/caffeine.mol" "$out/c.mol"
cmp -s "$examples/caffeine.mol" "$out/c.mol" || { echo "FAIL: convert changed a .mol file"; fail=1; }
expect 1 "cannot write /nonexistent-vexa/c.mol" -- convert "$examples/caffeine.mol" /nonexistent-vexa/c.mol
printf 'ATOM      1  CA  GLY A   1       1.000   2.000   3.000  1.00  0.00           C\n' >"$out/one.pdb"
expect 0 "Atoms:   1" -- info "$out/one.pdb"
expect 0 "Wrote 1 atoms" -- convert "$out/one.pdb" "$out/one.mol"
expect 1 "cannot import /nonexistent/x.pdb" -- info /nonexistent/x.pdb
rm -rf "$out"

if [[ $fail -eq 0 ]]; then echo "cli contract: all passed"; fi
exit $fail
