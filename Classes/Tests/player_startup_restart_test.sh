#!/bin/sh
# A restart of the game side through the real program on the sample bundle:
# in the fight on floor 1 the console switches the language, which saves the
# player and restarts. The restart sets the same five bootstraps up again (none
# created, no host progress), loads the saved record, installs the hero again
# and completes a second launch, without an error on the way.
#   player_startup_restart_test.sh PLAYER WORKDIR DATABUILD ASSETS
# Nothing here reads a frame, so the player runs without drawing (-batchmode), a tenth of
# the CPU under the sanitizers; the drawn floor and fight have player cases of their own.
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
out="$work/out"
timeout 150 "$player" -batchmode -bundle "$work/bundle" -frames 700 -console "enter 1" -console "later 40 phase Fight" -console "later 60 language French" > "$out" 2>&1
status=$?
cat "$out"
fail=0
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
if grep -qE "Exception|Assertion failed|Script error" "$out"; then echo "an error on the way"; fail=1; fi
count() { n=$(grep -cF -- "$1" "$out"); [ "$n" -eq "$2" ] || { echo "$n lines with '$1', expected $2"; fail=1; }; }
count "Console: language French" 1
count "Game start-up: created " 5
count "Game start-up: loading progress 0.1" 1
count "Gameplay set-up step 0: " 2
# The gameplay set-up: ten steps on the first start, seven after the restart,
# which keeps the three pools of steps 1 to 3.
count "Gameplay set-up step " 17
count "Player start-up: the player is installed with 1 character in the party" 2
count "Game start-up: the launch is complete" 2
# After the switch: the record saved with it, and the start-up's second half only.
at=$(grep -n -m1 -F "Console: language French" "$out" | cut -d: -f1)
[ -n "$at" ] || { echo "the language was not switched"; exit 1; }
tail -n "+$at" "$out" | grep -qF "Player save: the primary save is used" || { echo "the restart did not load the saved record"; fail=1; }
steps=$(tail -n "+$at" "$out" | grep -o 'Gameplay set-up step [0-9]*' | cut -d' ' -f4 | tr '\n' ' ')
[ "$steps" = "0 4 5 6 7 8 9 " ] || { echo "restart set-up steps: $steps"; fail=1; }
tail -n "+$at" "$out" | grep -qF "Gameplay set-up step 9: 38 of 42 services, 14 prototypes, 10 items" || { echo "the restart's set-up did not fill the registry"; fail=1; }
got=$(tail -n "+$at" "$out" | grep -o 'Game start-up: .*' | tr '\n' '|')
want="Game start-up: loading progress 0.5|Game start-up: loading progress 0.618|Game start-up: loading progress 0.764|Game start-up: 5 bootstraps set up, waiting for the launch|Game start-up: loading progress 1|Game start-up: the launch is complete|"
[ "$got" = "$want" ] || { echo "restart lines: $got"; echo "expected:      $want"; fail=1; }
exit $fail
