#!/bin/sh
# The record's offer answers through the real program, by the console word
# "offers", against the sample balance (an interval of 3600 s from floor 3 on,
# three offers in the main game). A new record is on no floor yet: no interval
# offer. A placed save on floor index 4 whose cooldown started at 0 has one due;
# the same save with its cooldown started now has none. No offer provider is
# part of this build, so no offer can be taken. Once a floor is entered, the
# open slot's preview is shown too.
#   player_offers_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
sample_case cipher
run() {
  n=$1; shift
  timeout 100 "$player" -batchmode -bundle "$work/bundle" -frames 60 "$@" > "$work/out$n" 2>&1
  status=$?
  cat "$work/out$n"
  [ "$status" -eq 0 ] || { echo "run $n: exit status $status"; fail=1; }
}
place() {
  rm -f "$folder"/PlayerSave*.json
  printf '%s' '{"version":9,"chosenIdentifier":"local","level":2,"floorIndex":4,"cooldownStart":'"$1"',"offerCount":1,"activeCharacterIndex":0,
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' |
    openssl enc -aes-128-cbc -K "$key" -iv "$iv" -out "$folder/PlayerSave.json" || exit 2
}
expect() {
  grep -qF "Offers: an interval offer is due: $2; an offer can be taken: no; the screens list 3 offers" "$work/out$1" ||
    { echo "run $1: the offer answers are not: due $2, none taken, 3 listed"; fail=1; }
}

run 1 -console "offers"
grep -qF "no save could be used; the template record is used" "$work/out1" || { echo "run 1 did not start on the template"; fail=1; }
expect 1 no
stored=$(find "$work/home" -name GameConfig.json | head -n 1)
[ -n "$stored" ] || { echo "no persistent folder under the home folder"; exit 1; }
folder=$(dirname "$stored")

place 0
run 2 -console "offers"
grep -qF "Player save: the primary save is used" "$work/out2" || { echo "run 2 did not start on the placed save"; fail=1; }
expect 2 yes

place "$(date +%s)"
run 3 -console "offers"
expect 3 no
grep -qF "Offers: no slot is open" "$work/out3" || { echo "run 3: a slot is open before any floor was entered"; fail=1; }

# Once a floor is entered the slots open: the sample's slot 1 offers "boost.1"
# and "gems.offer1", and the boost ranks higher, so the offer screen shows the
# boost's reward (4 of it, by the balance's boost table) without a product label.
rm -f "$folder"/PlayerSave*.json
timeout 150 "$player" -batchmode -bundle "$work/bundle" -frames 600 -console "enter 1" -console "later 100 offers" > "$work/out4" 2>&1 ||
  { cat "$work/out4"; echo "run 4 failed"; fail=1; }
grep -F "Offers: the open slot" "$work/out4"
grep -qF "Offers: the open slot 1 shows no label and Reward(" "$work/out4" || { echo "run 4: the open slot 1 shows no preview"; fail=1; }
grep -F "Offers: the open slot 1" "$work/out4" | grep -qF "source boost.1, value0 0, value1 4," || { echo "run 4: the preview is not the boost's reward of 4"; fail=1; }
exit $fail
