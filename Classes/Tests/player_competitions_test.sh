#!/bin/sh
# The competitions against the stand-in game server on a fresh home: the first
# exchange brings two competitions (and one the client drops), the player
# joins the running one, the exchange that carries the join fails and the
# next one carries the same item again. Checked: the log lines, the
# exchanges the fixture saw (three, the join's item twice under one id, the
# player's standing), the decrypted cache and the saved run.
#   player_competitions_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
need_data_builder
need_cipher
need_python3
fresh_home
start_game_server "$work/fixture.log" --seconds 900 --competitions-fail-at 2
build_game_server_bundle
fail=0

run_checked 1 -batchmode -bundle "$work/bundle" -frames 1500 \
  -console "later 600 competitions state" -console "later 620 competitions join cup-spring" \
  -console "later 900 competitions state" -console "later 960 competitions exchange" \
  -console "later 1300 competitions state" -console "later 1320 menu state" -console "later 1340 save"
expect 1 "Competitions: the cache was not read: no cache file"
expect 1 "Competitions: record cup-bad dropped: JSON number 1E+30 is outside the integer's range."
expect 1 "Competitions: exchanges 1 failed 0 synchronised yes | cup-spring status 0 | cup-summer status 1 | offer cup-summer"
expect 1 "Competitions: joined cup-spring"
expect 1 "Competitions: the exchange failed: 500 internal server error"
expect 1 "Competitions: exchanges 1 failed 1 synchronised yes | cup-spring status 0 run new outbox 1 | cup-summer status 1 | offer cup-summer"
expect 1 "Competitions: exchanges 2 failed 1 synchronised yes | cup-spring status 0 run running outbox 0 | cup-summer status 1 | offer cup-summer"
[ "$(count 1 'Competitions: the run of cup-spring is running')" -eq 1 ] || { echo "the run turned running more than once"; fail=1; }
python3 - "$work/fixture.log" <<'PY' || { echo "the fixture's record"; fail=1; }
import json, sys
log = [json.loads(l) for l in open(sys.argv[1])]
ex = [e["body"] for e in log if e["path"] == "/v1/competitions/exchange"]
# The first at start, the join's (refused), the asked one; nothing else within the 47 s.
assert len(ex) == 3, len(ex)
assert ex[0] == {"Entries": {}}, ex[0]
second, third = ex[1]["Entries"], ex[2]["Entries"]
assert list(second) == ["cup-spring"] and list(third) == ["cup-spring"], (second, third)
items2, items3 = second["cup-spring"]["Items"], third["cup-spring"]["Items"]
assert len(items2) == 1 and items2 == items3, (items2, items3)
assert items2[0]["Type"] == 8 and len(items2[0]["Id"]) == 36, items2
me = third["cup-spring"]["Participant"]
assert me["Name"] and me["Name"] == items2[0]["Author"], (me, items2)
PY
cache="$work/home/Documents/Competitions/Records.json"
[ -f "$cache" ] && decrypt "$cache" | python3 -c '
import json, sys
c = json.load(sys.stdin)
assert list(c) == ["cup-spring", "cup-summer"], list(c)
spring = c["cup-spring"]
assert spring["Status"] == 0 and spring["Definition"]["RewardFactor"] == 1.5, spring
names = [p["Name"] for p in spring["Participants"]]
assert len(names) == 3 and "Rival Ann" in names, names
' || { echo "the cache"; fail=1; }
save=$(find "$work/home" -name PlayerSave.json | head -n 1)
[ -n "$save" ] && decrypt "$save" | python3 -c '
import json, sys
p = json.load(sys.stdin)
runs = p["modeState"]["runs"]
assert list(runs) == ["cup-spring"] and runs["cup-spring"]["state"] == 4, runs
' || { echo "the saved run"; fail=1; }

# A second start reads the cache back before the server answers.
run_checked 2 -batchmode -bundle "$work/bundle" -frames 200 -console "later 150 competitions state"
expect 2 "Competitions: the cache holds 2 records"
expect 2 "Competitions: 2 known from the cache"
expect 2 "cup-spring status 0 run running outbox 0"
exit $fail
