#!/bin/sh
# A triggered promotion's offer (window 27, content 63) in the real program, against the
# stand-in game server (game_server_fixture.py) serving three triggered promotions: one
# naming the shop entry tier.1 (an item, 200 gems) with a 40 x 20 banner of four colour
# blocks, one naming gems.offer1 (40 gems for 80) without a picture, and one naming no
# entry; and a gift (content 62) of 120 coins priced 12.5 gems.
#   - the banner's offer: tesseract reads its title, the content's height is its width over
#     the banner's aspect (worked out from the prefabs' anchors and the canvas's 2208 units),
#     and the four blocks are drawn where that height puts the picture;
#   - the plain offer lists what a purchase grants in its rows ("40 Gems" by tesseract);
#   - the offer naming nothing keeps no earlier offer: its button is off, a tap buys nothing;
#   - on floor 1, after "gain Gems 300", a tap on the banner offer's button buys it: 200 gems
#     are paid (the HUD's gems across the purchase), the item is in the hero's bag and saved
#     before the ceremony (window 26) opens, the promotion is closed in the save and the
#     server gets its "bought" report;
#   - the gift shows its price as 12 (halves to even; tesseract); with the template's 10 gems
#     its button opens the top-up naming the 2 missing and pays nothing; after "gain Gems 100"
#     it pays the 12 shown, grants and saves the 120 coins before the reward window shows them.
#   player_promotion_offer_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
. "$here/checker_python.sh"
need_data_builder
need_cipher
need_python3
need_tesseract
fresh_home
cat > "$work/promotions.json" <<'JSON'
[
  {"id": "promo-offer", "data": {"kind": "triggered", "priority": "3", "trigger": "tier.1",
                                 "image2": "http://127.0.0.1:{port}/promo/{lang}/banner.png"},
   "texts": {"text1": "Hunters pack", "text2": "Today only", "text3": "An item for your hero"}},
  {"id": "promo-plain", "data": {"kind": "triggered", "priority": "2", "trigger": "gems.offer1"},
   "texts": {"text1": "Plain pack"}},
  {"id": "promo-none", "data": {"kind": "triggered", "priority": "1", "trigger": "floor_reached"},
   "texts": {"text1": "Onwards"}},
  {"id": "promo-chest", "data": {"kind": "gift", "priority": "4", "price": "12.5", "currency": "Gems", "reward-Coins": "120"},
   "texts": {"text1": "Coin chest", "text3": "Coins for a few gems", "text4": "For you"}}
]
JSON
# The server outlives the case (CTest stops it at 600 s; the case stops it at its end): under the sanitizers on a
# loaded machine the eight runs took longer than the 280 s it once had, and the last two found no server.
start_game_server "$work/fixture.log" --seconds 900 --promotions "$work/promotions.json"
build_game_server_bundle
fail=0
# The promotions are downloaded after the log-in and the upload, at a frame the machine's load decides
# (the download takes wall-clock time): the console's lines count their frames from its arrival.
arrived="when Promotions: 4 running then"
t=100
# Each run starts on a fresh record in a home of its own.
home() { export ORVAN_HOME="$work/home$1"; mkdir -p "$ORVAN_HOME" || exit 2; }

# Window points and screen rectangles (fractions, y up) from the prefabs' anchors. The
# canvas is 2208 units high (the scaler matches height at this aspect); the content's width
# over the banner's 2:1 aspect gives its height, about the content's centre.
"$python" - "$assets" "$work" <<'PY' || exit 1
import json, os, sys
assets, work = sys.argv[1], sys.argv[2]
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
window = json.load(open(assets + "/Resources/Menus/Window27.prefab.json"))
offer = json.load(open(assets + "/Resources/Menus/Content63.prefab.json"))
content = inside(anchors(child(window, "Panel")), anchors(child(child(window, "Panel"), "Content")))
units = 2208.0 / H
width = (content[1][0] - content[0][0]) * W * units
height = min(max(width / 2.0, 200.0), 1880.0)
mid = (content[0][1] + content[1][1]) / 2
pictured = ([content[0][0], mid - height / 2208.0 / 2], [content[1][0], mid + height / 2208.0 / 2])
def centre(r):
    return [(r[0][k] + r[1][k]) / 2 for k in range(2)]
