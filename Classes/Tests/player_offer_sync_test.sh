#!/bin/sh
# The offer sync through the real program, against the stand-in game server
# serving one running event promotion (ev-spring: three items named for its two
# pairs, 48 hours) beside a gift: entering floor 1 rebuilds the offers from the
# running event promotions, writes them to the offers file and adds ev-spring to
# the player's offer map, which the decrypted save then holds. A second start on
# the same home reads the offers back from the file at once; with the server now
# serving no event, the next floor takes ev-spring out of the map again. Checked:
# the log lines, the menu state, the decrypted save and the offers file.
#   player_offer_sync_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
need_data_builder
need_cipher
need_python3
fresh_home
cat > "$work/promotions.json" <<'JSON'
[{"id": "ev-spring", "window": {"start": 1799990000, "end": 1800090000},
  "texts": {"text1": "Spring bundle", "text3": "Axe;Shield;Bow"},
  "data": {"kind": "event", "pairs": "Coins.100;Gems.5", "durationHours": "48"}},
 {"id": "gift-1", "data": {"kind": "gift", "reward-Coins": "5"}, "texts": {"text1": "A gift", "text4": "For you"}}]
JSON
start_game_server "$work/fixture.log" --seconds 200 --promotions "$work/promotions.json"
build_game_server_bundle
fail=0

# The scenario's marks are texts the console's own echo of its lines does not hold.
printf '{ "events": [ { "after": "Offer sync: 1 offers |", "frame": 60, "do": "terminate" } ] }\n' > "$work/end1.json"
printf '{ "events": [ { "after": "Offer sync: 0 offers;", "frame": 60, "do": "terminate" } ] }\n' > "$work/end2.json"
run_checked 1 -batchmode -bundle "$work/bundle" -frames 4000 -scenario "$work/end1.json" -console "when Offer sync: rebuilt then later 30 save" \
  -console "when Offer sync: rebuilt then later 40 menu state" -console "when ev-spring then later 10 enter 1"
expect 1 "Offer sync: loaded 0 offers"
expect 1 "Offer sync: rebuilt 1 offers from 1 event promotions"
expect 1 "Offers: the player joins the offer ev-spring"
expect 1 "Offer sync: 1 offers | ev-spring 2 items, 172800 s; the player takes part in ev-spring"
grep -q "^Menus: top " "$work/out1" || { echo "run 1: no menu state"; fail=1; }
find_save_folder
decrypt | python3 -c 'import json, sys; d = json.load(sys.stdin); e = d.get("offerEvents"); sys.exit(0 if list(e) == ["ev-spring"] and e["ev-spring"]["joinedAt"] > 0 else "the save holds " + json.dumps(e))' \
  || { echo "run 1: the save's offer map"; fail=1; }
offers=$(find "$work/home" -name Offers.json | head -n 1)
[ -n "$offers" ] && decrypt "$offers" | python3 -c 'import json, sys; d = json.load(sys.stdin); o = d["ev-spring"]; sys.exit(0 if [i["Name"] for i in o["Items"]] == ["Axe", "Shield"] and o["Title"] == "Spring bundle" else json.dumps(o))' \
  || { echo "run 1: the offers file"; fail=1; }

# Run 2: the same home; no event served now. The file's offer is back at once, and the floor ends it.
echo '[]' > "$work/promotions.json"
run_checked 2 -batchmode -bundle "$work/bundle" -frames 4000 -scenario "$work/end2.json" -console "when Offer sync: rebuilt then later 30 save" \
  -console "when Promotions: 0 running then later 10 enter 1"
expect 2 "Offer sync: loaded 1 offers"
expect 2 "Offer sync: rebuilt 0 offers from 0 event promotions"
expect 2 "Offers: the offer ev-spring ended for the player"
expect 2 "Offer sync: 0 offers; the player takes part in none"
decrypt | python3 -c 'import json, sys; d = json.load(sys.stdin); sys.exit(0 if d.get("offerEvents") == {} else json.dumps(d.get("offerEvents")))' \
  || { echo "run 2: the save's offer map is not empty"; fail=1; }
[ "$fail" -eq 0 ] || grep -E "^Offer|^Promotions|^Console" "$work/out1" "$work/out2" | head -40
exit $fail
