#!/bin/sh
# A floor in play through the real program on the sample bundle: "enter 1"
# enters the first floor with its block slots filled, the floor's first phase
# brings the spawner's first group to the spawn point after the start (each
# character logged with events 9 and 10; the first at the point, the others
# around it, all carrying the floor's first-run modifiers, since the template
# player has no level progress), "phase Fight" (80 frames later,
# once the entry is done) puts the floor in play, and while that group lives
# no second group comes; the special character the entry asked for comes then. The start anchor, then the gate nearest to the group,
# show a decoration each. The scene's decoration points get their props after
# the blocks, its moving rubble asks for its first graph updates, and "leave"
# clears its area's content (no group comes once the floor is left, so the run
# may go on past it: the frames of the entry do not count for "later").
#   player_floor_play_test.sh PLAYER WORKDIR DATABUILD ASSETS
# Nothing here reads a frame, so the player runs without drawing (-batchmode), a tenth of
# the CPU under the sanitizers; the drawn floor and fight have player cases of their own.
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
timeout 150 "$player" -batchmode -bundle "$work/bundle" -frames 460 -console "enter 1" -console "later 80 phase Fight" -console "later 300 leave" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
if grep -qE "Exception|Assertion failed" "$work/out"; then echo "an error on the way"; fail=1; fi
expect() { grep -qF -- "$1" "$work/out" || { echo "missing line: $1"; fail=1; }; }
expect "Floor scene Floor1: 3 of 3 block slots filled"
expect "Floor entry: floor 1 is in play"
expect "Console: phase Fight"
expect "Floor spawner: event 11, the group is on the floor"
# One group, of 3 to 5 (no hero progress yet), at spawn point 1: the one after the start.
groups=$(grep -c "Floor spawner: group " "$work/out")
[ "$groups" -eq 1 ] || { echo "groups spawned: $groups (one expected while the first lives)"; fail=1; }
expect "Floor spawner: group 1 of "
grep -qE "Floor spawner: group 1 of [345] at spawn point 1$" "$work/out" || { echo "the first group is not 3 to 5 at spawn point 1"; fail=1; }
size=$(sed -n 's/.*Floor spawner: group 1 of \([0-9]*\) at.*/\1/p' "$work/out" | head -1)
# The special character asked for at the entry comes once the floor is in play and the
# group is in: one of the floor's kind, alone, at the group's spawn point.
special=$(grep -n "^Floor spawner: the special character " "$work/out")
in_play=$(grep -n "Console: phase Fight" "$work/out" | head -1 | cut -d: -f1)
[ "$(echo "$special" | grep -c .)" -eq 1 ] && echo "$special" | grep -qE ":Floor spawner: the special character [a-z_]+ comes at spawn point 1$" &&
  [ -n "$in_play" ] && [ "${special%%:*}" -gt "$in_play" ] || { echo "the special character did not come once after the floor was in play: $special"; fail=1; }
arrival=$(sed -n "${special%%:*},\$p" "$work/out" | grep -m 2 -E "Floor spawner: (events 9 and 10|event 11)")
echo "$arrival" | sed -n 2p | grep -qxF "Floor spawner: event 11, the special character is on the floor" &&
  echo "$arrival" | sed -n 1p | sed -n 's/^Floor spawner: events 9 and 10, [a-z_]* (Unit [0-9]*) spawned at //p' |
  awk -F', ' '{ ok = NF == 3 && sqrt(($1 - 3) ^ 2 + ($3 - 6) ^ 2) < 1e-3 } END { exit !ok }' || { echo "the special character did not arrive at spawn point 1: $arrival"; fail=1; }
spawned=$(head -n "${special%%:*}" "$work/out" | grep -c "Floor spawner: events 9 and 10, ")
[ "$spawned" = "$size" ] || { echo "characters spawned: $spawned, group size: $size"; fail=1; }
# The first stands at the spawn point after the start (3, 0, 6), to a float's
# rounding (the pooled objects hang under the persistent root); the others
# were spread on rings of 1 to 4 units around it, each on a free spot near its
# draw, so none stands on the point and none far off.
group=$(head -n "${special%%:*}" "$work/out" | grep "Floor spawner: events 9 and 10, ")
echo "$group" | sed 's/.* spawned at //'
odd=$(echo "$group" | sed 's/.* spawned at //' |
  awk -F', ' '{ d = sqrt(($1 - 3) ^ 2 + ($3 - 6) ^ 2); if (NF != 3 || (NR == 1 && d > 1e-3) || (NR > 1 && (d < 0.5 || d > 12))) n++ } END { print n + 0 }')
