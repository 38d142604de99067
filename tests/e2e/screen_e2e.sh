#!/usr/bin/env bash
# Runs inside xvfb-run: starts the program on a data file, saves the screen through the File
# menu and the save dialog with real key events, and quits with the keyboard.
# Arguments: program, data file, file to save the screen to.
set -u
exe=$1 lmk=$2 out=$3

"$exe" "$lmk" &
pid=$!
finish() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; exit "$1"; }

win=$(timeout 30 xdotool search --sync --onlyvisible --name "Morvex2" | head -1)
[ -n "$win" ] || { echo "no main window" >&2; finish 2; }
sleep 1.5
xdotool windowfocus --sync "$win"
# File menu, then up from the bottom: e&Xit, Print screen..., Print image..., Save screen as ...
xdotool key alt+f
sleep 0.5
for _ in 1 2 3 4; do xdotool key Up; sleep 0.15; done
xdotool key Return
dlg=$(timeout 20 xdotool search --sync --onlyvisible --name "Save screen as" | head -1)
[ -n "$dlg" ] || { echo "no save screen dialog" >&2; finish 3; }
sleep 1
xdotool windowfocus --sync "$dlg"
xdotool type --delay 15 "$out"
sleep 0.3
xdotool key Return
for _ in $(seq 50); do [ -s "$out" ] && break; sleep 0.2; done
[ -s "$out" ] || { echo "no screen file written" >&2; finish 5; }
sleep 0.5
xdotool windowfocus --sync "$win"
xdotool key ctrl+q
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$pid" 2>/dev/null; then echo "program did not quit" >&2; finish 4; fi
wait "$pid"
