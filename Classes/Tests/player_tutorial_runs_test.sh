#!/bin/sh
# The mode veteran lesson in the real program on the sample bundle: on a placed save of a player past the
# loot lessons whose mode record lists three completed runs, the fight on floor 3 starts the lesson and
# it reports; with two completed runs it does not play. After it the overview lesson reports once the
# equipment overview asks for a look (the hero gained a key, "temp1 keys"), and not without it.
#   player_tutorial_runs_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher python3
. "$(dirname "$0")/player_tutorial_card_lesson.sh"
. "$(dirname "$0")/player_lesson_save.sh"
routine=ondemand.mode_veteran
done_before="$lesson_done_before"',"ondemand.deep_floor_blessing","ondemand.offers_deal","ondemand.whirl_card","ondemand.totem_choice","ondemand.chest_card","ondemand.replay_card","ondemand.restart_run","ondemand.survival_card","ondemand.chest_badge","ondemand.sword_tier","ondemand.field_record","ondemand.hard_floor","ondemand.ability_tap","ondemand.boss_wait","ondemand.marked_fall","ondemand.won_floor_loot","ondemand.loot_ceremony"'
place() { # COMPLETED RUN IDS, as JSON texts
  save_done=$done_before save_floor_index=2 save_highest=3 save_more='"modeState":{"completedIds":['"$1"']},'
  fresh_save_folder
  lesson_record | put_save
}
floor=3
place '"run.a","run.b","run.c"'
run 1 -batchmode -frames 400
got=$(lines 1 "Tutorial: on-demand routine ondemand\.[a-z_]* plays|Tutorial: reported [a-z._]*|Tutorial: routine ondemand\.[a-z_]* completed")
want="Tutorial: on-demand routine $routine plays|Tutorial: reported lesson.mode_veteran|Tutorial: routine $routine completed|"
[ "$got" = "$want" ] || { grep -E "^Tutorial" "$work/out1" | head -40; echo "run 1, three runs: $got"; echo "expected: $want"; fail=1; }
[ "$(saved '"completedRoutines":\[[^]]*\]')" = '"completedRoutines":['"$done_before"',"'"$routine"'"]' ] || { echo "run 1 saved: $(saved '"completedRoutines":[^]]*')"; fail=1; }
place '"run.a","run.b"'
run 2 -batchmode -frames 400
expect 2 "HUD: shown at frame"
[ "$(count 2 "$routine")" -eq 0 ] || { grep "ondemand" "$work/out2"; echo "run 2: the lesson played with two runs"; fail=1; }

# The overview lesson after it: once the hero gains a key (a counter the overview's counters tab has not
# shown yet) the equipment overview asks for a look and the lesson reports in the fight; without a gain
# there is nothing to look at and it does not play.
save_done=$done_before',"'"$routine"'"' save_floor_index=2 save_highest=3
fresh_save_folder
lesson_record | put_save
run 3 -batchmode -frames 400 -console "later 120 temp1 keys"
got=$(lines 3 "Tutorial: on-demand routine ondemand\.[a-z_]* plays|Tutorial: reported [a-z._]*|Tutorial: routine ondemand\.[a-z_]* completed")
want="Tutorial: on-demand routine ondemand.overview_prompt plays|Tutorial: reported lesson.overview_prompt|Tutorial: routine ondemand.overview_prompt completed|"
[ "$got" = "$want" ] || { grep -E "^Tutorial" "$work/out3" | head -40; echo "run 3, a key gained: $got"; echo "expected: $want"; fail=1; }
fresh_save_folder
lesson_record | put_save
run 4 -batchmode -frames 400
expect 4 "HUD: shown at frame"
[ "$(count 4 "ondemand.overview_prompt")" -eq 0 ] || { grep "ondemand" "$work/out4"; echo "run 4: the overview lesson played with nothing to look at"; fail=1; }
exit $fail
