# shellcheck shell=bash
# A virtual display for programs that need an X server: Xvfb (1366x768) on the first free display
# number from FIRST up, with openbox as its window manager (full screen needs one). Source it, then
#   virtual_display_start FIRST [LOG_DIR]   exports DISPLAY and sets VIRTUAL_DISPLAY_XVFB_PID and
#                                           VIRTUAL_DISPLAY_WM_PID; logs go to LOG_DIR/xvfb.log and
#                                           LOG_DIR/openbox.log, or nowhere
#   virtual_display_stop                    ends both (for a trap on EXIT)
# It returns only once the display answers and the window manager has announced itself on it.

VIRTUAL_DISPLAY_XVFB_PID=
VIRTUAL_DISPLAY_WM_PID=

# Waits up to thirty seconds for COMMAND to succeed while process PID lives (a busy computer can
# take more than ten to bring up the window manager).
_virtual_display_wait() {
  local pid=$1
  shift
  for _ in $(seq 300); do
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
  local display=$1 logs=${2:-} xvfb_log=/dev/null wm_log=/dev/null
  if [ -n "$logs" ]; then
    xvfb_log=$logs/xvfb.log
    wm_log=$logs/openbox.log
  fi
  # Another program may take the same free number a moment before this one's server does; then
  # this server ends at once and the next number is tried.
  for _ in 1 2 3 4 5; do
    while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
    Xvfb ":$display" -screen 0 1366x768x24 -nolisten tcp > "$xvfb_log" 2>&1 &
    VIRTUAL_DISPLAY_XVFB_PID=$!
    if DISPLAY=":$display" _virtual_display_wait "$VIRTUAL_DISPLAY_XVFB_PID" xdpyinfo; then
      break
    fi
    kill "$VIRTUAL_DISPLAY_XVFB_PID" 2> /dev/null || true
    VIRTUAL_DISPLAY_XVFB_PID=
    display=$((display + 1))
  done
  if [ -z "$VIRTUAL_DISPLAY_XVFB_PID" ]; then
    echo "Xvfb could not start a display (is the xvfb package installed?)" >&2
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
