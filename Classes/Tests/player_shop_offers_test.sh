#!/bin/sh
# The offers screen through the real program, on a placed save (level 5, floor 3,
# 150 of currency kind 2, three offer slots whose second holds an item offer the
# price table prices at 200). Floor 1 is fought; the console word "shop offers"
# opens window 9 with content 30, and taps at window points worked out from the
# prefabs' anchors (the canvas fits 2208 units in height):
#   - the second slot's cell opens the purchase dialog (window 10, content 66),
#     whose button finds 50 missing: the top-up (window 10, content 31) opens and
#     tesseract reads the 50 in its text; nothing is paid;
#   - after "gain Gems 100" the same taps buy the offer: the ceremony (window 26)
#     opens in the frame the item is found in the hero's bag, and the save holds
#     the item, the slot's bought count and the 50 gems left;
#   - the featured section names its title (tesseract); its first entry's gem
#     icon is the sheet's colour, while an augment the keys do not cover is greyed
#     (its key icon through the disabled material), both worked out by hand; the
#     first featured entry opens the purchase dialog at the price table's price;
#     its button opens the featured store pack alone (window 27, content 53), whose
#     gems tesseract reads and whose button opens the pack's store entry;
#   - the slots' contents button lists the three slots in window 28 (content 22): its title and
#     the first row read by tesseract, the row's colour over the panel worked out by hand;
#   - a gem pack of the store section opens the store entry (window 28, content
#     27) in its processing state; the scenario answers for the store: "failed"
#     shows the failure text (read by tesseract) and its OK button, "completed"
#     closes the entry, the offers screen comes back and the pack's gems are in
#     the save.
#   player_shop_offers_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
need_data_builder
need_cipher
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr)"; exit 77; }
fresh_home
build_sample_bundle
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
# Each run draws only its last 10 refreshes (before its frame limit or its scenario's end): its frame, where it takes one, is the last.
run() {
  n=$1; shift
  timeout 280 "$player" -bundle "$work/bundle" $screen_args -draw-last 10 "$@" -console "enter 1" -console "later 80 phase Fight" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -40 "$work/out$n"; echo "run $n: exit status $status"; exit 1; }
  grep -qF "Player save: the primary save is used" "$work/out$n" || { echo "run $n did not start on the placed save"; fail=1; }
  check_run_errors "$n"
}
# The save is placed before each run: a run saves what it bought. The slots' refresh
# lies ahead of every clock, so the slots stay as placed.
place() {
  rm -f "$folder"/PlayerSave*.json
  "$python" - "$template" > "$work/save.json" <<'PY' || exit 2
import json, sys
save = json.load(open(sys.argv[1]))
save["level"] = 5
save["floorIndex"] = 2
save["currencies"]["Gems"] = 150
save["deals"] = {"entries": [{"id": "gems.offer1", "used": False, "amount": 40}, {"id": "tier.1", "used": False, "amount": 1},
                             {"id": "boost.1", "used": False, "amount": 1}], "lastRefresh": 4102444800, "refreshCounter": 0}
print(json.dumps(save, indent=1))
PY
  openssl enc -aes-128-cbc -K "$key" -iv "$iv" -in "$work/save.json" -out "$folder/PlayerSave.json" || exit 2
}

timeout 100 "$player" -batchmode -bundle "$work/bundle" $screen_args -frames 30 > "$work/out0" 2>&1
stored=$(find "$work/home" -name GameConfig.json | head -n 1)
[ -n "$stored" ] || { echo "no persistent folder under the home folder"; exit 1; }
folder=$(dirname "$stored")

place
run 1 -batchmode -frames 400
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "the HUD was not shown when the floor was fought"; exit 1; }

# Window points (half the pixels, y from the top) from the prefabs' anchors.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
def centre(r):
    return [(r[0][k] + r[1][k]) / 2 for k in range(2)]
def point(f):
    return "%.2f %.2f" % (f[0] * W / 2, (1 - f[1]) * H / 2)
