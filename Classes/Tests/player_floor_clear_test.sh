#!/bin/sh
# A floor clear paid through the real program on the sample bundle: "enter 1"
# enters the first floor, whose boss is its fixed first entry; "phase Reward"
# brings the boss to the spawn point nearest beyond 10 from the hero (event 11
# for the boss); back in play the hero fights it and the first group, and
# when the boss falls the clear pays its coins and experience in 3 to 6 equal
# parts (one pair of event 37 lines per part, then the "Floor clear" line), and
# a drop of the area layouts' first special table comes at the hero.
#   player_floor_clear_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
timeout 280 "$player" -batchmode -bundle "$work/bundle" -frames 3600 -console "fight" -console "enter 1" -console "later 80 phase Reward" -console "later 100 phase Fight" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
if grep -qE "Exception|Assertion failed" "$work/out"; then grep -E -B2 -A6 "Exception|Assertion failed" "$work/out" | head -60; echo "an error on the way"; fail=1; fi
expect() { grep -qF -- "$1" "$work/out" || { echo "missing line: $1"; fail=1; }; }
expect "Floor entry: floor 1 is in play"
expect "Console: phase Reward"
expect "Console: phase Fight"
expect "Floor spawner: event 11, the boss is on the floor"
[ "$(grep -c 'Floor spawner: event 11, the boss is on the floor' "$work/out")" -eq 1 ] || { echo "the boss came more than once"; fail=1; }
clear=$(grep -n "^Floor clear: " "$work/out")
[ "$(echo "$clear" | grep -c .)" -eq 1 ] || { echo "clears paid: $(echo "$clear" | grep -c .) (one expected)"; fail=1; }
line=$(echo "$clear" | head -1 | cut -d: -f1)
parts=$(echo "$clear" | sed -n 's/.*Floor clear: \([0-9]*\) parts of \([0-9.]*\) coins and \([0-9.]*\) experience on floor 1$/\1/p' | head -1)
case "$parts" in 3|4|5|6) ;; *) echo "the clear is not paid in 3 to 6 parts: $clear"; fail=1; parts=0 ;; esac
coins=$(echo "$clear" | sed -n 's/.* parts of \([0-9.]*\) coins.*/\1/p' | head -1)
experience=$(echo "$clear" | sed -n 's/.* coins and \([0-9.]*\) experience.*/\1/p' | head -1)
echo "the clear: $parts parts of $coins coins and $experience experience"
awk -v c="$coins" -v e="$experience" 'BEGIN { exit !(c > 0 && e > 0) }' || { echo "the clear pays nothing"; fail=1; }
# The parts are paid right before the line, each part's coins then its experience, in whole
# units (a level gained on the way spends experience: those lines are negative).
if [ "$parts" -gt 0 ] && [ -n "$line" ]; then
  paid=$(head -n "$((line - 1))" "$work/out" | grep "^Fight: event 37, [A-Za-z]* [0-9]" | tail -n "$((parts * 2))")
  whole() { awk -v v="$1" 'BEGIN { printf "%d", v }'; }
  [ "$(echo "$paid" | grep -c "^Fight: event 37, Coins $(whole "$coins") asked, ")" -eq "$parts" ] || { echo "coins paid: $paid"; fail=1; }
  [ "$(echo "$paid" | grep -c "^Fight: event 37, Energy $(whole "$experience") asked, ")" -eq "$parts" ] || { echo "experience paid: $paid"; fail=1; }
fi
# Then the clear's content: a drop of the first special table (coins or a chest) at the hero.
content=$(grep -n "^Floor clear content: " "$work/out")
[ "$(echo "$content" | grep -c .)" -eq 1 ] && echo "$content" | grep -qE ":Floor clear content: a reward of kind (1|5) dropped at the hero$" ||
  { echo "the clear's content: $content"; fail=1; }
at=$(echo "$content" | head -1 | cut -d: -f1)
[ -n "$at" ] && [ -n "$line" ] && [ "$at" -gt "$line" ] || { echo "the content came before the clear's parts"; fail=1; }
# The boss falls before the clear is paid.
boss=$(grep -n "Floor spawner: event 11, the boss is on the floor" "$work/out" | head -1 | cut -d: -f1)
[ -n "$boss" ] && [ -n "$line" ] && [ "$boss" -lt "$line" ] || { echo "the clear came before the boss"; fail=1; }
[ "$fail" -eq 0 ] || tail -60 "$work/out"
exit $fail
