#!/bin/sh
# Console words reach the record's operations in the real program, and what they
# change is saved: "pet wolf" adds 5 points to the template's wolf card, "rankup wolf"
# raises it a rank (its points paid down to 0), "rename Ann" renames the
# profile (one rename, a custom name), "save" writes the record; a second run on
# the same home folder starts on that save and ranks the entry up again.
# "endmission" without a mode run changes nothing and raises nothing;
# "sendfbgift" twice queues one pending reward of 100 keys; "petinspect" fills the
# challenge board's three slots from their pools; "fame" twice raises the player
# from level 1 to 3: level 2 opens no ability slot (a spare level), level 3 opens
# the Totem slot (14), which the skill table unlocks there. The start-up's
# refresh has unlocked the slots of level 0 (Whirl 2, Cleave 1) and given the
# hero a Cleave ability; on the second run it leaves the pending Totem slot pending.
# "petup ember" twice owns the Ember runestone at count 2; level 3 lists Gale (the
# unlockable table opens it there) as pending, and the second run's refresh grants it.
# "box", "chest" and "boss" drop content at the hero: Energy drawn from layout set
# 2, Energy again (the test chest, whose pending reward is already there)
# and the bonus Ticket, each queued as a reward of its kind after the pending one.
# A third run's "box coins" queues a Coins reward (kind 1) from the Coins table:
# coins.small pays 150, coins.large 600 in four shares (the balance's least
# amount per factor, above the fresh hero's step sum).
# "box equipment" names a listed kind the item catalogue holds no group of: the console refuses
# the line (nothing thrown while it runs, no reward queued).
#   player_console_ops_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
sample_case cipher
run() {
  n=$1; shift
  timeout 100 "$player" -bundle "$work/bundle" -frames 60 -draw-last 10 "$@" > "$work/out$n" 2>&1
  status=$?
  cat "$work/out$n"
  [ "$status" -eq 0 ] || { echo "run $n: exit status $status"; fail=1; }
  if grep -qE "Exception|was refused|No operation is published" "$work/out$n"; then echo "run $n: an error on the way"; fail=1; fi
}

run 1 -console "pet wolf" -console "rankup wolf" -console "endmission" -console "rename Ann" \
  -console "sendfbgift" -console "sendfbgift" -console "petinspect" -console "petup ember" -console "petup ember" \
  -console "box" -console "chest" -console "boss" -console "fame" -console "fame" -console "save"
profile=$(saved '"profile":{[^}]*}')
[ "$profile" = '"profile":{"displayText":"Ann","renameCount":1,"customName":true,"differsFromDefault":true,"rankingViews":0}' ] || { echo "run 1 saved profile: $profile"; fail=1; }
rewards=$(saved '"rewards":\[{"type":[0-9]*,"kind1Shares":\[\],"kind2Shares":\[\],"kind4Shares":\[[^]]*\]' | head -n 1)
[ "$rewards" = '"rewards":[{"type":2,"kind1Shares":[],"kind2Shares":[],"kind4Shares":[100.0]' ] || { echo "run 1 saved rewards: $rewards"; fail=1; }
kinds=$(saved '{"type":[0-9]*,"kind1Shares"' | sed 's/{"type":\([0-9]*\),.*/\1/' | tr '\n' ' ')
[ "$kinds" = "2 3 3 26 " ] || { echo "run 1 saved reward kinds: $kinds"; fail=1; }
n=$(saved '"type":2,' | wc -l)
[ "$n" -eq 1 ] || { echo "run 1 saved $n pending rewards"; fail=1; }
# The word names the template's own card as the catalogue spells it: wolf takes the 5 points and a rank, no second card.
cards=$(saved '"upgradeCards":{"cards":\[[^]]*\]')
[ "$cards" = '"upgradeCards":{"cards":[{"key":"wolf","level":2,"points":0,"seen":true},{"key":"wisp","level":0,"points":0,"seen":true}]' ] || { echo "run 1 saved cards: $cards"; fail=1; }
board=$(saved '"challengeBoard":{"slots":\[[^]]*\]')
keys=$(echo "$board" | grep -o '"definitionKey":"[a-z.]*"' | sed 's/.*:"\(.*\)"/\1/' | tr '\n' ' ')
case "$keys" in
  "collect.coins "*|"open.chests "*) ;;
  *) echo "run 1 saved board: $board"; fail=1 ;;
