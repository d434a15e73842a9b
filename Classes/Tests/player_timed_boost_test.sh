#!/bin/sh
# A stored timed boost through the real program on the sample bundle: "enter 1"
# enters the first floor, the floor goes to phase Fight (4) and "potion frenzy"
# stores the Frenzy timer on the player; the gameplay root's restorer turns it
# into a buff of the hero with the effect's whole time left. Stored again in
# phase Skip (3), nothing more is given. The frames leave room for a slow floor entry:
# "later" counts no frame while it is under way, and a loaded machine once ran out of them.
#   player_timed_boost_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
timeout 150 "$player" -bundle "$work/bundle" -frames 400 -draw-last 1 -console "enter 1" -console "later 40 phase Fight" -console "later 45 potion frenzy" \
  -console "later 55 phase Skip" -console "later 60 potion magnet" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
if grep -qE "Exception|Assertion failed" "$work/out"; then echo "an error on the way"; fail=1; fi
lines=$(grep -o 'Timed boost: .*' "$work/out")
[ "$(echo "$lines" | grep -c "^Timed boost: kind 1 on .* with 60 s left$")" -eq 1 ] || { echo "Frenzy did not become one buff of the hero with 60 s left"; fail=1; }
echo "$lines" | grep -q "kind 2" && { echo "a boost stored outside play became a buff"; fail=1; }
exit $fail
