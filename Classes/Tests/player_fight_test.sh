#!/bin/sh
# The first floor played to its end through the real program on the sample
# bundle: the start-up installs the player, "enter 1" enters floor 1, "phase
# Fight" puts it in play and "fight" logs the fight. The scene's spawn points
# are assigned to its waypoints. Groups come (event 10),
# the enemies and the hero strike each other (16), the hero's kills are counted
# by the player and paid in coins and experience (13, then 37 with the
# amounts), a field emptied by the hero is announced (36), and once the floor's
# allowance is spent and the last enemy falls the floor is finished (6) and the
# player saved. A second run on the same home folder starts on that save with
# the coins, the experience and the floor progress the first run ended with.
#   player_fight_test.sh PLAYER WORKDIR DATABUILD ASSETS
# Nothing here reads a frame, so the player runs without drawing (-batchmode), a tenth of
# the CPU under the sanitizers; the drawn floor and fight have player cases of their own.
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
run() { n=$1; shift; run_checked "$n" -batchmode -bundle "$work/bundle" "$@"; }
count() { grep -c -- "$2" "$work/out$1"; }

run 1 -frames 5400 -console "fight" -console "enter 1" -console "later 80 phase Fight"
expect 1 "Player save: no save could be used; the template record is used"
# The gameplay root's tracker service has made and readied one tracker of each kind.
expect 1 "Trackers ready: 4"
# The template record has never had its day: the game's start begins one.
[ "$(count 1 "^A new day starts: the daily counter is reset$")" -eq 1 ] || { echo "run 1: the day did not start once"; fail=1; }
grep -qE "^Fight: the player holds [0-9.]+ coins and 0 experience at floor index -1$" "$work/out1" || { echo "run 1: not the template's player"; fail=1; }
expect 1 "Floor entry: floor 1 is in play"
# The perk triggers read their settings asset when the gameplay scene wakes them.
expect 1 "Perk triggers: pulse radius 3.5, 0 classification entries"
# The scene's waypoints: its three spawn points are the markers assigned to the nearest of two.
expect 1 "Floor scene Floor1: 3 markers assigned to 2 waypoints"
expect 1 "Console: phase Fight"
# The app services' event sink takes every hit (16) of the fight beside the fight's own log.
expect 1 "App services: the event sink listens to the gameplay hub"
groups=$(count 1 "Floor spawner: group ")
spawned=$(count 1 "Floor spawner: events 9 and 10, ")
heroHits=$(count 1 "Fight: event 16, Hero 0 hits Unit")
enemyHits=$(count 1 "Fight: event 16, Unit [0-9]* hits Hero 0")
kills=$(count 1 "Fight: event 13, Unit [0-9]* defeated by Hero 0")
echo "run 1: $groups groups, $spawned characters spawned, $heroHits hits by the hero, $enemyHits on it, $kills kills"
# A seeded headless run replays exactly (the loads take the same frames on any machine), so
# the fight of seed 2 is known: a change that moves it shows here, and its author updates the
# figures. The gcc build and the sanitized clang build fight the same fight.
[ "$groups $spawned $kills" = "6 25 25" ] ||
  { echo "run 1: not the fight of seed 2 (6 groups, 25 spawned, 25 kills)"; fail=1; }
[ "$heroHits $enemyHits" = "34 21" ] ||
  { echo "run 1: $heroHits hits by the hero and $enemyHits on it, not the seed-2 fight's 34 and 21"; fail=1; }
