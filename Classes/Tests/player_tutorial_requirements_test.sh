#!/bin/sh
# The on-demand routine's own requirements through the real program: the golem warning,
# prepared by its console word (which counts the intro it asks for as completed), plays in floor 1's
# fight (a standing enemy waited for, the menus closed, then its message); with the game mode switched on first, its mode requirement holds it back
# although the floor is in its fight and nothing else runs; once the player has chosen a name, its name
# check holds it back too. On a placed save of a player who has done the intro, no console word
# asking for it, the game starts it in floor 1's fight by itself (the golem is among floor 2's
# entries), and not on floor 2, which has no golem a floor on.
#   player_tutorial_requirements_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
sample_case cipher
run() {
  n=$1; shift
  rm -rf "$work/home" && mkdir -p "$work/home"
  eval timeout 280 "\"\$player\"" -batchmode -bundle "\"\$work/bundle\"" $screen_args -frames 600 '-console "tutorial prepare ondemand.golem_warning"' "$@" \
    '-console "later 20 enter 1" -console "later 90 phase Fight" -console "later 500 tutorial state"' > "$work/out$n" 2>&1 ||
    { tail -40 "$work/out$n"; echo "run $n failed"; exit 1; }
  check_run_errors "$n"
}
run 1
expect 1 "Tutorial: ondemand.golem_warning prepared"
expect 1 "Tutorial: on-demand routine ondemand.golem_warning plays"
# Its tasks in order: the wait for a standing enemy, the menus closed, the message.
got=$(grep -oE "^Tutorial: (routine ondemand.golem_warning starts|an active character is on the floor|the menus are closed|the message .* opens window 8)" "$work/out1" | tr '\n' ';')
want="Tutorial: routine ondemand.golem_warning starts;Tutorial: an active character is on the floor;Tutorial: the menus are closed;Tutorial: the message \"$(sed -n 's/^  "tutorial.golem.warning": "\(.*\)",$/\1/p' "$assets/Resources/Localization/en.json")\" opens window 8;"
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }
run 2 '-console "later 5 mode on"'
expect 2 "Console: mode on"
expect 2 "HUD: buff row shown for phase Fight"
[ "$(count 2 "ondemand.golem_warning plays")" -eq 0 ] || { echo "run 2: the golem warning played in the mode"; fail=1; }
grep -qE "^Tutorial: intro none task 0 of 0, on-demand none," "$work/out2" || { echo "run 2: $(grep "^Tutorial: intro" "$work/out2")"; fail=1; }
run 3 '-console "rename Ann"'
expect 3 "HUD: buff row shown for phase Fight"
[ "$(count 3 "ondemand.golem_warning plays")" -eq 0 ] || { echo "run 3: the golem warning played for a named player"; fail=1; }
grep -qE "^Tutorial: intro none task 0 of 0, on-demand none," "$work/out3" || { echo "run 3: $(grep "^Tutorial: intro" "$work/out3")"; fail=1; }

# Runs 4 and 5: the intro done on a placed save, floor 1 then floor 2, nothing asking for the warning; the
# parts of one start (split_parts), restarted onto that save after run 4's last frame, run 5 ended where its own run would.
make_save_folder
record='{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":0},"floorIndex":0,"completedRoutines":["intro.first_floor"],
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}'
printf '%s' "$record" | put_save
printf '%s' "$record" | save_file "$work/placed.json"
echo '{ "events": [ { "frame": 600, "do": "terminate" } ] }' > "$work/end.json"
parts_scenario "$work/parts.json" - "$work/end.json"
player_run 4 -batchmode -bundle "$work/bundle" $screen_args -frames 20000 -scenario "$work/parts.json" \
  -console "later 20 enter 1" -console "later 90 phase Fight" -console "later 500 tutorial state" -console "later 600 restart $work/placed.json" \
  -console "later 20 enter 2" -console "later 90 phase Fight" -console "later 500 tutorial state"
split_placed_parts 4 4 5
expect 4 "HUD: buff row shown for phase Fight"
expect 5 "HUD: buff row shown for phase Fight"
got=$(grep -oE "^Tutorial: (routine ondemand.golem_warning starts|an active character is on the floor|the menus are closed|the message .* opens window 8)" "$work/out4" | tr '\n' ';')
[ "$got" = "$want" ] || { echo "run 4: $got"; echo "expected: $want"; fail=1; }
grep -qF "tutorial prepare" "$work/out4" && { echo "run 4 asked for the warning"; fail=1; }
[ "$(count 5 "ondemand.golem_warning plays")" -eq 0 ] || { echo "run 5: the golem warning played on floor 2"; fail=1; }
exit $fail
