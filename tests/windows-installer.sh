#!/bin/bash
# Tests the Windows Installer package in a fresh Wine prefix, with nothing else on Wine's path: a
# silent per-user installation holds the ZIP's files, a Start menu shortcut with the icon, an
# entry in the list of programs with publisher, version and icon, and quorsel-cli.exe on the
# user's PATH, where a new console finds it to compute the README's first example and count a
# file named in Czech; the README's links lead to the docs/ pages and pictures installed with it;
# the same version again and a newer build upgrade in place, an older one stops; a silent
# uninstallation leaves none of it behind; then the same per machine (ALLUSERS=1). The newer build is the package with a raised version and new product and package
# codes (msibuild).
# Needs wine, unzip and msitools (Debian packages).
# Usage: tests/windows-installer.sh MSI ZIP
set -euo pipefail

msi=$(realpath "$1")
zip=$(realpath "$2")
source=$(realpath "$(dirname "$0")/..")
icon=$source/resources/quorsel.ico
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= LC_ALL=C.UTF-8
unset WINEPATH
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "windows-installer: $*" >&2
  failures=$((failures + 1))
}

wine wineboot </dev/null >/dev/null 2>&1
profile=$WINEPREFIX/drive_c/users/$(id -un)
folder=$profile/AppData/Local/Programs/Quorsel
shortcut="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quorsel.lnk"
version=$(msiinfo export "$msi" Property | tr -d '\r' | awk -F '\t' '$1 == "ProductVersion" { print $2 }')
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# Runs msiexec with its arguments and a log, silently; prints the exit status.
msiexec() {
  local status=0
  wine msiexec "$@" /qn /L*v "$(winepath -w "$work/msiexec.log" 2>/dev/null)" </dev/null \
    >/dev/null 2>&1 || status=$?
  echo "$status"
}
windows_path() { winepath -w "$1" 2>/dev/null; }
# The products in Wine's list of installed programs named Quorsel, one "CODE|||NAME" a line.
listed() { wine uninstaller --list 2>/dev/null | tr -d '\r' | grep '|||Quorsel$' || true; }
# The data of the registry values named NAME that reg query ARGUMENTS... lists.
reg_value() {
  local name=$1
  shift
  wine reg query "$@" 2>/dev/null | tr -d '\r' |
    awk -v name="$name" '$1 == name { sub(/^ *[^ ]+ +[^ ]+ +/, ""); print }'
}
# A value of the programs-list entry of product CODE.
entry_value() { reg_value "$2" "$uninstall\\$1" /v "$2"; }
# The user's PATH in the registry, where a new console takes it from.
user_path() { reg_value PATH 'HKCU\Environment' /v PATH; }
# Runs a command line in a new console in C:\, as a user would after the installation. Under Wine
# a process now and then dies before it prints anything: a console that printed nothing is run
# once more, and named.
console() {
  local output
  output=$(cd "$WINEPREFIX/drive_c" && wine cmd /c "$@" </dev/null 2>&1 | tr -d '\r')
  if [ -z "$output" ]; then
    echo "windows-installer: run again, as it printed nothing: $*" >&2
    output=$(cd "$WINEPREFIX/drive_c" && wine cmd /c "$@" </dev/null 2>&1 | tr -d '\r')
  fi
  printf '%s\n' "$output"
}

# The installation, per user.
status=$(msiexec /i "$(windows_path "$msi")")
[ "$status" = 0 ] || fail "msiexec /i exited with status $status"
unzip -q "$zip" -d "$work/zip"
unpacked=$(dirname "$(find "$work/zip" -name quorsel-cli.exe | head -n 1)")
if ! diff -r "$unpacked" "$folder" >"$work/diff" 2>&1; then
  fail "the installed folder differs from the ZIP:"
  head -n 20 "$work/diff" >&2
fi
for file in Quorsel.exe quorsel-cli.exe README.md LICENSE; do
  [ -f "$folder/$file" ] || fail "$file is not installed beside the program"
