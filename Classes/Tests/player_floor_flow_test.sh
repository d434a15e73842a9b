#!/bin/sh
# A floor won again goes on to the next one through the transition: on a placed
# save whose player has won floor 1 before (floor index 1), "enter 1" enters
# floor 1, whose start the tutorial runner's step chain plays and which is
# fought to its end; taps close its reward ceremonies; the runner's cleared
# routine and floor transition (not the completion sequence of a new floor)
# leave floor 1 behind the overlay and enter floor 2, of the same area, without
# the loading window; the floor banner of floor 2 shows and the transition ends
# with floor 2 in play.
#   player_floor_flow_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher
make_save_folder
"$python" - "$assets/Resources/Config/PlayerTemplate.json" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
save["floorIndex"] = 1
print(json.dumps(save))
PY
"$python" - "$work" "$SCREEN_W" "$SCREEN_H" <<'PY' || exit 2
import json, sys
work = sys.argv[1]
# The screen the player runs at (player_common's); touches are window points, half its pixels.
W, H = int(sys.argv[2]), int(sys.argv[3])
# Taps at the middle of the screen once the floor is cleared: they close its ceremonies.
events = []
for i, frame in enumerate(range(40, 2440, 40)):
    events += [{"after": "Tutorial runner: floor 1 is cleared", "frame": frame, "do": "touchBegan", "id": 10 + i, "x": W / 4, "y": H / 4},
               {"after": "Tutorial runner: floor 1 is cleared", "frame": frame + 2, "do": "touchEnded", "id": 10 + i, "x": W / 4, "y": H / 4}]
json.dump({"events": events}, open(work + "/taps.json", "w"))
PY
run_on_placed_save 1 -batchmode -bundle "$work/bundle" $screen_args -frames 9000 -console "enter 1" -scenario "$work/taps.json"
got=$(grep -oE "(Tutorial runner|Main screen): (floor [0-9]+ is cleared|floor [0-9]+ is won for the first time|floor [0-9]+ goes on to floor [0-9]+ \([a-z_0-9]+\) in [a-z ]+ area|floor [0-9]+ is in play after the transition|entering floor [0-9]+ \([a-z_0-9]+\)|the floor banner shows \"[^\"]*\" and \"[^\"]*\")" "$work/out1" |
  sed '/is in play after the transition/q' | tr '\n' '|')
want='Main screen: the floor banner shows "FLOOR 1" and "Crypt Gate"|Tutorial runner: floor 1 is cleared|Tutorial runner: floor 1 goes on to floor 2 (floor_2) in the same area|Main screen: the floor banner shows "FLOOR 2" and "Deep Crypt"|Tutorial runner: floor 2 is in play after the transition|'
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }
# Both floors lie in one area: the loading window does not open between them.
grep -q "Tutorial runner: the loading window" "$work/out1" && { echo "run 1: the loading window opened within one area"; fail=1; }
grep -q "Tutorial runner: .* failed" "$work/out1" && { grep "Tutorial runner: .* failed" "$work/out1"; echo "run 1: a routine failed"; fail=1; }
exit $fail
