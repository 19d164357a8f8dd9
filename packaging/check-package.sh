#!/bin/sh
# Unpacks the Debian package in folder $1 into a temporary root, checks what it must hold, and
# runs its quorsel-cli on the worked examples of the README and the docs/ pages of the source
# tree ($2) with tests/readme-examples.sh.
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

# The worked examples of the README and the docs/ pages, with the package's quorsel-cli.
"$(dirname "$0")/../tests/readme-examples.sh" "$2" "$root/usr/bin/quorsel-cli" || status=1
exit $status
