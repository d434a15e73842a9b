#!/bin/sh
# The app services in the real program against the stand-in game server
# (game_server_fixture.py) on a fresh home. The fixture answers the sync with
# its time header, the log-in with code 0, a token, log level 0 and
# instructions [1, 3], the refresh with status 1 and version 10, the upload
# with a command record. "services state" shows the run synced and active on
# config 10 with the notice pending; the fixture saw, in order, the sync, the
# log-in with the version header, the refresh for versions 9 and 1, the upload
# of the player, then log uploads, with competitions exchanges only after the
# log-in; the token is in no log line, local or
# uploaded, and in the decrypted save; the stored configuration is at version
# 10 with its time. "services notice" opens the notice window and closing it
# quits. A second run with the server gone keeps
# version 10 and stays unsynced, quietly. A push notification tapped while the
# app is inactive reports "selected" to the message service, once. The log-in
# starts the attribution kit. A bundle built as a testing one makes a testing
# game, on the environment the log-in stored, asking the message service's
# testing base.
#   player_game_server_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
need_data_builder
need_cipher
need_python3
fresh_home
# The exchange at the log-in is answered: a refusal then would drop the session's sync while the
# log-in line waits in the log capture's ten, and a slow run would lose it before the next sync.
start_game_server "$work/fixture.log" --seconds 100 --competitions --competitions-fail-at 2
build_game_server_bundle
fail=0
run() { n=$1; shift; run_checked "$n" -batchmode -bundle "$work/bundle" "$@"; }

# The fixture refuses the second competitions exchange (47 s on), which drops the session's
# sync until its next sync request: the state is read well before it.
run 1 -frames 6000 -console "later 2600 services state" -console "later 2605 services analytics" -console "later 2950 save" -console "later 2960 services notice" \
  -console "later 2610 services value EventScale" -console "later 2611 services value ShowNews" -console "later 2612 services value Motd" \
  -console "later 2613 services value Nothing" \
  -console "later 2980 menu state" -console "later 3000 menu close"
expect 1 "Build settings: the bundle makes this a live build"
# The configuration's free settings, as the server's version 10 brought them: read typed.
expect 1 "Services: value EventScale is number 1.5"
expect 1 "Services: value ShowNews is bool true"
expect 1 "Services: value Motd is text Welcome back"
expect 1 "Services: value Nothing is none"
# The app services' fields in their registry's order, and at the quit their teardown in its order, once.
expect 1 "App services: made ServerClock, Log, Promotions, Notices, FirstChild, Bootstrap, Environment, Coroutines, Events, ApiContext, Config, Commands, Analytics, OnlinePoller, Session, TriggerDirectory, Social, SpareChild, Rankings, PromotionFeed, Achievements, RecordStore, WordFilter, GameServer, SessionInfo, OnlineOperations, PlayerSync, ReportChild, ContentCatalog, NotificationBridge, LateChild"
[ "$(grep -c "^App services: torn down: " "$work/out1")" = 1 ] || { echo "run 1: not one teardown"; fail=1; }
expect 1 "App services: torn down: Log, Coroutines, TriggerDirectory, Promotions, PromotionFeed, Notices, SessionInfo, LinkTracker"
expect 1 "Backend: environment live at http://127.0.0.1:$port/"
expect 1 "Account: logged in as acc-1001"
expect 1 "Game configuration: the fetched copy, version 10, made current and stored"
expect 1 "Services: synced yes active yes env live offset "
grep -qE "^Services: synced yes active yes env live offset -?[0-9]+ config 10 notice yes start none log 0$" "$work/out1" || { echo "run 1: the state line"; fail=1; }
# The log-in started the attribution kit once (the key only said to be empty, the user only said to be set), and each
# log-in is one launch; both trackers are in (the sample has the social kit).
attribution=$(sed -n 's/^Attribution kit: //p' "$work/out1")
want_start="debug off
key empty
user set
app id orvan-sample
callbacks"
[ "$(printf '%s\n' "$attribution" | head -n 5)" = "$want_start" ] || { echo "run 1: the attribution kit's start: $attribution"; fail=1; }
logins=$(count 1 "Account: logged in as acc-1001")
[ "$(printf '%s\n' "$attribution" | grep -cx launch)" = "$logins" ] || { echo "run 1: not one launch per log-in ($logins)"; fail=1; }
# The social kit's three calls are the social manager's start: the entry selected, the kit initialised, the app's opening told.
grep -qE "^Services: analytics trackers AttributionTracker,SocialEventsTracker attribution started calls $((5 + logins)) social calls 3$" "$work/out1" ||
  { echo "run 1: the analytics line"; fail=1; }
