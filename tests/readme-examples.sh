#!/usr/bin/env bash
# Runs the README's worked examples with a given quorsel-cli, in a scratch folder in which
# build/quorsel-cli runs that program (an emulator and its arguments first, if need be):
#
#   tests/readme-examples.sh README COMMAND...
#
# Each "$ command" (continued over lines that end in "\") must print the indented lines below
# it, up to the next "$" line or the end of the block; "$ cat FILE" with lines below it gives
# FILE those lines instead of running. CR LF and LF count as the same line end.
set -euo pipefail
readme=$1
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build"
{
  echo '#!/usr/bin/env bash'
  echo 'set -o pipefail'
  printf '%q ' "$@"
  echo '"$@" | tr -d "\r"'
} >"$work/build/quorsel-cli"
chmod +x "$work/build/quorsel-cli"

awk -v dir="$work" '
  function flush() {
    if (command == "") return
    n++
    if (command ~ /^cat [^ ]+$/) {
      file = substr(command, 5)
      printf "%s", output > (dir "/" file); close(dir "/" file)
    } else {
      printf "%s\n", command > (dir "/cmd." n); close(dir "/cmd." n)
      printf "%s", output > (dir "/out." n); close(dir "/out." n)
    }
    command = ""; output = ""
  }
  /^    \$ / { flush(); line = substr($0, 7); continuing = (line ~ /\\$/); command = line; next }
  continuing { command = command "\n" $0; continuing = ($0 ~ /\\$/); next }
  /^    / && command != "" { output = output substr($0, 5) "\n"; next }
  { flush() }
  END { flush(); print n > (dir "/.count") }
' "$readme"
ls "$work"/cmd.* >/dev/null 2>&1 || { echo "no worked example found in $readme"; exit 1; }

# In the README's order: an example may read what one before it wrote. The "$ cat" files are
# numbered among them but written at once.
status=0
for n in $(seq 1 "$(cat "$work/.count")"); do
  cmd="$work/cmd.$n"
  [ -f "$cmd" ] || continue
  expected="$work/out.$n"
  got=$(cd "$work" && sh "$cmd" 2>/dev/null) || true
  if [ "$got" = "$(cat "$expected")" ]; then
    echo "ok: $(head -n 1 "$cmd")"
  else
    echo "FAILED: $(cat "$cmd")"
    echo "  printed:  $got"
    echo "  expected: $(cat "$expected")"
    status=1
  fi
done
exit $status