frame = json.load(open(assets + "/Resources/Menus/Window9.prefab.json"))
content = inside(anchors(child(frame, "Panel")), anchors(child(child(frame, "Panel"), "Content")))
offers = json.load(open(assets + "/Resources/Menus/Content30.prefab.json"))
slots = inside(content, anchors(child(offers, "Slots")))
grid = inside(slots, anchors(child(child(offers, "Slots"), "Grid")))
# Three slots in one row, 0.01 apart.
cell1 = inside(grid, ([1 / 3 + 0.01, 0.01], [2 / 3 - 0.01, 0.99]))
# The store's six packs in one row; the first is the smallest.
store = inside(inside(content, anchors(child(offers, "Store"))), anchors(child(child(offers, "Store"), "Grid")))
open(work + "/pack", "w").write(point(centre(inside(store, ([0.01, 0.01], [1 / 6 - 0.01, 0.99])))) + "\n")
window = json.load(open(assets + "/Resources/Menus/Window28.prefab.json"))
entry = json.load(open(assets + "/Resources/Menus/Content27.prefab.json"))
wcontent = inside(anchors(child(window, "Panel")), anchors(child(child(window, "Panel"), "Content")))
popup = json.load(open(assets + "/Resources/Menus/Window10.prefab.json"))
ppanel = anchors(child(popup, "Panel"))
open(work + "/slot", "w").write(point(centre(cell1)) + "\n")
open(work + "/buy", "w").write(point(centre(inside(ppanel, anchors(child(child(popup, "Panel"), "Button"))))) + "\n")
# The featured section: one column of three cells; the products: three columns, two rows.
pgrid = inside(inside(content, anchors(child(offers, "Products"))), anchors(child(child(offers, "Products"), "Grid")))
cell = json.load(open(assets + "/Resources/Menus/Shop/ShopCell.prefab.json"))
fgrid = inside(inside(content, anchors(child(offers, "Featured"))), anchors(child(child(offers, "Featured"), "Grid")))
def featured(i):
    return inside(fgrid, ([0.01, 1 - (i + 1) / 3 + 0.01], [0.99, 1 - i / 3 - 0.01]))
open(work + "/featured0", "w").write(point(centre(featured(0))) + "\n")
fsection = inside(content, anchors(child(offers, "Featured")))
open(work + "/featured_open", "w").write(point(centre(inside(fsection, anchors(child(child(offers, "Featured"), "Open"))))) + "\n")
single = json.load(open(assets + "/Resources/Menus/Window27.prefab.json"))
scontent = inside(anchors(child(single, "Panel")), anchors(child(child(single, "Panel"), "Content")))
currency = json.load(open(assets + "/Resources/Menus/Content53.prefab.json"))
open(work + "/featured_buy", "w").write(point(centre(inside(scontent, anchors(child(currency, "Buy"))))) + "\n")
# The slots' contents button, and in window 28 its title and the contents list's first row
# (rows 150 canvas units apart, 135 tall, from the top of the list's scroll view).
open(work + "/contents", "w").write(point(centre(inside(slots, anchors(child(child(offers, "Slots"), "Contents"))))) + "\n")
listed = json.load(open(assets + "/Resources/Menus/Content22.prefab.json"))
scroll = inside(wcontent, anchors(child(listed, "Scroll")))
row0 = ([scroll[0][0], scroll[1][1] - 135 / 2208.0], [scroll[1][0], scroll[1][1]])
def part(r, x0, x1):
    return ([r[0][0] + (r[1][0] - r[0][0]) * x0, r[0][1]], [r[0][0] + (r[1][0] - r[0][0]) * x1, r[1][1]])
json.dump({"body": inside(ppanel, anchors(child(child(popup, "Panel"), "Body"))), "message": inside(wcontent, anchors(child(entry, "Message"))),
           "contentsTitle": inside(anchors(child(window, "Panel")), anchors(child(child(window, "Panel"), "Header"))),
           "row0": row0, "row0Name": part(row0, 0.12, 0.75), "row0Gap": part(row0, 0.105, 0.115),
           "featuredTitle": inside(inside(content, anchors(child(offers, "Featured"))), anchors(child(child(offers, "Featured"), "Title"))),
           "featured0Currency": inside(featured(0), anchors(child(cell, "Currency"))),
           "featuredGems": inside(scontent, anchors(child(currency, "Amount2"))),
           "product0Currency": inside(inside(pgrid, ([0.01, 0.51], [1 / 3 - 0.01, 0.99])), anchors(child(cell, "Currency")))},
          open(work + "/rects.json", "w"))
PY
read cx cy < "$work/slot"
read bx by < "$work/buy"
read px py < "$work/pack"
# The console's "later" counts from the console's start, 80 frames before the fight's.
at() { echo $(($1 - shown + 80)); }
o=$((shown + 20)) s=$((shown + 60)) b=$((shown + 100)) e=$((shown + 200)) f=$((shown + 320))
printf '{ "events": [ %s, %s ] }\n' "$(tap $s 1 "$cx" "$cy")" "$(tap $b 2 "$bx" "$by")" > "$work/taps.json"

