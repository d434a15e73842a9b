#!/bin/sh
# What the game server delivers, in the real program against the stand-in game
# server (game_server_fixture.py) on a fresh home. The upload's answer carries
# a currency grant of 50 and a rename to "Ada/Lo"; the promotion download
# gives a gift of two rewards, a link whose banner the fixture serves, a
# triggered one and one with a bad priority. Once they arrived the run asks the
# floor-reached trigger's messages: the served one opens in window 27 (content
# 54), reported shown, and a tap on its web action counts its tracking id
# ("summer"). Then the run shows the link's window (content 62) and the
# triggered one's (content 63) over the main screen, claims the gift and saves; a social log-in after the rename asks the friends'
# ranking under the new name. Checked: the log lines (the analytics' report of
# each reward handed over among them), the menu states, the fixture's record of
# the download and its reports (the tracking totals 0 before the tap, 1 after),
# the message's statuses,
# the banner fetched in English, and the decrypted save: the queued currency,
# the new name, the gift's two pending rewards and the promotions' state
# words with their flags.
#   player_online_content_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
server_case cipher -- 150
expect() { grep -qF -- "$1" "$work/out1" || { echo "missing line: $1"; fail=1; }; }

# The lines count their frames from the download's arrival (its time on the wall clock, so its
# frame, depends on the machine's load), and the run ends 350 frames after the save.
# The promotions wait for the message's action: their windows' reports carry what it counted. They wait for
# the action's status to be answered, so the fixture has it on record before any of their reports.
arrived="when Promotions: 3 running then"
followed="when Messages: msg/7 FirstAction reported then"
# The message's web action (Read) in window points at the default screen, as the message case finds it from
# its frame (the banner is 4:1, the window centred); a miss counts nothing and the promotions never show.
rx=104.32 ry=322.57
shown="a banner, height 225"
printf '{ "events": [ { "after": "%s", "frame": 90, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "after": "%s", "frame": 92, "do": "touchEnded", "id": 1, "x": %s, "y": %s },
  { "after": "Console: save", "frame": 350, "do": "terminate" } ] }\n' "$shown" "$rx" "$ry" "$shown" "$rx" "$ry" > "$work/end.json"
run_checked 1 -batchmode -bundle "$work/bundle" $screen_args -frames 3600 -scenario "$work/end.json" \
  -console "when Commands: the player is renamed then later 10 social friends Annika Bo Carmen" \
  -console "when Commands: the player is renamed then later 20 social connect" \
  -console "$arrived promotions state" -console "$arrived later 1 messages query floor_reached" \
  -console "when Messages: msg/7 queued then later 60 menu state" \
  -console "$followed later 100 promotions show promo-link" -console "$followed later 130 menu state" -console "$followed later 160 menu close" \
  -console "$followed later 200 promotions show promo-trig" -console "$followed later 230 menu state" -console "$followed later 260 menu close" \
  -console "$followed later 300 promotions claim promo-gift" -console "$followed later 350 promotions state" -console "$followed later 350 save"
