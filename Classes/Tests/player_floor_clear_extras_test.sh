#!/bin/sh
# The layout rewards of a floor clear through the real program, on placed saves
# of the template record moved to floor index 0 (the first pending floor) with
# its boss fight as in the clear case: a record without a pending reward gets a
# new one on the clear and, having no level progress, a layout reward of the
# layouts' second special table (40 + 10 coins for floor number 1) in place of
# the clear's content; a record whose pending reward already waits gets on
# level 1, a layout-reward level, an extra reward drawn from that table, and
# the clear's content as well.
#   player_floor_clear_extras_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
sample_case cipher
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
run() {
  n=$1; shift
  timeout 280 "$player" -batchmode -bundle "$work/bundle" "$@" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { cat "$work/out$n"; echo "run $n: exit status $status"; fail=1; }
}
# $1: the queued rewards' list.
place() {
  sed -e 's/"floorIndex": -1,/"floorIndex": 0,/' -e "s/\"rewards\": \[\],/\"rewards\": $1,/" "$template" | put_save
}
fight() {
  run "$1" -frames 3600 -console "fight" -console "enter 1" -console "later 80 phase Reward" -console "later 100 phase Fight"
  grep -qF "Player save: the primary save is used" "$work/out$1" || { echo "run $1 did not start on the placed save"; fail=1; }
  [ "$(grep -c '^Floor clear: [0-9]* parts of ' "$work/out$1")" -eq 1 ] || { echo "run $1: not one clear paid"; fail=1; }
}

run 0 -frames 30
find_save_folder

place '[]'
fight 1
grep -qF "Floor clear: 25 added to the pending reward, milestone A" "$work/out1" || { echo "run 1: no new pending reward with its amount"; fail=1; }
grep -qF "Floor clear extras: a layout reward of 50 waits in the queue" "$work/out1" || { echo "run 1: no layout reward"; fail=1; }
grep -q "^Floor clear content: " "$work/out1" && { echo "run 1: the clear's content came beside the layout reward"; fail=1; }

place '[{ "type": 2 }]'
fight 2
grep -qF "Floor clear: 25 added to the pending reward, milestone A" "$work/out2" || { echo "run 2: the waiting pending reward got no amount"; fail=1; }
grep -qF "Floor clear extras: level 1 draws the extra reward coins.small" "$work/out2" || { echo "run 2: no extra reward of the second special table"; fail=1; }
grep -q "layout reward of" "$work/out2" && { echo "run 2: a layout reward for a record whose pending reward waited"; fail=1; }
grep -qE "^Floor clear content: a reward of kind (1|5) dropped at the hero$" "$work/out2" || { echo "run 2: no clear content"; fail=1; }
[ "$fail" -eq 0 ] || { grep -h "Floor clear\|Exception" "$work"/out1 "$work"/out2; }
exit $fail
