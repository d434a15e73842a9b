#!/bin/sh
# The analytics upload of the real program against the stand-in game server
# (game_server_fixture.py) on a fresh home. Run 1 fights the first floor to its
# end while every events post answers 500: the first post comes after 30 s of
# play, a JSON array of events with a name, a millisecond time and the client;
# each retry comes 3 s of the game's clock after the failed answer and carries
# the same events again, and the floor's run summary joins them. Run 2,
# on the same home against a server that takes them, sends what run 1 left. Run 3
# fights a floor while a late-answered batch is out: its summary waits for the next one.
#   player_analytics_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
need_data_builder
need_python3
fresh_home
# One bundle for every run: each later server is pointed at by ORVAN_LOCAL_SERVICES.
start_game_server "$work/fixture1.log" --seconds 150 --events-fail 1000
build_game_server_bundle
fail=0
run() { n=$1; shift; run_checked "$n" -batchmode -bundle "$work/bundle" "$@"; }
# The answers come on the wall clock: each run ends on the game's line of the upload it waits for (a
# scenario mark), not at a count of frames, which only bounds a run whose line never comes.
end_after() { printf '{ "events": [ { "after": "%s", "frame": %d, "do": "terminate" } ] }\n' "$1" "$2" > "$work/end$3.json"; }
# The retry that carries the floor's run summary beside what was kept (the start's timing, its timed offer and the
# launch's user properties): the summary may be tracked while a post of the three is out, so the run ends on the
# post of four, not on a count kept.
end_after "Analytics: posting 4 events" 30 1
run 1 -frames 6000 -scenario "$work/end1.json" -console "enter 1" -console "later 80 phase Fight" -console "later 200 defeatall"
grep -qF "Analytics: the upload failed; " "$work/out1" || { echo "run 1: no failed upload"; fail=1; }
grep -qF "events sent" "$work/out1" && { echo "run 1: a post counted as sent"; fail=1; }
# The first post after 30 s of the game's clock; each retry 3 s after the failed answer.
python3 - "$work/out1" <<'PY' || { grep "^Analytics: " "$work/out1"; echo "run 1: the passes' times"; fail=1; }
import re, sys
lines = [l for l in open(sys.argv[1]) if l.startswith("Analytics: ")]
posts = [float(re.search(r" at ([0-9.]+) s$", l).group(1)) for l in lines if l.startswith("Analytics: posting ")]
failed = [float(re.search(r" at ([0-9.]+) s$", l).group(1)) for l in lines if l.startswith("Analytics: the upload failed; ")]
assert len(posts) >= 2 and len(failed) >= 1, (posts, failed)
assert 30.0 <= posts[0] < 40.0, posts[0]
for answer, again in zip(failed, posts[1:]):
    assert 2.95 <= again - answer <= 3.1, (answer, again)
PY
python3 - "$work/fixture1.log" "$work/out1" <<'PY' || { echo "run 1: the batches"; fail=1; }
import json, sys, time
# The run may end before the fixture has read the last post it started: a bounded wait for it.
posted = sum(1 for l in open(sys.argv[2]) if l.startswith("Analytics: posting "))
for _ in range(100):
    posts = [json.loads(l) for l in open(sys.argv[1]) if json.loads(l)["path"] == "/v1/events"]
    if len(posts) >= posted:
        break
    time.sleep(0.1)
assert len(posts) >= 2, "posts: %d" % len(posts)
first = posts[0]["body"]
assert isinstance(first, list) and first, first
for e in first:
    assert e["Header"]["name"], e
    assert isinstance(e["Params"]["ts"], int) and e["Params"]["ts"] > 10**12, e
    assert e["ClientId"] == "acc-1001", e
# Each retry carries what the last one did, and what was tracked since.
stamps = [e["Params"]["ts"] for e in first]
for p in posts[1:]:
    again = [e["Params"]["ts"] for e in p["body"]]
    assert again[:len(stamps)] == stamps, "a retry lost events"
    stamps = again
