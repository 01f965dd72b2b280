# shellcheck shell=bash
# A bounded busy loop on every core, so the tests run as they would on a computer busy with other
# work. Source it, then:
#   busy_loop_start [SECONDS]   one spinning process per core; each also ends by itself after
#                               SECONDS (three hours by default), should the run that started it die
#   busy_loop_stop              ends them (for a trap on EXIT)

BUSY_LOOP_PIDS=()

busy_loop_start() {
  local bound=${1:-10800} cores
  cores=$(nproc)
  for _ in $(seq "$cores"); do
    timeout "$bound" sh -c 'while :; do :; done' &
    BUSY_LOOP_PIDS+=("$!")
  done
  echo "Busy loop: $cores spinning processes (${BUSY_LOOP_PIDS[*]}) until the run ends, at most ${bound}s."
}

busy_loop_stop() {
  [ "${#BUSY_LOOP_PIDS[@]}" -gt 0 ] || return 0
  kill "${BUSY_LOOP_PIDS[@]}" 2> /dev/null || true
  wait "${BUSY_LOOP_PIDS[@]}" 2> /dev/null || true
  BUSY_LOOP_PIDS=()
}
