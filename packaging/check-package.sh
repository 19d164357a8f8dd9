#!/bin/sh
# Unpacks the Debian package in folder $1 into a temporary root, checks what it must hold (the
# README and every docs/ page and picture of the source tree $2 among it, as they are there), and
# runs its quorsel-cli on the worked examples of the pages it installs with tests/readme-examples.sh.
set -eu
deb=$(ls "$1"/*.deb)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
doc=$root/usr/share/doc/quorsel
tests=$(dirname "$0")/../tests

status=0
for file in usr/bin/quorsel-cli usr/share/man/man1/quorsel-cli.1.gz \
            usr/share/doc/quorsel/copyright usr/share/doc/quorsel/README.md; do
  [ -f "$root/$file" ] || { echo "missing from the package: /$file"; status=1; }
done
for page in "$2"/docs/*.md "$2"/docs/*.png; do
  cmp -s "$page" "$doc/docs/${page##*/}" ||
    { echo "not in the package as in the source: /usr/share/doc/quorsel/docs/${page##*/}"; status=1; }
done
# The README's LICENSE is the system's GPL-3, the licence's own text.
link=$(readlink "$doc/LICENSE" || true)
[ "$link" = ../../common-licenses/GPL-3 ] ||
  { echo "/usr/share/doc/quorsel/LICENSE leads to '$link', not ../../common-licenses/GPL-3"; status=1; }
cmp -s "$2/LICENSE" /usr/share/common-licenses/GPL-3 ||
  { echo "LICENSE is not the text of /usr/share/common-licenses/GPL-3"; status=1; }
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in
  *libc6*) ;;
  *) echo "Depends lacks the C library, so it was not computed: '$depends'"; status=1 ;;
esac

# The links of the installed pages, with the LICENSE link made whole as the system has it.
ln -sf /usr/share/common-licenses/GPL-3 "$doc/LICENSE"
bash "$tests/doc-links.sh" "$doc" || status=1
# The worked examples of the README and the docs/ pages, with the package's quorsel-cli.
bash "$tests/readme-examples.sh" "$doc" "$root/usr/bin/quorsel-cli" || status=1
exit $status