done
# The pages the README links to, and their pictures, where its links lead.
for page in "$source"/docs/*.md "$source"/docs/*.png; do
  cmp -s "$page" "$folder/docs/${page##*/}" ||
    fail "docs/${page##*/} is not installed as it is in the source"
done
if ! bash "$source/tests/doc-links.sh" "$folder" >"$work/links" 2>&1; then
  fail "a link of the installed pages leads nowhere:"
  grep -v ' links checked$' "$work/links" >&2
fi

[ -f "$shortcut" ] || fail "no Start menu shortcut"
if [ -f "$shortcut" ]; then
  target=$(windows_path "$folder/Quorsel.exe")
  strings -a "$shortcut" | grep -qxF "$target" || fail "the shortcut does not start $target"
  strings -a -el "$shortcut" | grep -q 'quorsel\.ico$' || fail "the shortcut has no icon"
fi

product=$(listed | cut -d '|' -f 1)
if [ -z "$product" ]; then
  fail "Quorsel is not in the list of installed programs"
else
  publisher=$(entry_value "$product" Publisher)
  [ "$publisher" = "The Quorsel authors" ] || fail "the programs list names publisher '$publisher'"
  shown=$(entry_value "$product" DisplayVersion)
  [ "$shown" = "$version" ] || fail "the programs list shows version '$shown', not $version"
  product_icon=$(reg_value ProductIcon 'HKCU\Software\Microsoft\Installer\Products' /s)
  if [ -z "$product_icon" ]; then
    fail "the programs-list entry has no icon"
  elif ! cmp -s "$(winepath -u "$product_icon" 2>/dev/null)" "$icon"; then
    fail "the programs-list icon $product_icon is not Quorsel's"
  fi
fi
echo "windows-installer: installed $version into $(windows_path "$folder"), listed as $product"

entry="$(windows_path "$folder")\\"
case ";$(user_path);" in
*";$entry;"*) ;;
*) fail "quorsel-cli.exe's folder is not on the user's PATH ('$(user_path)')" ;;
esac
result=$(console quorsel-cli.exe --tokens=100000000 --types=2000000 --hapax=1000000 \
  --planned-types=2100000 --times=1 || true)
[ "$result" = 110250001 ] || fail "a new console's quorsel-cli.exe printed '$result', not 110250001"
mkdir -p "$WINEPREFIX/drive_c/korpus"
printf 'a b b c\r\n' >"$WINEPREFIX/drive_c/korpus/Příliš žluťoučký kůň.txt"
counted=$(console quorsel-cli.exe --count 'C:\korpus\Příliš žluťoučký kůň.txt' || true)
[ "$counted" = "--tokens=4 --types=3 --hapax=2" ] ||
  fail "the count of a file named in Czech printed '$counted'"

