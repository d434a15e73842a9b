#!/bin/sh
# The menus through the real program: the console's wiring check opens every
# window (each host with every content the screens pass to it) and finds no
# problem, nor in the HUD and the prefabs of its cells; a window opened by a
# console line is what the state line reports, and the close word empties the stack.
#   player_menus_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
# The check animates every window in and out (some 800 frames); the later lines come well after it.
timeout 150 "$player" -batchmode -bundle "$work/bundle" -frames 2500 -console "menu check" -console "later 1400 menu open 9 47" \
  -console "later 1500 menu state" -console "later 1510 menu close" -console "later 1560 menu state" -console "later 1600 menu nonsense" > "$work/out" 2>&1
status=$?
fail=0
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
expect() { grep -qF -- "$1" "$work/out" || { echo "missing: $1"; fail=1; }; }
expect "Menus: checked 28 windows, 69 contents, 0 problems"
expect "Menus: checked the HUD and 7 cell prefabs, 0 problems, "
# The check ends long before the later line opens window 9 with content 47.
got=$(grep -o -e 'Menus: checked .*' -e 'Menus: top .*' "$work/out" | tr '\n' '|')
want="Menus: checked the HUD and 7 cell prefabs, 0 problems, 20 optional parts left out|Menus: checked 28 windows, 69 contents, 0 problems|Menus: top 9 content 47 busy false|Menus: top 0 content 0 busy false|"
[ "$got" = "$want" ] || { echo "menu lines: $got"; echo "expected:   $want"; fail=1; }
expect "Console: menu nonsense was refused: Menus: the words are open W [C], push C, close, state, watch, check and loaded, not nonsense"
if grep -q "Exception" "$work/out"; then grep -B2 -A6 "Exception" "$work/out" | head -30; echo "an exception on the way"; fail=1; fi
[ "$fail" -eq 0 ] || tail -60 "$work/out"
exit $fail
