#!/usr/bin/env bash
# Runs CTest in the current folder with the given arguments. A test that failed without printing
# anything at all never started (under Wine a test process now and then dies before its main),
# and one whose every failure is a program that could not be started (the process runner's
# message "test process not started: ", under Wine "CreateProcess ... failed, error 1359")
# failed before the code it tests ran: such tests are run once more. Any other failure fails the
# run, and so does a test run again that fails again. The tests that were run again are named.
#
#   tests/ctest-rerun-silent.sh [CTEST ARGUMENTS...]
set -uo pipefail

junit=$(mktemp)
trap 'rm -f "$junit"' EXIT
ctest --output-on-failure --output-junit "$junit" "$@" && exit 0

# Each failed test of CTest's JUnit report, then "silent", "not-started" or "printed". GoogleTest
# writes each failure as a line ending in ": Failure" and its message on the next line.
failed=$(awk '
  function verdict() {
    if (!printed) return "silent"
    if (failures > 0 && notStarted == failures) return "not-started"
    return "printed"
  }
  function look(text) {
    if (text ~ /[^ \t]/) printed = 1
    if (afterFailure && index(text, "test process not started: ")) notStarted++
    afterFailure = (text ~ /: Failure[ \t\r]*$/)
    if (afterFailure) failures++
  }
  /<testcase / {
    name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
    failed = ($0 ~ /status="fail"/); printed = 0; failures = 0; notStarted = 0; afterFailure = 0
    next
  }
  /<system-out>/ {
    text = $0; sub(/.*<system-out>/, "", text)
    inside = (text !~ /<\/system-out>/); sub(/<\/system-out>.*/, "", text)
    look(text); next
  }
  inside {
    text = $0
    if (text ~ /<\/system-out>/) { inside = 0; sub(/<\/system-out>.*/, "", text) }
    look(text); next
  }
  /<\/testcase>/ { if (failed) print name, verdict(); failed = 0 }
' "$junit")
if [ -z "$failed" ] || printf '%s\n' "$failed" | grep -qv ' \(silent\|not-started\)$'; then
  exit 1
fi
silent=$(printf '%s\n' "$failed" | sed -n 's/ silent$//p')
notStarted=$(printf '%s\n' "$failed" | sed -n 's/ not-started$//p')
[ -z "$silent" ] || echo "Failed without any output, so never started; run once more:" $silent
[ -z "$notStarted" ] ||
  echo "Failed only because a process could not be started; run once more:" $notStarted
again=$(printf '%s\n' $silent $notStarted)
pattern=$(printf '%s\n' "$again" | sed 's/[][\\.^$*+?(){}|]/\\&/g' | paste -sd'|')
ctest --output-on-failure -R "^($pattern)\$" && echo "Passed when run again:" $again
