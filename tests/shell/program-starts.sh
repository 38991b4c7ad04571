#!/bin/sh
# The program starts on an empty data folder under a virtual X server and shows its main
# window "Ondrelix ECG"; a second program on the same data folder ends with a non-zero status.
# Usage: program-starts.sh PROGRAM
set -u
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# The real program on the virtual X server, whatever platform the test run chose for others.
export QT_QPA_PLATFORM=xcb
export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
  "$1" & first=$!
  for i in $(seq 1 300); do
    xdotool search --name "^Ondrelix ECG$" >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! xdotool search --name "^Ondrelix ECG$" >/dev/null 2>&1; then
    echo "no main window"; kill $first; exit 1
  fi
  # The data folder is in use: the second program shows why (its box is closed for it) and fails.
  "$1" & second=$!
  for i in $(seq 1 300); do
    box=$(xdotool search --all --onlyvisible --pid $second --name "Ondrelix ECG" 2>/dev/null | head -1)
    [ -n "$box" ] && break
    sleep 0.1
  done
  sleep 0.5
  [ -n "$box" ] && xdotool windowfocus "$box" key Return
  status=0
  for i in $(seq 1 100); do kill -0 $second 2>/dev/null || break; sleep 0.1; done
  if kill -0 $second 2>/dev/null; then echo "second program still running"; kill $second; status=1; fi
  wait $second; second_status=$?
  [ $second_status -ne 0 ] || { echo "second program ended with status 0"; status=1; }
  kill $first; wait $first
  exit $status
' sh "$program"
