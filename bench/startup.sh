#!/usr/bin/env bash
# Start-up of the program against a minimal Qt Widgets window of the same size, side by side.
# Runs on the display in DISPLAY, or on a virtual X server (Debian package xvfb) when there is
# none. Usage: bench/startup.sh [build folder] [rounds]
set -euo pipefail
build="${1:-build}"
rounds="${2:-15}"
cmake --build "$build" --target quorsel-startup-bench >/dev/null
if [ -n "${DISPLAY:-}" ]; then
  exec "$build/quorsel-startup-bench" "$rounds"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build/quorsel-startup-bench" "$rounds"
