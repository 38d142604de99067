#!/usr/bin/env bash
# Runs inside xvfb-run: starts the program on a data file, steps to specimen 3, traces the
# leaf with a press in Outline mode, keeps it as 64 radii through the outline menu and the
# number dialog, draws a three-point curve, saves through the save dialog and quits.
# Arguments: program, data file, file to save to.
set -u
exe=$1 lmk=$2 out=$3

. "$(dirname "$0")/e2e_lib.sh"
start_program "$exe" "$lmk"
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool windowfocus --sync "$win"
xdotool key Right
sleep 0.5
xdotool key Right
sleep 0.8
# Modes menu, fourth item: Outline mode.
xdotool key alt+m
sleep 0.4
xdotool key Down Down Down Return
sleep 0.5
# The 400 x 300 image is centred at 100 %; the leaf fills the middle of its upper half.
cx=$((X + WIDTH / 2 + 20)) cy=$((Y + HEIGHT / 2 - 15))
xdotool mousemove "$cx" "$cy"
sleep 0.3
xdotool click 1
sleep 1
xdotool click 3
sleep 0.6
# Outline menu, fourth item: Save as radii.
xdotool key Down Down Down Down Return
dlg=$(find_window "Number of radii" 20)
[ -n "$dlg" ] || { echo "no number dialog" >&2; finish 3; }
sleep 0.5
xdotool windowfocus --sync "$dlg"
xdotool key ctrl+a
xdotool type --delay 30 "64"
xdotool key Return
sleep 0.8
xdotool windowfocus --sync "$win"
# Modes menu, third item: Draw curves; three points in the empty lower right, a right click
# ends the curve.
xdotool key alt+m
sleep 0.4
xdotool key Down Down Return
sleep 0.5
px=$((X + WIDTH / 2 + 100)) py=$((Y + HEIGHT / 2 + 60))
for d in 0 30 60; do
  xdotool mousemove $((px + d)) $((py + d / 2))
  sleep 0.3
  xdotool click 1
  sleep 0.3
done
xdotool click 3
sleep 0.5
save_data "$out" 4
quit_program 5
