#!/bin/sh
# The shared windows through the real program: the list window opened by a console
# line closes on a tap outside its content (window points from the scenario); the
# stacked window takes a second content pushed into it and the back key walks the
# stack down, then closes it. Each step's front window and content is the state line.
# The same run in a window under Xvfb logs the same lines.
#   player_windows_test.sh PLAYER WORKDIR DATABUILD ASSETS SCENARIO
set -u
player=$1 work=$2 databuild=$3 assets=$4 scenario=$5
. "$(dirname "$0")/player_common.sh"
sample_case
# Console lines count their frames from the game's start; the scenario's frames lie
# between them with wide gaps on both sides.
timeout 150 "$player" -batchmode -bundle "$work/bundle" $screen_args -frames 1100 -scenario "$scenario" \
  -console "later 300 menu open 20 35" -console "later 360 menu state" -console "later 500 menu state" \
  -console "later 550 menu open 9 47" -console "later 600 menu push 13" -console "later 660 menu state" \
  -console "later 800 menu state" -console "later 940 menu state" > "$work/out" 2>&1
status=$?
fail=0
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
got=$(grep -o 'Menus: top .*' "$work/out" | tr '\n' '|')
want="Menus: top 20 content 35 busy false|Menus: top 0 content 0 busy false|Menus: top 9 content 13 busy false|Menus: top 9 content 47 busy false|Menus: top 0 content 0 busy false|"
[ "$got" = "$want" ] || { echo "menu lines: $got"; echo "expected:   $want"; fail=1; }
if grep -q "Exception" "$work/out"; then grep -B2 -A6 "Exception" "$work/out" | head -30; echo "an exception on the way"; fail=1; fi
# The same scenario and console lines in a window under Xvfb (-window, one fixed step a frame) log the same states.
# No pixel is read: the window is half the screen, the scenario's points halved.
if command -v xvfb-run > /dev/null 2>&1; then
  half_scenario "$scenario" "$work/scenario-half.json"
  timeout 280 xvfb-run -a "$player" -bundle "$work/bundle" $half_screen_args -window -fixed-step -frames 1100 -scenario "$work/scenario-half.json" \
    -console "later 300 menu open 20 35" -console "later 360 menu state" -console "later 500 menu state" \
    -console "later 550 menu open 9 47" -console "later 600 menu push 13" -console "later 660 menu state" \
    -console "later 800 menu state" -console "later 940 menu state" > "$work/out-window" 2>&1 || { tail -40 "$work/out-window"; echo "the windowed run failed"; fail=1; }
  grep -q "Exception" "$work/out-window" && { grep -B2 -A6 "Exception" "$work/out-window" | head -30; echo "the windowed run: an exception on the way"; fail=1; }
  got=$(grep -o 'Menus: top .*' "$work/out-window" | tr '\n' '|')
  [ "$got" = "$want" ] || { echo "windowed menu lines: $got"; echo "expected:            $want"; fail=1; }
else
  echo "no xvfb-run: the windowed run is left out"
fi
[ "$fail" -eq 0 ] || tail -60 "$work/out"
exit $fail
