#!/bin/sh
# The first floor's area kept on near the hero through the real program: the
# sample hero's placement (1) makes the entry switch the alcove on around it once
# its flags are recorded; "enter again" in play keeps the loaded scene and the
# battlefield, so the start of the new entry lets the areas follow the hero
# before the party is placed anew, and its end records and switches them again.
# The floor stays in play.
#   player_floor_reentry_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
timeout 150 "$player" -batchmode -bundle "$work/bundle" -frames 300 -console "enter 1" -console "later 80 phase Fight" -console "later 120 enter again" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
if grep -qE "Exception|Assertion failed" "$work/out"; then grep -E -B2 -A6 "Exception|Assertion failed" "$work/out" | head -60; echo "an error on the way"; fail=1; fi
expect() { grep -qF -- "$1" "$work/out" || { echo "missing line: $1"; fail=1; }; }
line() { grep -nF -- "$1" "$work/out" | sed -n "${2:-1}p" | cut -d: -f1; }
recorded="Proximity activator: 1 area of floor 1 recorded as off"
on="Proximity activator: the area at 5, 0, -5 is switched on"
follow="Proximity activator: the areas of floor 1 follow the hero at "
expect "Floor entry: floor 1 is in play"
expect "Floor entry: entering floor 1 again (floor_1)"
expect "Floor entry: floor 1 is entered again in phase Fight"
[ "$(grep -cF -- "$recorded" "$work/out")" -eq 2 ] || { echo "the area flags were not recorded at both entries"; fail=1; }
[ "$(grep -cF -- "$on" "$work/out")" -eq 2 ] || { echo "the alcove was not switched on at both entries: $(grep -cF -- "$on" "$work/out")"; fail=1; }
[ "$(grep -cF -- "$follow" "$work/out")" -eq 1 ] || { echo "the areas followed the hero $(grep -cF -- "$follow" "$work/out") times (once expected)"; fail=1; }
# In order: recorded and switched on at the first entry; the entry again starts (event 2) with
# the hero update, then its end (event 1) records and switches the area again.
r1=$(line "$recorded" 1) o1=$(line "$on" 1) again=$(line "Floor entry: event 2, floor 1 prepared" 2) f=$(line "$follow" 1) r2=$(line "$recorded" 2) o2=$(line "$on" 2)
if [ -n "$r1" ] && [ -n "$o1" ] && [ -n "$again" ] && [ -n "$f" ] && [ -n "$r2" ] && [ -n "$o2" ] &&
   [ "$r1" -lt "$o1" ] && [ "$o1" -lt "$f" ] && [ "$f" -lt "$r2" ] && [ "$r2" -lt "$o2" ]; then :; else
  echo "out of order: recorded $r1, on $o1, again $again, follow $f, recorded $r2, on $o2"; fail=1
fi
[ "$fail" -eq 0 ] || tail -80 "$work/out"
exit $fail
