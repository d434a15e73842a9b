#!/bin/sh
# The main screen's play button clicked with the real mouse in the player's window: under Xvfb,
# xdotool clicks it once the main screen offers floor 1 and its window stands idle on top, so the
# click goes the whole way a person's does (X server, SDL's mouse events, the shell's one finger,
# the event system, the button). On the fixed step (-fixed-step) the frames are those of a
# headless run, whatever the machine's speed. Checks:
#   - before the click, window 28 with the level entry (content 12) is offered and the screen's
#     curtain has revealed it, and no floor is entered;
#   - after it, in order: the entry of floor 1, the loading window with a tip, the floor in play
#     and the menus closed (no window on top); the floor's first group has spawned, and the player
#     ends through the shell when told to stop.
# The screen is 640 x 1136: more than 1000 high, the window shows it at half size, so a window
# pixel is a touch point (half the frame's pixels, y from the top), which the prefabs' anchors give.
#   player_window_play_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
need_data_builder
command -v xvfb-run > /dev/null 2>&1 || { echo "xvfb-run is not installed"; exit 77; }
command -v xdotool > /dev/null 2>&1 || { echo "xdotool is not installed"; exit 77; }
fresh_home
build_sample_bundle
fail=0

"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || exit 2
import os, json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
window = json.load(open(assets + "/Resources/Menus/Window28.prefab.json"))
content = json.load(open(assets + "/Resources/Menus/Content12.prefab.json"))
panel = child(window, "Panel")
root = inside(anchors(panel), anchors(child(panel, "Content")))
play = inside(root, anchors(child(content, "Play")))
cx, cy = (play[0][0] + play[1][0]) / 2, (play[0][1] + play[1][1]) / 2
print("%d %d" % (round(cx * W / 2), round((1 - cy) * H / 2)), file=open(work + "/play-point", "w"))
PY
play=$(cat "$work/play-point")

cat > "$work/click.sh" <<'SH'
# Inside xvfb-run: $1 player, $2 bundle, $3 output, $4 the screen options, $5 the play button's window pixel.
player=$1 bundle=$2 out=$3 screen=$4 at=$5
. "$WINDOW_DRIVER"
# No console line: a run given one is driven by it and offered no floor.
# shellcheck disable=SC2086
start_player "$out" "$player" -bundle "$bundle" $screen -window -fixed-step -frames 0
# The click once the screen's curtain has revealed the offered entry (its window's opening is over by then).
[ "$ok" -eq 0 ] && { wait_for 1 "^Main screen: offering floor 1 in window 28 with content 12" &&
  wait_for 1 "^Screen curtain: revealed at frame" && xdotool mousemove --window "$window" $at click 1 &&
  wait_for 1 "^Main screen: the menus are closed" || ok=1; }
end_player
SH
timeout 280 xvfb-run -a -s "-screen 0 $((SCREEN_W + 160))x$((SCREEN_H + 64))x24" \
  sh "$work/click.sh" "$player" "$work/bundle" "$work/out1" "$screen_args" "$play" > "$work/driver" 2>&1
status=$?
cat "$work/driver"
[ "$status" -eq 0 ] || { tail -40 "$work/out1"; echo "the windowed run failed (status $status)"; fail=1; }
check_in_window 1
check_run_errors 1
# Nothing entered before the entry was offered and revealed.
sed -n '/^Screen curtain: revealed at frame/q;p' "$work/out1" | grep -q "Main screen: entering" && { echo "a floor was entered before the click"; fail=1; }
grep -qF "Main screen: offering floor 1 in window 28 with content 12" "$work/out1" || { echo "window 28 with the level entry was not offered"; fail=1; }
got=$(grep -oE "Main screen: (offering floor [0-9]+|entering floor [0-9]+ \([a-z_0-9]+\)|loading window open with a tip|floor [0-9]+ is in play|the menus are closed, top menu [0-9]+)" "$work/out1" | tr '\n' '|')
want="Main screen: offering floor 1|Main screen: entering floor 1 (floor_1)|Main screen: loading window open with a tip|Main screen: floor 1 is in play|Main screen: the menus are closed, top menu 0|"
[ "$got" = "$want" ] || { echo "after the click: $got"; echo "expected: $want"; fail=1; }
grep -q "Floor spawner: group 1 of" "$work/out1" || { echo "the floor's first group did not spawn"; fail=1; }
grep -qF -- "-> applicationWillTerminate()" "$work/out1" || { echo "the player did not terminate through the shell"; fail=1; }
exit $fail
