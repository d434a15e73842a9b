#!/bin/sh
# A hostile save through the real program: a knight whose bag holds a stack of an
# item the catalogue lacks beside an ember axe, and whose weapon slot holds a stack
# of another unknown item. The load drops both with a warning naming each item and
# no error; window 23 ("heroes items 0") then lists the axe only, content 36
# ("heroes list 1") the same, and the stored save no longer names either item.
# A second save owns a runestone key without definition and a socket of kind 5:
# both are dropped with a warning naming them, and the collection (content 44)
# lists the runestones it has.
#   player_hostile_items_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher
run() { n=$1; shift; run_checked "$n" -bundle "$work/bundle" $screen_args "$@"; }
run 1 -batchmode -frames 30
find_save_folder
printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500,"Gems":50,"Souls":100},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],
"items":{"stacks":[{"itemId":"no_such_item","count":1,"itemLevel":5},{"itemId":"axe_ember","count":1,"itemLevel":5}]},
"equipment":[{"slot":0,"stack":{"itemId":"ring_none","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
run 2 -batchmode -frames 400 -console "later 60 heroes items 0" -console "later 150 menu close" -console "later 200 heroes list 1" -console "later 300 menu state" -console "later 320 save"
for line in "Player save: repaired on load: the bag held no_such_item, an item the catalogue does not have; it is dropped" \
            "Player save: repaired on load: equipment slot 0 held ring_none, an item the catalogue does not have; it is dropped" \
            "Equipment overview: tab 0, axe_ember" "Equipment list: content 36 type 1, axe_ember" "Menus: top 32 content 36 busy false"; do
  grep -qxF "$line" "$work/out2" || { echo "missing: $line"; fail=1; }
done
grep -q "catalogue does not have: " "$work/out2" && { echo "an unknown item was still resolved (its error logged)"; fail=1; }
openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$folder/PlayerSave.json" 2>/dev/null > "$work/stored.json"
grep -qF axe_ember "$work/stored.json" || { echo "the stored save lost the axe"; fail=1; }
grep -qE 'no_such_item|ring_none' "$work/stored.json" && { echo "the stored save still names an unknown item"; fail=1; }

printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500,"Gems":50},
"runestones":{"owned":[{"id":"Nowhere","level":1,"experience":0,"enabled":true,"seen":false},{"id":"Gale","level":1,"experience":2,"enabled":true,"seen":true}],
"extraIds":[],"sockets":[{"id":"Gale","slotKind":5}]},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
run 3 -batchmode -frames 300 -console "later 60 menu open 9 44" -console "later 250 menu state"
for line in "Player save: repaired on load: the runestone Nowhere has no definition; it is dropped" \
            "Player save: repaired on load: a runestone socket of kind 5 (Gale) is dropped" "Menus: top 9 content 44 busy false"; do
  grep -qxF "$line" "$work/out3" || { echo "missing: $line"; fail=1; }
done
grep -q "Runestones: .*BOW: Gale 1" "$work/out3" || { grep "Runestones:" "$work/out3"; echo "the collection did not list the runestone it has"; fail=1; }
exit $fail