# The same package again, the same version built again, then a newer one: each replaces what is
# installed, which stays one entry in the list of programs.
newer=${version%.*}.$((${version##*.} + 1))
guid() { tr '[:lower:]' '[:upper:]' </proc/sys/kernel/random/uuid; }
# Writes a copy of the package with the version given and new product and package codes.
rebuild() {
  cp "$msi" "$2"
  msibuild "$2" -s "Quorsel $1" "The Quorsel authors" "x64;1033" "{$(guid)}"
  msibuild "$2" -q "UPDATE \`Property\` SET \`Value\` = '$1' WHERE \`Property\` = 'ProductVersion'" \
    -q "UPDATE \`Property\` SET \`Value\` = '{$(guid)}' WHERE \`Property\` = 'ProductCode'"
}
rebuild "$version" "$work/same.msi"
rebuild "$newer" "$work/newer.msi"
for package in "$msi:$version" "$work/same.msi:$version" "$work/newer.msi:$newer"; do
  status=$(msiexec /i "$(windows_path "${package%:*}")")
  [ "$status" = 0 ] || fail "installing $(basename "${package%:*}") over $version exited with $status"
  entries=$(listed)
  if [ "$(echo "$entries" | grep -c .)" != 1 ]; then
    fail "after $(basename "${package%:*}") the programs list holds: $entries"
  elif [ "$(entry_value "${entries%%|*}" DisplayVersion)" != "${package##*:}" ]; then
    fail "after $(basename "${package%:*}") the programs list shows $(entry_value "${entries%%|*}" DisplayVersion)"
  fi
  [ -f "$folder/quorsel-cli.exe" ] || fail "after $(basename "${package%:*}") quorsel-cli.exe is gone"
done
echo "windows-installer: $version again, $version rebuilt and $newer each upgraded in place"

# Wine's msiexec logs no launch condition's message: the log shows the newer product found, and
# the package holds the condition on it with its message.
status=$(msiexec /i "$(windows_path "$msi")")
[ "$status" != 0 ] || fail "installing $version over $newer succeeded"
newer_code=$(listed | cut -d '|' -f 1)
grep -q "QUORSEL_NEWER_FOUND = $newer_code" "$work/msiexec.log" ||
  fail "installing $version over $newer did not find $newer_code"
msiinfo export "$msi" LaunchCondition | tr -d '\r' |
  grep -qxF "$(printf 'NOT QUORSEL_NEWER_FOUND\tA newer version of Quorsel is already installed. Remove it first to install this one.')" ||
  fail "the package does not say that a newer version is installed"
[ "$(entry_value "$(listed | cut -d '|' -f 1)" DisplayVersion)" = "$newer" ] ||
  fail "installing $version over $newer changed what is installed"
echo "windows-installer: $version over $newer stopped with status $status"

# The uninstallation leaves nothing behind: by the product code, as the list of programs removes
# it.
status=$(msiexec /x "$newer_code")
[ "$status" = 0 ] || fail "msiexec /x exited with status $status"
if [ -e "$folder" ]; then
  fail "left behind: $(find "$folder" | head -n 5)"
fi
[ ! -e "$shortcut" ] || fail "the Start menu shortcut is left behind"
[ -z "$(listed)" ] || fail "the programs list still holds $(listed)"
case $(user_path) in
*Quorsel*) fail "the user's PATH still names Quorsel: $(user_path)" ;;
esac
left=$(console quorsel-cli.exe --version || true)
case $left in
*"quorsel-cli $version"*) fail "a new console still finds quorsel-cli.exe: $left" ;;
esac
echo "windows-installer: the uninstallation left no file, shortcut, PATH entry or programs-list entry"

# Per machine, as an administrator installs it (Wine runs every program elevated), and removed as
# the README says, by the package file.
machine_folder=$WINEPREFIX/drive_c/Program\ Files/Quorsel
system_path() {
  reg_value PATH 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH
}
status=$(msiexec /i "$(windows_path "$msi")" ALLUSERS=1)
[ "$status" = 0 ] || fail "msiexec /i ALLUSERS=1 exited with status $status"
diff -r "$unpacked" "$machine_folder" >/dev/null 2>&1 ||
  fail "the per-machine installation is not the ZIP's files in $(windows_path "$machine_folder")"
case $(system_path) in
*"$(windows_path "$machine_folder")"*) ;;
*) fail "quorsel-cli.exe's folder is not on the system's PATH ('$(system_path)')" ;;
esac
result=$(console quorsel-cli.exe --tokens=100000000 --types=2000000 --hapax=1000000 \
  --planned-types=2100000 --times=1 || true)
[ "$result" = 110250001 ] || fail "per machine, quorsel-cli.exe printed '$result', not 110250001"
status=$(msiexec /x "$(windows_path "$msi")" ALLUSERS=1)
[ "$status" = 0 ] || fail "msiexec /x of the per-machine installation exited with status $status"
[ ! -e "$machine_folder" ] || fail "left behind per machine: $(find "$machine_folder" | head -n 5)"
case $(system_path) in
*Quorsel*) fail "the system's PATH still names Quorsel: $(system_path)" ;;
esac
[ -z "$(listed)" ] || fail "the programs list still holds $(listed)"
echo "windows-installer: per machine, installed into $(windows_path "$machine_folder") and removed"
[ "$failures" -eq 0 ]
