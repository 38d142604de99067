#!/usr/bin/env bash
# Runs inside xvfb-run: starts the program on the example data, sets the scale from a line as
# long as the scale bar (100 pixels for 5 mm), measures the leaf of specimen 1 (220 pixels),
# adds the length as a variable, saves through the save dialog and quits.
# Arguments: program, data file, file to save to.
set -u
exe=$1 lmk=$2 out=$3

. "$(dirname "$0")/e2e_lib.sh"
start_program "$exe" "$lmk"
eval "$(xdotool getwindowgeometry --shell "$win")"
# The image (400 x 300) is centred in the view at 100 %; only distances matter below.
cx=$((X + WIDTH / 2)) cy=$((Y + HEIGHT / 2))

xdotool windowfocus --sync "$win"
sleep 0.3
xdotool key alt+s  # the Measure page, in front and with the keyboard
page=$(find_window "^(Measure|Image tools)$" 20)
[ -n "$page" ] || { echo "no Measure page" >&2; finish 3; }
sleep 0.5
xdotool windowfocus --sync "$page"
sleep 0.3
xdotool key alt+g ctrl+a
xdotool type --delay 20 "5"
xdotool key alt+t  # Set scale
sleep 0.5

# The reference line: 100 pixels, as the scale bar.
xdotool windowfocus --sync "$win"
sleep 0.3
xdotool mousemove $((cx - 100)) $((cy - 100))
sleep 0.3
xdotool click 1
sleep 0.3
xdotool mousemove $((cx)) $((cy - 100))
sleep 0.3
xdotool click 1
sleep 0.5
# Alt+S in the main window brings the page back to the front, with the keyboard.
xdotool windowfocus --sync "$win"
xdotool key alt+s  # the Measure page, in front and with the keyboard
sleep 0.5
xdotool key alt+k  # OK
sleep 0.5

# The leaf, tip to tip: 220 pixels.
xdotool mousemove $((cx - 110)) $((cy + 60))
sleep 0.3
xdotool click 1
sleep 0.3
xdotool mousemove $((cx + 110)) $((cy + 60))
sleep 0.3
xdotool click 1
sleep 0.5

xdotool windowfocus --sync "$win"
xdotool key alt+s  # the Measure page, in front and with the keyboard
sleep 0.5
xdotool key alt+b  # Add variable
dlg=$(find_window "^Add variable$" 20)
[ -n "$dlg" ] || { echo "no add-variable dialog" >&2; finish 4; }
sleep 0.5
xdotool windowfocus --sync "$dlg"
xdotool key Return
sleep 0.5

save_data "$out" 5
quit_program 6
