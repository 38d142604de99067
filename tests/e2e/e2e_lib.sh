# The steps every end-to-end script shares; sourced by them, inside xvfb-run.

# Prints the first visible window whose name matches $1, waiting up to $2 seconds; prints
# nothing when none shows. xdotool's own --sync dies with BadWindow when another window closes
# during its scan, so each scan is a fresh process and a failed one is simply repeated.
find_window() {
  local end=$((SECONDS + $2)) w
  while [ "$SECONDS" -lt "$end" ]; do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return; }
    sleep 0.2
  done
}

# Ends the run with exit code $1, the program killed.
finish() {
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  exit "$1"
}

# Starts program $1 on data file $2 and waits for its main window: sets pid and win.
start_program() {
  "$1" "$2" &
  pid=$!
  win=$(find_window "Morvex2" 30)
  [ -n "$win" ] || { echo "no main window" >&2; finish 2; }
  sleep 1.5
}

# Types file name $2 into the dialog titled $1 and accepts it; exit code $3 when none opens.
answer_file_dialog() {
  local dlg
  dlg=$(find_window "$1" 20)
  [ -n "$dlg" ] || { echo "no dialog \"$1\"" >&2; finish "$3"; }
  sleep 1
  xdotool windowfocus --sync "$dlg"
  xdotool type --delay 15 "$2"
  sleep 0.3
  xdotool key Return
}

# Waits until file $1 has been written.
wait_for_file() {
  for _ in $(seq 50); do [ -s "$1" ] && break; sleep 0.2; done
  sleep 0.5
}

# Saves the data with Ctrl+S through the save dialog into file $1; exit code $2 without one.
save_data() {
  xdotool windowfocus --sync "$win"
  xdotool key ctrl+s
  answer_file_dialog "Save data" "$1" "$2"
  wait_for_file "$1"
}

# Quits with Ctrl+Q and answers the program's exit status; exit code $1 when it stays.
quit_program() {
  xdotool windowfocus --sync "$win"
  xdotool key ctrl+q
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$pid" 2>/dev/null; then echo "program did not quit" >&2; finish "$1"; fi
  wait "$pid"
}
