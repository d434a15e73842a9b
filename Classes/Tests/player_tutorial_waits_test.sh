#!/bin/sh
# The boss wait and the marked fall lessons in the real program on the sample bundle, each on a placed
# save of a player past the lessons before it.
#   - The boss wait: the fight on floor 3 starts it; the floor pauses, the HUD's header slides out and
#     in, the HUD takes its full layout and the fight is asked to begin again; the lesson then waits
#     for the floor's boss to be placed (the console's "bossend", event 125) and reports once it is.
#     Without the word it waits to the end of the run.
#   - The marked fall: a knight under its rally carries an effect marker and with it the mark of the
#     fight; the lesson waits until a marked character falls to a standing foe and reports then. A
#     fall without the rally leaves it waiting.
#   player_tutorial_waits_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}"; export PYTHONPATH
. "$here/player_common.sh"
. "$here/checker_python.sh"
sample_case cipher python3
. "$here/player_tutorial_card_lesson.sh"
. "$here/player_lesson_save.sh"
all_before="$lesson_done_before"',"ondemand.deep_floor_blessing","ondemand.offers_deal","ondemand.whirl_card","ondemand.totem_choice","ondemand.chest_card","ondemand.replay_card","ondemand.restart_run","ondemand.survival_card","ondemand.chest_badge","ondemand.sword_tier","ondemand.field_record","ondemand.hard_floor","ondemand.ability_tap"'
place() { # DONE [HERO FIELDS]
  save_done=$1 save_floor_index=2 save_highest=3 save_hero=${2:-}
  fresh_save_folder
  lesson_record | put_save
}
floor=3

