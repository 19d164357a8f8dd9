#!/usr/bin/env bash
# Runs the worked examples of FOLDER/README.md and of every FOLDER/docs/*.md page with a given
# quorsel-cli (FOLDER is the source tree, or the folder a package installs the pages into), each
# page in a scratch folder of its own in which build/quorsel-cli runs that program (an emulator
# and its arguments first, if need be):
#
#   tests/readme-examples.sh FOLDER COMMAND...
#
# Each "$ command" (continued over lines that end in "\") must print the indented lines below
# it, up to the next "$" line or the end of the block; "$ cat FILE" with lines below it gives
# FILE those lines instead of running. CR LF and LF count as the same line end. A page without
# examples is passed over; no example in any page fails, as it means the pages were not found.
set -euo pipefail
folder=$1
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  echo '#!/usr/bin/env bash'
  echo 'set -o pipefail'
  printf '%q ' "$@"
  echo '"$@" | tr -d "\r"'
} >"$work/quorsel-cli"
chmod +x "$work/quorsel-cli"

# Runs the examples of page $1 in the scratch folder $2; prints a line for each and adds the
# examples run to $run, those that failed to $failed.
run_page() {
  local page=$1 dir=$2 n cmd expected got
  mkdir -p "$dir/build"
  ln -s "$work/quorsel-cli" "$dir/build/quorsel-cli"
  awk -v dir="$dir" '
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
    END { flush(); print n + 0 > (dir "/.count") }
  ' "$page"

  # In the page's order: an example may read what one before it wrote. The "$ cat" files are
  # numbered among them but written at once.
  for n in $(seq 1 "$(cat "$dir/.count")"); do
    cmd="$dir/cmd.$n"
    [ -f "$cmd" ] || continue
    expected="$dir/out.$n"
    run=$((run + 1))
    got=$(cd "$dir" && sh "$cmd" 2>/dev/null) || true
    if [ "$got" = "$(cat "$expected")" ]; then
      echo "ok: $(head -n 1 "$cmd")"
    else
      echo "FAILED ($page): $(cat "$cmd")"
      echo "  printed:  $got"
      echo "  expected: $(cat "$expected")"
      failed=$((failed + 1))
    fi
  done
}

run=0
failed=0
pages=0
for page in "$folder/README.md" "$folder"/docs/*.md; do
  [ -f "$page" ] || continue
  pages=$((pages + 1))
  before=$run
  run_page "$page" "$work/page.$pages"
  [ "$run" -eq "$before" ] || echo "$page: $((run - before)) examples"
done
echo "$run examples in $pages pages, $failed failed"
[ "$run" -gt 0 ] || { echo "no worked example found in $folder/README.md or $folder/docs/"; exit 1; }
[ "$failed" -eq 0 ]
