#!/bin/sh
# A floor entered again while its first group is still spawning, through the real
# program: "enter 1" then "later 3 enter 1". The run ends cleanly, the second entry
# goes through, and the first entry's group routine spawns nothing once the new
# entry has begun: its next group comes only after the floor is entered again.
#   player_floor_entry_twice_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
# Seed 1 draws a first group that is not all out when the second entry begins.
ORVAN_RANDOM_SEED=1 timeout 150 "$player" -batchmode -bundle "$work/bundle" -frames 400 -console "enter 1" -console "later 3 enter 1" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
if grep -qE "Exception|Assertion failed" "$work/out"; then grep -E -B2 -A6 "Exception|Assertion failed" "$work/out" | head -60; echo "an error on the way"; fail=1; fi
line() { grep -nF -- "$1" "$work/out" | sed -n "${2:-1}p" | cut -d: -f1; }
count() { grep -cF -- "$1" "$work/out"; }
[ "$(count "Floor entry: entering floor 1 (floor_1)")" -eq 2 ] || { echo "the floor was not entered twice"; fail=1; }
[ "$(count "Floor entry: floor 1 is in play")" -eq 2 ] || { echo "the floor was not in play after each entry"; fail=1; }
# The second entry begins while the first group is still arriving (its last member and
# "on the floor" come after it), so the case sees the routine the new entry outdates.
first=$(line "Floor spawner: group 1 of" 1) again=$(line "Floor entry: entering floor 1 (floor_1)" 2)
entered=$(line "Floor entry: event 1, floor 1 entered with" 2) next=$(line "Floor spawner: group 1 of" 2)
if [ -n "$first" ] && [ -n "$again" ] && [ -n "$entered" ] && [ -n "$next" ] &&
   [ "$first" -lt "$again" ] && [ "$again" -lt "$entered" ] && [ "$entered" -lt "$next" ]; then :; else
  echo "out of order: first group $first, entered again $again, entered $entered, next group $next"; fail=1
fi
if [ -n "$again" ] && [ -n "$entered" ]; then
  late=$(sed -n "${again},${entered}p" "$work/out" | grep -cF "spawned at")
  [ "$late" -eq 0 ] || { echo "$late characters spawned between the second entry's start and its end"; fail=1; }
  size=$(sed -n "${first}p" "$work/out" | sed -n 's/.*group 1 of \([0-9]*\) .*/\1/p')
  out=$(sed -n "1,${again}p" "$work/out" | grep -cF "spawned at")
  if [ -n "$size" ] && [ "$out" -lt "$size" ]; then
    sed -n "${again},${entered}p" "$work/out" | grep -qF "Floor spawner: the group stops arriving: its battlefield ended" ||
      { echo "the first group ($out of $size out) did not stop with its battlefield"; fail=1; }
  else
    echo "the first group ($out of ${size:-?}) was whole before the second entry: the case does not show the outdated routine"; fail=1
  fi
fi
[ "$fail" -eq 0 ] || tail -80 "$work/out"
exit $fail
