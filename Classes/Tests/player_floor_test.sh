#!/bin/sh
# From an installed player to a floor in play, through the real program on the
# sample bundle: the start-up installs the player with its hero in the party
# (GameReady), the console line "enter 1" enters the first floor (events 2, 5
# and 1 and the loading progress logged in order, then the first phase), "save"
# saves the player, and a second run on the same home folder loads that save.
#   player_floor_test.sh PLAYER WORKDIR DATABUILD ASSETS
# Nothing here reads a frame, so the player runs without drawing (-batchmode), a tenth of
# the CPU under the sanitizers; the drawn floor and fight have player cases of their own.
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
run() {
  timeout 250 "$player" -batchmode -bundle "$work/bundle" -frames 2400 -console "enter 1" -console "save" > "$work/out$1" 2>&1
  status=$?
  cat "$work/out$1"
  [ "$status" -eq 0 ] || { echo "run $1: exit status $status"; fail=1; }
  if grep -qE "Exception|Assertion failed" "$work/out$1"; then echo "run $1: an error on the way"; fail=1; fi
}
floor_lines() {
  got=$(grep -o -e 'Player start-up: .*' -e 'Floor entry: .*' "$work/out$1" | tr '\n' '|')
  want="Player start-up: the player is installed with 1 character in the party (Hero 0)|Floor entry: entering floor 1 (floor_1)|Floor entry: event 2, floor 1 prepared|Floor entry: loading progress 0|Floor entry: loading progress 0.1|Floor entry: loading progress 0.2|Floor entry: loading progress 0.3|Floor entry: loading progress 0.4|Floor entry: loading progress 0.5|Floor entry: loading progress 0.6|Floor entry: loading progress 0.7|Floor entry: loading progress 0.8|Floor entry: loading progress 0.9|Floor entry: loading progress 1|Floor entry: event 5, scene Floor1 loaded with 2 anchors and 3 spawn points|Floor entry: event 1, floor 1 entered with 1 characters at anchor 0|Floor entry: event 8, phase None to Start|Floor entry: floor 1 is in play|"
  [ "$got" = "$want" ] || { echo "run $1 floor lines: $got"; echo "expected:           $want"; fail=1; }
}

run 1
expect 1 "Player save: no save could be used; the template record is used"
expect 1 "Console: save"
floor_lines 1
saves=$(find "$work/home" -type f -newer "$work/databuild.log" | wc -l)
[ "$saves" -ge 1 ] || { echo "run 1 left no save file"; fail=1; }

# The second run starts on the first run's save.
run 2
expect 2 "Player save: the primary save is used"
floor_lines 2
exit $fail
