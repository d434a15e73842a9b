#!/bin/sh
# A seeded headless run replays: the program as `./orvan run` starts it (the
# sample bundle, floor 1 entered once the game is ready and in its fight 80
# frames later) for 3,300 frames, twice at once with seed 7, prints the same log and
# writes the same last frame, byte for byte. Both draw a quarter of the default screen's
# pixels (320x568): the fragments are most of what a drawn refresh costs, and drawing must
# not move the game at any size. Only what the wall clock stamps
# differs: durations in milliseconds, the date's seconds, addresses and handles.
# Run a draws every frame, as `./orvan run` does; run b draws only its last 10
# (-draw-last), so drawing must not move the game either. What drawing makes for
# itself shows in one figure only: the loaded objects an unload of unused assets
# counts (drawing makes a few of its own), which the comparison leaves out; the
# unloads themselves stay in their places in the logs.
#   player_replay_test.sh PLAYER WORKDIR DATABUILD ASSETS ORVAN_SCRIPT
set -u
player=$1 work=$2 databuild=$3 assets=$4 orvan=$5
. "$(dirname "$0")/player_common.sh"
sample_case
# The words below are the ones `./orvan run` passes.
grep -qF -- '-console "enter 1" -console "later 80 phase Fight"' "$orvan" || { echo "./orvan run no longer passes the words this case replays"; exit 1; }
# $2: what the player runs under, $3 its further options.
replay() {
  mkdir -p "$work/$1/home"
  (cd "$work/$1" && ORVAN_HOME="$work/$1/home" ORVAN_RANDOM_SEED=7 $2 timeout 1200 "$player" -bundle "$work/bundle" -screenshot last-frame.png \
    -console "fight" -console "enter 1" -console "later 80 phase Fight" -frames 3300 \
    -screen-width 320 -screen-height 568 ${3-} > out 2> err; echo $? > status)
}
# Run b shares one processor (the first this case may use) with a busy loop, so its loading
# thread gets far less done per frame than run a's: on the virtual clock that must not matter.
replay a "" &
a=$!
cpu=$(taskset -pc $$ 2>/dev/null | sed 's/.*: *//; s/[,-].*//')
if [ -n "$cpu" ] && taskset -c "$cpu" true 2>/dev/null; then
  taskset -c "$cpu" sh -c 'while :; do :; done' &
  busy=$!
  replay b "taskset -c $cpu" "-draw-last 10"
  kill "$busy"
else
  replay b "" "-draw-last 10"
fi
wait "$a"
for r in a b; do
  [ "$(cat "$work/$r/status")" = 0 ] || { echo "run $r: exit status $(cat "$work/$r/status")"; tail -40 "$work/$r/out" "$work/$r/err"; fail=1; }
  # The wall clock's stamps and the process's addresses and handles, each made one word.
  # (Each stream apart: how the two interleave in one file is the pipes' business.)
  for stream in out err; do
    sed -E -e "s#$work/$r#WORK#g" -e 's/[0-9]+(\.[0-9]+)? ms/N ms/g' -e 's/0x[0-9a-f]+/ADDRESS/g' -e 's/handle -?[0-9]+/handle N/g' \
      -e 's/(^|[^0-9.])1[0-9]{9}([^0-9]|$)/\1SECONDS\2/g' \
      -e 's/^Unloading [0-9]+ unused Assets to reduce memory usage. Loaded Objects now: [0-9]+\.$/Unloading N unused Assets (counted apart)/' \
      -e '/^orvan-player: -draw-last 10: /d' "$work/$r/$stream" > "$work/$r/$stream.log"
  done
  cat "$work/$r/out.log" "$work/$r/err.log" > "$work/$r/log"
done
grep -q "Floor entry: floor 1 is in play" "$work/a/log" || { echo "run a: the floor was not entered"; fail=1; }
grep -q "Floor spawner: events 9 and 10, " "$work/a/log" || { echo "run a: no enemy came"; fail=1; }
# 3,300 frames hold the fight's drawn outcomes (the hero's strikes, kills, their drops) and
# what follows the floor's end (it ends near frame 2,800; the ceremony shows and the last units have left
# by 3,120), so the two logs compare those draws too ("fight" watches, so each blow is told).
grep -q "Fight: strike Hero " "$work/a/log" || { echo "run a: the hero struck no blow"; fail=1; }
grep -q "Character removal: Unit [0-9]* fell" "$work/a/log" || { echo "run a: no enemy fell"; fail=1; }
grep -q "Kill rewards: the kill table drops" "$work/a/log" || { echo "run a: no kill dropped a reward"; fail=1; }
grep -q "^Floor finish: outcome " "$work/a/log" || { echo "run a: the floor did not finish"; fail=1; }
grep -q "^orvan-player: 3303 frames run" "$work/a/log" || { echo "run a did not run its 3,300 frames"; fail=1; }
grep -qxF "orvan-player: -draw-last 10: 10 of the display refreshes drew" "$work/b/out" || { echo "run b did not draw its last 10 refreshes only"; fail=1; }
if ! cmp -s "$work/a/log" "$work/b/log"; then
  echo "the two logs differ:"; diff "$work/a/log" "$work/b/log" | head -40; fail=1
fi
[ -s "$work/a/last-frame.png" ] || { echo "run a wrote no last frame"; fail=1; }
cmp "$work/a/last-frame.png" "$work/b/last-frame.png" || { echo "the two last frames differ"; fail=1; }
exit $fail
