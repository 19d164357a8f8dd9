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

examples=$(awk '
  /^ *\$ build\/quorsel-cli/ { sub(/^ *\$ build\/quorsel-cli/, ""); command = $0; open = 1; next }
  open && command ~ /\\$/ { sub(/\\$/, "", command); command = command $0; next }
  open { sub(/^ */, ""); print command "|" $0; open = 0 }
' "$2")
[ -n "$examples" ] || { echo "no worked example found in $2"; exit 1; }

echo "$examples" | {
  failed=0
  while IFS='|' read -r args expected; do
    # The README's examples are plain --name=value words, split here as a shell would.
    # shellcheck disable=SC2086
    got=$("$root/usr/bin/quorsel-cli" $args 2>/dev/null) || true
    if [ "$got" = "$expected" ]; then
      echo "ok: quorsel-cli$args -> $got"
    else
      echo "FAILED: quorsel-cli$args printed '$got', the README says '$expected'"
      failed=1
    fi
  done
  exit $failed
} || status=1
exit $status
