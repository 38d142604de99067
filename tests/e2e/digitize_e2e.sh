#!/usr/bin/env bash
# Runs inside xvfb-run: starts the program on a data file, digitizes two landmarks with real
# pointer events, saves through the save dialog and quits with the keyboard.
# Arguments: program, data file, file to save to.
set -u
exe=$1 lmk=$2 out=$3

. "$(dirname "$0")/e2e_lib.sh"
start_program "$exe" "$lmk"
eval "$(xdotool getwindowgeometry --shell "$win")"
# The image is centred in the view at 100 %; these points lie in its empty upper right part.
cx=$((X + WIDTH / 2 + 150)) cy=$((Y + HEIGHT / 2 - 110))
xdotool mousemove "$cx" "$cy"
sleep 0.3
xdotool click 3  # right click on empty space: digitizing mode
sleep 0.3
xdotool click 1
sleep 0.3
xdotool mousemove $((cx + 20)) $((cy + 20))
sleep 0.3
xdotool click 1
sleep 0.5
save_data "$out" 3
quit_program 4
