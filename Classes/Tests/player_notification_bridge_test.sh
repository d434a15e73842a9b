#!/bin/sh
# The notification bridge in the real program against the stand-in game server
# (game_server_fixture.py), on a save that holds the notifications set-up flag.
# The app is launched by a push notification carrying a link: the link is kept
# and followed once, when play on a floor begins. Once logged in, the device's
# token comes in: the registration goes into the player record (and the
# encrypted save) and to the game server, with the token, never into the log.
# A notification received after the first upload that asks for a sync brings
# the next upload of the player forward from the minute's interval to 3 s (the run
# lasts 40 s, so only that brings a second upload). "services push" shows
# what the bridge holds.
#   player_notification_bridge_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
server_case cipher -- 200
make_save_folder
sed 's/^  "flags": \[/  "flags": ["tutorial.notifications", /' "$assets/Resources/Config/PlayerTemplate.json" > "$work/save.json"
grep -qF '"tutorial.notifications"' "$work/save.json" || { echo "the template record changed its form"; exit 1; }
put_save < "$work/save.json"
: > "$work/fixture.log"

link="https://example.invalid/chest?from=push"
printf '{ "remoteNotification": { "aps": { "alert": "Your chest is ready" }, "link": "%s" } }\n' "$link" > "$work/launch.json"
cat > "$work/scenario.json" <<'EOF2'
{ "events": [
  { "after": "Account: logged in as acc-1001", "frame": 5, "do": "deviceToken", "token": "orvan-token-1" },
  { "after": "Commands: the player is renamed", "frame": 30, "do": "remoteNotification",
    "payload": { "aps": { "alert": "Fresh news" }, "action": "sync" } } ] }
EOF2
# The token comes once the log-in is answered, whose frame depends on the machine's load: the
# bridge is shown, and play begins, counting from the registration.
registered="when Notifications: push registration apns with a token then"
run_on_placed_save 1 -batchmode -bundle "$work/bundle" -frames 2400 -launch "$work/launch.json" -scenario "$work/scenario.json" \
  -console "notifications on" -console "$registered later 10 services push" -console "$registered later 100 enter 1" \
  -console "later 2200 services push"

# The launch's link: kept when the notification was opened (no floor in play yet), followed once when
# play on floor 1 begins, and only its host in the log.
expect 1 "Notifications: opened a notification with a link of ${#link} characters to example.invalid"
grep -qE "^Services: push registered yes value 1 language [a-z]+ token 26 characters pending a link of ${#link} characters to example.invalid held no$" "$work/out1" ||
  { grep "^Services: push" "$work/out1"; echo "run 1: the link was not kept before play"; fail=1; }
[ "$(grep -cxF "orvan: open URL $link" "$work/out1")" = 1 ] || { grep "open URL" "$work/out1"; echo "run 1: the link was not opened once"; fail=1; }
grep -F "Notifications:" "$work/out1" | grep -qF "from=push" && { echo "run 1: the link's query is in the log"; fail=1; }
python3 - "$work/out1" "$link" <<'PY' || { echo "run 1: the link was not followed after it was kept"; fail=1; }
import sys
lines = open(sys.argv[1]).read().splitlines()
kept = next(i for i, l in enumerate(lines) if l.startswith("Notifications: opened a notification with"))
followed = next(i for i, l in enumerate(lines) if l.startswith("Notifications: following the opened notification's"))
opened = lines.index("orvan: open URL " + sys.argv[2])
assert kept <= followed < opened, (kept, followed, opened)
PY

# The registration: the provider's number and the token's length only in the log.
expect 1 "Notifications: push registration apns with a token of 26 characters"
hex=$(python3 -c 'print(b"orvan-token-1".hex())')
grep -qF -e "$hex" -e "orvan-token-1" "$work/out1" && { echo "run 1: the token is in the log"; fail=1; }
python3 - "$work/fixture.log" "$hex" <<'PY' || { echo "run 1: the device registration the server saw"; fail=1; }
import json, sys
entries = [json.loads(l) for l in open(sys.argv[1])]
devices = [e for e in entries if e["path"] == "/msg/live/orvan/devices/acc-1001"]
assert len(devices) == 1, devices
body = devices[0]["body"]
assert devices[0]["method"] == "POST", devices[0]
assert body["accountId"] == "acc-1001" and body["pushToken"] == sys.argv[2], body
assert body["provider"] == "apns" and body["value"] == 1 and body["platform"] == "ios" and body["enabled"] is True, body
# The sync asked for after the first upload: a second one, well inside the minute's interval.
paths = [e["path"] for e in entries]
assert paths.count("/v1/player") == 2, paths
PY
expect 1 "Notifications: a notification asks for a sync"
# What the bridge holds at the end: registered, the token's length, the link gone.
grep -qE "^Services: push registered yes value 1 language [a-z]+ token 26 characters pending none held no$" "$work/out1" ||
  { grep "^Services: push" "$work/out1"; echo "run 1: the push line"; fail=1; }
# Saved with the player, encrypted.
save=$(find "$work/home" -name PlayerSave.json | head -n 1)
[ -n "$save" ] && decrypt "$save" | python3 -c '
import json, sys
r = json.load(sys.stdin)["pushRegistration"]
assert r["registered"] is True and r["value"] == 1 and r["token"] == sys.argv[1] and r["languageCode"], r' "$hex" ||
  { echo "run 1: the saved registration"; fail=1; }
[ -n "$save" ] && grep -qF "$hex" "$save" && { echo "run 1: the token is in the save in the clear"; fail=1; }
stop_game_server
exit $fail
