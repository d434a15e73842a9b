#!/bin/sh
# The tutorial's auto player in the real program on the sample bundle.
#   - Run 1, a fresh home: floor 1 entered by a console line; the intro routine
#     belongs to the intro level, so it neither starts nor completes there
#     (player_tutorial_intro_test.sh plays it on a first run).
#   - Runs 3 and 4: the on-demand routine, prepared by a console word, starts in
#     the fight and leads a tap to side button C: a tap beside it changes nothing,
#     a tap on it opens window 33, the routine completes, and a tap on the button
#     then reaches the interface again (window 33 closes). The word counts the intro as
#     done, which makes the golem warning due on floor 1 as well: a chosen name (its
#     name check) holds it back here.
#   - Runs 5 and 6: no console word; on a placed save past floor 2 with the intro and the
#     other lessons done, floor 3's fight starts the routine by itself and run 4's taps
#     lead it to window 33, the HUD shown and side buttons A, B and D held meanwhile; the
#     save lists it completed.
#   player_tutorial_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher
run() {
  n=$1; shift
  timeout 250 "$player" -batchmode -bundle "$work/bundle" $screen_args "$@" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -40 "$work/out$n"; echo "run $n: exit status $status"; exit 1; }
  check_run_errors "$n"
}
# The lines of run N that contain any of the words, in their order, joined by "|".
lines() { n=$1; shift; grep -oE "$@" "$work/out$n" | tr '\n' '|'; }
state="Tutorial: intro [^,]*, on-demand [^,]*, step slot [0-9]* value [0-9]*"
steps="$state|Tutorial: gameplay input (on|off)|Tutorial: reported [a-z._]*|Console: phase Fight"

# The intro belongs to the intro level: on floor 1 it is neither started nor completed.
run 1 -frames 400 -console "enter 1" -console "later 40 tutorial state" -console "later 80 phase Fight" -console "later 300 tutorial state" -console "later 320 save"
got=$(lines 1 "$steps" | sed "s/Console: phase Fight/fight/")
want="Tutorial: intro none task 0 of 0, on-demand none, step slot 3 value 0|fight|Tutorial: intro none task 0 of 0, on-demand none, step slot 3 value 0|"
[ "$got" = "$want" ] || { echo "run 1, the intro on floor 1: $got"; echo "expected: $want"; fail=1; }
expect 1 "Tutorial: routine intro.first_floor is not due on this floor"
[ "$(count 1 "Tutorial: routine intro.first_floor starts")$(count 1 "Tutorial: routine intro.first_floor completed")" = "00" ] || { echo "run 1: event 65 or 66 on floor 1"; fail=1; }
[ "$(saved '"completedRoutines":\[[^]]*\]')" = '"completedRoutines":[]' ] || { echo "run 1 saved: $(saved '"completedRoutines":[^]]*')"; fail=1; }

# The on-demand routine: where side button C is, and when it is highlighted.
new_home() { rm -rf "$work/home" && mkdir -p "$work/home" || exit 2; }
new_home
run 3 -frames 400 -console "tutorial prepare ondemand.base_screen" -console "rename Ann" -console "enter 1" -console "later 80 phase Fight"
grep -qF "Tutorial: ondemand.base_screen prepared" "$work/out3" || { echo "run 3: the routine was not prepared"; fail=1; }
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out3" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out3"; echo "the HUD was not shown in the fight"; exit 1; }
grep -qF "Tutorial: on-demand routine ondemand.base_screen plays" "$work/out3" || { echo "run 3: the on-demand routine did not start"; fail=1; }
grep -qF "Tutorial: highlight ButtonC" "$work/out3" || { grep "Tutorial:" "$work/out3"; echo "run 3: side button C was not highlighted"; fail=1; }
"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
from prefabanchors import anchors, child, inside
content = anchors(child(hud, "Content"))
side = child(child(hud, "Content"), "SideButtons")
(mn, mx) = inside(inside(content, anchors(side)), anchors(child(side, "ButtonC")))
centre = [(mn[k] + mx[k]) / 2 for k in range(2)]
# Beside the button: one and a half of its widths to its left, at its height.
beside = [centre[0] - 1.5 * (mx[0] - mn[0]), centre[1]]
# Window 33 draws over the HUD: its own close button closes it.
menu = json.load(open(assets + "/Resources/Menus/Window33.prefab.json"))
(qn, qx) = inside(anchors(child(menu, "Panel")), anchors(child(child(menu, "Panel"), "Close")))
close = [(qn[k] + qx[k]) / 2 for k in range(2)]
for name, f in (("ButtonC", centre), ("beside", beside), ("close33", close)):
    open(work + "/" + name, "w").write("%.2f %.2f\n" % (f[0] * W / 2, (1 - f[1]) * H / 2))
PY
read cx cy < "$work/ButtonC"
read bx by < "$work/beside"
read qx qy < "$work/close33"
e=$((shown + 30))
printf '{ "events": [ %s, %s, %s ] }\n' "$(tap $e 1 "$bx" "$by")" "$(tap $((e + 60)) 2 "$cx" "$cy")" "$(tap $((e + 140)) 3 "$qx" "$qy")" > "$work/taps.json"
# The console's "later" counts from the console's start, 80 frames before the fight's.
at() { echo $(($1 - shown + 80)); }
new_home
run 4 -frames $((e + 220)) -scenario "$work/taps.json" -console "tutorial prepare ondemand.base_screen" -console "rename Ann" -console "enter 1" -console "later 80 phase Fight" \
  -console "later $(at $((e - 5))) tutorial state" -console "later $(at $((e + 40))) menu state" -console "later $(at $((e + 120))) menu state" \
  -console "later $(at $((e + 125))) tutorial state" -console "later $(at $((e + 200))) menu state"
