#!/bin/bash
# Starts Quorsel.exe from the unpacked Windows ZIP, or installed by the Windows Installer package
# (msiexec /qn), in a fresh Wine prefix, with nothing else on Wine's path, under a virtual X
# server with openbox; types the README's first example into the boxes, clicks the button, reads
# the result back through the clipboard and opens the Chart window. A DLL missing from the
# package keeps the window from appearing: the check fails.
# Needs wine, xvfb, openbox, xdotool, xclip, unzip and imagemagick (Debian packages).
# Usage: tests/windows-real-window.sh ZIP|MSI [screenshot.png]
set -euo pipefail

zip=$(realpath "$1")
shot=${2:-}
[ -z "$shot" ] || shot=$(realpath "$shot")
if [ -z "${QUORSEL_REAL_WINDOW_DISPLAY:-}" ]; then
  exec env QUORSEL_REAL_WINDOW_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$zip" ${shot:+"$shot"}
fi

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
unset WINEPATH
program=
cleanup() {
  [ -z "$program" ] || kill "$program" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
  rm -rf "$work"
}
wm=
trap cleanup EXIT
. "$(dirname "$0")/start-openbox.sh"
wine wineboot </dev/null >/dev/null 2>&1
case $zip in
*.msi)
  status=0
  wine msiexec /i "$(winepath -w "$zip" 2>/dev/null)" /qn </dev/null >"$work/msiexec.log" 2>&1 ||
    status=$?
  if [ "$status" != 0 ]; then
    echo "windows-real-window: msiexec /i $zip exited with status $status" >&2
    cat "$work/msiexec.log" >&2
    exit 1
  fi
  where=$WINEPREFIX/drive_c
  ;;
*)
  unzip -q "$zip" -d "$work"
  where=$work
  ;;
esac
exe=$(find "$where" -name Quorsel.exe | head -n 1)
if [ -z "$exe" ]; then
  echo "windows-real-window: $zip put no Quorsel.exe anywhere" >&2
  exit 1
fi
folder=$(dirname "$exe")

(cd "$folder" && exec wine ./Quorsel.exe) >"$work/program.log" 2>&1 &
program=$!
main=$(timeout 120 xdotool search --sync --onlyvisible --name '^Quorsel$' | head -n 1) || true
if [ -z "$main" ]; then
  echo "windows-real-window: Quorsel.exe showed no window" >&2
  cat "$work/program.log" >&2
  exit 1
fi
sleep 2
xdotool windowmove "$main" 20 20
sleep 1
# Clicks at a point of the main window (its client area's coordinates) and types a text there.
fill() {
  xdotool mousemove --window "$main" "$1" "$2" click 1
  xdotool key ctrl+a BackSpace
  [ -z "$3" ] || xdotool type --delay 30 "$3"
}
fill 40 56 100000000
fill 200 56 2000000
fill 340 56 1000000
fill 60 185 ""
fill 40 262 2100000
fill 200 262 1
xdotool mousemove --window "$main" 200 100 click 1
result=
for _ in $(seq 60); do
  sleep 1
  xdotool mousemove --window "$main" 60 185 click 1
  xdotool key ctrl+a ctrl+c
  sleep 0.3
  result=$(timeout 5 xclip -o -selection clipboard 2>/dev/null || true)
  [ -z "$result" ] || break
done
[ -z "$shot" ] || import -window "$main" "$shot"
if [ "$result" != 110250001 ]; then
  echo "windows-real-window: the planned tokens box reads '$result', not 110250001" >&2
  exit 1
fi
xdotool mousemove --window "$main" 395 326 click 1
if ! timeout 30 xdotool search --sync --onlyvisible --name '^Chart$' >/dev/null; then
  echo "windows-real-window: the Chart window did not open" >&2
  exit 1
fi
echo "windows-real-window: Quorsel.exe computed 110250001 and opened its Chart window"
