#!/bin/sh
# The competition run's analytics in the real program against the stand-in
# game server (game_server_fixture.py, serving competitions), on a placed save
# whose active mode run is the player's run of the competition cup-spring. The
# first exchange makes the run running (the catalog's report), then the
# console's "aug swift" grants the run a modifier (the run's report). The
# uploaded batches hold both content reports with the competition's catalog
# entry (its name key and its players), the modifier's category, level and
# key, and the common parameters; beside them the header's report of the
# featured competition it offers on first sight.
#   player_analytics_content_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
server_case cipher -- 300 --events-fail 0 --competitions
make_save_folder "$work/bundle"
put_save <<'JSON'
{"version":9,"chosenIdentifier":"local","characters":[{"prototype":"hero_knight"}],"modeState":{"runs":{"cup-spring":{"id":"cup-spring"}},"activeRunId":"cup-spring"}}
JSON
# The grant waits for the game's line of the first exchange. The run goes on for 70 s of the
# game's clock after it: the uploads pass every 30 s, so at least one pass posts what was tracked.
printf '{ "events": [ { "after": "Console: aug swift", "frame": 4200, "do": "terminate" } ] }\n' > "$work/end.json"
run_on_placed_save 1 -batchmode -bundle "$work/bundle" -frames 9000 -scenario "$work/end.json" \
  -console "when Competitions: exchange 1 delivered then later 20 aug swift"
expect 1 "Competitions: the run of cup-spring is running"
expect 1 "Console: aug swift"
python3 - "$work/fixture.log" <<'PY' || { echo "run 1: the content reports"; fail=1; }
import json, sys, time
# The run may end before the fixture has read the last post it started: a bounded wait for it.
for _ in range(100):
    posts = [json.loads(l) for l in open(sys.argv[1]) if json.loads(l)["path"] == "/v1/events"]
    events = [e for p in posts for e in p["body"]]
    reports = [e for e in events if e["Header"]["name"] == "content"]
    if len(reports) >= 3:
        break
    time.sleep(0.1)
# The run's two reports, and the header's offer of the featured upcoming cup-summer on first sight.
content = {(e["Params"]["category"], e["Params"]["id"]): e for e in reports}
expected = {("modifier_added", "cup-spring"), ("content_updated", "cup-spring"), ("content_offered", "cup-summer")}
assert len(reports) == 3 and set(content) == expected, [(e["Header"]["name"], e["Params"].get("category")) for e in events]
for (category, cid), e in content.items():
    p = e["Params"]
    assert p["name"] == "competition." + cid, p
    assert p["count"] >= 2 if cid == "cup-spring" else p["count"] == 1, p
    assert "gems" in p and "floor" in p and "mode" in p, p
    assert e["ClientId"], e
modifier = content[("modifier_added", "cup-spring")]["Params"]
assert modifier["extra"] in ("Swift upgraded", "Swift base") and isinstance(modifier["value"], int), modifier
for category in ("content_updated", "content_offered"):
    p = content[(category, "cup-summer" if category == "content_offered" else "cup-spring")]["Params"]
    assert p["value"] == -1 and p["extra"] == "", p
PY
exit $fail