got=$(lines 4 "Menus: top [0-9]*|Tutorial: intro [^,]*, on-demand [^,]*, step slot [0-9]* value [0-9]*" | sed 's/Tutorial: intro [^,]*, /Tutorial: /g')
want="Tutorial: on-demand ondemand.base_screen, step slot 2 value 2|Menus: top 0|Menus: top 33|Tutorial: on-demand none, step slot 3 value 0|Menus: top 0|"
[ "$got" = "$want" ] || { echo "run 4, before, beside, on and after the button: $got"; echo "expected: $want"; fail=1; }
[ "$(count 4 "Tutorial: the tap reaches ButtonC")" -eq 1 ] || { grep "Tutorial:" "$work/out4"; echo "run 4: not one tap passed on to the button"; fail=1; }
[ "$(count 4 "Tutorial: routine ondemand.base_screen completed")" -eq 1 ] || { echo "run 4: the on-demand routine did not complete once"; fail=1; }
# Runs 5 and 6: no console word asks for it. A placed save of a player past floor 2 with the intro
# and every other lesson done: floor 3's fight starts the routine by itself, and the same taps as
# run 4's lead it to window 33.
place_past_floor_two() {
  new_home
  make_save_folder
  printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":0},"floorIndex":2,"flags":["tutorial.completed"],
"completedRoutines":["intro.first_floor","ondemand.golem_warning","ondemand.armour_tab","ondemand.equip_axe","ondemand.upgrade_sword","ondemand.reward_gift"],
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
}
place_past_floor_two
run 5 -frames 400 -console "enter 3" -console "later 80 phase Fight"
grep -qF "Player save: the primary save is used" "$work/out5" || { echo "run 5 did not start on the placed save"; fail=1; }
grep -qF "tutorial prepare" "$work/out5" && { echo "run 5 asked for the routine"; fail=1; }
expect 5 "Tutorial: on-demand routine ondemand.base_screen plays"
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out5" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out5"; echo "run 5: the HUD was not shown in the fight"; exit 1; }
e=$((shown + 30))
printf '{ "events": [ %s, %s, %s ] }\n' "$(tap $e 1 "$bx" "$by")" "$(tap $((e + 60)) 2 "$cx" "$cy")" "$(tap $((e + 140)) 3 "$qx" "$qy")" > "$work/taps6.json"
place_past_floor_two
run 6 -frames $((e + 220)) -scenario "$work/taps6.json" -console "enter 3" -console "later 80 phase Fight" \
  -console "later $(at $((e - 5))) tutorial state" -console "later $(at $((e + 40))) menu state" -console "later $(at $((e + 120))) menu state" \
  -console "later $(at $((e + 125))) tutorial state" -console "later $(at $((e + 200))) menu state"
got=$(lines 6 "Menus: top [0-9]*|Tutorial: intro [^,]*, on-demand [^,]*, step slot [0-9]* value [0-9]*" | sed 's/Tutorial: intro [^,]*, /Tutorial: /g')
[ "$got" = "$want" ] || { echo "run 6, before, beside, on and after the button: $got"; echo "expected: $want"; fail=1; }
[ "$(count 6 "Tutorial: routine ondemand.base_screen completed")" -eq 1 ] || { echo "run 6: the routine did not complete once"; fail=1; }
# The HUD is in, the other side buttons are held and the side buttons brought in before the guided
# tap's highlight; the holds go once the tap has opened the window.
got=$(lines 6 "Tutorial: on-demand routine ondemand.base_screen plays|Tutorial: the HUD (already )?shows|HUD: side button [A-E] (held locked|let go)|Tutorial: the side buttons slide in|Tutorial: highlight ButtonC|Tutorial: the tap reaches ButtonC|Tutorial: routine ondemand.base_screen completed" | sed -E 's/the HUD (already )?shows/the HUD shows/')
want6="Tutorial: on-demand routine ondemand.base_screen plays|Tutorial: the HUD shows|HUD: side button A held locked|HUD: side button B held locked|HUD: side button D held locked|Tutorial: the side buttons slide in|Tutorial: highlight ButtonC|Tutorial: the tap reaches ButtonC|HUD: side button A let go|HUD: side button B let go|HUD: side button D let go|Tutorial: routine ondemand.base_screen completed|"
[ "$got" = "$want6" ] || { echo "run 6, the routine's steps: $got"; echo "expected: $want6"; fail=1; }
[ "$(saved '"completedRoutines":\[[^]]*\]')" = '"completedRoutines":["intro.first_floor","ondemand.golem_warning","ondemand.armour_tab","ondemand.equip_axe","ondemand.upgrade_sword","ondemand.reward_gift","ondemand.base_screen"]' ] ||
  { echo "run 6 saved: $(saved '"completedRoutines":[^]]*')"; fail=1; }
exit $fail
