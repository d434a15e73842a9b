#!/bin/sh
# The restart lesson in the real program on the sample bundle: on a placed save of a player past the
# side-button lesson, progress floor 6 (in the fight on floor 3) with the restart introduced, the restart screen (window 27, content 13)
# opened in the fight starts the lesson by itself. It points at the free restart's button: a tap on the
# screen's description changes nothing, a tap on the button starts the rebirth; the lesson's last step
# holds it while the restart screens stay (until event 60 or until they are left), and the rebirth closes
# them first, so the lesson completes as they go; the save lists it. Without the restart introduced the free row
# cannot be used and the lesson does not play.
#   player_tutorial_restart_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher
run() {
  n=$1; shift
  timeout 280 "$player" -bundle "$work/bundle" $screen_args "$@" -console "enter 3" -console "later 80 phase Fight" -console "later 100 menu open 27 13" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -40 "$work/out$n"; echo "run $n: exit status $status"; exit 1; }
  grep -qF "Player save: the primary save is used" "$work/out$n" || { echo "run $n did not start on the placed save"; fail=1; }
  check_run_errors "$n"
}
lines() { n=$1; shift; grep -oE "$@" "$work/out$n" | tr '\n' '|'; }
done_before='"intro.first_floor","ondemand.golem_warning","ondemand.armour_tab","ondemand.equip_axe","ondemand.upgrade_sword","ondemand.reward_gift","ondemand.base_screen"'
place() { # FLAGS
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  make_save_folder
  printf '%s' '{"version":9,"chosenIdentifier":"local","level":5,"activeCharacterIndex":0,"currencies":{"Coins":0,"Keys":0},"floorIndex":5,
"flags":['"$1"'],"levelRecord":{"completedCount":5,"highestFloor":6},"completedRoutines":['"$done_before"'],
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
}

# Window points (half the pixels, y from the top) of the free restart's button and of the screen's description.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os, json, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
panel = child(load("Window27"), "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
content = load("Content13")
row = child(content, "FreeRow")
button = inside(inside(area, anchors(row)), anchors(child(row, "Button")))
description = inside(area, anchors(child(content, "Description")))
with open(work + "/points", "w") as out:
    for (mn, mx) in (button, description):
        out.write("%.2f %.2f\n" % ((mn[0] + mx[0]) / 4 * W, (1 - (mn[1] + mx[1]) / 2) * H / 2))
PY
{ read bx by; read dx dy; } < "$work/points"
tap() { # after frames id x y
  printf '{ "after": "%s", "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "after": "%s", "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' \
    "$1" "$2" "$3" "$4" "$5" "$1" $(($2 + 2)) "$3" "$4" "$5"
}
printf '{ "events": [ %s, %s ] }\n' "$(tap "Tutorial: pointer at" 20 1 "$dx" "$dy")" "$(tap "Tutorial: pointer at" 60 2 "$bx" "$by")" > "$work/taps.json"

# Run 1: the pointer on the free restart, a tap beside it, a tap on it; the rebirth closes the screen and the
# lesson ends.
place '"tutorial.completed","feature.restart"'
run 1 -batchmode -frames 1400 -scenario "$work/taps.json"
got=$(lines 1 "Tutorial: on-demand routine ondemand.restart_run plays|Restart: free row [a-z]*|Tutorial: pointer at|Restart: the free restart starts again from floor 1|Tutorial runner: rebirth routine (started|ended)|Tutorial: the awaited game event came|Tutorial: the menus are free[^|]*|Tutorial: routine ondemand.restart_run completed" | sed -E 's/(Restart: free row [a-z]*\|)+/\1/g')
want="Restart: free row open|Tutorial: on-demand routine ondemand.restart_run plays|Tutorial: pointer at|Restart: the free restart starts again from floor 1|Tutorial runner: rebirth routine started|Tutorial: the menus are free; not waiting for the game event|Tutorial: routine ondemand.restart_run completed|Tutorial runner: rebirth routine ended|"
[ "$got" = "$want" ] || { echo "run 1, the restart lesson: $got"; echo "expected: $want"; fail=1; }
[ "$(count 1 "Restart: the free restart starts")" -eq 1 ] || { echo "run 1: the free restart started $(count 1 "Restart: the free restart starts") times"; fail=1; }
[ "$(saved '"completedRoutines":\[[^]]*\]')" = '"completedRoutines":['"$done_before"',"ondemand.restart_run"]' ] ||
  { echo "run 1 saved: $(saved '"completedRoutines":[^]]*')"; fail=1; }

# Run 2: without the restart introduced the free row is closed and the lesson does not play.
place '"tutorial.completed"'
run 2 -batchmode -frames 400 -scenario "$work/taps.json"
expect 2 "Restart: free row closed"
[ "$(count 2 "ondemand.restart_run")" -eq 0 ] || { grep "restart_run" "$work/out2"; echo "run 2: the lesson played"; fail=1; }
exit $fail
