#!/bin/sh
# A timed buff through the real program on the sample bundle: "enter 1" enters
# the first floor, the floor goes to phase Fight (4), "buff 0.5" puts a buff of
# half a second on the hero, the floor goes to phase Skip (3) for a while and
# back to Fight. The log shows the buff's time standing still in phase 3 and
# the buff ending in the player's frames only after its time in play ran out.
#   player_buff_test.sh PLAYER WORKDIR DATABUILD ASSETS
# Nothing here reads a frame, so the player runs without drawing (-batchmode), a tenth of
# the CPU under the sanitizers; the drawn floor and fight have player cases of their own.
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
timeout 150 "$player" -batchmode -bundle "$work/bundle" -frames 400 -console "enter 1" -console "later 40 phase Fight" -console "later 45 buff 0.5" \
  -console "later 55 phase Skip" -console "later 155 phase Fight" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
if grep -qE "Exception|Assertion failed" "$work/out"; then echo "an error on the way"; fail=1; fi
lines=$(grep -o 'Buff: .*' "$work/out")
echo "$lines" | grep -q "^Buff: a buff of 0.5 s is on Hero 0 in phase Fight$" || { echo "the buff was not put on the hero in phase Fight"; fail=1; }
skip=$(echo "$lines" | sed -n 's/^Buff: phase Skip with \(.*\) s left$/\1/p')
back=$(echo "$lines" | sed -n 's/^Buff: phase Fight with \(.*\) s left$/\1/p')
# The line for the way back is written in the first frame of Fight, which counts.
[ -n "$skip" ] && [ -n "$back" ] && awk -v s="$skip" -v b="$back" 'BEGIN { exit !(s - b >= 0 && s - b < 0.02) }' ||
  { echo "the time left changed in phase Skip: '$skip' then '$back'"; fail=1; }
[ -n "$skip" ] && awk -v s="$skip" 'BEGIN { exit !(s > 0 && s < 0.5) }' || { echo "no time counted before phase Skip: '$skip'"; fail=1; }
end=$(echo "$lines" | sed -n 's/^Buff: the buff of 0.5 s ended after \([0-9]*\) frames, \([0-9]*\) of them in play$/\1 \2/p')
[ -n "$end" ] || { echo "the buff did not end"; fail=1; }
if [ -n "$end" ]; then
  set -- $end
  # About 100 frames in phase Skip did not count; the frames in play hold the half second.
  [ $(($1 - $2)) -ge 90 ] || { echo "only $(($1 - $2)) frames outside play"; fail=1; }
  # The 10 frames between "buff" and "phase Skip" give a frame's time; the frames
  # in play add up to the buff's half second, to a frame.
  [ -n "$skip" ] && awk -v s="$skip" -v n="$2" 'BEGIN { dt = (0.5 - s) / 10; t = n * dt; exit !(dt > 0 && t > 0.5 - 1.5 * dt && t < 0.5 + 1.5 * dt) }' ||
    { echo "$2 frames in play do not hold the half second"; fail=1; }
fi
exit $fail
