#!/bin/sh
# Windows and contents are loaded at their first use, through the real program: a started game
# holds only window 14 (loaded with the manager) and content 79 (the mode asks for it); opening window 9 with content 47 loads those two, each once, and the second opening
# after a close loads nothing more and opens the same.
#   player_menus_first_use_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
timeout 150 "$player" -batchmode -bundle "$work/bundle" -frames 600 -console "later 90 menu loaded" -console "later 100 menu open 9 47" \
  -console "later 200 menu loaded" -console "later 210 menu close" -console "later 260 menu open 9 47" -console "later 360 menu state" \
  -console "later 370 menu loaded" > "$work/out" 2>&1
status=$?
fail=0
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
got=$(grep -o -e 'Menus: loaded .*' -e 'Menus: top .*' "$work/out" | tr '\n' '|')
want="Menus: loaded windows 14, contents 79|Menus: loaded windows 14 9, contents 79 47|Menus: top 9 content 47 busy false|Menus: loaded windows 14 9, contents 79 47|"
[ "$got" = "$want" ] || { echo "menu lines: $got"; echo "expected:   $want"; fail=1; }
if grep -q "Exception\|Menus: no content\|Menus: no window" "$work/out"; then grep -B2 -A6 "Exception\|Menus: no" "$work/out" | head -30; echo "an error on the way"; fail=1; fi
[ "$fail" -eq 0 ] || tail -60 "$work/out"
exit $fail
