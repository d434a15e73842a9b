#!/bin/sh
# The competitions against the stand-in game server on a fresh home. Run 1: the
# first exchange brings two competitions (and one the client drops) and the
# main screen opens the offered one's detail (content 76 in window 27) on
# first sight, which the analytics report once; OCR reads its title and name. Run 2: the detail stays shut
# (seen), the player joins the running competition, the exchange that
# carries the join fails and the next one carries the same item again.
# Checked: the log lines, the menu states, the exchanges the fixture saw (the
# join's item twice under one id, the player's standing), the decrypted cache
# and the saved run and seen list. Run 3 reads the cache back before the server answers.
#   player_competitions_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
. "$here/checker_python.sh"
game_server_case 900 --competitions --competitions-fail-at 3

# The detail's title and name lines, in pixels, from the prefabs' anchors.
"$python" - "$assets" "$work" <<'PY' || exit 1
import json, os, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
window = load("Window27")
wpanel = child(window, "Panel")
root = inside(anchors(wpanel), anchors(child(wpanel, "Content")))
panel = child(load("Content76"), "Panel")
root = inside(root, anchors(panel))
with open(work + "/boxes", "w") as out:
    for section, line in (("Header", "Title"), ("Text", "Body")):
        node = child(panel, section)
        (lo, hi) = inside(inside(root, anchors(node)), anchors(child(node, line)))
        out.write("%d %d %d %d\n" % (lo[0] * W, (1 - hi[1]) * H, hi[0] * W, (1 - lo[1]) * H))
PY
# The server answers on the wall clock: the menu is asked every 20 frames from the game's line of the
# detail's opening, and the run ends 240 frames after it (the frame limit only bounds a run whose
# line never comes); only the last refreshes draw, and the last frame is read.
opened="Detail: the offered competition"
set --
for f in $(seq 20 20 200); do set -- "$@" -console "when $opened then later $f menu state"; done
# The scenario's mark is a text the console's own echo of its lines does not hold.
printf '{ "events": [ { "after": "cup-summer on first sight", "frame": 240, "do": "terminate" } ] }\n' > "$work/end1.json"
run_checked 1 -bundle "$work/bundle" $screen_args -frames 4000 -draw-last 10 -scenario "$work/end1.json" "$@" \
  -console "when $opened then later 210 save" -screenshot "$work/detail.png"
expect 1 "orvan-player: -draw-last 10: 10 of the display refreshes drew"
expect 1 "Competitions: the cache was not read: no cache file"
expect 1 "Competitions: record cup-bad dropped: JSON number 1E+30 is outside the integer's range."
expect 1 "Detail: the offered competition cup-summer on first sight"
# The offer is told on the menu hub (event 29) and reported once by the analytics.
[ "$(count 1 'Analytics: the offered content cup-summer is reported')" -eq 1 ] || { echo "run 1: the offer's analytics report"; fail=1; }
# After the opening the detail is on top (the manager busy while it grows), to the last frame.
sed -n '/^Detail: the offered competition/,$p' "$work/out1" | grep '^Menus: top' > "$work/after"
grep -v -e '^Menus: top 27 content 76 busy false$' -e '^Menus: top 0 content 0 busy true$' "$work/after" && { echo "run 1: another menu after the opening"; fail=1; }
[ "$(tail -n 1 "$work/after")" = "Menus: top 27 content 76 busy false" ] || { echo "run 1: the detail is not on top at the end"; fail=1; }
"$python" - "$work" <<'PY' || fail=1
import os, sys
import pngframe
work = sys.argv[1]
w, h, bpp, rows = pngframe.read_rows(work + "/detail.png", (int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])))
for n, line in enumerate(open(work + "/boxes")):
    x0, y0, x1, y1 = [int(v) for v in line.split()]
    with open(work + "/line%d.ppm" % n, "wb") as out:
        out.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
        for yy in range(y0, y1):
            out.write(bytes(v for x in range(x0, x1) for v in rows[yy][x * bpp:x * bpp + 3] * 3) * 3)
PY
for n in 0 1; do tesseract "$work/line$n.ppm" "$work/line$n" --psm 7 > /dev/null 2>&1; done
grep -qF "COMPETITION" "$work/line0.txt" || { echo "OCR of the title:"; cat "$work/line0.txt"; fail=1; }
grep -qiF "Summer Cup" "$work/line1.txt" || { echo "OCR of the name:"; cat "$work/line1.txt"; fail=1; }

# Each step waits for the game's line of the exchange before it, and the run ends 80 frames after the last.
first="when Competitions: exchange 1 delivered then" failed="when Competitions: the exchange failed then"
second="when Competitions: exchange 2 delivered then"
printf '{ "events": [ { "after": "exchange 2 delivered 1 and holds", "frame": 80, "do": "terminate" } ] }\n' > "$work/end2.json"
run_checked 2 -batchmode -bundle "$work/bundle" -frames 4000 -scenario "$work/end2.json" \
  -console "$first later 10 competitions state" -console "$first later 30 competitions join cup-spring" \
  -console "$failed later 10 competitions state" -console "$failed later 60 competitions exchange" \
  -console "$second later 10 competitions state" -console "$second later 30 menu state" -console "$first later 20 menu state" \
  -console "$second later 50 save"
expect 2 "Competitions: the cache holds 2 records"
expect 2 "Menus: top 0 content 0 busy false"
[ "$(count 2 'Detail: the offered competition')" -eq 0 ] || { echo "run 2: a seen competition's detail opened again"; fail=1; }
[ "$(count 2 'Analytics: the offered content')" -eq 0 ] || { echo "run 2: a seen competition reported as offered"; fail=1; }
expect 2 "Competitions: exchanges 1 failed 0 synchronised yes | cup-spring status 0 | cup-summer status 1 | offer cup-summer"
expect 2 "Competitions: joined cup-spring"
expect 2 "Competitions: the exchange failed: 500 internal server error"
expect 2 "Competitions: exchanges 1 failed 1 synchronised yes | cup-spring status 0 run new outbox 1 | cup-summer status 1 | offer cup-summer"
expect 2 "Competitions: exchanges 2 failed 1 synchronised yes | cup-spring status 0 run running outbox 0 | cup-summer status 1 | offer cup-summer"
[ "$(count 2 'Competitions: the run of cup-spring is running')" -eq 1 ] || { echo "the run turned running more than once"; fail=1; }
python3 - "$work/fixture.log" <<'PY' || { echo "the fixture's record"; fail=1; }
import json, sys
log = [json.loads(l) for l in open(sys.argv[1])]
ex = [e["body"] for e in log if e["path"] == "/v1/competitions/exchange"]
# Run 1's, then run 2's at its start, the join's (refused), the asked one; nothing else within the 47 s.
assert len(ex) == 4, len(ex)
assert ex[0] == {"Entries": {}} and ex[1] == {"Entries": {}}, ex[:2]
second, third = ex[2]["Entries"], ex[3]["Entries"]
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
assert "cup-summer" in p["modeState"]["seenIds"], p["modeState"]["seenIds"]
' || { echo "the saved run"; fail=1; }

# A second start reads the cache back before the server answers.
run_checked 3 -batchmode -bundle "$work/bundle" -frames 200 -console "later 150 competitions state"
expect 3 "Competitions: the cache holds 2 records"
expect 3 "Competitions: 2 known from the cache"
expect 3 "cup-spring status 0 run running outbox 0"
exit $fail
