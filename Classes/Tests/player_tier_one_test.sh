#!/bin/sh
# The weakest quality tier through the real program against the stand-in game server, on a fresh
# home: in floor 1's fight the console forces tier 1 (`quality low`, which saves the player and starts
# the app again in the same process); the lines after it run once the restarted game is ready.
# Checked: the switch's line and the restart on the saved record; the services sync again (one sync
# request, not one a frame); the device line reads tier 1; the game runs
# at the tier's 30 frames a second and its strong text shadows are off; the link promotion's banner
# (served 40 x 20) is kept at 35 % each way (14 x 7) and window 62 draws it at its aspect with the
# served blocks' colours at their centres.
#   player_tier_one_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
server_case -- 200

printf '{ "events": [ { "after": "Menus: top 27 content 62", "frame": 20, "do": "terminate" } ] }\n' > "$work/end.json"
# Counted from the fight's start and, after the restart, from the promotions' arrival (on the wall clock).
run_checked 1 -bundle "$work/bundle" $screen_args -frames 6000 -draw-last 5 -scenario "$work/end.json" \
  -console "enter 1" -console "later 40 phase Fight" -console "later 60 quality low" \
  -console "later 10 services native" -console "when Promotions: 3 running then later 30 promotions show promo-link" \
  -console "when Promotions: 3 running then later 50 menu state" -screenshot "$work/tier1.png"
out="$work/out1"
at=$(grep -n -m1 -xF "Settings: the quality tier is 1; the app starts again" "$out" | cut -d: -f1)
[ -n "$at" ] || { grep "Settings:\|Console: quality" "$out"; echo "the tier was not switched"; exit 1; }
after() { tail -n "+$at" "$out" | grep -qF -- "$1" || { echo "after the switch, missing: $1"; fail=1; }; }
before() { head -n "$at" "$out" | grep -qF -- "$1" || { echo "before the switch, missing: $1"; fail=1; }; }
after "Player save: the primary save is used"
after "Console: part 1 of the lines runs"
tail -n "+$at" "$out" | grep -qE "^Services: native badge [0-9]+ divisor [0-9a-z]+ tier 1 " || { echo "after the switch, the device line does not read tier 1"; fail=1; }
# Tier 3 (this machine) draws the strong text shadow; tier 1 does not.
before "UI: text shadow Strong on DefeatCaption, alpha 0.490, offset (4, -4)"
head -n "$at" "$out" | grep -qF "on DefeatCaption, alpha 0.490, offset (4, -4), off on this device" && { echo "the shadow was off before the switch"; fail=1; }
after "UI: text shadow Strong on DefeatCaption, alpha 0.490, offset (4, -4), off on this device"
after "Promotions: a picture of 14 x 7, the content 498 high"
after "Menus: top 27 content 62 busy false"
grep -qF "display refreshes ran, at the game's 30 frames a second" "$out" || { echo "not at the tier's frame rate"; fail=1; }
# The services synchronise again after the restart: one sync request each time the app started, then the
# log-in, the upload and the promotions again.
python3 - "$work/fixture.log" <<'PY' || { echo "the fixture's record"; fail=1; }
import json, sys
paths = [json.loads(l)["path"] for l in open(sys.argv[1])]
# A sync request at each start, and one after the competitions' 404 read the server as unreachable: a few,
# not one a frame (a session made after the hub was synced used to ask every frame, never synced).
syncs = [i for i, p in enumerate(paths) if p == "/v1/sync"]
logins = [i for i, p in enumerate(paths) if p == "/v1/login"]
assert 2 <= len(syncs) <= 4, ("a few sync requests", len(syncs))
assert len(logins) == 2 and logins[1] > syncs[-1], ("logged in again after the restart's sync", syncs, logins)
later = paths[logins[1]:]
for p in ("/v1/player", "/v1/promotions", "/promo/en/banner.png"):
    assert p in later, (p, "after the restart", later)
PY
# Window 62 over the floor: the four served blocks found by colour, drawn at the picture's 2:1, each
# block's centre its colour (the 14 x 7 copy is filtered between the blocks, so only the centres count).
python3 "$here/banner_frame.py" "$work/tier1.png" || fail=1
[ "$fail" -eq 0 ] || grep -E "^(Settings|Console|Services|Promotions|Menus|Player save)" "$out" | tail -30
exit $fail
