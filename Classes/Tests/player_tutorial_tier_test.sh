#!/bin/sh
# The sword tier lesson in the real program on a placed save (the chest badge lesson done, the iron
# sword worn at level 1, coins for its upgrades), on floor 2, whose rated character the save's seed
# picks. Seed 1 picks a weak one: the floor rates the equipment easy, already past the lesson's tier
# (fair), so the lesson completes without a guided tap. Seed 7 picks the skeleton warden: the floor
# rates it hard, and the lesson guides a tap to the HUD's special button and then to the sword's
# upgrade control in window 23 twice, because at level 2 the floor still rates it hard; at level 3
# it rates it fair and the lesson completes; the save holds the sword at level 3. Without coins the
# lesson runs only its fallback, a report of its own.
#   player_tutorial_tier_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
PYTHONPATH="$(dirname "$0")${PYTHONPATH:+:$PYTHONPATH}"; export PYTHONPATH
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
. "$(dirname "$0")/player_lesson_save.sh"
need_data_builder
need_cipher
fresh_home
build_sample_bundle
fail=0
place() { # SEED COINS
  save_done="$lesson_done_before"',"ondemand.chest_card","ondemand.chest_badge"' save_floor_index=1 save_highest=2
  save_more='"randomSeed":'"$1"',' save_coins=$2
  lesson_place
}
run() {
  n=$1; shift
  run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "enter 2" -console "later 80 phase Fight"
}
lines() { n=$1; shift; grep -oE "$@" "$work/out$n" | sed -E 's/ at frame [0-9]+$//; s/ for [0-9]+ coins$//' | tr '\n' '|'; }
sword() { decrypt | "$python" -c 'import json,sys; s=json.load(sys.stdin); st=s["characters"][0]["equipment"][0]["stack"]; print(st["itemId"], st.get("itemLevel", 0) + st.get("bonusCount", 0))'; }
steps="HUD: the progress panel rates the boss [a-z.]*|Tutorial: on-demand routine ondemand.sword_tier plays|Tutorial: the floor rates [^|]*|Tutorial: the tap reaches [A-Za-z()]*|\
Item row: upgrade [a-z_]*|Tutorial: sword_iron is at [^|]*|Tutorial: no worn item [^|]*|Tutorial: the step to [^|]*|Tutorial: routine ondemand.sword_tier completed|Menus: top [0-9]+|Tutorial: highlight [A-Z][A-Za-z()]*"

# Run 1: an easy floor; nothing to teach.
place 1 5000
run 1 -batchmode -frames 300
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { grep -E "^(Tutorial|HUD)" "$work/out1"; echo "run 1: the HUD was not shown in the fight"; exit 1; }
got=$(lines 1 "$steps")
want="HUD: the progress panel rates the boss rating.easy|Tutorial: on-demand routine ondemand.sword_tier plays|Tutorial: the floor rates the equipment rating.easy, the step leads to rating.fair|\
Tutorial: routine ondemand.sword_tier completed|"
[ "$got" = "$want" ] || { echo "run 1, an easy floor: $got"; echo "expected: $want"; fail=1; }
[ "$(sword)" = "sword_iron 1" ] || { echo "run 1 saved the weapon slot as: $(sword)"; fail=1; }

# Run 2: the warden's floor; two guided upgrades.
special=$("$python" "$(dirname "$0")/hero_special_point.py" "$assets" 3)
upgrade=$("$python" "$(dirname "$0")/hero_row_point.py" "$assets" "$work" 0)
tap() { # frame id "x y"
  set -- "$1" "$2" $3
  printf '{ "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' "$1" "$2" "$3" "$4" $(($1 + 2)) "$2" "$3" "$4"
}
# The console's "later" counts from the console's start, 80 frames before the fight's.
at() { echo $(($1 - shown + 80)); }
e=$((shown + 30))
printf '{ "events": [ %s, %s, %s ] }\n' "$(tap $e 1 "$special")" "$(tap $((e + 40)) 2 "$upgrade")" "$(tap $((e + 80)) 3 "$upgrade")" > "$work/taps.json"
place 7 5000
run 2 -batchmode -frames $((e + 160)) -scenario "$work/taps.json" -console "later $(at $((e + 30))) menu state" -console "later $(at $((e + 140))) tutorial state"
got=$(lines 2 "$steps|Tutorial: intro [^,]*, on-demand [^,]*" | sed -E 's/Tutorial: intro [^,]*, /Tutorial: /g')
want="HUD: the progress panel rates the boss rating.hard|Tutorial: on-demand routine ondemand.sword_tier plays|Tutorial: the floor rates the equipment rating.hard, the step leads to rating.fair|\
Tutorial: highlight HudAbilityButton(Clone)|Tutorial: the tap reaches HudAbilityButton(Clone)|Tutorial: highlight Action|Menus: top 23|Tutorial: the tap reaches Action|Item row: upgrade sword_iron|\
Tutorial: sword_iron is at level 2; the floor rates the equipment rating.hard|Tutorial: highlight Action|Tutorial: the tap reaches Action|Item row: upgrade sword_iron|\
Tutorial: sword_iron is at level 3; the floor rates the equipment rating.fair|Tutorial: the step to rating.fair is reached|Tutorial: routine ondemand.sword_tier completed|Tutorial: on-demand none|"
[ "$got" = "$want" ] || { echo "run 2, the warden's floor: $got"; echo "expected: $want"; fail=1; }
[ "$(sword)" = "sword_iron 3" ] || { echo "run 2 saved the weapon slot as: $(sword)"; fail=1; }
saved '"completedRoutines":\[[^]]*\]' | grep -qF '"ondemand.sword_tier"]' || { echo "run 2 saved: $(saved '"completedRoutines":[^]]*')"; fail=1; }

# Run 3: the warden's floor without coins: only the fallback.
place 7 0
run 3 -batchmode -frames 300
got=$(lines 3 "$steps")
want="HUD: the progress panel rates the boss rating.hard|Tutorial: on-demand routine ondemand.sword_tier plays|Tutorial: the floor rates the equipment rating.hard, the step leads to rating.fair|\
Tutorial: no worn item can be upgraded now; the fallback runs|Tutorial: routine ondemand.sword_tier completed|"
[ "$got" = "$want" ] || { echo "run 3, no coins: $got"; echo "expected: $want"; fail=1; }
[ "$(saved '"reportedIds":\[[^]]*\]')" = '"reportedIds":["lesson.sword_tier_short"]' ] || { echo "run 3 reported: $(saved '"reportedIds":[^]]*')"; fail=1; }
[ "$(sword)" = "sword_iron 1" ] || { echo "run 3 saved the weapon slot as: $(sword)"; fail=1; }
exit $fail
