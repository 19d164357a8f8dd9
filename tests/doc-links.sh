#!/usr/bin/env bash
# Checks that every relative link of FOLDER/README.md and of the FOLDER/docs/*.md pages leads
# somewhere: its file exists beside the page that links it, and a "#part" names a heading of
# that page as GitHub turns headings into anchors (lower case, punctuation dropped, spaces made
# hyphens). FOLDER is the source tree or a folder the pages are installed into, so that a page or
# a picture the package leaves out is found.
#
#   tests/doc-links.sh FOLDER
set -euo pipefail
folder=$1

# The anchors of page $1, one a line.
anchors() {
  sed -n 's/^#\{1,6\} \{1,\}//p' "$1" |
    tr 'A-Z' 'a-z' | sed -e 's/[^a-z0-9 _-]//g' -e 's/ /-/g'
}

status=0
checked=0
for page in "$folder/README.md" "$folder"/docs/*.md; do
  [ -f "$page" ] || continue
  dir=$(dirname "$page")
  # Each link target of the page, as "LINE TARGET"; external addresses are not followed.
  while read -r line target; do
    case "$target" in
      http://* | https://* | mailto:*) continue ;;
    esac
    checked=$((checked + 1))
    path=${target%%#*}
    part=
    [ "$path" = "$target" ] || part=${target#*#}
    file=$page
    [ -z "$path" ] || file=$dir/$path
    if [ ! -e "$file" ]; then
      echo "$page:$line: $target: no file $file"
      status=1
    elif [ -n "$part" ] && ! anchors "$file" | grep -qxF -- "$part"; then
      echo "$page:$line: $target: no heading with the anchor #$part in $file"
      status=1
    fi
  done < <(grep -on '\]([^)[:space:]]*)' "$page" | sed 's/^\([0-9]*\):](\(.*\))$/\1 \2/')
done
echo "$checked links checked"
[ "$checked" -gt 0 ] || { echo "no link found in $folder/README.md or $folder/docs/"; exit 1; }
exit $status
