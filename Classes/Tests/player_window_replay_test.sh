#!/bin/sh
# A windowed run with -fixed-step replays a headless one: the program as
# `./orvan run` starts it (floor 1 entered once the game is ready, its fight 80
# frames later) for 900 frames with seed 7, once headless and once in a window
# under Xvfb, prints the same log (the last frame's draw calls, batches and
# triangles among its lines) and draws the same last frame, byte for byte. The
# window draws and presents every frame and paces itself on the wall clock; the
# game's clock, and with it its Unix time, moves one refresh a frame in both.
# Exit 77 without xvfb-run.
#   player_window_replay_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
command -v xvfb-run > /dev/null 2>&1 || { echo "xvfb-run is not installed"; exit 77; }
sample_case
# $1: the run's folder, $2: what the player runs under, $3: its further options.
play() {
  mkdir -p "$work/$1/home"
  (cd "$work/$1" && ORVAN_HOME="$work/$1/home" ORVAN_RANDOM_SEED=7 timeout 600 $2 "$player" -bundle "$work/bundle" -screenshot last-frame.png \
    -console "fight" -console "enter 1" -console "later 80 phase Fight" -frames 900 $3 > out 2> err; echo $? > status)
}
# The headless run draws its last 10 frames only: drawing does not move the game (the seeded replay case).
play headless "" "-draw-last 10" &
h=$!
play window "xvfb-run -a" "-window -fixed-step"
wait "$h"
for r in headless window; do
  [ "$(cat "$work/$r/status")" = 0 ] || { echo "run $r: exit status $(cat "$work/$r/status")"; tail -40 "$work/$r/out" "$work/$r/err"; fail=1; }
  # The wall clock's stamps and the process's addresses and handles, each made one word.
  for stream in out err; do
    sed -E -e "s#$work/$r#WORK#g" -e 's/[0-9]+(\.[0-9]+)? ms/N ms/g' -e 's/0x[0-9a-f]+/ADDRESS/g' -e 's/handle -?[0-9]+/handle N/g' \
      -e 's/(^|[^0-9.])1[0-9]{9}([^0-9]|$)/\1SECONDS\2/g' \
      -e 's/^Unloading [0-9]+ unused Assets to reduce memory usage. Loaded Objects now: [0-9]+\.$/Unloading N unused Assets (counted apart)/' \
      -e '/^orvan-player: -draw-last 10: /d' "$work/$r/$stream" |
      # LeakSanitizer's list of the suppressions it used (the X libraries' own leaks), printed at exit.
      sed -e '/^-\{20,\}$/,/^-\{20,\}$/d' -e '/^$/d' > "$work/$r/$stream.log"
  done
  cat "$work/$r/out.log" "$work/$r/err.log" > "$work/$r/log"
done
# The fight's drawn outcomes are in the logs compared: the entry, the spawns, the hero's blows (told while "fight" watches).
grep -q "Floor entry: floor 1 is in play" "$work/window/log" || { echo "the window's run did not enter the floor"; fail=1; }
grep -q "Floor spawner: events 9 and 10, " "$work/window/log" || { echo "no enemy came in the window's run"; fail=1; }
grep -q "Fight: strike Hero " "$work/window/log" || { echo "the hero struck no blow in the window's run"; fail=1; }
grep -q "^orvan-player: 903 frames run" "$work/window/log" || { echo "the window's run did not run its 900 frames"; fail=1; }
grep -q "Audio kit failed to initialize the output device" "$work/window/log" && { echo "the fixed-step window opened a sound device"; fail=1; }
if ! cmp -s "$work/headless/log" "$work/window/log"; then
  echo "the two logs differ:"; diff "$work/headless/log" "$work/window/log" | head -40; fail=1
fi
[ -s "$work/window/last-frame.png" ] || { echo "the window's run wrote no last frame"; fail=1; }
cmp -s "$work/headless/last-frame.png" "$work/window/last-frame.png" || { echo "the two runs drew different last frames"; fail=1; }
grep -q "^orvan-player: last frame drew [1-9][0-9]* draw calls" "$work/window/log" || { echo "the window's last frame drew nothing"; fail=1; }
exit $fail
