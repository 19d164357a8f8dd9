#!/usr/bin/env bash
# Runs the same pseudo-random calculations through two quorsel-cli programs and fails on the first
# difference in standard output, standard error or exit status. Used to hold the Windows build
# (run through Wine) to the native one:
#
#   tests/compare-front-ends.sh COUNT NATIVE-COMMAND -- OTHER-COMMAND
#
# Each command is a program and any arguments that run it (an emulator first). CR LF and LF
# count as the same line end. The cases are the same on every run: a fixed seed drives a
# linear congruential generator, and every calculation is small (at most a few million steps).
set -euo pipefail

count=$1
shift
native=()
while [ "$1" != -- ]; do native+=("$1"); shift; done
shift
other=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seed=20261215
draw() {  # r: the next pseudo-random number in [0, $1)
  seed=$(((seed * 1103515245 + 12345) % 2147483648))
  r=$(((seed / 65536) % $1))
}

# f: a figure as a user might type it: mostly a plain number, sometimes a fraction, an
# exponent, a leading minus, spaces, no number at all, or 0 (which reads as 1; $2 in its place
# where 1 would make the calculation long).
figure() {
  draw 20
  case $r in
    0) draw 10; f="$1.$r" ;;
    1) f="-$1" ;;
    2) f=" $1 " ;;
    3) f="${1}E0" ;;
    4) f="abc" ;;
    5) f=${2:-0} ;;
    *) f="$1" ;;
  esac
}

declare -A summary
for ((i = 0; i < count; i++)); do
  draw 30000; tokens=$((r + 1)); draw 100; tokens=$((tokens * (r + 1)))  # up to 3 * 10^6
  draw 40; types=$((tokens / (2 + r) + 1))
  draw 40; hapax=$((types * (40 + r) / 100 + 1))  # a hapax share from 0.4: quick growth
  draw 12; times=$((1 + r))
  args=()
  figure $tokens; args+=(--tokens="$f")
  figure $types; args+=(--types="$f")
  figure $hapax $hapax; args+=(--hapax="$f")
  draw 3; args+=(--mode=$r)
  draw 4
  case $r in
    0) draw 20; figure $((tokens + tokens / (1 + r))); args+=(--planned-tokens="$f" --times=$times) ;;
    1) draw 20; figure $((types + types / (10 + r))); args+=(--planned-types="$f" --times=1) ;;
    2) draw 5; args+=(--planned-tokens=$((tokens + tokens / (1 + r))))
       draw $types; args+=(--planned-types=$((1 + r))) ;;
    3) args+=(--planned-tokens=$((tokens * 2))) ;;  # one planned figure too few
  esac
  draw 40
  case $r in
    0) args+=(--mode=sometimes) ;;  # not understood
    1) args=(--tokens=1E200 --types=1E200 --hapax=1E200 --planned-tokens=1E200 --times=1) ;;
  esac

  "${native[@]}" "${args[@]}" </dev/null >"$work/native.out" 2>"$work/native.err" && status=0 ||
    status=$?
  "${other[@]}" "${args[@]}" </dev/null >"$work/other.out" 2>"$work/other.err" && otherStatus=0 ||
    otherStatus=$?
  for stream in out err; do
    sed 's/\r$//' "$work/other.$stream" >"$work/other.$stream.lf"
    if ! cmp -s "$work/native.$stream" "$work/other.$stream.lf"; then
      echo "case $i differs on std$stream: ${args[*]}" >&2
      diff "$work/native.$stream" "$work/other.$stream.lf" >&2 || true
      exit 1
    fi
  done
  if [ "$status" != "$otherStatus" ]; then
    echo "case $i: exit status $status, other $otherStatus: ${args[*]}" >&2
    exit 1
  fi
  summary[$status]=$((${summary[$status]:-0} + 1))
  [ -z "${VERBOSE:-}" ] || echo "$status ${args[*]}"
done
echo "$count calculations alike; exit statuses:$(for s in "${!summary[@]}"; do
  printf ' %s x%s' "$s" "${summary[$s]}"; done)"
