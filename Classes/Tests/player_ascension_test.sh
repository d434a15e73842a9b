#!/bin/sh
# Ascension through the real program on the sample bundle: "ascension 6" starts
# the installed player again at floor 6 (a targeted ascension), a bare
# "ascension" then folds the six floors reached into the statistics and starts
# again from the sample's own start floor 1, with the coins it keeps. Each one
# raises event 60 and the second one's score counts the first ascension. "save"
# stores it, and a second run on the same home folder starts on that record.
#   player_ascension_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
run() { n=$1; shift; run_checked "$n" -batchmode -bundle "$work/bundle" -frames 60 "$@"; }

run 1 -console "ascension 6" -console "ascension" -console "save" -console "fight"
expect 1 "Player save: no save could be used; the template record is used"
got=$(grep -o 'Ascension: .*' "$work/out1" | tr '\n' '|')
want="Ascension: floor number 0 reached, starting again from floor 6; ascensions 1, best score 0, coins 50|Ascension: floor number 6 reached, starting again from floor 1; ascensions 2, best score 0, coins 50|"
[ "$got" = "$want" ] || { echo "run 1 ascension lines: $got"; echo "expected:                $want"; fail=1; }
expect 1 "Console: save"
expect 1 "Fight: the player holds 50 coins and 0 experience at floor index 0"

# The second run starts on the first run's save: the ascended record.
run 2 -console "fight"
expect 2 "Player save: the primary save is used"
expect 2 "Fight: the player holds 50 coins and 0 experience at floor index 0"
[ "$fail" -eq 0 ] || { tail -40 "$work/out1"; tail -20 "$work/out2"; }
exit $fail