last = posts[-1]["body"]
assert "run_summary" in [e["Header"]["name"] for e in last], last
# The start's timed offer, heard from the gameplay hub: its slot's key and the player's currencies beside it.
offers = [e for e in last if e["Header"]["name"] == "offer_started"]
assert len(offers) == 1 and offers[0]["Params"]["id"] and offers[0]["Params"]["category"] == "started", offers
assert "gems" in offers[0]["Params"] and "floor" in offers[0]["Params"], offers
# The launch's user properties: once, the trackers and the environment, no common parameters.
props = [e for e in last if e["Header"]["name"] == "user_properties"]
assert len(props) == 1, [e["Header"]["name"] for e in last]
assert "AttributionTracker" in props[0]["Params"]["trackers"] and props[0]["Params"]["environment"], props
assert "floor" not in props[0]["Params"], props
open(sys.argv[1] + ".stamps", "w").write(json.dumps(stamps))
PY
# A new server for run 2, which takes the batches.
restart_game_server "$work/fixture2.log" --events-fail 0
end_after "events sent, 0 waiting" 30 2
run 2 -frames 4000 -scenario "$work/end2.json"
grep -qF "events sent, 0 waiting" "$work/out2" || { echo "run 2: nothing sent"; fail=1; }
python3 - "$work/fixture2.log" "$work/fixture1.log.stamps" <<'PY' || { echo "run 2: what run 1 left"; fail=1; }
import json, sys
posts = [json.loads(l) for l in open(sys.argv[1]) if json.loads(l)["path"] == "/v1/events"]
assert posts, "no post"
sent = [e["Params"].get("ts") for e in posts[0]["body"]]
left = json.load(open(sys.argv[2]))
assert all(s in sent for s in left), (left, sent)
PY
stop_game_server
# Run 3, the same home, a server that holds its answer to the first batch until the uploaded log shows the floor
# cleared, however fast or slow the machine: the floor fought while that batch is out tracks its run summary, which
# stays queued when the batch is taken and goes up alone in the next. The run ends on that line; its frame count (game
# time runs far ahead of the wall) only bounds it.
cleared="Tutorial runner: floor 1 is cleared"
restart_game_server "$work/fixture3.log" --events-fail 0 --events-hold-until "$cleared"
end_after "events sent, 0 waiting" 30 3
run 3 -frames 2000000 -scenario "$work/end3.json" -console "when ^Analytics: posting then enter 1" -console "when ^Floor entry: entering floor 1 then later 80 phase Fight" \
  -console "when ^Floor entry: entering floor 1 then later 200 defeatall"
python3 - "$work/out3" "$work/fixture3.log" "$cleared" <<'PY' || { grep "^Analytics: " "$work/out3"; echo "run 3: an event tracked during a post"; fail=1; }
import json, re, sys
out = [l.rstrip("\n") for l in open(sys.argv[1], errors="replace")]
# The floor was cleared (its summary tracked) while the first batch was out.
marks = [l for l in out if l.startswith("Analytics: posting ") or " events sent, " in l or l == sys.argv[3]]
assert len(marks) >= 3 and marks[0].startswith("Analytics: posting ") and marks[1] == sys.argv[3] and " events sent, " in marks[2], marks[:4]
lines = [l for l in out if l.startswith("Analytics: ")]
posting = [l for l in lines if l.startswith("Analytics: posting ")]
sent = [re.match(r"Analytics: (\d+) events sent, (\d+) waiting", l) for l in lines if " events sent, " in l]
assert len(posting) == 2 and len(sent) == 2, lines
first_n, waiting = int(sent[0].group(1)), int(sent[0].group(2))
assert first_n == int(posting[0].split()[2]) and waiting >= 1, lines
assert int(sent[1].group(1)) == waiting and sent[1].group(2) == "0", lines
posts = [json.loads(l)["body"] for l in open(sys.argv[2]) if json.loads(l)["path"] == "/v1/events"]
assert len(posts) == 2, len(posts)
names = [[e["Header"]["name"] for e in p] for p in posts]
assert "run_summary" not in names[0] and "run_summary" in names[1], names
stamps = [(e["Header"]["name"], e["Params"]["ts"]) for e in posts[0]]
assert not [e for e in posts[1] if (e["Header"]["name"], e["Params"]["ts"]) in stamps], "an event went up twice"
PY
exit $fail
