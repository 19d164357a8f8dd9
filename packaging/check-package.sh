#!/bin/sh
# Unpacks the Debian package in folder $1 into a temporary root, checks what it must hold, and
# runs its quorsel-cli on the worked examples of the README ($2): each command
# "$ build/quorsel-cli ...", continued over lines that end in "\", must print the line below it.
set -eu
deb=$(ls "$1"/*.deb)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

status=0
for file in usr/bin/quorsel-cli usr/share/man/man1/quorsel-cli.1.gz \
            usr/share/doc/quorsel/copyright usr/share/doc/quorsel/README.md; do
  [ -f "$root/$file" ] || { echo "missing from the package: /$file"; status=1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in
  *libc6*) ;;
  *) echo "Depends lacks the C library, so it was not computed: '$depends'"; status=1 ;;
esac

# The README's worked examples, run in a scratch folder in which build/quorsel-cli is the
# package's program: each "$ command" (continued over lines that end in "\") must print the
# indented lines below it, up to the next "$" line or the end of the block; "$ cat FILE" with
# lines below it gives FILE those lines instead of running.
work=$(mktemp -d)
trap 'rm -rf "$root" "$work"' EXIT
mkdir -p "$work/build"
ln -s "$root/usr/bin/quorsel-cli" "$work/build/quorsel-cli"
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
  END { flush() }
' "$2"
ls "$work"/cmd.* >/dev/null 2>&1 || { echo "no worked example found in $2"; exit 1; }

for cmd in $(ls "$work"/cmd.* | sort -t. -k2 -n); do
  expected="$work/out.${cmd##*.}"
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
