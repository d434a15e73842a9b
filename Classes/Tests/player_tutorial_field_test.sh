#!/bin/sh
# The field record lesson in the real program on the sample bundle: on a placed save of a player past
# the sword tier lesson who owns a catalogue entry and has passed an entry, the fight on floor 3 starts
# the lesson by itself. It names the floor's character, sets the progress panel's value and has the
# panel and the HUD read the game again, sets the UI tuning value and the record's progress floor,
# stamps the record with the game clock's time, gives the first standing foe its modifier, then waits
# until the player's side has cleared the field and reports once. The floor, now rated against the
# named character, is hard or harder: the grade lesson after it plays and reports. The save lists both
# lessons, both reports, the progress floor and the stamp. Without the catalogue entry, or without the
# passed entry, neither lesson plays.
#   player_tutorial_field_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
sample_case cipher python3
. "$(dirname "$0")/player_tutorial_card_lesson.sh"
. "$(dirname "$0")/player_lesson_save.sh"
routine=ondemand.field_record
# Every other lesson done: only this one is due on floor 3.
done_before="$lesson_done_before"',"ondemand.deep_floor_blessing","ondemand.offers_deal","ondemand.whirl_card","ondemand.totem_choice","ondemand.chest_card","ondemand.replay_card","ondemand.restart_run","ondemand.survival_card","ondemand.chest_badge","ondemand.sword_tier"'
place() { # OWNED PASSED: the record's catalogue entries and passed entries, as JSON lists' items
  save_done=$done_before save_floor_index=2 save_highest=3
  save_more='"collectionState":{"seen":[],"unlocked":['"$1"']},"entryList":['"$2"'],'
  fresh_save_folder
  lesson_record | put_save
}
floor=3
passed='{"key":"entry.first","flag":true,"value":1}'

# Run 1: the lesson's steps in order, the field cleared by the player's side before the report.
place 0 "$passed"
# The game clock is moved 3000 s past the wall clock ("shop clock") before the floor: a stamp read from
# the wall clock would fall before it.
started=$(date +%s)
clock=$((started + 3000))
run 1 -batchmode -frames 1500 -console "shop clock $clock"
ended=$(date +%s)
# The foe given the modifier: the first standing when the step ran, as the log names it.
foe=$(sed -n 's/^Tutorial: field modifier: modifier 1 at 0.050000 given to //p' "$work/out1" | head -n 1)
[ -n "$foe" ] || { grep "field modifier" "$work/out1"; echo "run 1: no foe was given the modifier"; fail=1; }
got=$(lines 1 "Tutorial: on-demand routine ondemand\.[a-z_]* plays|Tutorial: the floor's named character is [a-z_]*|Tutorial: the progress panel (shows \"[a-z.]*\"|draws its bar again)|Tutorial: the HUD reads the game again|Tutorial: the UI tuning value is [0-9]*|Tutorial: the record's progress floor is [0-9]*|Tutorial: the record is stamped[a-z' ]*|Tutorial: field modifier: [^|]*|Tutorial: the player's side cleared the field|Tutorial: reported [a-z._]*|Tutorial: routine ondemand\.[a-z_]* completed")
want="Tutorial: on-demand routine $routine plays|Tutorial: the floor's named character is skeleton_warden|Tutorial: the progress panel shows \"rating.hard\"|Tutorial: the progress panel draws its bar again|Tutorial: the HUD reads the game again|Tutorial: the UI tuning value is 3|Tutorial: the record's progress floor is 2|Tutorial: the record is stamped with the game clock's time|Tutorial: field modifier: modifier 1 at 0.050000 given to $foe|Tutorial: the player's side cleared the field|Tutorial: reported lesson.field_record|Tutorial: routine $routine completed|Tutorial: on-demand routine ondemand.hard_floor plays|Tutorial: reported lesson.hard_floor|Tutorial: routine ondemand.hard_floor completed|"
[ "$got" = "$want" ] || { grep -E "^(Tutorial|Floor)" "$work/out1" | head -60; echo "run 1, the lesson's steps: $got"; echo "expected: $want"; fail=1; }
# The field is cleared by the fall of the last foe standing: a foe's fall is what comes just before the line.
before=$(grep -E "^(Character removal: .* fell at|Tutorial: )" "$work/out1" | grep -B1 "^Tutorial: the player's side cleared the field" | head -n 1)
case "$before" in "Character removal: Unit "*" fell at"*) ;; *) echo "run 1: the field counted as cleared after '$before', not after a foe's fall"; fail=1 ;; esac
[ "$(saved '"completedRoutines":\[[^]]*\]')" = '"completedRoutines":['"$done_before"',"'"$routine"'","ondemand.hard_floor"]' ] ||
  { echo "run 1 saved: $(saved '"completedRoutines":[^]]*')"; fail=1; }
[ "$(saved '"reportedIds":\[[^]]*\]')" = '"reportedIds":["lesson.field_record","lesson.hard_floor"]' ] || { echo "run 1 saved: $(saved '"reportedIds":[^]]*')"; fail=1; }
# The stamp is the moved game clock's time while the run played (the sample applies no server offset). A
# headless run's clock may run ahead of the wall clock by up to its 1500 frames' 25 s.
grep -qE "^Shop: the clock reads ($clock|$((clock + 1))), shifted by " "$work/out1" || { grep "^Shop: the clock" "$work/out1"; echo "run 1: the game clock was not moved to $clock"; fail=1; }
stamp=$(saved '"stampTime":[0-9]*' | sed 's/.*://')
[ -n "$stamp" ] && [ "$stamp" -ge "$clock" ] && [ "$stamp" -le "$((clock + ended - started + 26))" ] ||
  { echo "run 1 saved the stamp '$stamp', not the moved clock's time from $clock to $((clock + ended - started))"; fail=1; }
# The placed record stood at floor index 2; the lesson's progress floor 2 is index 1.
[ "$(saved '"floorIndex":[0-9]*')" = '"floorIndex":1' ] || { echo "run 1 saved: $(saved '"floorIndex":[0-9]*')"; fail=1; }

# Runs 2 and 3: without the catalogue entry, and without the passed entry: no lesson.
place "" "$passed"
run 2 -batchmode -frames 500
place 0 ""
run 3 -batchmode -frames 500
for n in 2 3; do
  expect $n "HUD: shown at frame"
  [ "$(count $n "$routine")$(count $n "ondemand.hard_floor")" = "00" ] || { grep "ondemand" "$work/out$n"; echo "run $n: a lesson played"; fail=1; }
done
exit $fail