# The notice as the main screen opens it; closing it quits the program long before its last frame.
expect 1 "Services: notice A WORD FROM THE KEEP | The realm's servers will rest for a while tonight. Your progress is safe and will be waiting for you when you return. | Understood"
expect 1 "Menus: top 28 content 59 busy false"
frames=$(sed -n 's/^orvan-player: \([0-9]*\) frames run.*/\1/p' "$work/out1")
[ -n "$frames" ] && [ "$frames" -lt 5000 ] || { echo "run 1: closing the notice did not quit ($frames frames)"; fail=1; }
# The fixture's log: method and path of each request, in order. The competitions
# poll and the log upload (every 5 s of real time) may go at any step once the
# account is active, so their requests are checked apart: none before the log-in.
# A failed exchange drops the session's sync, which asks for it again: only the first sync counts.
# The rankings' fetch and the log-in's message query may go at any step too.
order=$(python3 -c '
import json, sys
synced = False
first = []
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e["path"] == "/v1/sync" and synced:
        continue
    synced = synced or e["path"] == "/v1/sync"
    if e["path"] not in ("/v1/competitions/exchange", "/v1/logs", "/msg/live/orvan/query") and not e["path"].startswith("/v1/rankings/"):
        first.append(" ".join((e["method"], e["path"], "version" if e["version"] else "-")))
print("\n".join(first[:4]))' "$work/fixture.log")
want="GET /v1/sync version
POST /v1/login version
GET /v1/config/Balance/9/1 version
POST /v1/player version"
[ "$order" = "$want" ] || { echo "run 1: the fixture saw: $order"; fail=1; }
python3 - "$work/fixture.log" <<'PY' || { echo "run 1: a competitions exchange or log upload before the log-in"; fail=1; }
import json, sys
paths = [json.loads(l)["path"] for l in open(sys.argv[1])]
login = paths.index("/v1/login")
assert "/v1/competitions/exchange" not in paths[:login], paths
assert "/v1/logs" not in paths[:login], paths
PY
python3 - "$work/fixture.log" <<'PY' || { echo "run 1: the upload is not the player's record"; fail=1; }
import json, sys
ups = [json.loads(l) for l in open(sys.argv[1]) if '"/v1/player"' in l]
body = ups[0]["body"]
assert body["accountId"] == "acc-1001" and body["uploadMarker"] is True and body["version"] == 9
PY
grep -F "tok-7f3a-secret" "$work/out1" && { echo "run 1: the token is in the log"; fail=1; }
# The log lines went up in batches, without the token.
grep -qF '"/v1/logs"' "$work/fixture.log" || { echo "run 1: no log upload"; fail=1; }
grep '"/v1/logs"' "$work/fixture.log" | grep -F "tok-7f3a-secret" && { echo "run 1: the token went up with the log"; fail=1; }
# The log-in line goes up with the newest lines of the capture's ring of ten. On a slow machine more than ten lines
# may come between the log-in and the first upload (the answers come on the wall clock): then the first batch must
# be a full ring of lines the player logged after the log-in, in the order logged.
python3 - "$work/fixture.log" "$work/out1" <<'PY' || { echo "run 1: the log upload lacks the log-in line"; fail=1; }
import json, sys
batches = []
for l in open(sys.argv[1]):
    e = json.loads(l)
    if e["path"] != "/v1/logs":
        continue
    b = e.get("body")
    lines = b.get("lines", []) if isinstance(b, dict) else (b if isinstance(b, list) else [])
    batches.append([x.split(" | ")[-1] for x in lines])
login = "Account: logged in as acc-1001"
if any(m.startswith(login) for b in batches for m in b):
    sys.exit(0)
out = [l.rstrip("\n") for l in open(sys.argv[2], errors="replace")]
at = next(i for i, l in enumerate(out) if l.startswith(login))
first = batches[0]
print("first batch of %d lines: %r" % (len(first), first))
assert len(first) == 10, "the log-in line dropped from a ring that was not full"
place = at
for m in first:
    place = next(i for i in range(place + 1, len(out)) if out[i].startswith(m[:60]))
PY
save=$(find "$work/home" -name PlayerSave.json | head -n 1)
[ -n "$save" ] || { echo "no save file"; fail=1; }
[ -n "$save" ] && { decrypt "$save" | python3 -c '
import json, sys
p = json.load(sys.stdin)
assert p["accountId"] == "acc-1001", p["accountId"]
assert p["accountToken"] == "tok-7f3a-secret"
assert p["serverSettings"]["logLevel"] == 0
assert p["serverData"] == "server-data-1"' || { echo "run 1: the saved account"; fail=1; }; }
grep -qF "tok-7f3a-secret" "$save" && { echo "run 1: the token is in the save in the clear"; fail=1; }
stored=$(find "$work/home" -name GameConfig.json | head -n 1)
[ -n "$stored" ] && decrypt "$stored" | python3 -c '
import json, sys
c = json.load(sys.stdin)
assert c["Version"] == 10 and c["SavedAt"] > 0' || { echo "run 1: the stored configuration"; fail=1; }

# The server gone: the stored version stays, nothing is synced, nothing is loud.
stop_game_server
run 2 -frames 600 -console "later 550 services state" -console "later 551 services sync"
expect 2 "Game configuration: the stored copy, version 10"
grep -qE "^Services: synced no active no env live offset -?[0-9]+ config 10 notice no start none log 0$" "$work/out2" || { echo "run 2: the state line"; fail=1; }
# It backs off: after the first failed tries the waits grow 2, 3.8, 7.22 s (the run's ten seconds hold at most
# four tries; a slow machine sees fewer of them, always from the start of that row).
python3 - "$work/out2" <<'PY' || { echo "run 2: the sync loop did not back off"; fail=1; }
import re, sys
lines = [l for l in open(sys.argv[1], errors="replace") if l.startswith("Services: sync tries ")]
assert len(lines) == 1, lines
m = re.fullmatch(r"Services: sync tries (\d+) waits ([0-9. ]+)\n", lines[0])
assert m, lines[0]
tries, waits = int(m.group(1)), m.group(2).split()
assert 2 <= tries <= 4 and len(waits) in (tries - 1, tries), lines[0]
assert waits == ["2", "3.8", "7.22", "13.718"][:len(waits)], lines[0]
PY
# A link opened the game: its query is the start parameters.
printf '{"url": "orvan://open?params=a%%7Cb"}' > "$work/launch.json"
run 3 -frames 300 -launch "$work/launch.json" -console "later 250 services state"
grep -qE "^Services: synced no active no env live offset -?[0-9]+ config 10 notice no start a\|b log 0$" "$work/out3" || { echo "run 3: the start parameters"; fail=1; }
# The launch's start parameters ask the promotion feed for a refresh, once; run 2's launch had none.
[ "$(count 3 "Promotions: the start parameters ask for a refresh")" = 1 ] || { echo "run 3: the start parameters did not ask the feed once"; fail=1; }
[ "$(count 2 "Promotions: the start parameters ask for a refresh")" = 0 ] || { echo "run 2: a refresh asked for without start parameters"; fail=1; }

# A tapped push notification (delivered while the app is inactive) reports "selected" to the
# message service's live host (the sample is a live build), with the exact 37 bytes; one
# delivered while the app is active reports nothing.
restart_game_server "$work/fixture4.log"
cat > "$work/push.json" <<'EOF2'
{ "events": [ { "frame": 60, "do": "resignActive" },
              { "frame": 61, "do": "remoteNotification", "payload": { "deliveryId": "abc", "deviceId": "d1" } },
              { "frame": 62, "do": "becomeActive" },
              { "frame": 63, "do": "remoteNotification", "payload": { "deliveryId": "active", "deviceId": "d1" } },
              { "frame": 64, "do": "resignActive" },
              { "frame": 65, "do": "remoteNotification", "payload": { "deliveryId": "abc" } },
              { "frame": 66, "do": "becomeActive" } ] }
EOF2
run 4 -frames 900 -scenario "$work/push.json" -console "later 850 services native"
[ "$(count 4 "[MessageAPI Feedback] QVXAppDelegate sent push notification 'selected' feedback")" = 1 ] || { echo "run 4: not one feedback sent"; fail=1; }
expect 4 "[MessageAPI Feedback] early out because deliveryId/deviceId are missing"
python3 - "$work/fixture4.log" <<'PY' || { echo "run 4: the feedback request"; fail=1; }
import json, sys
pushes = [e for e in map(json.loads, open(sys.argv[1])) if "/pushnotification/" in e["path"]]
assert len(pushes) == 1, pushes
p = pushes[0]
assert p["method"] == "POST" and p["path"] == "/live/games/qvxhaven/pushnotification/deliveries/abc/feedback", p
assert p["raw"] == '{"action":"selected","deviceId":"d1"}' and p["length"] == "37" and p["type"] == "application/json", p
PY
# What the phone code holds: the collector's divisor is 16 exactly on the lowest tiers.
line=$(grep -E "^Services: native badge -?[0-9]+ divisor [0-9]+ tier -?[0-9]+ review (yes|no)$" "$work/out4")
[ -n "$line" ] || { echo "run 4: the native line"; fail=1; }
python3 - "$line" <<'PY' || { echo "run 4: the divisor does not follow the tier: $line"; fail=1; }
import sys
w = sys.argv[1].split()
divisor, tier = int(w[5]), int(w[7])
assert divisor == (16 if tier <= 1 else 3), w
PY
stop_game_server

# The bundle's project setting decides whether the game is a live build: a testing build
# takes the environment the log-in stored (dev), not the live address. The dev address is a
# loopback literal where nothing listens: the machine has no network, and a name would be a
# lookup sent off it.
dev="http://127.0.0.1:1/"
python3 - "$work/assets/ProjectSettings/AppServices.json" "$work/assets/Resources/Config/ServiceSettings.json" "$dev" <<'PY' || exit 2
import json, sys
json.dump({"isLive": False}, open(sys.argv[1], "w"))
settings = json.load(open(sys.argv[2]))
settings["DefaultEnvironment"]["ApiUrl"] = sys.argv[3]
json.dump(settings, open(sys.argv[2], "w"))
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/databuild.log" 2>&1 || { cat "$work/databuild.log"; echo "the testing data build failed"; exit 1; }
run 5 -frames 200
expect 5 "Build settings: the bundle makes this a testing build"
expect 5 "Backend: environment dev at $dev"
grep -qF "Backend: environment live" "$work/out5" && { echo "run 5: a testing build chose the live address"; fail=1; }

# A bundle that names no IsLive: the phone code takes the testing message host, and the game is a testing build with it.
python3 - "$work/bundle/Info.json" <<'PY' || exit 2
import json, sys
info = json.load(open(sys.argv[1]))
info.pop("IsLive")
json.dump(info, open(sys.argv[1], "w"))
PY
run 6 -frames 200
expect 6 "Build settings: the bundle names no IsLive: a testing build, as the phone code's message host"
expect 6 "Backend: environment dev at $dev"
grep -qF "Backend: environment live" "$work/out6" && { echo "run 6: a bundle without IsLive chose the live address"; fail=1; }

# The testing build asks the message service at its testing base, never the live one: the floor's query and
# the served message's statuses (delivered, then shown over the main screen), all below /msg/testing/orvan/.
restart_game_server "$work/fixture7.log"
# The two statuses are answered in either order: the run ends 5 refreshes after whichever is reported last.
cat > "$work/end7.json" <<'JSON'
{ "events": [
  { "after": "Messages: msg/7 Shown reported", "since": "Messages: msg/7 Delivered reported", "frame": 5, "do": "terminate" },
  { "after": "Messages: msg/7 Delivered reported", "since": "Messages: msg/7 Shown reported", "frame": 5, "do": "terminate" } ] }
JSON
run 7 -frames 3000 -scenario "$work/end7.json" -console "later 60 messages query floor_reached"
expect 7 "Messages: msg/7 Delivered reported"
python3 - "$work/fixture7.log" <<'PY' || { echo "run 7: the testing build's message addresses"; fail=1; }
import json, sys
log = [e for e in map(json.loads, open(sys.argv[1])) if e["path"].startswith(("/msg/", "/v1/messages/"))]
assert [e["body"]["trigger"] for e in log if e["path"] == "/msg/testing/orvan/query"] == ["floor_reached"], log
# Each status is its own request: the fixture may take them in either order.
assert sorted(e["body"]["status"] for e in log if e["path"] == "/msg/testing/orvan/msg%2F7/status") == ["Delivered", "Shown"], log
assert len(log) == 3, log
PY
stop_game_server
exit $fail