[ "$odd" -eq 0 ] || { echo "$odd characters spawned off their places"; fail=1; }
# Armour at 0.1: the one modifier of the first floor, on the group of a first run.
expect "Floor spawner: the group carries the floor's first-run modifiers 7 (0.1)"
# The group arrives after the entry's first phase and before the floor is put in play.
first_spawn=$(grep -n "Floor spawner: events 9 and 10" "$work/out" | head -1 | cut -d: -f1)
[ -n "$first_spawn" ] && [ -n "$in_play" ] && [ "$first_spawn" -lt "$in_play" ] || { echo "the group did not come with the first phase"; fail=1; }
# The fight's spot is dressed: the start anchor once the scene is loaded, then the gate,
# the anchor nearest to the group's first, with another layout.
spots=$(grep -o "Spot decorations: .*" "$work/out")
# The later ones follow the characters spread around the point, so the spot may move on.
[ "$(echo "$spots" | wc -l)" -ge 2 ] || { echo "spot decorations shown: $(echo "$spots" | wc -l) (two at least expected)"; fail=1; }
first=$(echo "$spots" | sed -n '1s/^Spot decorations: \(.*\) at 0, 0, -4$/\1/p')
second=$(echo "$spots" | sed -n '2s/^Spot decorations: \(.*\) at 0, 0, 10$/\1/p')
[ -n "$first" ] && [ -n "$second" ] && [ "$first" != "$second" ] || { echo "spot decorations: $spots"; fail=1; }
# The floor's dressing after its blocks: the floor point gets the block set's one floor prop,
# the wall point nothing (the set has no wall prop); the rubble's first check asks the
# scene's graphs to be tested again where it was (nowhere yet: the origin) and where it is.
[ "$(grep -c '^Decoration: ' "$work/out")" -eq 1 ] || { echo "props placed: $(grep -c '^Decoration: ' "$work/out") (one expected)"; fail=1; }
expect "Decoration: Decorations/Crypt/Floor/Urn at -5, 0, 11"
updates=$(grep "^Navigation obstacle: " "$work/out")
[ "$(echo "$updates" | sed -n 1p)" = "Navigation obstacle: graphs updated around 0, 0, 0 in 0 by 0 by 0" ] &&
  [ "$(echo "$updates" | sed -n 2p)" = "Navigation obstacle: graphs updated around -5, 0.5, -5 in 1 by 1 by 1" ] &&
  [ "$(echo "$updates" | grep -c .)" -eq 2 ] || { echo "graph updates: $updates"; fail=1; }
# The alcove is the floor's one area: recorded as off once the floor is entered, its two
# filled slots cleared when the floor is left.
expect "Proximity activator: 1 area of floor 1 recorded as off"
expect "Proximity activator: 2 filled slots of floor 1 cleared"
entered=$(grep -n "Proximity activator: 1 area of floor 1 recorded as off" "$work/out" | head -1 | cut -d: -f1)
left=$(grep -n "Console: leave" "$work/out" | head -1 | cut -d: -f1)
cleared=$(grep -n "Proximity activator: 2 filled slots of floor 1 cleared" "$work/out" | head -1 | cut -d: -f1)
[ -n "$entered" ] && [ -n "$left" ] && [ -n "$cleared" ] && [ "$entered" -lt "$left" ] && [ "$left" -lt "$cleared" ] ||
  { echo "the area was not recorded at the entry and cleared at the leave"; fail=1; }
# The leave clears the field after its area: the party off it, the floor's graph destroyed.
emptied=$(grep -n "Floor clear: the field is emptied, .*, its graph destroyed" "$work/out" | head -1 | cut -d: -f1)
[ -n "$emptied" ] && [ -n "$left" ] && [ "$left" -lt "$emptied" ] || { echo "the leave did not clear the field"; fail=1; }
exit $fail
