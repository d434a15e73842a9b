#!/bin/sh
# The first floor's altar block carries three scenery markers: the urn spot's
# kind always comes up (chance 1) and places the floor's urn where the marker
# stands (the altar slot at 0, 12, the spot one to its east); the bones spot's
# kind never does (chance 0); the third spot lies over a blocking slab, so it
# stays empty whatever its chance.
#   player_floor_scenery_test.sh PLAYER WORKDIR DATABUILD ASSETS
# Nothing here reads a frame, so the player runs without drawing (-batchmode).
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
timeout 120 "$player" -batchmode -bundle "$work/bundle" -frames 200 -console "enter 1" > "$work/out" 2>&1
status=$?
fail=0
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
expect() { grep -qE -- "$1" "$work/out" || { echo "missing line: $1"; fail=1; }; }
if grep -qE "Exception|Assertion failed" "$work/out"; then
  grep -E -B2 -A6 "Exception|Assertion failed" "$work/out" | head -40; echo "an error on the way"; fail=1
fi
expect "^Floor scenery: CryptUrn stands at UrnSpot \(kind 1, (1|0\.9999[0-9]*), (12|11\.9999[0-9]*)\)$"
expect "^Floor scenery: BonesSpot \(kind 2\) stays empty: its chance did not come up$"
expect "^Floor scenery: SlabSpot \(kind 1\) stays empty: its spot is blocked$"
# One urn: the blocked spot places nothing.
[ "$(grep -c "^Floor scenery: .* stands at " "$work/out")" -eq 1 ] || { echo "not exactly one piece of scenery:"; grep "^Floor scenery" "$work/out"; fail=1; }
[ "$fail" -eq 0 ] || grep -E "^(Floor|Console)" "$work/out" | tail -40
exit $fail
