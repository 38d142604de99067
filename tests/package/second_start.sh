#!/usr/bin/env bash
# Runs inside xvfb-run: starts the program, then starts it again on a data file as a desktop
# does when a file is opened; the second start must hand the file to the running window and
# end, and the running window must open it. Quits with the keyboard.
# Arguments: program, data file.
set -u
exe=$1 lmk=$2

"$exe" &
pid=$!
finish() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; exit "$1"; }

win=$(timeout 30 xdotool search --sync --onlyvisible --name "Morvex2" | head -1)
[ -n "$win" ] || { echo "no main window" >&2; finish 2; }
sleep 1
timeout 20 "$exe" "$lmk" || { echo "the second start did not end by itself" >&2; finish 3; }
name=$(basename "$lmk")
for _ in $(seq 50); do
  xdotool search --name "$name" >/dev/null 2>&1 && break
  sleep 0.2
done
xdotool search --name "$name" >/dev/null 2>&1 || { echo "$name not opened in the running window" >&2; finish 4; }
[ "$(xdotool search --onlyvisible --name "Morvex2 ver" | wc -l)" = 1 ] || { echo "more than one main window" >&2; finish 5; }
xdotool windowfocus --sync "$win"
xdotool key ctrl+q
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$pid" 2>/dev/null; then echo "program did not quit" >&2; finish 6; fi
wait "$pid"
