#!/bin/sh
# A won floor goes on to the next one through taps alone: the play button
# enters floor 1, whose start the tutorial runner's step chain plays and which
# is fought to its end; taps close its reward ceremonies; the runner's cleared
# routine and floor transition leave floor 1 behind the overlay and enter
# floor 2, of the same area, without the loading window; the floor banner of
# floor 2 shows and the transition ends with floor 2 in play.
#   player_floor_flow_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
PYTHONPATH="$(dirname "$0")${PYTHONPATH:+:$PYTHONPATH}"; export PYTHONPATH
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
need_data_builder
fresh_home
build_sample_bundle
fail=0
"$python" - "$assets" "$work" <<'PY' || exit 2
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = 1136, 640
from prefabanchors import anchors, child, inside
window = json.load(open(assets + "/Resources/Menus/Window28.prefab.json"))
content = json.load(open(assets + "/Resources/Menus/Content12.prefab.json"))
panel = child(window, "Panel")
play = inside(inside(anchors(panel), anchors(child(panel, "Content"))), anchors(child(content, "Play")))
px, py = (play[0][0] + play[1][0]) / 2 * W / 2, (1 - (play[0][1] + play[1][1]) / 2) * H / 2
events = [{"frame": 300, "do": "touchBegan", "id": 1, "x": px, "y": py}, {"frame": 302, "do": "touchEnded", "id": 1, "x": px, "y": py}]
# Taps at the middle of the screen while the floor is fought: the one after the win closes its ceremony.
for i, frame in enumerate(range(900, 8400, 60)):
    events += [{"frame": frame, "do": "touchBegan", "id": 10 + i, "x": W / 4, "y": H / 4},
               {"frame": frame + 2, "do": "touchEnded", "id": 10 + i, "x": W / 4, "y": H / 4}]
json.dump({"events": events}, open(work + "/taps.json", "w"))
PY
timeout 280 "$player" -batchmode -bundle "$work/bundle" -frames 9000 -scenario "$work/taps.json" > "$work/out1" 2>&1 ||
  { tail -40 "$work/out1"; echo "run 1 failed"; exit 1; }
check_run_errors 1
got=$(grep -oE "(Tutorial runner|Main screen): (floor [0-9]+ is cleared|floor [0-9]+ goes on to floor [0-9]+ \([a-z_0-9]+\) in [a-z ]+ area|floor [0-9]+ is in play after the transition|entering floor [0-9]+ \([a-z_0-9]+\)|the floor banner shows \"[^\"]*\" and \"[^\"]*\")" "$work/out1" |
  sed '/is in play after the transition/q' | tr '\n' '|')
want='Main screen: entering floor 1 (floor_1)|Main screen: the floor banner shows "FLOOR 1" and "Crypt Gate"|Tutorial runner: floor 1 is cleared|Tutorial runner: floor 1 goes on to floor 2 (floor_2) in the same area|Main screen: the floor banner shows "FLOOR 2" and "Deep Crypt"|Tutorial runner: floor 2 is in play after the transition|'
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }
# Both floors lie in one area: the loading window does not open between them.
grep -q "Tutorial runner: the loading window" "$work/out1" && { echo "run 1: the loading window opened within one area"; fail=1; }
grep -q "Tutorial runner: .* failed" "$work/out1" && { grep "Tutorial runner: .* failed" "$work/out1"; echo "run 1: a routine failed"; fail=1; }
exit $fail
