#!/usr/bin/env bash
# The verdicts of tests/ctest-rerun-silent.sh on CTest runs of made-up tests, each printing what a
# GoogleTest test prints: which failures it runs once more, which fail the run.
#
#   tests/ctest-rerun-silent-test.sh tests/ctest-rerun-silent.sh
set -uo pipefail
script=$(realpath "$1")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A made-up test of a kind; every kind but not-started-always passes from its second run on, so
# that a failure run again by mistake turns the run into a success.
cat >"$work/fake.sh" <<'EOF'
kind=$1
state=$2
if [ -e "$state" ] && [ "$kind" != not-started-always ]; then
  echo "[ RUN      ] Fake.Test"
  echo "[       OK ] Fake.Test (1 ms)"
  exit 0
fi
: >"$state"
notStarted='C++ exception with description "test process not started: CreateProcess Z:\build-windows\quorsel-cli.exe failed, error 1359" thrown in the test body.'
case $kind in
  passes) echo "[       OK ] Fake.Test (1 ms)"; exit 0 ;;
  silent-once) exit 1 ;;
  not-started-once | not-started-always)
    printf '%s\n' "[ RUN      ] Fake.Test" "unknown file: Failure" "$notStarted" \
      "[  FAILED  ] Fake.Test (5 ms)" ;;
  fails)
    printf '%s\n' "[ RUN      ] Fake.Test" "CliTest.cpp:120: Failure" \
      "Expected equality of these values:" "  run.Status" "    Which is: 1" "  0" \
      "[  FAILED  ] Fake.Test (5 ms)" ;;
  fails-and-not-started)
    printf '%s\n' "[ RUN      ] Fake.Test" "CliTest.cpp:120: Failure" "Value of: ok" \
      "  Actual: false" "Expected: true" "unknown file: Failure" "$notStarted" \
      "[  FAILED  ] Fake.Test (5 ms)" ;;
  fails-printing-not-started)
    printf '%s\n' "[ RUN      ] Fake.Test" "$notStarted" "CliTest.cpp:120: Failure" \
      "Value of: ok" "  Actual: false" "Expected: true" "[  FAILED  ] Fake.Test (5 ms)" ;;
esac
exit 1
EOF

failures=0
# A run of made-up tests (their kinds, each test named after its kind): whether the script must
# pass or fail, a line its output must hold ("" for none) and a text it must not.
check() {
  local name=$1 verdict=$2 holds=$3 lacks=$4
  shift 4
  local folder="$work/$name"
  mkdir -p "$folder"
  for kind in "$@"; do
    printf 'add_test(%s "/bin/sh" "%s" "%s" "%s")\n' "${kind//-/_}" "$work/fake.sh" "$kind" \
      "$folder/$kind.ran" >>"$folder/CTestTestfile.cmake"
  done
  local output got=0
  output=$(cd "$folder" && "$script" 2>&1) || got=$?
  local problem=""
  if [ "$verdict" = pass ] && [ "$got" -ne 0 ]; then problem="failed with status $got"; fi
  if [ "$verdict" = fail ] && [ "$got" -eq 0 ]; then problem="passed"; fi
  if [ -n "$holds" ] && ! grep -qxF -- "$holds" <<<"$output"; then
    problem="$problem; no line \"$holds\""
  fi
  if [ -n "$lacks" ] && grep -qF -- "$lacks" <<<"$output"; then
    problem="$problem; a line with \"$lacks\""
  fi
  if [ -n "$problem" ]; then
    echo "FAILED: $name: $problem"
    printf '%s\n' "$output" | sed 's/^/  | /'
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}

check NotStartedOnceIsRunAgain pass "Passed when run again: not_started_once" "" not-started-once
check NotStartedOnceIsNamed pass \
  "Failed only because a process could not be started; run once more: not_started_once" "" \
  passes not-started-once
check NotStartedTwiceFails fail \
  "Failed only because a process could not be started; run once more: not_started_always" \
  "Passed when run again" not-started-always
check RealFailureBesideNotStartedFailsAtOnce fail "" "run once more" not-started-once fails
check RealFailureBeforeANotStartedOneFailsAtOnce fail "" "run once more" fails-and-not-started
check NotStartedTextOutsideAFailureIsNoneOfIt fail "" "run once more" fails-printing-not-started
check SilentAndNotStartedAreRunAgainTogether pass \
  "Passed when run again: silent_once not_started_once" "" silent-once not-started-once
check AllPassed pass "" "run once more" passes

[ "$failures" -eq 0 ]
