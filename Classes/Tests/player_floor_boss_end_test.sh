#!/bin/sh
# The boss end of a floor through the real program on the sample bundle: on
# floor 1 in its fight phase, "bossend 3" weighs the fight against the floor's
# boss (its fixed first entry), moves the floor on to its advance phase and
# raises event 125; in a second run "bossend 2" reports the lost floor to the
# placement instead and starts no phase, and event 125 still comes.
#   player_floor_boss_end_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
rm -rf "$work" && mkdir -p "$work" || exit 2
build_sample_bundle
fail=0
run() {
  n=$1; shift
  rm -rf "$work/home$n" && mkdir -p "$work/home$n"
  ORVAN_HOME="$work/home$n" timeout 200 "$player" -batchmode -bundle "$work/bundle" -frames 400 "$@" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { echo "run $n: exit status $status"; fail=1; }
  if grep -qE "Exception|No operation is published|Assertion failed" "$work/out$n"; then
    grep -E -B2 -A6 "Exception|No operation is published|Assertion failed" "$work/out$n" | head -40; echo "run $n: an error on the way"; fail=1
  fi
}
# The lines the word logs, in order, from the word on.
after() { sed -n "/^Console: bossend $2\$/,\$p" "$work/out$1" | grep "^Floor boss: \|^Placement: "; }

run 1 -console "enter 1" -console "later 60 phase Fight" -console "later 62 bossend 3"
expect 1 "Floor entry: floor 1 is in play"
lines=$(after 1 3)
echo "$lines" | sed -n 1p | grep -qE "^Floor boss: floor 1 ends against [A-Za-z_0-9]+ with outcome 3$" || { echo "run 1: $lines"; fail=1; }
[ "$(echo "$lines" | sed -n 2p)" = "Floor boss: event 8, phase Fight to Advance" ] || { echo "run 1: no advance phase before event 125: $lines"; fail=1; }
[ "$(echo "$lines" | sed -n 3p)" = "Floor boss: event 125" ] || { echo "run 1: $lines"; fail=1; }
echo "$lines" | sed -n 4p | grep -qE "^Floor boss: the fight on floor 1 against [A-Za-z_0-9]+ is weighed with reward factor [0-9.]+, (no )?content; outcome 3, phase Advance$" ||
  { echo "run 1: $lines"; fail=1; }
boss=$(echo "$lines" | sed -n 's/^Floor boss: floor 1 ends against \([A-Za-z_0-9]*\) with.*/\1/p')
echo "$lines" | sed -n 4p | grep -qF " against $boss is weighed" || { echo "run 1: the weighed fight names another boss: $lines"; fail=1; }
grep -q "^Placement: " "$work/out1" && { echo "run 1: a won fight was reported lost"; fail=1; }

run 2 -console "enter 1" -console "later 60 phase Fight" -console "later 62 bossend 2"
lines=$(after 2 2)
echo "$lines" | sed -n 1p | grep -qE "^Floor boss: floor 1 ends against [A-Za-z_0-9]+ with outcome 2$" || { echo "run 2: $lines"; fail=1; }
[ "$(echo "$lines" | sed -n 2p)" = "Placement: the floor is lost" ] || { echo "run 2: $lines"; fail=1; }
[ "$(echo "$lines" | sed -n 3p)" = "Floor boss: event 125" ] || { echo "run 2: $lines"; fail=1; }
echo "$lines" | grep -q "event 8" && { echo "run 2: a lost floor started a phase: $lines"; fail=1; }
echo "$lines" | sed -n 4p | grep -qE "; outcome 2, phase Fight$" || { echo "run 2: $lines"; fail=1; }

[ "$fail" -eq 0 ] || { tail -30 "$work/out1"; tail -30 "$work/out2"; }
exit $fail
