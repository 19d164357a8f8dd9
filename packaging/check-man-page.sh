#!/bin/sh
# The man page ($2) against the program ($1): every option of --help appears in it, its EXIT
# STATUS section lists exactly the statuses that --help lists, and each example
# "$ quorsel-cli ..." prints the line below it.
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

examples=$(echo "$page" | awk '/^\$ quorsel-cli / { sub(/^\$ quorsel-cli/, ""); args = $0; next }
                               args != "" { print args "|" $0; args = "" }')
[ -n "$examples" ] || { echo "the man page shows no example"; status=1; }
while IFS='|' read -r args expected; do
  # shellcheck disable=SC2086
  got=$("$1" $args 2>/dev/null) || true
  [ "$got" = "$expected" ] || { echo "quorsel-cli$args printed '$got', the page says '$expected'"; status=1; }
done <<EXAMPLES
$examples
EXAMPLES
exit $status
