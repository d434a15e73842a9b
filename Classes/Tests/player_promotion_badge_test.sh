#!/bin/sh
# The HUD's promotion badge and the event screen (content 68 in window 9) in the real program,
# fighting floor 1 on a fresh record. The sample bundle delivers event.first_week (the badge's
# main slot, 168 hours from its start) and event.winter (its second slot); the start-up takes
# the player into both.
#   - run 1: a tap on the main slot opens 9/68 (menu state), marks event.first_week seen (the
#     save has it seen and event.winter not); the goals' rows are logged; tesseract reads the
#     event's title, the time left (6d 23h: the week less the seconds played) and the first
#     goal's row; the first info row's icon is drawn in the Shop sheet's colour of currency_2;
#   - run 2: a tap on the second slot opens event.winter's screen (its title by tesseract),
#     and leaves event.first_week unseen in the save;
#   - run 3: with the stand-in game server serving the event's promotion, the screen sells its
#     offer (tier.1 for 200 gems); a tap on its button pays 200 (the HUD's gems across it), grants
#     and saves the item before window 26 opens, closes the promotion and reports it bought.
# Points and rectangles come from the prefabs' anchors; the goal rows and info rows are placed
# by the screen in equal parts of their lists (three goal rows at least, five info rows).
#   player_promotion_badge_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract python3
en="$assets/Resources/Localization/en.json"
text() { "$python" -c 'import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$en" "$1"; }
first_title=$(text event.first_week.title | tr '[:lower:]' '[:upper:]')
winter_title=$(text event.winter.title | tr '[:lower:]' '[:upper:]')
goal1=$(text event.first_week.goal1)
ends=$(text promotion.event.timeleft)
"$python" - "$assets" <<'PY' || { echo "the sample events changed: work the case out again"; exit 1; }
import json, sys
events = {e["key"]: e for e in json.load(open(sys.argv[1] + "/Resources/Config/PromotionEvents.json"))["events"]}
first, winter = events["event.first_week"], events["event.winter"]
ok = first["timing"] == "Relative" and first["hours"] == 168 and first.get("badgeKind") == 1 and winter.get("badgeKind", 0) == 0
ok = ok and first["goals"][0]["target"] == 3 and first["rows"][0]["icon"] == "Shop/currency_2"
sys.exit(0 if ok else 1)
PY

# Window points (half the pixels, y from the top) of the two slots, and pixel rectangles
# (x0 y0 x1 y1 from the top left) of the screen's title, time left, first goal row and first info icon.
"$python" - "$assets" > "$work/places" <<'PY' || exit 1
import json, os, sys
from prefabanchors import anchors, child, inside
assets = sys.argv[1]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
load = lambda path: json.load(open(assets + "/Resources/" + path + ".prefab.json"))
hud = load("Ui/Hud")
content = child(hud, "Content")
badge = child(content, "PromotionBadge")
at = inside(anchors(content), anchors(badge))
def point(box):
    (x0, y0), (x1, y1) = box
    return "%.2f %.2f" % ((x0 + x1) / 2 * W / 2, (1 - (y0 + y1) / 2) * H / 2)
def pixels(box):
    (x0, y0), (x1, y1) = box
    return "%d %d %d %d" % (round(x0 * W), round((1 - y1) * H), round(x1 * W), round((1 - y0) * H))
panel = child(load("Menus/Window9"), "Panel")
screen = load("Menus/Content68")
root = child(screen, "Root")
box = inside(inside(inside(anchors(panel), anchors(child(panel, "Content"))), anchors(screen)), anchors(root))
title = inside(box, anchors(child(root, "Title")))
timer = inside(inside(box, anchors(child(root, "Timer"))), anchors(child(child(root, "Timer"), "Text")))
progress = child(root, "Progress")
tasks = inside(inside(box, anchors(progress)), anchors(child(progress, "Tasks")))
row0 = inside(tasks, ([0, 1 - 1 / 3.0], [1, 1]))
info = child(root, "Info")
rows = inside(inside(box, anchors(info)), anchors(child(info, "Rows")))
icon = inside(inside(rows, ([0, 1 - 1 / 5.0], [1, 1])), anchors(child(child(child(info, "Rows"), "Row"), "Icon")))
print(point(inside(at, anchors(child(badge, "Main")))))
print(point(inside(at, anchors(child(badge, "Second")))))
print(pixels(title)); print(pixels(timer)); print(pixels(row0)); print(pixels(icon))
offer = child(root, "Offer")
cell = child(offer, "Cell")
print(point(inside(inside(inside(box, anchors(offer)), anchors(cell)), anchors(child(cell, "Buy")))))
PY
{ read mx my; read sx sy; read tx0 ty0 tx1 ty1; read ex0 ey0 ex1 ey1; read gx0 gy0 gx1 gy1; read ix0 iy0 ix1 iy1; read bx by; } < "$work/places"
tap() { printf '{ "events": [ { "after": "HUD: shown at frame", "frame": 30, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "after": "HUD: shown at frame", "frame": 32, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' "$1" "$2" "$1" "$2"; }
# The console's "later" counts from its start: the HUD shows about 140 frames in, the tap 30 after.
# Nothing is served: only the last refreshes draw.
run() { n=$1; shift; rm -rf "$work/home"; mkdir -p "$work/home"
  run_checked "$n" -bundle "$work/bundle" $screen_args -frames 420 -draw-last 10 -screenshot "$work/frame$n.png" -scenario "$work/tap$n.json" \
    -console "enter 1" -console "later 80 phase Fight" -console "later 300 menu state" -console "later 310 save"; }
# "KEY viewed" for each event the save holds.
views() {
  f=$(find "$work/home" -name PlayerSave.json | head -n 1)
  [ -n "$f" ] || { echo "no save file"; return; }
  decrypt "$f" | "$python" -c '
import json, sys
for k, m in json.load(sys.stdin)["missions"].items():
    print(k, str(m["viewed"]).lower())' | tr '\n' '|'
}
ocr() { # frame x0 y0 x1 y1 name want
  "$python" - "$work/$1" "$2" "$3" "$4" "$5" "$work/$6.ppm" <<'PY' || fail=1
import os, sys
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
x0, y0, x1, y1 = (int(v) for v in sys.argv[2:6])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
with open(sys.argv[6], "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
  tesseract "$work/$6.ppm" "$work/$6" --psm 7 > /dev/null 2>&1
  grep -qF -- "$7" "$work/$6.txt" || { echo "OCR of $6 (expected '$7'):"; cat "$work/$6.txt"; fail=1; }
}

# Run 1: the main slot.
tap "$mx" "$my" > "$work/tap1.json"
run 1
expect 1 "Promotion badge: event.first_week opens its event screen"
expect 1 "orvan-player: -draw-last 10: 10 of the display refreshes drew"
expect 1 "Menus: top 9 content 68 busy false"
expect 1 "Promotion: event.first_week was seen"
expect 1 "Promotion event menu: event.first_week shows 2 goals: $goal1 0 / 3; $(text event.first_week.goal2) 0 / 1"
[ "$(views)" = "event.first_week true|event.winter false|" ] || { echo "run 1 saved views: $(views)"; fail=1; }
# No promotions are served: the screen sells nothing.
[ "$(count 1 "Offer preview:")" -eq 0 ] || { echo "run 1: an offer was shown without a served promotion"; fail=1; }
ocr frame1.png $tx0 $ty0 $tx1 $ty1 title1 "$first_title"
ocr frame1.png $ex0 $ey0 $ex1 $ey1 timeleft "$ends: 6d 23h"
ocr frame1.png $gx0 $gy0 $gx1 $gy1 goal "$goal1"
grep -qE "0 ?/ ?3" "$work/goal.txt" || { echo "OCR of the first goal's row lacks 0 / 3:"; cat "$work/goal.txt"; fail=1; }
# The first info row's icon: the sprite's flat colour from the sheet, the image white and opaque.
"$python" - "$assets" "$work/frame1.png" $ix0 $iy0 $ix1 $iy1 <<'PY' || fail=1
import json, os, sys
import pngframe
assets, frame = sys.argv[1], sys.argv[2]
x0, y0, x1, y1 = (int(v) for v in sys.argv[3:7])
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
sheet = json.load(open(assets + "/Resources/Sheets/Shop.sheet.json"))
colour = next(s["colour"] for s in sheet["sprites"] if s["name"] == "currency_2")
want = [round(255 * c) for c in colour[:3]]
w, h, bpp, rows = pngframe.read_rows(frame, (W, H))
got = list(rows[(y0 + y1) // 2][((x0 + x1) // 2) * bpp:((x0 + x1) // 2) * bpp + 3])
if any(abs(g - e) > 2 for g, e in zip(got, want)):
    print("the first info icon at the middle of (%d, %d)-(%d, %d) is %s, the sheet's colour %s" % (x0, y0, x1, y1, got, want)); sys.exit(1)
PY

# Run 2: the second slot.
tap "$sx" "$sy" > "$work/tap2.json"
run 2
expect 2 "Promotion badge: event.winter opens its event screen"
expect 2 "Menus: top 9 content 68 busy false"
[ "$(views)" = "event.first_week false|event.winter true|" ] || { echo "run 2 saved views: $(views)"; fail=1; }
ocr frame2.png $tx0 $ty0 $tx1 $ty1 title2 "$winter_title"

# Run 3: the stand-in game server serves promo-week, the triggered promotion event.first_week sells
# beside it (tier.1, an item for 200 gems). Once the feed is in, a tap on the main slot opens the screen
# with the offer; with 300 gems a tap on the offer's button buys it: 200 paid, the item granted and saved
# before window 26 opens, the promotion closed and "bought" reported to the server. The screen may open
# before the feed arrives: its arrival brings the offer in.
# The link to the shared bundle, or the folder the case built itself: the server bundle is a build of its own.
rm -rf "$work/bundle"
cat > "$work/promotions.json" <<'JSON'
[{"id": "promo-week", "data": {"kind": "triggered", "priority": "3", "trigger": "tier.1"}, "texts": {"text1": "Week pack"}}]
JSON
start_game_server "$work/fixture.log" --seconds 280 --promotions "$work/promotions.json"
build_game_server_bundle
printf '{ "events": [ { "after": "HUD: shown at frame", "frame": 30, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "after": "HUD: shown at frame", "frame": 32, "do": "touchEnded", "id": 1, "x": %s, "y": %s }, { "after": "Offer preview: tier.1 for 200", "frame": 40, "do": "touchBegan", "id": 2, "x": %s, "y": %s }, { "after": "Offer preview: tier.1 for 200", "frame": 42, "do": "touchEnded", "id": 2, "x": %s, "y": %s } ] }\n' \
  "$mx" "$my" "$mx" "$my" "$bx" "$by" "$bx" "$by" > "$work/tap3.json"
rm -rf "$work/home"; mkdir -p "$work/home"
run_checked 3 -batchmode -bundle "$work/bundle" $screen_args -frames 3200 -scenario "$work/tap3.json" \
  -console "enter 1" -console "later 80 phase Fight" -console "later 100 gain Gems 300"
expect 3 "Promotion badge: event.first_week opens its event screen"
expect 3 "Offer preview: tier.1 for 200, 1 rows"
expect 3 "Offers: bought 1 of tier.1 for 200"
expect 3 "Offer preview: tier.1 ended with 1"
expect 3 "Promotions: promo-week used (bought)"
line_of() { grep -n "$1" "$work/out3" | head -n 1 | cut -d: -f1; }
granted=$(line_of "^Offers: 1 reward(s) granted and saved") opening=$(line_of "^Menus: all closed, opening 26")
[ -n "$granted" ] && [ -n "$opening" ] && [ "$granted" -lt "$opening" ] ||
  { echo "run 3: the grant and its save ($granted) do not come before the ceremony's opening ($opening)"; fail=1; }
item=$(sed -n 's/^Offers: the item \(.*\) is in the hero.s bag$/\1/p' "$work/out3" | head -n 1)
[ -n "$item" ] || { grep "Offers:" "$work/out3"; echo "run 3: no item of the offer in the hero's bag"; fail=1; }
wait_for_line "$work/fixture.log" '"path": "/v1/promotions/report".*"tag": "bought"' || echo "run 3: the server recorded no report of the purchase"
"$python" - "$work/fixture.log" <<'PY' || { echo "run 3: the server's reports"; fail=1; }
import json, sys
reports = [json.loads(l)["body"] for l in open(sys.argv[1]) if json.loads(l)["path"] == "/v1/promotions/report"]
bought = [r["id"] for r in reports if r["tag"] == "bought"]
assert bought == ["promo-week"], bought
PY
save=$(find "$work/home" -name PlayerSave.json | head -n 1)
[ -n "$save" ] || { echo "run 3: no save file"; exit 1; }
decrypt "$save" | "$python" -c '
import json, sys
p = json.load(sys.stdin)
item = sys.argv[1]
assert p["promotionStates"]["promo-week"] & (1 << 58), hex(p["promotionStates"]["promo-week"])
assert any(item and json.dumps(c).find("\"" + item + "\"") >= 0 for c in p["characters"]), ("the item is not in the save", item)
assert p["missions"]["event.first_week"]["viewed"]
' "$item" || { echo "run 3: the saved record"; fail=1; }
# The price: the HUD's gems as the offer shows and the first reading after it (the purchase's).
"$python" - "$work/out3" <<'PY' || { echo "run 3: the price paid"; fail=1; }
import re, sys
lines = open(sys.argv[1]).read().splitlines()
assert any(l.startswith("Offers: bought 1 of tier.1 for 200") for l in lines)
at = next(i for i, l in enumerate(lines) if l.startswith("Offer preview: tier.1 for 200"))
gems = [(i, int(m.group(1))) for i, l in enumerate(lines) for m in [re.match(r"HUD: currency panel: Gems reads (\d+),", l)] if m]
before = [g for i, g in gems if i < at][-1]
after = [g for i, g in gems if i > at][0]
assert after == before - 200, (before, after)
PY
exit $fail