# Runs 1 and 2, the boss wait: with the boss placed 140 frames into the fight, and without.
place "$all_before"
run 1 -batchmode -frames 600 -console "later 220 bossend 3"
got=$(lines 1 "Tutorial: on-demand routine ondemand\.[a-z_]* plays|Tutorial: the floor is (asked for|in) phase [A-Za-z]*|Tutorial: the HUD's header slides [a-z]*|Tutorial: the HUD takes its full layout|Tutorial: the fight is asked to begin|Tutorial: waiting for the floor's boss to be placed|Floor boss: floor [0-9]* ends|Tutorial: the floor's boss is placed|Tutorial: reported [a-z._]*|Tutorial: routine ondemand\.[a-z_]* completed")
want="Tutorial: on-demand routine ondemand.boss_wait plays|Tutorial: the floor is asked for phase Pause|Tutorial: the floor is in phase Pause|Tutorial: the HUD's header slides out|Tutorial: the HUD's header slides in|Tutorial: the HUD takes its full layout|Tutorial: the fight is asked to begin|Tutorial: waiting for the floor's boss to be placed|Floor boss: floor 3 ends|Tutorial: the floor's boss is placed|Tutorial: reported lesson.boss_wait|Tutorial: routine ondemand.boss_wait completed|"
[ "$got" = "$want" ] || { grep -E "^(Tutorial|Floor|Console)" "$work/out1" | head -60; echo "run 1, the boss wait's steps: $got"; echo "expected: $want"; fail=1; }
[ "$(saved '"completedRoutines":\[[^]]*\]')" = '"completedRoutines":['"$all_before"',"ondemand.boss_wait"]' ] || { echo "run 1 saved: $(saved '"completedRoutines":[^]]*')"; fail=1; }
place "$all_before"
run 2 -batchmode -frames 600
expect 2 "Tutorial: waiting for the floor's boss to be placed"
[ "$(count 2 "Tutorial: the floor's boss is placed")$(count 2 "Tutorial: routine ondemand.boss_wait completed")" = "00" ] || { echo "run 2: the wait ended without the boss placed"; fail=1; }

# Runs 3 and 4, the marked fall: a new player's knight holding the rally and the whirl, too weak for
# floor 3's skeletons, its rally tapped early in the fight (run 3) or not (run 4).
place_knight() {
  fresh_save_folder
  printf '%s' '{"version":9,"chosenIdentifier":"local","level":1,"activeCharacterIndex":0,"currencies":{"Coins":0},"floorIndex":2,"flags":["tutorial.completed"],
"levelRecord":{"completedCount":2,"highestFloor":3},"completedRoutines":['"$all_before"',"ondemand.boss_wait"],
"characters":[{"prototype":"hero_knight","abilities":[{"slot":16,"level":1},{"slot":2,"level":1}],"abilityIds":[16,2],
"items":{"stacks":[]},"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
}
rally=$("$python" - "$assets" <<'PY'
import json, os, sys
from prefabanchors import anchors, child, inside
assets = sys.argv[1]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
button = json.load(open(assets + "/Resources/Ui/HudAbilityButton.prefab.json"))
bar = child(child(hud, "Content"), "AbilityBar")
r = inside(inside(inside(anchors(child(hud, "Content")), anchors(bar)), anchors(child(bar, "Slot0"))), anchors(button))
print("%.2f %.2f" % ((r[0][0] + r[1][0]) / 4 * W, (1 - (r[0][1] + r[1][1]) / 2) * H / 2))
PY
) || exit 1
set -- $rally
printf '{ "events": [ { "after": "HUD: the ability buttons slide in", "frame": 20, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "after": "HUD: the ability buttons slide in", "frame": 22, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' "$1" "$2" "$1" "$2" > "$work/rally.json"
place_knight
run 3 -batchmode -frames 2100 -scenario "$work/rally.json"
got=$(lines 3 "Tutorial: on-demand routine ondemand\.[a-z_]* plays|Tutorial: waiting for a marked character to fall to a foe|HUD: ability button tapped: [A-Z]*|Effect markers: (a kind 16 marker on|the kind 16 marker leaves) [a-z_]*|Tutorial: the marked [a-z_]* fell to [a-z_]*|Character removal: Hero 0 fell|Tutorial: reported [a-z._]*|Tutorial: routine ondemand\.[a-z_]* completed")
want="Tutorial: on-demand routine ondemand.marked_fall plays|Tutorial: waiting for a marked character to fall to a foe|HUD: ability button tapped: RALLY|Effect markers: a kind 16 marker on hero_knight|Effect markers: the kind 16 marker leaves hero_knight|Tutorial: the marked hero_knight fell to skeleton|Character removal: Hero 0 fell|Tutorial: reported lesson.marked_fall|Tutorial: routine ondemand.marked_fall completed|"
[ "$got" = "$want" ] || { grep -E "^(Tutorial|Effect markers|Character removal|HUD: ability)" "$work/out3" | head -60; echo "run 3, the marked fall: $got"; echo "expected: $want"; fail=1; }
# Foes fell before the knight, none of them marked: only the marked knight's fall ended the wait.
[ "$(grep -c "^Character removal: Unit [0-9]* fell" "$work/out3")" -gt 0 ] || { echo "run 3: no foe fell before the knight"; fail=1; }
[ "$(saved '"reportedIds":\[[^]]*\]')" = '"reportedIds":["lesson.marked_fall"]' ] || { echo "run 3 saved: $(saved '"reportedIds":[^]]*')"; fail=1; }
# Run 4: the same fight without the rally: the knight falls unmarked and the lesson waits on, through the floor's restart.
place_knight
run 4 -batchmode -frames 2100
expect 4 "Tutorial: waiting for a marked character to fall to a foe"
expect 4 "Character removal: Hero 0 fell"
expect 4 "Tutorial runner: floor 3 restarted"
[ "$(count 4 "Tutorial: the marked")$(count 4 "Tutorial: reported")$(count 4 "Effect markers: a kind")" = "000" ] || { grep -E "^(Tutorial|Effect markers)" "$work/out4"; echo "run 4: the wait ended without a marked character"; fail=1; }
exit $fail
