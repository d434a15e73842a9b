#!/bin/sh
# The two loot lessons in the real program on the sample bundle, on a placed save of a player past the
# marked fall lesson who replays floor 1: in floor 1's fight the ceremony lesson waits for a granted
# reward of kind 1 holding coins.small and then while the ceremony window is on top; the won-floor
# lesson, asked from that fight on, is not due there. Floor 1's boss falls, its ceremonies are tapped
# through and the ceremony lesson reports; the transition brings the hero to floor 2, whose fight the
# won-floor lesson starts, waiting for a dropped reward of the kind and reporting once a kill drops one.
# The routines' lists outlive floor 2's entry, so the won floor is remembered there.
#   player_tutorial_loot_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}"; export PYTHONPATH
. "$here/player_common.sh"
. "$here/checker_python.sh"
sample_case cipher python3
. "$here/player_lesson_save.sh"
all_before="$lesson_done_before"',"ondemand.deep_floor_blessing","ondemand.offers_deal","ondemand.whirl_card","ondemand.totem_choice","ondemand.chest_card","ondemand.replay_card","ondemand.restart_run","ondemand.survival_card","ondemand.chest_badge","ondemand.sword_tier","ondemand.field_record","ondemand.hard_floor","ondemand.ability_tap","ondemand.boss_wait","ondemand.marked_fall"'
save_done=$all_before save_floor_index=1 save_highest=3 save_level=12 save_sword_level=8
fresh_save_folder
lesson_record | put_save
# Taps at the screen's middle through floor 1's ceremonies.
"$python" - "$work" <<'PY' || exit 2
import json, os, sys
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
ev = []
for i, f in enumerate(range(30, 3000, 30)):
    for do, at in (("touchBegan", f), ("touchEnded", f + 2)):
        ev.append({"after": "Tutorial runner: floor 1 is cleared", "frame": at, "do": do, "id": 10 + i, "x": W / 4, "y": H / 4})
json.dump({"events": ev}, open(sys.argv[1] + "/taps.json", "w"))
PY
# Floor 1's boss is brought at once; floor 2's fight is asked for well after the transition (the sample's
# floors after a transition wait for their fight).
timeout 280 "$player" -batchmode -bundle "$work/bundle" $screen_args -frames 8000 -scenario "$work/taps.json" \
  -console "enter 1" -console "later 80 phase Reward" -console "later 100 phase Fight" -console "later 4600 phase Fight" > "$work/out1" 2>&1
status=$?
[ "$status" -eq 0 ] || { tail -40 "$work/out1"; echo "run 1: exit status $status"; exit 1; }
check_run_errors 1
lines() { grep -oE "$@" "$work/out1" | tr '\n' '|'; }
got=$(lines "Tutorial: on-demand routine ondemand\.[a-z_]* plays|Tutorial: waiting for a (granted|dropped) reward of kind 1 holding [a-z.]*|Tutorial: a reward of kind 1 holding [a-z.]* (was granted|dropped)|Tutorial: the ceremony of the granted reward is over|Tutorial runner: floor [0-9] is (cleared|in play after the transition)|Console: phase Fight|Tutorial: reported [a-z._]*|Tutorial: routine ondemand\.[a-z_]* completed")
want="Console: phase Fight|Tutorial: on-demand routine ondemand.loot_ceremony plays|Tutorial: waiting for a granted reward of kind 1 holding coins.small|Tutorial runner: floor 1 is cleared|\
Tutorial: a reward of kind 1 holding coins.small was granted|Tutorial: the ceremony of the granted reward is over|Tutorial: reported lesson.loot_ceremony|Tutorial: routine ondemand.loot_ceremony completed|\
Tutorial runner: floor 2 is in play after the transition|Console: phase Fight|Tutorial: on-demand routine ondemand.won_floor_loot plays|Tutorial: waiting for a dropped reward of kind 1 holding coins.small|\
Tutorial: a reward of kind 1 holding coins.small dropped|Tutorial: reported lesson.won_floor_loot|Tutorial: routine ondemand.won_floor_loot completed|"
[ "$got" = "$want" ] || { grep -E "^(Tutorial|Console|Ceremony)" "$work/out1" | head -80; echo "run 1, the loot lessons: $got"; echo "expected: $want"; fail=1; }
[ "$(saved '"completedRoutines":\[[^]]*\]')" = '"completedRoutines":['"$all_before"',"ondemand.loot_ceremony","ondemand.won_floor_loot"]' ] ||
  { echo "run 1 saved: $(saved '"completedRoutines":[^]]*')"; fail=1; }
[ "$(saved '"reportedIds":\[[^]]*\]')" = '"reportedIds":["lesson.loot_ceremony","lesson.won_floor_loot"]' ] || { echo "run 1 saved: $(saved '"reportedIds":[^]]*')"; fail=1; }
exit $fail
