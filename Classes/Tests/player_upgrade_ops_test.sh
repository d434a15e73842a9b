#!/bin/sh
# Ability and item upgrades by console words in the real program, on a placed
# save: a hero with Whirl (2) at level 1, an iron sword of count 4 equipped, an
# ash bow of count 1 carried, 50 gems and 100 souls.
# "abilityup 2" raises Whirl to level 2 for 25 souls (5 x 2 + 15), "abilityseen 2"
# marks it seen; "reroll weapon" twice re-rolls the sword, a common (rarity 1)
# item, for 4 gems and then 5 (one step more), counting two re-rolls; "catchup 0"
# gives the bow the sword's three levels more, free, for the catch-up price of 3
# gems, and a second "catchup 0" has nothing to give and takes nothing. "abilityup 9"
# names no ability the hero has: the console refuses it and goes on.
#   player_upgrade_ops_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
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
saved() {
  openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$folder/PlayerSave.json" 2>/dev/null | grep -o "$1"
}

# A first run finds the persistent folder the saves live in.
run 1
stored=$(find "$work/home" -name GameConfig.json | head -n 1)
[ -n "$stored" ] || { echo "no persistent folder under the home folder"; exit 1; }
folder=$(dirname "$stored")
rm -f "$folder"/PlayerSave*.json
printf '%s' '{"version":9,"chosenIdentifier":"local","level":1,"activeCharacterIndex":0,"currencies":{"Coins":100,"Gems":50,"Souls":100},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],
"items":{"stacks":[{"itemId":"bow_ash","count":1,"itemLevel":1}]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":4,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' |
  openssl enc -aes-128-cbc -K "$key" -iv "$iv" -out "$folder/PlayerSave.json" || exit 2

run 2 -console "abilityup 2" -console "abilityseen 2" -console "reroll weapon" -console "reroll weapon" \
  -console "catchup 0" -console "catchup 0" -console "abilityup 9" -console "save"
grep -qF "Player save: the primary save is used" "$work/out2" || { echo "run 2 did not start on the placed save"; fail=1; }
grep -qF "Console: abilityup 9 was refused: The active hero has no ability of slot 9." "$work/out2" || { echo "run 2: the missing ability was not refused"; fail=1; }
whirl=$(saved '"abilities":\[[^]]*\]' | head -n 1 | grep -o '{"slot":2,[^}]*}')
[ "$whirl" = '{"slot":2,"level":2,"seen":true}' ] || { echo "run 2 saved Whirl: $whirl"; fail=1; }
money=$(saved '"currencies":{[^}]*}' | grep -o '"\(Gems\|Souls\)":[0-9.]*' | tr '\n' ' ')
[ "$money" = '"Gems":38.0 "Souls":75.0 ' ] || { echo "run 2 saved gems and souls: $money"; fail=1; }
sword=$(saved '"upgradeLevel":[0-9]*,"itemId":"sword_iron","count":[0-9]*,"bonusCount":[0-9]*')
[ "$sword" = '"upgradeLevel":2,"itemId":"sword_iron","count":4,"bonusCount":0' ] || { echo "run 2 saved sword: $sword"; fail=1; }
bow=$(saved '"upgradeLevel":[0-9]*,"itemId":"bow_ash","count":[0-9]*,"bonusCount":[0-9]*')
[ "$bow" = '"upgradeLevel":0,"itemId":"bow_ash","count":1,"bonusCount":3' ] || { echo "run 2 saved bow: $bow"; fail=1; }
exit $fail