# Short of 50: the top-up says so, nothing is paid.
place
run 2 -frames $e -scenario "$work/taps.json" -screenshot "$work/topup.png" -console "later $(at $o) shop offers" \
  -console "later $(at $((s + 20))) menu state" -console "later $(at $((b + 20))) menu state"
grep -q "^Offers: slots: gems.offer1 tier.1 boost.1;" "$work/out2" || { grep "Offers:" "$work/out2"; echo "the offers screen did not show the three slots"; fail=1; }
got=$(grep -o '^Menus: top [0-9]* content [0-9]*' "$work/out2" | tr '\n' '|')
want="Menus: top 10 content 66|Menus: top 10 content 31|"
[ "$got" = "$want" ] || { grep "Offers:\|Purchase\|Top-up" "$work/out2"; echo "after the slot's tap and the dialog's button: $got"; echo "expected: $want"; fail=1; }
grep -qF "Offers: tier.1 needs 50 more of currency kind 2; the top-up opens and nothing is paid" "$work/out2" || { grep "Offers:" "$work/out2"; echo "the shortfall was not 50"; fail=1; }
grep -qF "Top-up: 50 of currency kind 2 missing" "$work/out2" || { grep "Top-up" "$work/out2"; echo "the top-up did not get the missing 50"; fail=1; }
grep -qF "orvan-player: last frame (${SCREEN_W}x${SCREEN_H}) written to $work/topup.png" "$work/out2" || { echo "no frame of the top-up written"; exit 1; }
crop() { # frame rect name
"$python" - "$work" "$(dirname "$0")" "$1" "$2" "$3" <<'PY' || fail=1
import os
import json, sys
work, frame, rect, name = sys.argv[1], sys.argv[3], sys.argv[4], sys.argv[5]
sys.path.insert(0, sys.argv[2])
import pngframe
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
crop topup.png body body
tesseract "$work/body.ppm" "$work/body" --psm 6 > /dev/null 2>&1
grep -q "50" "$work/body.txt" || { echo "OCR of the top-up's text (expected the missing 50):"; cat "$work/body.txt"; fail=1; }
saved=$(openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$folder/PlayerSave.json" 2>/dev/null)
echo "$saved" | "$python" -c "import json, sys; s = json.load(sys.stdin); sys.exit(0 if s['currencies']['Gems'] == 150 and s['deals']['entries'][1].get('bought', 0) == 0 else 1)" ||
  { echo "the short purchase changed the save"; fail=1; }

# With 100 more the same taps buy: the ceremony opens with the item in the hero's bag, and the save holds it.
place
run 3 -batchmode -frames $f -scenario "$work/taps.json" -console "later $(at $o) shop offers" -console "later $(at $((o + 10))) gain Gems 100" \
  -console "later $(at $((b + 200))) menu state"
grep -q '^Ceremony: ".*" shows 1 cells' "$work/out3" || { grep "Menus:\|Offers:\|Ceremony:" "$work/out3"; echo "the ceremony did not show the bought item"; fail=1; }
# Its title is the English table's text, not the key.
title=$("$python" -c "import json, sys; print(json.load(open(sys.argv[1]))['ceremony.12.title'].upper())" "$assets/Resources/Localization/en.json")
grep -qF "Ceremony: \"$title\" shows 1 cells" "$work/out3" || { grep "^Ceremony:" "$work/out3"; echo "the ceremony's title is not '$title'"; fail=1; }
grep -q "^Menus: top 26" "$work/out3" || { grep "Menus:\|Offers:" "$work/out3"; echo "the ceremony is not on top after the purchase"; fail=1; }
# The item in the bag and the save come before the ceremony's window is asked for.
line_of() { grep -n "$1" "$work/out3" | head -n 1 | cut -d: -f1; }
bag=$(line_of "^Offers: the item .* is in the hero.s bag") granted=$(line_of "^Offers: 1 reward(s) granted and saved") opening=$(line_of "^Menus: all closed, opening 26")
[ -n "$bag" ] && [ -n "$granted" ] && [ -n "$opening" ] && [ "$bag" -lt "$granted" ] && [ "$granted" -lt "$opening" ] ||
  { echo "the bag ($bag), the grant and its save ($granted) and the ceremony's opening ($opening) are out of order"; fail=1; }
item=$(sed -n 's/^Offers: the item \(.*\) is in the hero.s bag$/\1/p' "$work/out3" | head -n 1)
[ -n "$item" ] || { grep "Offers:" "$work/out3"; echo "no item of the offer in the hero's bag"; fail=1; }
before=$(grep -n "^Offers: 1 reward(s) granted and saved; the ceremony opens" "$work/out3" | head -n 1 | cut -d: -f1)
[ -n "$before" ] || { echo "the grant and its save were not logged before the ceremony"; fail=1; }
saved=$(openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$folder/PlayerSave.json" 2>/dev/null)
echo "$saved" | "$python" -c "
import json, sys
s = json.load(sys.stdin)
item = sys.argv[1]
held = any(item and json.dumps(c).find('\"' + item + '\"') >= 0 for c in s['characters'])
ok = held and s['currencies']['Gems'] == 50 and s['deals']['entries'][1].get('bought') == 1
if not ok:
    print('gems', s['currencies']['Gems'], 'slot', s['deals']['entries'][1], 'item', item, 'held', held)
sys.exit(0 if ok else 1)" "$item" || { echo "the save does not hold the bought item, the slot's count and 50 gems"; fail=1; }

# The featured section: its title, a greyed and a plain currency icon, and its first entry's dialog.
read gx gy < "$work/featured0"
printf '{ "events": [ %s ] }\n' "$(tap $s 1 "$gx" "$gy")" > "$work/featured.json"
place
run 6 -frames $((s + 40)) -scenario "$work/featured.json" -screenshot "$work/featured.png" -console "later $(at $((s - 5))) shop offers" \
  -console "later $(at $((s + 30))) menu state"
grep -q "^Offers: slots: gems.offer1 tier.1 boost.1; [0-9]* products; 3 featured;" "$work/out6" || { grep "Offers:" "$work/out6"; echo "the featured section does not hold its three entries"; fail=1; }
grep -qF "Purchase dialog: the offer gems.offer1 for 80, 1 left" "$work/out6" || { grep "Offers:\|Purchase" "$work/out6"; echo "the first featured entry did not open its dialog at 80"; fail=1; }
grep -q "^Menus: top 10 content 66" "$work/out6" || { grep "Menus:" "$work/out6"; echo "the featured entry's dialog is not on top"; fail=1; }
place
run 7 -frames $((s - 5 + 40)) -screenshot "$work/featured.png" -console "later $(at $((s - 5))) shop offers"
crop featured.png featuredTitle featured_title
tesseract "$work/featured_title.ppm" "$work/featured_title" --psm 7 > /dev/null 2>&1
title=$(grep -o '"shop.offers.featured": "[^"]*"' "$assets/Resources/Localization/en.json" | sed 's/.*: "\(.*\)"/\1/' | tr '[:lower:]' '[:upper:]')
grep -qF "$title" "$work/featured_title.txt" || { echo "OCR of the featured section's title (expected $title):"; cat "$work/featured_title.txt"; fail=1; }
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import json, os, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
rects = json.load(open(work + "/rects.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/featured.png", (W, H))
def pixel(name):
    (mn, mx) = rects[name]
    x, y = int((mn[0] + mx[0]) / 2 * W), int((1 - (mn[1] + mx[1]) / 2) * H)
    return list(rows[y][x * bpp:x * bpp + 3])
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Shop.sheet.json"))["sprites"]}
gem, key = sheet["currency_2"], sheet["currency_4"]
tint = json.load(open(assets + "/Resources/Materials/UiDisabled.material"))["properties"]["_Color"]
bad = 0
# An offer is greyed only when sold out; an augment when its keys (none held) do not cover it.
for name, colour in (("featured0Currency", [gem[k] for k in range(3)]), ("product0Currency", [key[k] * tint[k] for k in range(3)])):
    expect = [round(255 * c) for c in colour]
    got = pixel(name)
    if any(abs(g - e) > 3 for g, e in zip(got, expect)):
        print("%s: %s, worked out %s" % (name, got, expect)); bad = 1
sys.exit(bad)
PY

# The featured store pack alone: its gems read, its button goes to the pack's store entry.
read ux uy < "$work/featured_open"
read vx vy < "$work/featured_buy"
printf '{ "events": [ %s ] }\n' "$(tap $s 1 "$ux" "$uy")" > "$work/featured_open.json"
place
run 8 -frames $((s + 40)) -scenario "$work/featured_open.json" -screenshot "$work/featured_offer.png" -console "later $(at $((s - 5))) shop offers" \
  -console "later $(at $((s + 30))) menu state"
grep -qF "Featured offer: product.gems2 for 4.99, 0 of currency kind 4 and 275 of currency kind 2" "$work/out8" || { grep "Offers:\|Featured" "$work/out8"; echo "the featured offer did not show product.gems2"; fail=1; }
grep -q "^Menus: top 27 content 53" "$work/out8" || { grep "Menus:" "$work/out8"; echo "the featured offer is not on top"; fail=1; }
crop featured_offer.png featuredGems featured_gems
tesseract "$work/featured_gems.ppm" "$work/featured_gems" --psm 7 > /dev/null 2>&1
grep -qF "275 GEMS" "$work/featured_gems.txt" || { echo "OCR of the featured offer's gems (expected 275 GEMS):"; cat "$work/featured_gems.txt"; fail=1; }
printf '{ "events": [ %s, %s ] }\n' "$(tap $s 1 "$ux" "$uy")" "$(tap $b 2 "$vx" "$vy")" > "$work/featured_buy.json"
place
run 9 -batchmode -frames $((b + 60)) -scenario "$work/featured_buy.json" -console "later $(at $o) shop offers" -console "later $(at $((b + 40))) menu state"
grep -qF "Store entry: product.gems2 processing" "$work/out9" || { grep "Store\|Featured" "$work/out9"; echo "the featured offer's button did not open the pack's store entry"; fail=1; }
grep -q "^Menus: top 28 content 27" "$work/out9" || { grep "Menus:" "$work/out9"; echo "the store entry is not on top"; fail=1; }

# The slots' contents: window 28 with content 22 lists the three slots as their cells describe them;
# its title and the first row's name are read by tesseract, and beside the row's icon its background
# (the row prefab's colour at its alpha 0.2) over window 28's panel (the panel sprite's sheet colour
# under the prefab's tint), worked out by hand.
read kx ky < "$work/contents"
printf '{ "events": [ %s ] }\n' "$(tap $s 1 "$kx" "$ky")" > "$work/contents.json"
place
run 10 -frames $((s + 40)) -scenario "$work/contents.json" -screenshot "$work/contents.png" -console "later $(at $((s - 5))) shop offers" \
  -console "later $(at $((s + 30))) menu state"
grep -qF "Offers: the slots' contents open (3 rows)" "$work/out10" || { grep "Offers:" "$work/out10"; echo "the contents button did not open the slots' contents"; fail=1; }
grep -q "^Menus: top 28 content 22" "$work/out10" || { grep "Menus:" "$work/out10"; echo "the slots' contents are not on top"; fail=1; }
listed=$(grep "^Offer contents: " "$work/out10" | tail -n 1)
echo "$listed"
echo "$listed" | grep -q "^Offer contents: 3 rows; .*; .*; " || { echo "the contents list does not hold three rows"; fail=1; }
# Every row reads a text of the tables, not its key (the tier offer's name is one of them).
echo "$listed" | grep -q "CONTENT\." && { echo "a row shows a text key"; fail=1; }
echo "$listed" | grep -qF "TIER 1 GEAR 200" || { echo "the tier offer's row does not read TIER 1 GEAR 200"; fail=1; }
first=$(echo "$listed" | sed 's/^Offer contents: 3 rows; \([^;]*\) [^ ;]*;.*/\1/')
crop contents.png contentsTitle contents_title
crop contents.png row0Name contents_row
tesseract "$work/contents_title.ppm" "$work/contents_title" --psm 7 > /dev/null 2>&1
tesseract "$work/contents_row.ppm" "$work/contents_row" --psm 7 > /dev/null 2>&1
title=$(grep -o '"shop.contents.title": "[^"]*"' "$assets/Resources/Localization/en.json" | sed 's/.*: "\(.*\)"/\1/' | tr '[:lower:]' '[:upper:]')
grep -qF "$title" "$work/contents_title.txt" || { echo "OCR of the contents window's title (expected $title):"; cat "$work/contents_title.txt"; fail=1; }
word=$(echo "$first" | cut -d' ' -f1)
[ -n "$word" ] && grep -qF "$word" "$work/contents_row.txt" || { echo "OCR of the first row (expected '$first'):"; cat "$work/contents_row.txt"; fail=1; }
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import json, os, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
(mn, mx) = json.load(open(work + "/rects.json"))["row0Gap"]
w, h, bpp, rows = pngframe.read_rows(work + "/contents.png", (W, H))
x, y = int((mn[0] + mx[0]) / 2 * W), int((1 - (mn[1] + mx[1]) / 2) * H)
got = list(rows[y][x * bpp:x * bpp + 3])
row = next(c for c in json.load(open(assets + "/Resources/Menus/Shop/EventRow.prefab.json"))["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
panel = next(c for c in next(n for n in json.load(open(assets + "/Resources/Menus/Window28.prefab.json"))["children"] if n["m_Name"] == "Panel")["components"]
             if c.get("script") == "OrvanEngine.UI.Image")
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
under = [sheet[panel["m_Sprite"].split("/")[-1]][k] * panel["m_Color"][c] for k, c in enumerate("rgb")]
want = [round(255 * (row["a"] * row[c] + (1 - row["a"]) * under[k])) for k, c in enumerate("rgb")]
print("the first row beside its icon: %s, worked out %s" % (got, want))
sys.exit(1 if any(abs(g - e) > 3 for g, e in zip(got, want)) else 0)
PY

# A store pack: the entry opens processing; the store's answer "failed" shows the failure, "completed" closes it and grants.
answer() { printf '{ "frame": %d, "do": "pluginMessage", "object": "StoreMessages", "method": "OnStoreMessage", "text": "%s" }' "$1" "$2"; }
for outcome in failed completed; do
  printf '{ "events": [ %s, %s ] }\n' "$(tap $s 1 "$px" "$py")" "$(answer $b $outcome)" > "$work/store_$outcome.json"
done
place
run 4 -frames $e -scenario "$work/store_failed.json" -screenshot "$work/failed.png" -console "later $(at $o) shop offers" \
  -console "later $(at $((s + 60))) menu state"
grep -q "^Menus: top 28 content 27" "$work/out4" || { grep "Menus:\|Offers:\|Store" "$work/out4"; echo "the pack did not open the store entry"; fail=1; }
grep -qF "Store entry: product.gems1 processing; 0 pending" "$work/out4" || { grep "Store" "$work/out4"; echo "the store entry did not start processing the pack"; fail=1; }
grep -qF "Store: buying product.gems1 at shop 0" "$work/out4" || { grep "Store" "$work/out4"; echo "the store was not asked for the pack"; fail=1; }
grep -qF "Store entry: the purchase failed; the failure text and OK are shown" "$work/out4" || { grep "Store" "$work/out4"; echo "the failure was not shown"; fail=1; }
grep -qF "orvan-player: last frame (${SCREEN_W}x${SCREEN_H}) written to $work/failed.png" "$work/out4" || { echo "no frame of the failure written"; exit 1; }
crop failed.png message failure
tesseract "$work/failure.ppm" "$work/failure" --psm 6 > /dev/null 2>&1
text=$(grep -o '"shop.store.failed": "[^"]*"' "$assets/Resources/Localization/en.json" | sed 's/.*: "\(.*\)"/\1/' | cut -d' ' -f1-3)
grep -qF "$text" "$work/failure.txt" || { echo "OCR of the failure (expected '$text'):"; cat "$work/failure.txt"; fail=1; }
place
run 5 -batchmode -frames $f -scenario "$work/store_completed.json" -console "later $(at $o) shop offers" -console "later $(at $((b + 60))) menu state"
grep -qF "Store: granted product.gems1" "$work/out5" || { grep "Store" "$work/out5"; echo "the completed pack was not granted"; fail=1; }
grep -qF "Store entry: closed" "$work/out5" || { grep "Store" "$work/out5"; echo "the store entry did not close on completion"; fail=1; }
# A completed store purchase brings the offers screen back.
grep -q "^Menus: top 9 content 30" "$work/out5" || { grep "Menus:" "$work/out5"; echo "the offers screen is not back after the completed purchase"; fail=1; }
saved=$(openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$folder/PlayerSave.json" 2>/dev/null)
echo "$saved" | "$python" -c "import json, sys; s = json.load(sys.stdin); sys.exit(0 if s['currencies']['Gems'] == 250 else 1)" ||
  { echo "the save does not hold the pack's 100 gems"; fail=1; }
exit $fail
