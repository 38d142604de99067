#!/usr/bin/env bash
# Runs inside xvfb-run: starts the program on a data file, opens the image tools window from
# the Options menu, flips the first image left to right with its Left/Right button, saves the
# data (saying yes to saving the changed image) and quits.
# Arguments: program, data file, file to save the data to, file to save the image to.
set -u
exe=$1 lmk=$2 out=$3 img=$4

. "$(dirname "$0")/e2e_lib.sh"
start_program "$exe" "$lmk"
xdotool windowfocus --sync "$win"
# Options menu; up from its end: "Windows styles ...", "Decimal character", "Image tools...".
xdotool key alt+o
sleep 0.5
xdotool key Up Up Up Return
tools=$(find_window "Image tools" 20)
[ -n "$tools" ] || { echo "no image tools window" >&2; finish 3; }
sleep 1
xdotool windowfocus --sync "$tools"
# The Tools page opens with the focus on "--> B&W"; Left/Right is two controls on.
xdotool key Tab Tab space
sleep 1
xdotool windowfocus --sync "$win"
xdotool key ctrl+s
ask=$(find_window "Warning" 20)
[ -n "$ask" ] || { echo "the changed image was not offered for saving" >&2; finish 4; }
sleep 0.5
xdotool windowfocus --sync "$ask"
xdotool key y
answer_file_dialog "Save image file" "$img" 5
answer_file_dialog "Save data" "$out" 6
wait_for_file "$out"
quit_program 7
