# Sourced (as $WINDOW_DRIVER, player_common.sh) by the steps a window case runs inside xvfb-run: they
# start the player, wait for its log's lines and move the mouse and keys with xdotool in between.

# start_player OUT COMMAND...: the player's command in the background, its output in $out, its
# process in $pid; $window is its window once shown, ok is 1 where none shows (else 0).
start_player() {
  out=$1
  shift
  "$@" > "$out" 2>&1 &
  pid=$!
  ok=0
  window=$(timeout 100 xdotool search --sync --onlyvisible --name '^Orvan$' | head -n 1)
  [ -n "$window" ] || { echo "no window named Orvan"; ok=1; }
}

# wait_for N PATTERN: until the player has written N lines matching the extended PATTERN (at most
# about 150 s); false where it ends before or they never come.
wait_for() {
  _i=0
  while [ "$(grep -cE -- "$2" "$out")" -lt "$1" ]; do
    kill -0 "$pid" 2> /dev/null || { echo "the player ended before \"$2\" (line $1)"; return 1; }
    _i=$((_i + 1))
    [ "$_i" -le 1500 ] || { echo "no \"$2\" (line $1)"; return 1; }
    sleep 0.1
  done
}

# end_player [TENTHS]: lets the player end by itself (a scenario's last step) for at most TENTHS
# tenths of a second (none by default), then tells it to stop, and exits: 1 where a step failed
# (ok is not 0), else the player's status.
end_player() {
  _i=0
  while kill -0 "$pid" 2> /dev/null && [ "$_i" -lt "${1:-0}" ]; do
    sleep 0.1
    _i=$((_i + 1))
  done
  kill -TERM "$pid" 2> /dev/null
  wait "$pid"
  _status=$?
  [ "$ok" -eq 0 ] || exit 1
  exit "$_status"
}
