#!/bin/sh
# Runs a command on a virtual X server of 1280 x 1024 with a window manager, as a user's
# desktop would show the program. Usage: on-a-desktop.sh COMMAND [ARGUMENT...]
set -u
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
chmod 700 "$run"
export XDG_RUNTIME_DIR="$run"
xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" sh -c '
  openbox >/dev/null 2>&1 & manager=$!
  sleep 1
  "$@"; status=$?
  kill $manager 2>/dev/null
  exit $status
' sh "$@"
