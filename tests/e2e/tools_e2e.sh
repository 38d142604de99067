#!/usr/bin/env bash
# Runs inside xvfb-run: starts the program on a data file, opens the image tools window from
# the Options menu, flips the first image left to right with its Left/Right button, saves the
# data (saying yes to saving the changed image) and quits.
# Arguments: program, data file, file to save the data to, file to save the image to.
set -u
exe=$1 lmk=$2 out=$3 img=$4

"$exe" "$lmk" &
pid=$!
finish() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; exit "$1"; }

win=$(timeout 30 xdotool search --sync --onlyvisible --name "Morvex2" | head -1)
[ -n "$win" ] || { echo "no main window" >&2; finish 2; }
sleep 1.5
xdotool windowfocus --sync "$win"
# Options menu; up from its end: "Windows styles ...", "Decimal character", "Image tools...".
xdotool key alt+o
sleep 0.5
xdotool key Up Up Up Return
tools=$(timeout 20 xdotool search --sync --onlyvisible --name "Image tools" | head -1)
[ -n "$tools" ] || { echo "no image tools window" >&2; finish 3; }
sleep 1
xdotool windowfocus --sync "$tools"
# The Tools page opens with the focus on "--> B&W"; Left/Right is two controls on.
xdotool key Tab Tab space
sleep 1
xdotool windowfocus --sync "$win"
xdotool key ctrl+s
ask=$(timeout 20 xdotool search --sync --onlyvisible --name "Warning" | head -1)
[ -n "$ask" ] || { echo "the changed image was not offered for saving" >&2; finish 4; }
sleep 0.5
xdotool windowfocus --sync "$ask"
xdotool key y
dlg=$(timeout 20 xdotool search --sync --onlyvisible --name "Save image file" | head -1)
[ -n "$dlg" ] || { echo "no image save dialog" >&2; finish 5; }
sleep 1
xdotool windowfocus --sync "$dlg"
xdotool type --delay 15 "$img"
sleep 0.3
xdotool key Return
dlg=$(timeout 20 xdotool search --sync --onlyvisible --name "Save data" | head -1)
[ -n "$dlg" ] || { echo "no save dialog" >&2; finish 6; }
sleep 1
xdotool windowfocus --sync "$dlg"
xdotool type --delay 15 "$out"
sleep 0.3
xdotool key Return
for _ in $(seq 50); do [ -s "$out" ] && break; sleep 0.2; done
sleep 0.5
xdotool windowfocus --sync "$win"
xdotool key ctrl+q
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$pid" 2>/dev/null; then echo "program did not quit" >&2; finish 7; fi
wait "$pid"
