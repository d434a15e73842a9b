#!/bin/sh
# The menu side's input controller passes the game's gestures on to the menu events
# through the real program: once start-up is over (the curtain revealed), a finger drawn
# 80 points left over two frames is a swipe Left and a pan of one move then its end; a
# finger lifted where it went down two frames later is a tap. The tap is reported at the
# scenario's window point in screen pixels from the bottom-left (twice the points, y
# flipped), worked out here from the scenario.
#   player_menu_gestures_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
tx=160 ty=520
after="Screen curtain: revealed at frame"
cat > "$work/gestures.json" <<JSON
{ "events": [
  { "after": "$after", "frame": 30, "do": "touchBegan", "id": 1, "x": 240, "y": $ty },
  { "after": "$after", "frame": 32, "do": "touchMoved", "id": 1, "x": $tx, "y": $ty },
  { "after": "$after", "frame": 34, "do": "touchEnded", "id": 1, "x": $tx, "y": $ty },
  { "after": "$after", "frame": 60, "do": "touchBegan", "id": 2, "x": $tx, "y": $ty },
  { "after": "$after", "frame": 62, "do": "touchEnded", "id": 2, "x": $tx, "y": $ty },
  { "after": "$after", "frame": 90, "do": "terminate" } ] }
JSON
timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 900 -draw-last 1 -scenario "$work/gestures.json" -console "later 1000 menu state" > "$work/out1" 2>&1 ||
  { tail -30 "$work/out1"; echo "the run failed"; exit 1; }
check_run_errors 1
grep -q "^$after" "$work/out1" || { echo "start-up did not end"; exit 1; }
got=$(grep -E '^Input: a (swipe|pan|tap)' "$work/out1" | tr '\n' '|')
want="Input: a swipe Left is passed on|Input: a pan ends after 1 moves passed on|Input: a tap at ($((tx * 2)).0, $((SCREEN_H - ty * 2)).0) is passed on|"
[ "$got" = "$want" ] || { echo "gestures: $got"; echo "expected: $want"; fail=1; }
exit $fail
