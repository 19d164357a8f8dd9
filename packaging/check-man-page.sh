#!/bin/sh
# The man page ($2) against the program ($1): every option of --help appears in it, and its
# EXIT STATUS section lists exactly the statuses that --help lists.
set -eu
help=$("$1" --help)
page=$(sed 's/\\-/-/g' "$2")
status=0

for option in $(echo "$help" | grep -o -- '^ *--[a-z-]*' | sort -u); do
  echo "$page" | grep -q -- "$option" || { echo "the man page lacks $option"; status=1; }
done

from_help=$(echo "$help" | sed -n '/^Exit status:/,/^$/p' | grep -o '^  [0-9][0-9]*' |
            tr -d ' ' | sort -n | tr '\n' ' ')
from_page=$(echo "$page" | sed -n '/^\.SH "EXIT STATUS"/,/^\.SH/p' | grep -o '^\.B [0-9][0-9]*' |
            cut -c4- | sort -n | tr '\n' ' ')
if [ -z "$from_help" ] || [ "$from_help" != "$from_page" ]; then
  echo "exit statuses: --help lists '$from_help', the man page '$from_page'"
  status=1
fi
exit $status
