#!/bin/sh
# An area's load in the floor transition reaches the server's analytics, in
# the real program against the stand-in game server (game_server_fixture.py).
# The assets are the sample's with floor 2 moved to the Caverns, so floor 1
# (Crypt) goes on to another area. On a placed save whose player has won floor
# 1 before and whose active mode run is the event catalogue's first event (it
# stays attached to the floors), "enter 1" enters floor 1,
# which is fought to its end; taps close its ceremonies; the transition opens
# the loading window and loads floor 2. The uploaded batches hold the run's two
# area-load reports, start (0 ms) then end, naming both areas, and the run
# summary of the won floor; the message service is asked once the area is
# loaded. The server's message for the floor's end waits for the transition.
#   player_area_load_report_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
need_data_builder
need_python3
need_cipher
fresh_home
area_change_server_bundle --seconds 300 --events-fail 0
fail=0
event=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["entries"][0]["key"])' "$assets/Resources/Config/EventCatalog.json")
python3 - "$assets/Resources/Config/PlayerTemplate.json" "$event" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
key = sys.argv[2]
save["floorIndex"] = 1
save["modeState"] = {"runs": {key: {"id": key, "floorIndex": 1}}, "activeRunId": key}
print(json.dumps(save))
PY
python3 - "$work" "$SCREEN_W" "$SCREEN_H" <<'PY' || exit 2
import json, sys
work, W, H = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
# Taps at the middle of the screen once the floor is cleared close its ceremonies (window points).
events = []
for i, frame in enumerate(range(40, 2440, 40)):
    events += [{"after": "Tutorial runner: floor 1 is cleared", "frame": frame, "do": "touchBegan", "id": 10 + i, "x": W / 4, "y": H / 4},
               {"after": "Tutorial runner: floor 1 is cleared", "frame": frame + 2, "do": "touchEnded", "id": 10 + i, "x": W / 4, "y": H / 4}]
# Ends 40 s of the game's clock after floor 2 is in play: the uploads pass every 30 s.
events.append({"after": "is in play after the transition", "frame": 2400, "do": "terminate"})
json.dump({"events": events}, open(work + "/taps.json", "w"))
PY
run_on_placed_save 1 -batchmode -bundle "$work/bundle" $screen_args -frames 12000 -console "enter 1" -scenario "$work/taps.json"
expect 1 "Floor entry: the run of the event $event stays attached"
expect 1 "Tutorial runner: floor 1 goes on to floor 2 (floor_2) in another area"
expect 1 "Tutorial runner: the loading window 31 is open"
expect 1 "Tutorial runner: floor 2 is in play after the transition"
grep -q "Tutorial runner: .* failed" "$work/out1" && { grep "Tutorial runner: .* failed" "$work/out1"; echo "run 1: a routine failed"; fail=1; }
won=$(grep -c "Tutorial runner: floor [0-9]* is cleared" "$work/out1")
python3 - "$work/fixture.log" "$event" "$won" <<'PY' || { echo "run 1: the area-load reports"; fail=1; }
import json, sys, time
# The run may end before the fixture has read the last post it started: a bounded wait for it.
for _ in range(100):
    posts = [json.loads(l) for l in open(sys.argv[1]) if json.loads(l)["path"] == "/v1/events"]
    events = [e for p in posts for e in p["body"]]
    loads = [e["Params"] for e in events if e["Header"]["name"] == "content" and e["Params"]["category"] == "area_load"]
    if len(loads) >= 2:
        break
    time.sleep(0.1)
assert [p["extra"] for p in loads] == ["Crypt to Caverns start", "Crypt to Caverns end"], loads
assert loads[0]["value"] == 0 and isinstance(loads[1]["value"], int) and loads[1]["value"] >= 0, loads
for p in loads:
    assert p["id"] == sys.argv[2] and "gems" in p and "floor" in p, p
# The message service is asked at the area's loaded end (not at its start), after the won floor's
# ask; a lost floor asks nothing: one ask a floor the run won.
lines = [json.loads(l) for l in open(sys.argv[1])]
asked = [l["body"].get("trigger") for l in lines if l["path"] == "/msg/live/orvan/query" and isinstance(l.get("body"), dict)]
assert asked.count("area_loaded") == 1 and "floor_reached" in asked and asked.index("floor_reached") < asked.index("area_loaded"), asked
assert asked.count("floor_reached") == int(sys.argv[3]), (asked, sys.argv[3])
summaries = [e["Params"] for e in events if e["Header"]["name"] == "run_summary"]
assert summaries and summaries[0]["wins"] == 1, summaries
PY
exit $fail
