# shellcheck shell=bash
# A virtual display for programs that need an X server: Xvfb (1366x768) on a display number it
# picks itself, with openbox as its window manager (full screen needs one). Source it, then
#   virtual_display_start [LOG_DIR]   exports DISPLAY and sets VIRTUAL_DISPLAY_XVFB_PID and
#                                     VIRTUAL_DISPLAY_WM_PID; logs go to LOG_DIR/xvfb.log and
#                                     LOG_DIR/openbox.log, or nowhere
#   virtual_display_stop              ends both (for a trap on EXIT)
# It returns only once the display answers and the window manager has announced itself on it.

VIRTUAL_DISPLAY_XVFB_PID=
VIRTUAL_DISPLAY_WM_PID=

# Waits up to sixty seconds for COMMAND to succeed while process PID lives (a busy computer has
# taken more than ten to bring up the window manager).
_virtual_display_wait() {
  local pid=$1 deadline=$((SECONDS + 60))
  shift
  while [ "$SECONDS" -lt "$deadline" ]; do
    "$@" > /dev/null 2>&1 && kill -0 "$pid" 2> /dev/null && return 0
    kill -0 "$pid" 2> /dev/null || return 1
    sleep 0.1
  done
  return 1
}

_virtual_display_wm_announced() {
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'
}

virtual_display_start() {
  local logs=${1:-} xvfb_log=/dev/null wm_log=/dev/null number_file display
  if [ -n "$logs" ]; then
    xvfb_log=$logs/xvfb.log
    wm_log=$logs/openbox.log
  fi
  # The server takes the first free number and says which once it listens: choosing a number
  # here and starting a server on it raced with other programs doing the same, and the window
  # manager then started on someone else's display.
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3> "$number_file" > "$xvfb_log" 2>&1 &
  VIRTUAL_DISPLAY_XVFB_PID=$!
  _virtual_display_wait "$VIRTUAL_DISPLAY_XVFB_PID" test -s "$number_file"
  display=$(head -n 1 "$number_file")
  rm -f "$number_file"
  if [ -z "$display" ]; then
    echo "Xvfb could not start a display (is the xvfb package installed?)" >&2
    virtual_display_stop
    return 1
  fi
  export DISPLAY=":$display"
  openbox > "$wm_log" 2>&1 &
  VIRTUAL_DISPLAY_WM_PID=$!
  if ! _virtual_display_wait "$VIRTUAL_DISPLAY_WM_PID" _virtual_display_wm_announced; then
    echo "openbox did not start on display $DISPLAY" >&2
    virtual_display_stop
    return 1
  fi
}

virtual_display_stop() {
  local pid
  for pid in $VIRTUAL_DISPLAY_WM_PID $VIRTUAL_DISPLAY_XVFB_PID; do
    kill "$pid" 2> /dev/null || true
  done
  VIRTUAL_DISPLAY_WM_PID=
  VIRTUAL_DISPLAY_XVFB_PID=
}