def point(f):
    return "%.2f %.2f" % (f[0] * W / 2, (1 - f[1]) * H / 2)
open(work + "/height", "w").write("%d\n" % round(height))
open(work + "/buy_pictured", "w").write(point(centre(inside(pictured, anchors(child(offer, "Buy"))))) + "\n")
gift = json.load(open(assets + "/Resources/Menus/Content62.prefab.json"))
open(work + "/action", "w").write(point(centre(inside(content, anchors(child(gift, "Action"))))) + "\n")
open(work + "/buy_plain", "w").write(point(centre(inside(content, anchors(child(offer, "Buy"))))) + "\n")
json.dump({"title": inside(pictured, anchors(child(offer, "Title"))), "image": inside(pictured, anchors(child(offer, "Image"))),
           "price": inside(inside(content, anchors(child(gift, "PriceRow"))), anchors(child(child(gift, "PriceRow"), "Amount"))),
           "row0": inside(inside(content, anchors(child(offer, "Rewards"))), anchors(child(child(offer, "Rewards"), "Row0")))},
          open(work + "/rects.json", "w"))
PY
crop() { # frame rect name
"$python" - "$work" "$1" "$2" "$3" <<'PY' || fail=1
import json, os, sys
import pngframe
work, frame, rect, name = sys.argv[1:5]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
(mn, mx) = json.load(open(work + "/rects.json"))[rect]
w, h, bpp, rows = pngframe.read_rows(work + "/" + frame, (W, H))
x0, x1 = int(mn[0] * W), int(mx[0] * W)
y0, y1 = int((1 - mx[1]) * H), int((1 - mn[1]) * H)
with open(work + "/" + name + ".ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
}
ocr() { # frame rect name want
  crop "$1" "$2" "$3"
  tesseract "$work/$3.ppm" "$work/$3" --psm 7 > /dev/null 2>&1
  grep -qF "$4" "$work/$3.txt" || { echo "OCR of $3 (expected '$4'):"; cat "$work/$3.txt"; fail=1; }
}

# The console's "later" skips a floor's loading, whose length in frames depends on the machine's load
# too: the taps (40 frames on) and every run's end wait for the game's own line of the offer shown
# (a scenario "after" mark), not for a fixed frame. A run's frame limit only bounds a run whose
# download or offer never comes. The screenshots come 100 frames after the offer showed, and only
# the last refreshes draw. The tapping runs stand on floor 1: an offer is bought on a floor.
limit=4000
# The end, $2 frames after the first line holding $1.
end_after() { printf '{ "events": [ { "after": "%s", "frame": %d, "do": "terminate" } ] }\n' "$1" "$2"; }
# A tap at $1 (x y) 40 frames after the first line holding $2, and the run's end $3 frames after it.
tap_after() {
  printf '{ "events": [ { "after": "%s", "frame": 40, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "after": "%s", "frame": 42, "do": "touchEnded", "id": 1, "x": %s, "y": %s }, { "after": "%s", "frame": %d, "do": "terminate" } ] }\n' \
    "$2" $1 "$2" $1 "$2" "$3"
}

# The banner's offer.
end_after "Promotion offer: promo-offer sells tier.1" 100 > "$work/end_offer.json"
home 1
run_checked 1 -bundle "$work/bundle" $screen_args -frames $limit -draw-last 10 -scenario "$work/end_offer.json" -screenshot "$work/pictured.png" \
  -console "$arrived later $t promotions show promo-offer" -console "$arrived later $((t + 30)) menu state"
expect 1 "orvan-player: -draw-last 10: 10 of the display refreshes drew"
expect 1 "Menus: top 27 content 63 busy false"
expect 1 "Promotion offer: promo-offer sells tier.1 for 200, with its picture"
expect 1 "Promotions: a picture of 40 x 20, the content $(cat "$work/height") high"
expect 1 "$(frame_line "$work/pictured.png")"
ocr pictured.png title title "HUNTERS PACK"
"$python" - "$work" <<'PY' || fail=1
import json, os, sys
import pngframe
from game_server_fixture import BANNER_BLOCKS
work = sys.argv[1]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
(mn, mx) = json.load(open(work + "/rects.json"))["image"]
w, h, bpp, rows = pngframe.read_rows(work + "/pictured.png", (W, H))
y = int((1 - (mn[1] + mx[1]) / 2) * H)
bad = 0
# Each block's centre column, on the picture's middle row.
for i, colour in enumerate(BANNER_BLOCKS):
    x = int((mn[0] + (mx[0] - mn[0]) * (i + 0.5) / len(BANNER_BLOCKS)) * W)
    got = list(rows[y][x * bpp:x * bpp + 3])
    if any(abs(g - e) > 3 for g, e in zip(got, colour)):
        print("block %d at (%d, %d): %s, served %s" % (i, x, y, got, list(colour))); bad = 1
# Just above and below the picture's rectangle: not the banner.
for yy in (int((1 - mx[1]) * H) - 3, int((1 - mn[1]) * H) + 3):
    x = int((mn[0] + (mx[0] - mn[0]) * 0.125) * W)
    got = list(rows[yy][x * bpp:x * bpp + 3])
    if all(abs(g - e) <= 3 for g, e in zip(got, BANNER_BLOCKS[0])):
        print("the banner reaches row %d: %s" % (yy, got)); bad = 1
sys.exit(bad)
PY

# The plain offer: no picture, the entry's reward in the first row.
end_after "Promotion offer: promo-plain sells gems.offer1" 100 > "$work/end_plain.json"
home 2
run_checked 2 -bundle "$work/bundle" $screen_args -frames $limit -draw-last 10 -scenario "$work/end_plain.json" -screenshot "$work/plain.png" \
  -console "$arrived later $t promotions show promo-plain" -console "$arrived later $((t + 30)) menu state"
expect 2 "orvan-player: -draw-last 10: 10 of the display refreshes drew"
expect 2 "Menus: top 27 content 63 busy false"
expect 2 "Promotion offer: promo-plain sells gems.offer1 for 80, 1 reward rows"
ocr plain.png row0 row0 "40 Gems"

# The offer naming nothing, then a tap on its button: nothing is bought.
read bx by < "$work/buy_plain"
tap_after "$bx $by" "Promotion offer: promo-none names no shop entry" 150 > "$work/tap_none.json"
home 3
run_checked 3 -batchmode -bundle "$work/bundle" $screen_args -frames $limit -scenario "$work/tap_none.json" -console "enter 1" \
  -console "$arrived later $((t - 5)) gain Gems 100" -console "$arrived later $t promotions show promo-none" -console "$arrived later $((t + 80)) menu state"
expect 3 "Promotion offer: promo-none names no shop entry (\"floor.reached\"); nothing is sold"
expect 3 "Menus: top 27 content 63 busy false"
[ "$(count 3 "Offers: 1 reward(s) granted")" -eq 0 ] || { echo "run 3: the offer naming nothing sold something"; fail=1; }

# The banner's offer bought by a tap on its button.
read bx by < "$work/buy_pictured"
tap_after "$bx $by" "Promotion offer: promo-offer sells tier.1" 360 > "$work/tap_buy.json"
home 4
run_checked 4 -batchmode -bundle "$work/bundle" $screen_args -frames $limit -scenario "$work/tap_buy.json" -console "enter 1" \
  -console "$arrived later $((t - 5)) gain Gems 300" -console "$arrived later $t promotions show promo-offer" -console "$arrived later $((t + 250)) menu state"
expect 4 "Promotion offer: tier.1 ended with 1"
expect 4 "Promotions: promo-offer used (bought)"
grep -q "^Menus: top 26" "$work/out4" || { grep "Menus:" "$work/out4"; echo "run 4: the ceremony is not on top after the purchase"; fail=1; }
line_of() { grep -n "$1" "$work/out4" | head -n 1 | cut -d: -f1; }
granted=$(line_of "^Offers: 1 reward(s) granted and saved") opening=$(line_of "^Menus: all closed, opening 26")
[ -n "$granted" ] && [ -n "$opening" ] && [ "$granted" -lt "$opening" ] ||
  { echo "run 4: the grant and its save ($granted) do not come before the ceremony's opening ($opening)"; fail=1; }
item=$(sed -n 's/^Offers: the item \(.*\) is in the hero.s bag$/\1/p' "$work/out4" | head -n 1)
[ -n "$item" ] || { grep "Offers:" "$work/out4"; echo "run 4: no item of the offer in the hero's bag"; fail=1; }
wait_for_line "$work/fixture.log" '"path": "/v1/promotions/report".*"tag": "bought"' || echo "run 4: the server recorded no report of the purchase"
"$python" - "$work/fixture.log" <<'PY' || { echo "run 4: the server's reports"; fail=1; }
import json, sys
reports = [json.loads(l)["body"] for l in open(sys.argv[1]) if json.loads(l)["path"] == "/v1/promotions/report"]
bought = [r["id"] for r in reports if r["tag"] == "bought"]
assert bought == ["promo-offer"], bought
PY
save=$(find "$work/home4" -name PlayerSave.json | head -n 1)
[ -n "$save" ] || { echo "no save file"; exit 1; }
decrypt "$save" | "$python" -c '
import json, sys
p = json.load(sys.stdin)
item = sys.argv[1]
closed = 1 << 58
words = p["promotionStates"]
assert words["promo-offer"] & closed, hex(words["promo-offer"])
assert not words["promo-plain"] & closed, hex(words["promo-plain"])
held = any(item and json.dumps(c).find("\"" + item + "\"") >= 0 for c in p["characters"])
assert held, ("the item is not in the save", item)
' "$item" || { echo "run 4: the saved record"; fail=1; }
# The fight pays gems too: the price is read from the HUD's gems just before and after the purchase.
"$python" - "$work/out4" <<'PY' || { echo "run 4: the price paid"; fail=1; }
import re, sys
lines = open(sys.argv[1]).read().splitlines()
assert any(l.startswith("Offers: bought 1 of tier.1 for 200") for l in lines)
at = next(i for i, l in enumerate(lines) if l.startswith("Promotion offer: promo-offer sells tier.1"))
gems = [(i, int(m.group(1))) for i, l in enumerate(lines) for m in [re.match(r"HUD: currency panel: Gems reads (\d+),", l)] if m]
before = [g for i, g in gems if i < at][-1]
after = [g for i, g in gems if i > at][0]
assert after == before - 200, (before, after)
PY
# The gift priced in gems: short, then paid.
read ax ay < "$work/action"
end_after "Promotion: promo-chest shown" 100 > "$work/end_gift.json"
home 5
run_checked 5 -bundle "$work/bundle" $screen_args -frames $limit -draw-last 10 -scenario "$work/end_gift.json" -screenshot "$work/gift.png" \
  -console "$arrived later $t promotions show promo-chest" -console "$arrived later $((t + 30)) menu state"
expect 5 "orvan-player: -draw-last 10: 10 of the display refreshes drew"
expect 5 "Menus: top 27 content 62 busy false"
expect 5 "Promotion: promo-chest shown for 12 of currency kind 2, 1 reward rows"
ocr gift.png price price "12"
# Beside the OCR: window 27's panel with content 62 against its golden frame (golden/screen-content62.png,
# ORVAN_RECORD_SCREEN_GOLDENS=DIR records it), and the panel's colour worked out from its prefab and sheet
# at a point by its left edge where no part of the gift lies.
"$python" - "$work/gift.png" "$assets" "$here/golden" "${ORVAN_RECORD_SCREEN_GOLDENS:-}" <<'PY' || fail=1
import json, os, sys
import pngframe
from prefabanchors import anchors, child
frame, assets, goldens, record = sys.argv[1:5]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(frame, (W, H))
panel = child(json.load(open(assets + "/Resources/Menus/Window27.prefab.json")), "Panel")
(a0, a1) = anchors(panel)
x0, x1, y0, y1 = int(a0[0] * W), int(a1[0] * W), int(a0[1] * H), int(a1[1] * H)
image = next(c for c in panel["components"] if c.get("script") == "OrvanEngine.UI.Image")
colour = [1, 1, 1, 1]
if image.get("m_Sprite"):
    sheet, name = image["m_Sprite"].split(":", 1)[1].split("/")
    colour = next(s["colour"] for s in json.load(open(assets + "/Resources/Sheets/" + sheet + ".sheet.json"))["sprites"] if s["name"] == name)
want = [round(255 * image["m_Color"][c] * colour[k]) for k, c in enumerate("rgb")]
px, py = x0 + 6, H - (y0 + y1) // 2
got = list(rows[py][px * bpp:px * bpp + 3])
ok = all(abs(g - e) <= 3 for g, e in zip(got, want))
if not ok:
    print("the gift's panel at (%d, %d): %s, worked out %s" % (px, py, got, want))
ok = pngframe.golden_crops(rows, H, bpp, {"content62": (x0, y0, x1 - x0, y1 - y0)}, "screen", goldens, record) and ok
sys.exit(0 if ok else 1)
PY
# The gift's runs stand on no floor: their taps follow the gift's line too.
tap_after "$ax $ay" "Promotion: promo-chest shown" 160 > "$work/tap_gift.json"
home 6
run_checked 6 -batchmode -bundle "$work/bundle" $screen_args -frames $limit -scenario "$work/tap_gift.json" \
  -console "$arrived later $t promotions show promo-chest" -console "$arrived later $((t + 80)) menu state"
expect 6 "Promotions: promo-chest needs 2 more of currency kind 2; the top-up opens and nothing is paid"
expect 6 "Top-up: 2 of currency kind 2 missing"
expect 6 "Menus: top 10 content 31 busy false"
tap_after "$ax $ay" "Promotion: promo-chest shown" 370 > "$work/tap_gift7.json"
home 7
run_checked 7 -batchmode -bundle "$work/bundle" $screen_args -frames $limit -scenario "$work/tap_gift7.json" \
  -console "$arrived later $((t - 5)) gain Gems 100" -console "$arrived later $t promotions show promo-chest" -console "$arrived later $((t + 250)) menu state"
expect 7 "Promotions: promo-chest used (bought.currency)"
# The reward window (26) shows the gift, then flies it to the HUD and closes by itself.
expect 7 'Ceremony: "A GIFT FROM THE KEEP" shows 1 cells (+120)'
granted=$(grep -n "^Promotions: promo-chest used" "$work/out7" | head -n 1 | cut -d: -f1)
shown=$(grep -n "^Ceremony: \"A GIFT FROM THE KEEP\"" "$work/out7" | head -n 1 | cut -d: -f1)
[ -n "$granted" ] && [ -n "$shown" ] && [ "$granted" -lt "$shown" ] || { echo "run 7: the gift is not paid before its window ($granted, $shown)"; fail=1; }
save=$(find "$work/home7" -name PlayerSave.json | head -n 1)
[ -n "$save" ] || { echo "run 7: no save file"; exit 1; }
decrypt "$save" | "$python" -c '
import json, sys
p = json.load(sys.stdin)
start = json.load(open(sys.argv[1]))["currencies"]
assert p["currencies"]["Gems"] == start["Gems"] + 100 - 12, p["currencies"]
assert p["currencies"]["Coins"] == start["Coins"] + 120, p["currencies"]
assert p["promotionStates"]["promo-chest"] & (1 << 58), hex(p["promotionStates"]["promo-chest"])
' "$assets/Resources/Config/PlayerTemplate.json" || { echo "run 7: the saved record"; fail=1; }
exit $fail
