# Starts openbox on the X display of $DISPLAY and returns once it has taken the screen: a window
# mapped before openbox has announced its desktops may never be shown. Sourced (POSIX sh) by the
# scripts that drive the programs' windows under a virtual X server; sets $wm to openbox's
# process, which the caller ends. Needs openbox and xdotool (Debian packages).
openbox >/dev/null 2>&1 &
wm=$!
tries=0
until xdotool get_num_desktops >/dev/null 2>&1; do
  tries=$((tries + 1))
  if [ "$tries" -ge 100 ]; then
    echo "openbox did not start" >&2
    kill "$wm" 2>/dev/null || true
    exit 1
  fi
  sleep 0.1
done
unset tries