# Each defeat is counted: the hero's kills by its player, one by one, and the
# floor's ordinary defeats; the last enemy of the field falling to the hero is announced (36).
heroKills=$(count 1 "Fight: event 13, .* defeated by Hero 0, ")
grep "Fight: event 13, .* defeated by Hero 0, " "$work/out1" | tail -1 | grep -qF "owner's kills $heroKills" || { echo "run 1: the player's kill count is not the hero's $heroKills kills"; fail=1; }
grep -qE "^Fight: event 13, .*, floor defeats [1-9]" "$work/out1" || { echo "run 1: the floor counted no defeat"; fail=1; }
expect 1 "Fight: event 36, the last enemy fell to Hero 0"
# A paid kill: coins and experience of the first floor (no kill of the hero pays nothing).
grep -qE "^Fight: event 37, Coins [1-9][0-9.]* asked, [1-9][0-9.]* applied$" "$work/out1" || { echo "run 1: no kill paid coins"; fail=1; }
grep -qE "^Fight: event 37, Energy [1-9][0-9.]* asked, [1-9][0-9.]* applied$" "$work/out1" || { echo "run 1: no kill paid experience"; fail=1; }
# What a paid kill adds: its experience by the floor's factor for the hero (the sample hero
# has no damage bonus: 0), and a drop of the layouts' kill table where the enemy fell.
grep -qE "^Kill rewards: a kill on floor 1 pays [1-9][0-9.]* experience, its floor factor 0$" "$work/out1" || { echo "run 1: no kill paid experience by its floor factor"; fail=1; }
drops=$(count 1 "^Kill rewards: the kill table drops a reward of kind [0-9]* at ")
[ "$drops" -eq 19 ] && [ "$drops" -le "$heroKills" ] || { echo "run 1: $drops kill table drops for $heroKills kills, not 19"; fail=1; }
# The gameplay scene stamps the visit on the record as it starts.
grep -qE "^Kill rewards: the visit is stamped at [1-9][0-9]*$" "$work/out1" || { echo "run 1: the visit was not stamped"; fail=1; }
# Every group came from the spawner while the floor was in play; the end comes once, after the last kill.
expect 1 "Fight: event 6, the floor is finished with outcome 0"
[ "$(count 1 'Fight: event 6, ')" -eq 1 ] || { echo "run 1: the floor did not finish exactly once"; fail=1; }
last_kill=$(grep -n "Fight: event 13, " "$work/out1" | tail -1 | cut -d: -f1)
finished=$(grep -n "Fight: event 6, " "$work/out1" | head -1 | cut -d: -f1)
[ -n "$last_kill" ] && [ -n "$finished" ] && [ "$last_kill" -lt "$finished" ] || { echo "run 1: the floor finished before its last kill"; fail=1; }
expect 1 "Floor result: outcome 0, the player is saved at floor index 1"
# The statistics: the hero's record, recording since the floor was entered, holds
# every defeat by the heroes' side (at least the hero's own), its play time and the floor.
stats=$(grep "^Statistics: a recording record holds " "$work/out1" | head -1)
echo "run 1: $stats"
echo "$stats" | awk -v k="$heroKills" '{ if (!($6 + 0 >= k && $8 + 0 >= 1 && $NF == 1)) exit 1 }' || { echo "run 1: the hero's record is not the fight's"; fail=1; }
saves=$(find "$work/home" -type f -newer "$work/databuild.log" | wc -l)
[ "$saves" -ge 1 ] || { echo "run 1 left no save file"; fail=1; }
# What the player held when the floor was finished, as the save carries it.
standing=$(grep "^Fight: the player holds " "$work/out1" | tail -1)
echo "run 1: $standing"
case "$standing" in
  *" coins and 0 experience "* | *" 0 coins "* | "") echo "run 1: the fight paid nothing"; fail=1 ;;
esac
case "$standing" in *" at floor index 1") ;; *) echo "run 1: the floor progress did not move on"; fail=1 ;; esac

# The same fight again on a home of its own replays the first one's log line for line
# (the wall clock's durations and the process's addresses aside).
mkdir -p "$work/home3" "$work/home4" || exit 2
ORVAN_HOME="$work/home3"
run 3 -frames 5400 -console "fight" -console "enter 1" -console "later 80 phase Fight"
for n in 1 3; do
  sed -E -e "s#$work/home3#HOME#g" -e "s#$work/home#HOME#g" -e 's/[0-9]+(\.[0-9]+)? ms/N ms/g' -e 's/0x[0-9a-f]+/ADDRESS/g' \
    -e 's/handle -?[0-9]+/handle N/g' -e 's/(^|[^0-9.])1[0-9]{9}([^0-9]|$)/\1SECONDS\2/g' "$work/out$n" > "$work/replay$n"
done
cmp -s "$work/replay1" "$work/replay3" || { echo "run 3: the same seed fought another fight:"; diff "$work/replay1" "$work/replay3" | head -20; fail=1; }
# Seed 12 walks the hero to the far edge of the floor, where its capsule, standing with
# its middle on the thin floor, once could not step back toward the middle: the last
# enemies were never reached and the floor never finished.
seed=${ORVAN_RANDOM_SEED-}
ORVAN_HOME="$work/home4" ORVAN_RANDOM_SEED=12
export ORVAN_RANDOM_SEED
# It ends a second after the floor finishes (5400 frames if it never does).
printf '{ "events": [ { "after": "^Fight: event 6, ", "frame": 60, "do": "terminate" } ] }\n' > "$work/end4.json"
run 4 -frames 5400 -scenario "$work/end4.json" -console "fight" -console "enter 1" -console "later 80 phase Fight"
ORVAN_HOME="$work/home" ORVAN_RANDOM_SEED=$seed
[ "$(count 4 'Fight: event 6, ')" -eq 1 ] || { echo "run 4: the fight of seed 12 did not finish"; grep "Floor spawner: group \|defeated" "$work/out4" | tail -5; fail=1; }

# The second run starts on the first run's save.
run 2 -frames 120 -console "fight"
expect 2 "Player save: the primary save is used"
[ -n "$standing" ] && expect 2 "$standing"
[ "$fail" -eq 0 ] || { tail -80 "$work/out1"; cat "$work/out2"; }
exit $fail
