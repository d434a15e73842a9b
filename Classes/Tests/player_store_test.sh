#!/bin/sh
# Store purchases through the real program: console words start them ("store
# buy ID", "store pending") and the scenario stands in for the store's native
# side, answering the "StoreMessages" object by plugin message. A completed
# purchase grants its gems before its result 1; a pending one answers 2 and
# grants when the pending purchases complete; a failed one answers 3 and grants
# nothing; an answer with nothing waiting and a text the store never sends
# change nothing. The save holds the granted gems.
# The steps are 200 frames apart: the console's frames count from the game's
# readiness, the scenario's from the start.
#   player_store_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
need_data_builder
need_cipher
command -v python3 >/dev/null || { echo "no python3"; exit 77; }
fresh_home
sample_bundle_or_build "$databuild" "$assets" "$work/bundle" "$work/build.log"
answer() { printf '  { "frame": %s, "do": "pluginMessage", "object": "StoreMessages", "method": "OnStoreMessage", "text": "%s" },\n' "$1" "$2"; }
{
  echo '{ "events": ['
  answer 500 completed
  answer 1100 pending
  answer 1700 failed
  answer 2300 completed
  answer 2400 refund
  echo '  { "frame": 2600, "do": "terminate" } ] }'
} > "$work/scenario.json"
timeout 200 "$player" -batchmode -bundle "$work/bundle" -frames 3000 -scenario "$work/scenario.json" \
  -console "later 100 store state" -console "later 300 store buy gems.pouch" -console "later 700 store state" \
  -console "later 900 store buy gems.chest" -console "later 1300 store state" -console "later 1500 store buy coins.sack" \
  -console "later 1900 store pending" -console "later 2100 store state" -console "later 2150 save" > "$work/out" 2>&1
status=$?
fail=0
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
check_run_errors ""
grep -E "^Store: " "$work/out" > "$work/store.log"
want="Store: waiting none pending 0 gems 10
Store: buying gems.pouch at console
Store: granted gems.pouch
Store: gems.pouch answered 1
Store: result 1
Store: waiting none pending 0 gems 60
Store: buying gems.chest at console
Store: gems.chest answered 2
Store: result 2
Store: waiting none pending 1 gems 60
Store: buying coins.sack at console
Store: coins.sack answered 3
Store: result 3
Store: granted gems.chest
Store: pending result 1
Store: waiting none pending 0 gems 360
Store: an answer with no purchase waiting
Store: an answer the store does not give: refund"
[ "$(cat "$work/store.log")" = "$want" ] || { echo "the store's lines:"; cat "$work/store.log"; fail=1; }
# Each granted purchase reaches the social tracker at the catalogue's price; the attribution
# kit, never started without a log-in, hears none.
[ "$(grep -E "^Social kit: purchase" "$work/out")" = "Social kit: purchase 0.99
Social kit: purchase 4.99" ] || { echo "the social kit's purchases:"; grep "^Social kit" "$work/out"; fail=1; }
grep -q "^Attribution kit: event" "$work/out" && { echo "an attribution event without a started kit"; fail=1; }
save=$(find "$work/home" -name PlayerSave.json | head -n 1)
[ -n "$save" ] || { echo "no save file"; fail=1; }
[ -n "$save" ] && { openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$save" 2>/dev/null | python3 -c '
import json, sys
p = json.load(sys.stdin)
gems = p["currencies"]["Gems"]
assert gems == 360, gems' || { echo "the save lacks the granted gems"; fail=1; }; }
exit $fail
