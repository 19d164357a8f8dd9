#!/bin/sh
# Makes the README's screenshots again: runs the desktop program under a virtual X server with a
# small window manager, fills the boxes, calculates, opens the chart on each of its tabs, counts
# three files of the fortunes package (when it is installed) and saves the windows as PNG files
# next to this script.
# Needs the Debian packages xvfb, openbox, xdotool and imagemagick.
# Usage: docs/make-screenshots.sh [build folder, default build]
set -eu

docs=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$docs/../build}" && pwd)

if [ -z "${QUORSEL_SCREENSHOT_DISPLAY:-}" ]; then
  exec env QUORSEL_SCREENSHOT_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build"
fi

# Figures in the English way of writing numbers, whatever the machine's settings.
export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8

openbox >/dev/null 2>&1 &
wm=$!
# A window mapped before openbox has taken the screen may never be shown: wait until it has
# announced its desktops.
tries=0
until xdotool get_num_desktops >/dev/null 2>&1; do
  tries=$((tries + 1))
  [ "$tries" -lt 100 ] || { echo "openbox did not start" >&2; exit 1; }
  sleep 0.1
done
"$build/Quorsel" &
program=$!
trap 'kill $program $wm 2>/dev/null || true' EXIT

main=$(xdotool search --sync --onlyvisible --name '^Quorsel$' | head -n 1)
xdotool windowmove "$main" 20 20
sleep 1

# Clicks at a point of the main window (its client area's coordinates) and types a text there.
fill() {
  xdotool mousemove --window "$main" "$1" "$2" click 1
  xdotool key --clearmodifiers ctrl+a BackSpace
  [ -z "$3" ] || xdotool type --delay 20 "$3"
}
# The current corpus, then the planned size and frequency: how many types occur 3 times or more
# in a corpus of 150 million tokens?
fill 40 56 100000000
fill 200 56 2000000
fill 340 56 1000000
fill 60 185 150000000
fill 40 262 ""
fill 200 262 3
xdotool mousemove --window "$main" 200 100 click 1
sleep 4  # the calculation: some 50 million steps

xdotool mousemove --window "$main" 395 326 click 1
chart=$(xdotool search --sync --onlyvisible --name '^Chart$' | head -n 1)
xdotool windowmove "$chart" 540 20
sleep 1
# The value under the mouse, in the middle of the growth view.
xdotool mousemove --window "$chart" 360 200
sleep 1

import -frame -window "$main" "$docs/main-window.png"
import -frame -window "$chart" "$docs/chart-growth.png"
xdotool mousemove --window "$chart" 120 17 click 1  # the Spectrum tab
xdotool mousemove --window "$chart" 200 250
sleep 1
import -frame -window "$chart" "$docs/chart-frequencies.png"

# Count…: three files of Debian's fortunes package, through the dialog's file dialog.
fortunes=/usr/share/games/fortunes
if [ -f "$fortunes/fortunes" ] && [ -f "$fortunes/literature" ] && [ -f "$fortunes/riddles" ]; then
  xdotool mousemove --window "$main" 339 326 click 1
  count=$(xdotool search --sync --onlyvisible --name '^Count a corpus$' | head -n 1)
  xdotool windowmove "$count" 20 420
  sleep 0.5
  # The dialog opens empty with Add files… focused, and Count takes the focus once files are in.
  xdotool key Return
  xdotool search --sync --onlyvisible --name '^Add files$' >/dev/null
  sleep 1
  xdotool type --delay 5 "\"$fortunes/fortunes\" \"$fortunes/literature\" \"$fortunes/riddles\""
  xdotool key Return
  sleep 1
  import -frame -window "$count" "$docs/count-dialog.png"
  xdotool key Return
  sleep 4
  xdotool mousemove --window "$chart" 175 17 click 1  # the Check tab
  sleep 1
  import -frame -window "$chart" "$docs/chart-check.png"
  echo "Written: $docs/count-dialog.png $docs/chart-check.png"
fi
echo "Written: $docs/main-window.png $docs/chart-growth.png $docs/chart-frequencies.png"
