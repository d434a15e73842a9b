#!/bin/sh
# The first floor's enemies fight by themselves in the real program: "enter 1"
# enters the floor, it goes to phase Fight (4), and "fight" logs the fight's
# events. The AI host's behaviours strike through the game's melee attack, so
# the log shows enemies' hits on the hero (event 16), and no error on the way.
# The hero fights back, and the floor's first group is drawn at random: a small
# group of rats can fall before any of them reaches the hero. Eight skeletons
# spawned beside the group outlast the hero's first blows whatever was drawn.
# The console's "damage 7" is a hit of the field's first character (the hero)
# on the active hero, reported and reduced like any other.
#   player_fight_hits_test.sh PLAYER WORKDIR DATABUILD ASSETS
# Nothing here reads a frame, so the player runs without drawing (-batchmode), a tenth of
# the CPU under the sanitizers; the drawn floor and fight have player cases of their own.
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
timeout 200 "$player" -batchmode -bundle "$work/bundle" -frames 600 -console "enter 1" -console "later 40 phase Fight" -console "later 41 spawn skeleton 8" -console "later 42 fight" -console "later 44 damage 7" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
if grep -qE "Exception|Assertion failed" "$work/out"; then echo "an error on the way"; fail=1; fi
grep -q "^Fight: watching the fight$" "$work/out" || { echo "the fight was not watched"; fail=1; }
grep -qE "^Fight: event 16, Unit [0-9]+ hits Hero 0 for [0-9.]+" "$work/out" || { echo "no enemy hit the hero"; fail=1; }
grep -qE "^Fight: event 16, Hero 0 hits Hero 0 for [0-9.]+" "$work/out" || { echo "the console's damage word did not hit the hero"; fail=1; }
exit $fail
