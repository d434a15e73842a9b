#!/bin/sh
# A floor's own view and the player's start flag through the real program:
#   - run 1, a fresh home: the game's start hands the player to the screens, floor 1's entry
#     shows it in its own view preset at once (the floor table's "floor_view") and, being the
#     player's first, sets the start flag; "enter again" keeps the scene, so only the preset's
#     effects are applied; the special floor keeps the mode's preset; the saved record holds the flag;
#   - run 2, the same home: the player has started before, no entry sets the flag again.
#   player_floor_view_start_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=${5:-}
. "$(dirname "$0")/player_common.sh"
sample_case cipher
handed="Player start: the player is handed to the screens; its first floor entry sets the start flag"
flagged="Player start: floor 1 is the player's first; the start flag is set"
shown='Floor view: floor 1 shown in "floor_view" at once: effects mode 0'
again='Floor view: floor 1 entered again in "floor_view": its effects mode 0 only'
run_checked 1 -batchmode -bundle "$work/bundle" -frames 420 -console "enter 1" -console "later 80 phase Fight" -console "later 120 enter again" \
  -console "later 200 save" -console "later 240 enter special"
for l in "$handed" "$flagged" "$shown" "$again"; do
  [ "$(count 1 "$l")" -eq 1 ] || { echo "run 1: \"$l\" $(count 1 "$l") times (once expected)"; fail=1; }
done
# In order: handed over, the first entry shown and flagged, then the entry again with its effects only.
got=$(grep -E "^(Player start: |Floor view: |Floor entry: (floor 1 is in play|entering floor 1 again|floor 1 is entered again|entering floor 1 \(floor_survival\)))" "$work/out1" | tr '\n' ';')
want="$handed;$shown;$flagged;Floor entry: floor 1 is in play;Floor entry: entering floor 1 again (floor_1);$again;Floor entry: floor 1 is entered again in phase Fight;Floor entry: entering floor 1 (floor_survival);Floor entry: floor 1 is in play;"
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }
# The special floor is the mode's: its own preset applied once, nothing of the floor view.
expect 1 'View presets: "crypt" applied over 0 s'
[ "$(saved '"startFlag":[a-z]*')" = '"startFlag":true' ] || { echo "the save holds $(saved '"startFlag":[a-z]*')"; fail=1; }

run_checked 2 -batchmode -bundle "$work/bundle" -frames 200 -console "enter 1"
expect 2 "Player start: the player is handed to the screens; it has started before"
[ "$(count 2 "Player start: floor")" -eq 0 ] || { echo "run 2: an entry set the flag again"; fail=1; }
expect 2 "$shown"
[ "$fail" -eq 0 ] || tail -60 "$work/out1"
exit $fail
