#!/bin/sh
# A button clicked with the real mouse in the player's window: under Xvfb, xdotool moves the
# X pointer onto the UI controls sample's button and clicks it twice, so each click goes the
# whole way a person's does (X server, SDL's mouse events, the shell's one finger, the event
# system, the button). The screen is W x H (640 x 1136, portrait); the canvas's scaler fits
# its 1136-unit reference width to it: s = W / 1136 pixels a unit. The window shows a screen
# more than 1600 wide or 1000 high at half size (k = 0.5, else 1), so the button (100, 500,
# 160 x 30 units from the bottom left) has its centre (180, 515) at (180 s k, (H - 515 s) k)
# from the window's top left (50, 423 on 640 x 1136); the click away from every control is at
# the canvas point (1000, 600). The player runs until told to stop (SIGTERM, which the window layer turns into
# a quit). Each wait is for a line the player writes, not for a time; a bound only stops a
# stuck run.
#   player_window_click_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v xvfb-run > /dev/null 2>&1 || { echo "xvfb-run is not installed"; exit 77; }
command -v xdotool > /dev/null 2>&1 || { echo "xdotool is not installed"; exit 77; }
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed to pick the scene"; exit 77; }
fresh_home
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/UIControlsSample.scene

# A canvas point (x, y units from the bottom left) as a window pixel from the top left.
window_point() {
  awk -v w="$SCREEN_W" -v h="$SCREEN_H" -v x="$1" -v y="$2" \
    'BEGIN { s = w / 1136; k = (w > 1600 || h > 1000) ? 0.5 : 1; printf "%d %d", x * s * k, (h - y * s) * k }'
}
button=$(window_point 180 515) away=$(window_point 1000 600)

cat > "$work/clicks.sh" <<'SH'
# Runs inside xvfb-run: $1 player, $2 bundle, $3 output, $4 the player's screen options, $5 and $6
# the button's and the away point's window pixels.
player=$1 bundle=$2 out=$3 screen=$4 button=$5 away=$6
. "$WINDOW_DRIVER"
# shellcheck disable=SC2086
start_player "$out" "$player" -bundle "$bundle" $screen -window -frames 0
if [ "$ok" -eq 0 ]; then
  wait_for 1 "^UIControlsSample: built" &&
    xdotool mousemove --window "$window" $button click 1 && wait_for 1 "^UIControlsSample: click 1" &&
    xdotool mousemove --window "$window" $button click 1 && wait_for 1 "^UIControlsSample: click 2" || ok=1
  # A click away from every control does nothing.
  [ "$ok" -eq 0 ] && xdotool mousemove --window "$window" $away click 1
fi
end_player
SH
timeout 200 xvfb-run -a sh "$work/clicks.sh" "$player" "$work/bundle" "$work/out" "$screen_args" "$button" "$away" > "$work/driver" 2>&1
status=$?
cat "$work/out" "$work/driver"
fail=0
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; fail=1; }
grep -qF "no window can be opened" "$work/out" && { echo "the window back end did not start"; fail=1; }
clicks=$(grep -c '^UIControlsSample: click' "$work/out")
[ "$clicks" -eq 2 ] || { echo "$clicks clicks logged, expected 2"; fail=1; }
grep -qF -- "-> applicationWillTerminate()" "$work/out" || { echo "the player did not terminate through the shell"; fail=1; }
grep -E '^UIControlsSample: (toggle|slider|scroll|input|dropdown)' "$work/out" && { echo "the clicks reached another control"; fail=1; }
exit $fail
