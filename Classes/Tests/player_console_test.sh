#!/bin/sh
# The debug-console lines the player is started with: run once the game is
# ready (after the installation step of the start-up), in the order given and
# as typed, through the console's command table.
#   player_console_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
timeout 100 "$player" -bundle "$work/bundle" -frames 60 \
  -console "Gain coins 5" -console "fly 1" -console "gain nope 1" > "$work/out" 2>&1
status=$?
cat "$work/out"
fail=0
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
# The lines in order, after the start-up's installation (progress 0.618 comes before it).
got=$(grep -o -e 'Game start-up: loading progress 0.618' -e 'Console: .*' "$work/out" | tr '\n' '|')
want="Game start-up: loading progress 0.618|Console: Gain coins 5|Console: fly 1|Console: no command is named fly|Console: gain nope 1|Console: gain nope 1 was refused: Requested value 'Nope' was not found.|"
[ "$got" = "$want" ] || { echo "console lines: $got"; echo "expected:      $want"; fail=1; }
exit $fail
