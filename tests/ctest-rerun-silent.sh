#!/usr/bin/env bash
# Runs CTest in the current folder with the given arguments; a test that failed without printing
# anything at all never started (under Wine a test process now and then dies before its main) and
# is run once more. Any other failure fails the run, and so does a silent one that fails again.
# The tests that were run again are named.
#
#   tests/ctest-rerun-silent.sh [CTEST ARGUMENTS...]
set -uo pipefail

junit=$(mktemp)
trap 'rm -f "$junit"' EXIT
ctest --output-on-failure --output-junit "$junit" "$@" && exit 0

# Each failed test of CTest's JUnit report, then "silent" or "printed".
failed=$(awk '
  /<testcase / {
    name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
    failed = ($0 ~ /status="fail"/); printed = 0; next
  }
  /<system-out>/ {
    text = $0; sub(/.*<system-out>/, "", text); sub(/<\/system-out>.*/, "", text)
    if (text ~ /[^ \t]/) printed = 1
    inside = ($0 !~ /<\/system-out>/); next
  }
  inside { if ($0 ~ /<\/system-out>/) { inside = 0; sub(/<\/system-out>.*/, "") } if ($0 ~ /[^ \t]/) printed = 1; next }
  /<\/testcase>/ { if (failed) print name, (printed ? "printed" : "silent"); failed = 0 }
' "$junit")
if [ -z "$failed" ] || printf '%s\n' "$failed" | grep -qv ' silent$'; then
  exit 1
fi
silent=$(printf '%s\n' "$failed" | sed 's/ silent$//')
echo "Failed without any output, so never started; run once more:" $silent
pattern=$(printf '%s\n' "$silent" | sed 's/[][\\.^$*+?(){}|]/\\&/g' | paste -sd'|')
ctest --output-on-failure -R "^($pattern)\$" && echo "Passed when run again:" $silent
