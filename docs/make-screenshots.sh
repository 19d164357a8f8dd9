#!/bin/sh
# Makes the screenshots of the README and docs/WINDOWS.md again: runs the desktop program under
# a virtual X server with a small window manager, fills the boxes, calculates, opens the chart on
# each of its tabs, counts three files of the fortunes package (when it is installed), calculates
# from the counted figures with the forecast fitted to their growth beside the model's, and saves
# the windows as PNG files next to this script.
# Needs the Debian packages xvfb, openbox, xdotool and imagemagick.
# Usage: docs/make-screenshots.sh [build folder, default build]
# With QUORSEL_SCREENSHOT_LANG (default en_US.UTF-8) and QT_SCALE_FACTOR (default 1) set, the
# same in another language's number format and scale, into files named with both (for example
# main-window-fitted-de_DE-scale2.png).
set -eu

docs=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$docs/../build}" && pwd)

if [ -z "${QUORSEL_SCREENSHOT_DISPLAY:-}" ]; then
  exec env QUORSEL_SCREENSHOT_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build"
fi

# Figures in the English way of writing numbers, whatever the machine's settings, unless asked.
lang=${QUORSEL_SCREENSHOT_LANG:-en_US.UTF-8}
export LANG="$lang" LC_ALL="$lang"
scale=${QT_SCALE_FACTOR:-1}
export QT_SCALE_FACTOR="$scale"
suffix=""
if [ "$lang" != en_US.UTF-8 ] || [ "$scale" != 1 ]; then
  suffix="-${lang%%.*}-scale$scale"
fi
# A point of a window given as at scale 1.
at() { echo $(($1 * scale)) $(($2 * scale)); }

. "$docs/../tests/start-openbox.sh"
"$build/Quorsel" &
program=$!
trap 'kill $program $wm 2>/dev/null || true' EXIT

main=$(xdotool search --sync --onlyvisible --name '^Quorsel$' | head -n 1)
xdotool windowmove "$main" 20 20
sleep 1

# Clicks at a point of the main window (its client area's coordinates) and types a text there.
fill() {
  xdotool mousemove --window "$main" $(at "$1" "$2") click 1
  xdotool key --clearmodifiers ctrl+a BackSpace
  [ -z "$3" ] || xdotool type --delay 20 "$3"
}
click() {
  xdotool mousemove --window "$1" $(at "$2" "$3") click 1
}
# The chart beside the main window, or over it where the screen has no room beside it.
chartPlace() { [ "$scale" = 1 ] && echo 540 20 || echo 0 0; }

# The current corpus, then the planned size and frequency: how many types occur 3 times or more
# in a corpus of 150 million tokens?
fill 40 56 100000000
fill 200 56 2000000
fill 340 56 1000000
fill 60 185 150000000
fill 40 262 ""
fill 200 262 3
click "$main" 200 100
sleep 4  # the calculation: some 50 million steps

import -frame -window "$main" "$docs/main-window$suffix.png"
click "$main" 395 326
chart=$(xdotool search --sync --onlyvisible --name '^Chart$' | head -n 1)
xdotool windowmove "$chart" $(chartPlace)
sleep 1
# The value under the mouse, in the middle of the growth view.
xdotool mousemove --window "$chart" $(at 360 200)
sleep 1

import -frame -window "$chart" "$docs/chart-growth$suffix.png"
click "$chart" 120 17  # the Spectrum tab
xdotool mousemove --window "$chart" $(at 200 250)
sleep 1
import -frame -window "$chart" "$docs/chart-frequencies$suffix.png"
# Where it covers the main window, the chart goes until the main window's pictures are taken.
hideChart() {
  [ "$scale" = 1 ] || { xdotool windowactivate --sync "$chart" key Escape; sleep 0.5; }
}
hideChart

# Count…: three files of Debian's fortunes package, through the dialog's file dialog.
fortunes=/usr/share/games/fortunes
if [ -f "$fortunes/fortunes" ] && [ -f "$fortunes/literature" ] && [ -f "$fortunes/riddles" ]; then
  click "$main" 339 326
  count=$(xdotool search --sync --onlyvisible --name '^Count a corpus$' | head -n 1)
  [ "$scale" = 1 ] && xdotool windowmove "$count" 20 420 || xdotool windowmove "$count" 0 0
  sleep 0.5
  # The dialog opens empty with Add files… focused, and Count takes the focus once files are in.
  xdotool key Return
  xdotool search --sync --onlyvisible --name '^Add files$' >/dev/null
  sleep 1
  xdotool type --delay 5 "\"$fortunes/fortunes\" \"$fortunes/literature\" \"$fortunes/riddles\""
  xdotool key Return
  sleep 1
  import -frame -window "$count" "$docs/count-dialog$suffix.png"
  xdotool key Return
  sleep 4
  hideChart
  # The counted corpus's figures, and what its growth says, in the result area.
  import -frame -window "$main" "$docs/main-window-counted$suffix.png"
  # How many types in a million tokens? The model's answer, and the forecast fitted to the
  # corpus's growth beside it.
  fill 60 185 1000000
  fill 40 262 ""
  fill 200 262 1
  click "$main" 200 100
  # A corpus this small brings the two warnings first: OK on each.
  for warning in 1 2; do
    xdotool search --sync --onlyvisible --name '^Quorsel$' >/dev/null
    sleep 1
    xdotool key Return
  done
  sleep 3
  import -frame -window "$main" "$docs/main-window-fitted$suffix.png"
  click "$main" 395 326
  chart=$(xdotool search --sync --onlyvisible --name '^Chart$' | head -n 1)
  xdotool windowmove "$chart" $(chartPlace)
  click "$chart" 60 17  # the Growth tab
  sleep 1
  import -frame -window "$chart" "$docs/chart-growth-fitted$suffix.png"
  click "$chart" 175 17  # the Check tab
  sleep 1
  import -frame -window "$chart" "$docs/chart-check$suffix.png"
  echo "Written: $docs/count-dialog$suffix.png $docs/main-window-counted$suffix.png" \
    "$docs/main-window-fitted$suffix.png $docs/chart-growth-fitted$suffix.png" \
    "$docs/chart-check$suffix.png"
fi
echo "Written: $docs/main-window$suffix.png $docs/chart-growth$suffix.png" \
  "$docs/chart-frequencies$suffix.png"