esac
[ "$(echo "$keys" | wc -w)" -eq 3 ] || { echo "run 1 saved board keys: $keys"; fail=1; }
case "$keys" in *clear.floors*|*slay.enemies*) ;; *) echo "run 1: no plain challenge on the board: $keys"; fail=1 ;; esac
grants=$(saved '"pendingLevelGrants":[0-9]*,"pendingUnlockIds":\[[^]]*\]')
[ "$grants" = '"pendingLevelGrants":1,"pendingUnlockIds":[14]' ] || { echo "run 1 saved level grants: $grants"; fail=1; }
unlocked=$(saved '"unlockIds":\[[^]]*\]')
[ "$unlocked" = '"unlockIds":[2,1]' ] || { echo "run 1 saved unlocked slots: $unlocked"; fail=1; }
saved '"abilities":\[[^]]*\]' | head -n 1 | grep -q '"slot":1,"level":1' || { echo "run 1: the hero has no Cleave ability"; fail=1; }
stones=$(saved '"runestones":{"owned":\[[^]]*\]')
[ "$stones" = '"runestones":{"owned":[{"id":"Ember","level":2,"experience":0,"enabled":true,"seen":false}]' ] || { echo "run 1 saved runestones: $stones"; fail=1; }
keys=$(saved '"pendingKeys":\[[^]]*\]')
[ "$keys" = '"pendingKeys":["Gale"]' ] || { echo "run 1 saved pending keys: $keys"; fail=1; }

run 2 -console "rankup wolf" -console "save"
grep -qF "Player save: the primary save is used" "$work/out2" || { echo "run 2 did not start on the save"; fail=1; }
cards=$(saved '"upgradeCards":{"cards":\[[^]]*\]')
[ "$cards" = '"upgradeCards":{"cards":[{"key":"wolf","level":3,"points":0,"seen":true},{"key":"wisp","level":0,"points":0,"seen":true}]' ] || { echo "run 2 saved cards: $cards"; fail=1; }
grants=$(saved '"pendingLevelGrants":[0-9]*,"pendingUnlockIds":\[[^]]*\]')
[ "$grants" = '"pendingLevelGrants":1,"pendingUnlockIds":[14]' ] || { echo "run 2 saved level grants: $grants"; fail=1; }
unlocked=$(saved '"unlockIds":\[[^]]*\]')
[ "$unlocked" = '"unlockIds":[2,1]' ] || { echo "run 2 saved unlocked slots: $unlocked"; fail=1; }
stones=$(saved '"runestones":{"owned":\[[^]]*\]' | grep -o '"id":"[A-Za-z]*","level":[0-9]*' | tr '\n' ' ')
[ "$stones" = '"id":"Ember","level":2 "id":"Gale","level":1 ' ] || { echo "run 2 saved runestones: $stones"; fail=1; }
keys=$(saved '"pendingKeys":\[[^]]*\]')
[ "$keys" = '"pendingKeys":[]' ] || { echo "run 2 saved pending keys: $keys"; fail=1; }

run 3 -console "box coins" -console "save"
coins=$(saved '{"type":1,"kind1Shares":\[[^]]*\],.\{0,200\}"sourceId":"[a-z.]*"' | sed 's/"kind2Shares.*"sourceId"/"sourceId"/')
case "$coins" in
  '{"type":1,"kind1Shares":[150.0],"sourceId":"coins.small"'|'{"type":1,"kind1Shares":[150.0,150.0,150.0,150.0],"sourceId":"coins.large"') ;;
  *) echo "run 3 saved coin reward: $coins"; fail=1 ;;
esac

timeout 100 "$player" -bundle "$work/bundle" -frames 60 -draw-last 10 -console "box equipment" -console "save" > "$work/out4" 2>&1 || { cat "$work/out4"; echo "run 4 failed"; fail=1; }
grep -qx "Console: box equipment was refused: the item catalogue has no group of the content kind Equipment to draw from" "$work/out4" ||
  { grep "^Console: " "$work/out4"; echo "run 4: the equipment drop was not refused"; fail=1; }
if grep -qE "Exception" "$work/out4"; then grep -E "Exception" "$work/out4"; echo "run 4: an error on the way"; fail=1; fi
exit $fail
