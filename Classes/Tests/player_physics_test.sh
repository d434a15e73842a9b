#!/bin/sh
# The sample game's physics through the real player: the data builder's bundle of
# the sample assets, run long enough for the crate to land.
#   player_physics_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
rm -rf "$work" && mkdir -p "$work/home" || exit 2
export ORVAN_HOME="$work/home"
[ -x "$databuild" ] || { echo "no data builder"; exit 77; }
. "$(dirname "$0")/sample_bundle.sh"
sample_bundle_or_build "$databuild" "$assets" "$work/bundle" "$work/build"
timeout 100 "$player" -bundle "$work/bundle" -frames 120 -draw-last 1 > "$work/out" 2>&1
status=$?
cat "$work/out"
fail=0
expect() {
  grep -qF -- "$1" "$work/out" || { echo "missing line: $1"; fail=1; }
}
refuse() {
  if grep -qF -- "$1" "$work/out"; then echo "unexpected line: $1"; fail=1; fi
}
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
# At its start the crate's downward ray names the floor under it; the crate then
# falls onto it and its collision message names it too.
expect "CrateProbe: Crate sees Floor0 below"
expect "CrateProbe: Crate landed on Floor0"
# The hero walks through its character controller, on the floor, 0.1 a frame.
expect "Patrol: Hero walks on the ground through its character controller"
expect "Patrol: Hero at (-1.4, 0.5, 0.0), report 1"
expect "Patrol: Hero at (-0.9, 0.5, 0.0), report 2"
expect "Physics: stepped"
refuse "Physics: stepped 0 times"
refuse "Script error"
exit $fail