expect "Console: save"
expect "Commands: a currency reward of 50 queued"
expect "Commands: the player is renamed"
expect "Promotions: promotion promo-bad dropped, key priority: the value is not a whole number"
expect "Promotions: 3 running (promo-link, promo-gift, promo-trig)"
expect "Messages: msg/7 queued with its banner"
expect "Menus: top 27 content 54 busy false"
expect "Message window: action 1 taken"
expect "Link tracking: summer counted"
expect "orvan: open URL https://example.invalid/news?ref=app&track=msg-summer_2"
expect "Menus: top 27 content 62 busy false"
# Window 62 shows the link's banner at the served 40 x 20 (this machine is no tier-1 device).
expect "Promotions: a picture of 40 x 20, the content "
expect "Menus: top 27 content 63 busy false"
expect "Rewards: 2 queued"
expect "Rankings: fetching the friends' ranking of 3 friends"
expect "Rankings: the friends' ranking holds 5 rows"
# The gift's two rewards are handed over from outside the play: one analytics reward report each (menu event 30).
[ "$(grep -c '^Analytics: a reward handed over (grant) is reported$' "$work/out1")" -eq 2 ] || { echo "the handed-over rewards' reports"; fail=1; }
echo "$(grep -c '^Menus: top 27 content 6' "$work/out1") promotion windows" | grep -q "^2 " || { echo "the promotion windows"; fail=1; }
python3 - "$work/fixture.log" "$port" <<'PY' || { echo "the fixture's record"; fail=1; }
import json, sys
log = [json.loads(l) for l in open(sys.argv[1])]
paths = [e["path"] for e in log]
up = paths.index("/v1/player")
down = paths.index("/v1/promotions")
assert up < down, "the promotions follow the upload"
body = log[down]["body"]
assert body["level"] >= 1 and body["linked"] is True and "floor" in body, body
reports = [e["body"] for e in log if e["path"] == "/v1/promotions/report"]
tags = sorted((r["id"], r["tag"]) for r in reports)
assert tags == sorted((i, t) for i in ("promo-gift", "promo-link", "promo-trig") for t in ("received", "seen")), tags
# The floor's message: asked once with the log-in's, reported delivered, shown and its first action, nothing else.
queries = sorted(e["body"]["trigger"] for e in log if e["path"] == "/msg/live/orvan/query")
assert queries == ["floor_reached", "logged_in"], queries
statuses = [(i, e["body"]["status"]) for i, e in enumerate(log) if e["path"] == "/msg/live/orvan/msg%2F7/status"]
assert sorted(s for _, s in statuses) == ["Delivered", "FirstAction", "Shown"], statuses
acted = next(i for i, s in statuses if s == "FirstAction")
# Before the tap nothing was followed: the download and the arrival's reports say 0 and an empty list. The
# windows' reports after it carry the one follow of "summer", exactly.
before = [(e["path"], e["body"]) for e in log[:acted] if e["path"] in ("/v1/promotions", "/v1/promotions/report")]
after = [(e["path"], e["body"]) for e in log[acted:] if e["path"] in ("/v1/promotions", "/v1/promotions/report")]
assert before and all(b["trackingTotal"] == 0 and b["tracking"] == "" for _, b in before), before
assert sorted(b["tag"] for p, b in before if p.endswith("/report")) == ["received"] * 3, before
assert after and all(b["trackingTotal"] == 1 and b["tracking"] == "summer:1" for _, b in after), after
assert sorted((b["id"], b["tag"]) for p, b in after if p.endswith("/report")) == [("promo-gift", "seen"), ("promo-link", "seen"), ("promo-trig", "seen")], after
assert "/promo/en/banner.png" in paths, paths
# The friends' ranking is asked after the rename, under the new name as one segment: "Ada/Lo" -> Ada%2FLo.
asks = [p for p in paths if p.startswith("/v1/rankings/friends/")]
assert asks == ["/v1/rankings/friends/Ada%2FLo"], asks
assert paths.index("/v1/player") < paths.index(asks[0]), "asked after the upload that renamed"
PY
save=$(find "$work/home" -name PlayerSave.json | head -n 1)
[ -n "$save" ] || { echo "no save file"; fail=1; }
[ -n "$save" ] && { decrypt "$save" | python3 -c '
import json, sys, time
p = json.load(sys.stdin)
shown, seen, closed, locked = 1 << 59, 1 << 60, 1 << 58, 1 << 56
words = p["promotionStates"]
assert set(words) == {"promo-gift", "promo-link", "promo-trig"}, words
link = words["promo-link"]
assert link & shown and link & seen and not link & closed, hex(link)
left = (link & ((1 << 56) - 1)) - time.time()
# Dates move with the virtual clock of the run: up to its 3,600 frames (60 s) ahead of the wall.
assert 47 * 3600 < left <= 48 * 3600 + 60, ("the link runs 48 hours from its download", left)
assert words["promo-trig"] & shown and words["promo-trig"] & seen, hex(words["promo-trig"])
assert words["promo-gift"] & closed and words["promo-gift"] & seen, hex(words["promo-gift"])
assert not any(w & locked for w in words.values())
rewards = p["rewards"]
coins50 = [r for r in rewards if r["kind1Shares"] == [50]]
assert len(coins50) == 1, rewards
gift = [r for r in rewards if r["kind1Shares"] == [120] or r["kind2Shares"] == [3]]
assert len(gift) == 2, rewards
assert p["profile"]["displayText"] == "Ada/Lo", p["profile"]
assert p["linkCounts"] == {"summer": 1}, p.get("linkCounts")
' || { echo "the saved record"; fail=1; }; }
# Run 2, drawn, on the same home: window 62 over the main screen shows the link's banner. Found in the frame
# by the served blocks' colours (the fixture's four, left to right): drawn at the picture's aspect, each block's
# centre keeps its colour and the outer columns theirs.
printf '{ "events": [ { "after": "Menus: top 27 content 62", "frame": 20, "do": "terminate" } ] }\n' > "$work/end2.json"
run_checked 2 -bundle "$work/bundle" $screen_args -frames 3100 -draw-last 5 -scenario "$work/end2.json" \
  -console "$arrived later 60 promotions show promo-link" -console "$arrived later 80 menu state" -screenshot "$work/link.png"
grep -qF "Menus: top 27 content 62 busy false" "$work/out2" || { echo "run 2: window 62 is not on top"; fail=1; }
# The saved count goes out again: run 2's promotion download carries run 1's follow.
python3 - "$work/fixture.log" <<'PY' || { echo "run 2: the download's tracking totals"; fail=1; }
import json, sys
downloads = [json.loads(l)["body"] for l in open(sys.argv[1]) if json.loads(l)["path"] == "/v1/promotions"]
assert len(downloads) == 2 and (downloads[1]["trackingTotal"], downloads[1]["tracking"]) == (1, "summer:1"), downloads
PY
python3 "$here/banner_frame.py" "$work/link.png" --min-height 40 --borders --prefix "run 2: " || fail=1
exit $fail
