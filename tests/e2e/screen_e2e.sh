#!/usr/bin/env bash
# Runs inside xvfb-run: starts the program on a data file, saves the screen through the File
# menu and the save dialog with real key events, and quits with the keyboard.
# Arguments: program, data file, file to save the screen to.
set -u
exe=$1 lmk=$2 out=$3

. "$(dirname "$0")/e2e_lib.sh"
start_program "$exe" "$lmk"
xdotool windowfocus --sync "$win"
# File menu, then up from the bottom: e&Xit, Print screen..., Print image..., Save screen as ...
xdotool key alt+f
sleep 0.5
for _ in 1 2 3 4; do xdotool key Up; sleep 0.15; done
xdotool key Return
answer_file_dialog "Save screen as" "$out" 3
wait_for_file "$out"
[ -s "$out" ] || { echo "no screen file written" >&2; finish 5; }
quit_program 4
