#!/bin/sh
# The shop through the real program, on a placed save (level 5, floor 3, exactly
# the second product's scaled price in currency kind 4, 150 of kind 2). Floor 1
# is fought; the runs after the first drag, tap and crop at window points worked
# out from the prefabs' anchors and the canvas's fit of 2208 units in height:
#   - a drag from the right edge brings in window 34 (menu state: top 34), whose
#     shop sub tab shows the products; tesseract reads the second product's
#     effect, an unaffordable cell's icon is its flat colour through the disabled
#     material and the first milestone row is its colour at alpha 0.2 over the
#     panel, both worked out by hand; the window draws above the HUD's side
#     buttons (the third cell's icon is one colour over and beside them); the header's
#     restart button, locked below its floor, reads "OPENS AT FLOOR n" (tesseract) and is
#     its colour greyed by the button and the disabled material, worked out by hand;
#   - a tap on the second product opens the purchase dialog (window 10, content
#     66), whose button buys it: event 95, nothing of kind 4 left, the product in
#     the save; a tap on the screen outside its elements closes window 34;
#   - after the purchase the augments sub tab's button opens the bonus totals (window 27,
#     content 48), listing the product's bonus, +10% from one product (log and tesseract);
#   - the purchase's taps in a window under Xvfb log the same as headless.
#   player_shop_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "enter 1" -console "later 80 phase Fight"; }
price=$(awk -F '\t' 'NR == 2 { print $2 }' "$assets/Resources/Config/Products.tsv")
second=$(awk -F '\t' 'NR == 1 { print $2 }' "$assets/Resources/Config/Products.tsv")
# The save is placed before each run: a run saves what it bought.
place() {
  sed -e 's/"level": 1,/"level": 5,/' -e 's/"floorIndex": -1,/"floorIndex": 2,/' -e "s/\"Keys\": 0,/\"Keys\": $price,/" -e 's/"Gems": 10,/"Gems": 150,/' \
    "$template" | put_save
}

make_save_folder

place
run 1 -batchmode -frames 400
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "the HUD was not shown when the floor was fought"; exit 1; }
# The set-up reads both catalogues, the products' and the bundles', each a column per entry.
columns() { awk -F '\t' 'NR == 1 { n = 0; for (i = 1; i <= NF; i++) if ($i != "") n++; print n }' "$assets/Resources/Config/$1.tsv"; }
grep -qxF "Products: $(columns Products) products and $(columns Bundles) bundles in the catalogues" "$work/out1" \
  || { grep "^Products: " "$work/out1"; echo "the set-up did not read both catalogues"; fail=1; }

# Window points (half the pixels, y from the top) from the prefabs' anchors.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
edge = json.load(open(assets + "/Resources/Ui/ShopEdge.prefab.json"))
window = json.load(open(assets + "/Resources/Menus/Window34.prefab.json"))
cell = json.load(open(assets + "/Resources/Menus/Shop/ShopCell.prefab.json"))
row = json.load(open(assets + "/Resources/Menus/Shop/MilestoneRow.prefab.json"))
def centre(r):
    return [(r[0][k] + r[1][k]) / 2 for k in range(2)]
def point(f):
    return "%.2f %.2f" % (f[0] * W / 2, (1 - f[1]) * H / 2)
strip = anchors(child(edge, "Edge"))
panel = anchors(child(window, "Panel"))
page0 = inside(panel, anchors(child(child(window, "Panel"), "Page0")))
p0 = child(child(window, "Panel"), "Page0")
subtabs = inside(page0, anchors(child(p0, "SubTabs")))
sub2 = inside(subtabs, anchors(child(child(p0, "SubTabs"), "Sub2")))
sub1 = inside(subtabs, anchors(child(child(p0, "SubTabs"), "Sub1")))
subpage = inside(page0, anchors(child(p0, "SubPage2")))
# The cells' grid: three columns, two rows, 0.01 apart.
def cell_rect(i):
    col, r = i % 3, i // 3
    return inside(subpage, ([col / 3 + 0.01, 1 - (r + 1) / 2 + 0.005], [(col + 1) / 3 - 0.01, 1 - r / 2 - 0.005]))
lines = {"edge_from": point([(strip[0][0] + strip[1][0]) / 2, 0.5]), "edge_to": point([0.6, 0.5]), "sub2": point(centre(sub2)), "sub1": point(centre(sub1)),
         "cell1": point(centre(cell_rect(1))), "outside": point([0.25, 0.5])}
for name, value in lines.items():
    open(work + "/" + name, "w").write(value + "\n")
rows0 = inside(page0, anchors(child(p0, "SubPage0")))
popup = json.load(open(assets + "/Resources/Menus/Window10.prefab.json"))
ppanel = anchors(child(popup, "Panel"))
open(work + "/buy", "w").write(point(centre(inside(ppanel, anchors(child(child(popup, "Panel"), "Button"))))) + "\n")
# The third cell's face right of its icon (plain), where the HUD's side buttons lie under the
# window, and where none does: the window draws above the HUD, so both show the face.
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
hside = child(child(hud, "Content"), "SideButtons")
hrect = inside(anchors(child(hud, "Content")), anchors(hside))
buttons = [inside(hrect, anchors(c)) for c in hside.get("children", [])]
icon2 = inside(cell_rect(2), anchors(child(cell, "Icon")))
cell2 = cell_rect(2)
def under_button(f):
    return any(all(b[0][k] < f[k] < b[1][k] for k in range(2)) for b in buttons)
x0, x1 = icon2[1][0] + 0.01, cell2[1][0] - 0.01
grid = [[x0 + (x1 - x0) * (i + 0.5) / 8, icon2[0][1] + (icon2[1][1] - icon2[0][1]) * (j + 0.5) / 16] for i in range(8) for j in range(16)]
covered = [f for f in grid if under_button(f)]
clear = [f for f in grid if not under_button(f)]
assert covered and clear, "the side buttons no longer lie partly under the third cell's face: choose other points"
json.dump({"price1": inside(cell_rect(1), anchors(child(cell, "Price"))), "icon5": inside(cell_rect(5), anchors(child(cell, "Icon"))),
           "row0": inside(rows0, ([0, 1 - 1 / 14], [1, 1])), "icon2_covered": covered[len(covered) // 2], "icon2_clear": clear[len(clear) // 2]},
          open(work + "/rects.json", "w"))
PY
read fx fy < "$work/edge_from"
read tx ty < "$work/edge_to"
read sx sy < "$work/sub2"
read ax ay < "$work/sub1"
read cx cy < "$work/cell1"
read ox oy < "$work/outside"
drag() { # frame id x0 y x1: ten moves over ten frames
  printf '{ "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }' "$1" "$2" "$3" "$4"
  for k in 1 2 3 4 5 6 7 8 9 10; do
    printf ', { "frame": %d, "do": "touchMoved", "id": %d, "x": %s, "y": %s }' $(($1 + k)) "$2" "$("$python" -c "import sys; a, b, k = map(float, sys.argv[1:]); print('%.2f' % (a + (b - a) * k / 10))" "$3" "$5" "$k")" "$4"
  done
  printf ', { "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' $(($1 + 11)) "$2" "$5" "$4"
}
# The console's "later" counts from the console's start, 80 frames before the fight's.
at() { echo $(($1 - shown + 80)); }
d=$((shown + 20)) s=$((shown + 60)) b=$((shown + 100)) u=$((shown + 140)) a=$((shown + 180)) o=$((shown + 220))
printf '{ "events": [ %s ] }\n' "$(drag $d 1 "$fx" "$fy" "$tx")" > "$work/drag.json"
place
run 4 -frames $((s - 5)) -draw-last 10 -scenario "$work/drag.json" -screenshot "$work/milestones.png"
grep -qF "orvan-player: last frame (${SCREEN_W}x${SCREEN_H}) written to $work/milestones.png" "$work/out4" || { echo "no frame of the milestones written"; exit 1; }
printf '{ "events": [ %s, %s ] }\n' "$(drag $d 1 "$fx" "$fy" "$tx")" "$(tap $s 2 "$sx" "$sy")" > "$work/open.json"
place
run 2 -frames $((s + 40)) -draw-last 10 -scenario "$work/open.json" -screenshot "$work/frame.png" -console "later $(at $((s - 5))) menu state"
grep -qF "Shop: a drag from the right edge brings in window 34" "$work/out2" || { grep "Shop:" "$work/out2"; echo "the drag did not bring in window 34"; fail=1; }
grep -q "^Menus: top 34" "$work/out2" || { grep "Menus:" "$work/out2"; echo "window 34 is not on top after the drag"; fail=1; }
grep -q "^Shop: augment shop:" "$work/out2" || { grep "Shop:" "$work/out2"; echo "the tap on the shop sub tab did not fill the shop"; fail=1; }
grep -qF "orvan-player: last frame (${SCREEN_W}x${SCREEN_H}) written to $work/frame.png" "$work/out2" || { echo "no frame written"; exit 1; }

# The second product's effect on its cell; the sixth (unaffordable) cell's icon
# through the disabled material; the first milestone row over the panel.
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import json, os, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
rects = json.load(open(work + "/rects.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
w, h, bpp, milestone_rows = pngframe.read_rows(work + "/milestones.png", (W, H))
def crop(name, r):
    (mn, mx) = r
    x0, x1 = int(mn[0] * W), int(mx[0] * W)
    y0, y1 = int((1 - mx[1]) * H), int((1 - mn[1]) * H)
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
crop("price1", rects["price1"])
def pixel(fx, fy, frame=rows):
    x, y = int(fx * W), int((1 - fy) * H)
    return list(frame[y][x * bpp:x * bpp + 3])
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Shop.sheet.json"))["sprites"]}
# The disabled material is the default UI shader with a tint; none authored: no tint.
tint = [1, 1, 1]
material = assets + "/Resources/Materials/UiDisabled.material"
if os.path.exists(material):
    tint = json.load(open(material))["properties"]["_Color"][:3]
products = [l.rstrip("\n").split("\t") for l in open(assets + "/Resources/Config/Products.tsv")]
kinds = {"Damage": 1, "Health": 2, "CritChance": 3, "Speed": 5, "Leech": 6, "Coins": 9, "Cooldown": 11}
icon = sheet["effect_%d" % kinds[products[2][5]]]
(mn, mx) = rects["icon5"]
expect = [round(255 * icon[k] * tint[k]) for k in range(3)]
got = pixel((mn[0] + mx[0]) / 2, (mn[1] + mx[1]) / 2)
bad = 0
if any(abs(g - e) > 3 for g, e in zip(got, expect)):
    print("the unaffordable cell's icon: %s, worked out %s" % (got, expect)); bad = 1
window = json.load(open(assets + "/Resources/Menus/Window34.prefab.json"))
panel = next(c for c in next(c for c in window["children"] if c["m_Name"] == "Panel")["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
row = next(c for c in json.load(open(assets + "/Resources/Menus/Shop/MilestoneRow.prefab.json"))["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
a = row["a"]
expect = [round(255 * (a * row[c] + (1 - a) * panel[c])) for c in "rgb"]
(mn, mx) = rects["row0"]
got = pixel(mn[0] + (mx[0] - mn[0]) * 0.29, (mn[1] + mx[1]) / 2, milestone_rows)
if any(abs(g - e) > 3 for g, e in zip(got, expect)):
    print("the first milestone row: %s, worked out %s" % (got, expect)); bad = 1
covered, clear = pixel(*rects["icon2_covered"]), pixel(*rects["icon2_clear"])
if any(abs(a - b) > 3 for a, b in zip(covered, clear)):
    print("the third cell's face under a HUD side button: %s, beside it: %s (the HUD draws over the window)" % (covered, clear)); bad = 1
sys.exit(bad)
PY
# A block: on the tall screen the bonus and its name take two lines.
tesseract "$work/price1.ppm" "$work/price1" --psm 6 > /dev/null 2>&1
# The second product's bonus by its modifier's number (the modifier table's row order), its name from the language table.
bonus=$(awk -F '\t' 'NR == 3 { print $2 }' "$assets/Resources/Config/Products.tsv")
id=$(awk -F '\t' -v b="$bonus" 'NR > 1 && $1 == b { print NR - 1 }' "$assets/Resources/Config/Modifiers.tsv")
name=$(grep -o "\"bonus\.$id\": \"[^\"]*\"" "$assets/Resources/Localization/en.json" | sed 's/.*: "\(.*\)"/\1/' | tr '[:lower:]' '[:upper:]')
[ -n "$name" ] || { echo "no name for the second product's bonus $bonus ($id)"; fail=1; }
grep -q "$name" "$work/price1.txt" || { echo "OCR of the second product's cell (expected $name):"; cat "$work/price1.txt"; fail=1; }
# Each sub tab's caption and the locked header button's whole line stay on their buttons: a
# caption too wide for its button broke mid-word, a third line fell off the button.
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import json, os, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
window = json.load(open(assets + "/Resources/Menus/Window34.prefab.json"))
p0 = child(child(window, "Panel"), "Page0")
page0 = inside(anchors(child(window, "Panel")), anchors(p0))
subtabs = inside(page0, anchors(child(p0, "SubTabs")))
buttons = {"sub%d" % i: inside(subtabs, anchors(child(child(p0, "SubTabs"), "Sub%d" % i))) for i in range(3)}
buttons["header"] = inside(page0, anchors(child(p0, "HeaderAction")))
for name, (mn, mx) in buttons.items():
    x0, x1 = int(mn[0] * W), int(mx[0] * W)
    y0, y1 = int((1 - mx[1]) * H), int((1 - mn[1]) * H)
    # Three times the size: tesseract misreads small captions.
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
        for y in range(y0, y1):
            line = bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3] * 3)
            out.write(line * 3)
# The locked header button greys twice: the button's disabled colour (the selectable's default,
# 200/255 at alpha 128/255) over the panel, through the disabled material's tint. Worked out from
# the prefab, the sheet and the material, at a corner the label leaves free.
def component(node, script):
    return next(c for c in node["components"] if c.get("script") == script)
action = child(p0, "HeaderAction")
colour = component(action, "OrvanEngine.UI.Image")["m_Color"]
sprite = component(action, "OrvanEngine.UI.Image")["m_Sprite"].split("/")[-1]
panel = component(child(window, "Panel"), "OrvanEngine.UI.Image")["m_Color"]
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Shop.sheet.json"))["sprites"]}
tint = json.load(open(assets + "/Resources/Materials/UiDisabled.material"))["properties"]["_Color"]
dim, alpha = 200 / 255, 128 / 255
expect = [round(255 * (alpha * colour[c] * sheet[sprite][k] * dim * tint[k] + (1 - alpha) * panel[c])) for k, c in enumerate("rgb")]
(mn, mx) = buttons["header"]
x, y = int((mn[0] + (mx[0] - mn[0]) * 0.04) * W), int((1 - (mn[1] + (mx[1] - mn[1]) * 0.08)) * H)
got = list(rows[y][x * bpp:x * bpp + 3])
if any(abs(g - e) > 3 for g, e in zip(got, expect)):
    print("the locked header button: %s, worked out %s through the disabled material" % (got, expect)); sys.exit(1)
PY
for i in 0 1 2; do
  tab=$(echo "milestones augments shop" | cut -d' ' -f$((i + 1)))
  want=$(grep -o "\"shop\.tab\.$tab\": \"[^\"]*\"" "$assets/Resources/Localization/en.json" | sed 's/.*: "\(.*\)"/\1/' | tr '[:lower:]' '[:upper:]')
  tesseract "$work/sub$i.ppm" "$work/sub$i" --psm 7 > /dev/null 2>&1
  [ -n "$want" ] && grep -qF "$want" "$work/sub$i.txt" || { echo "OCR of sub tab $i (expected $want):"; cat "$work/sub$i.txt"; fail=1; }
done
tesseract "$work/header.ppm" "$work/header" --psm 6 > /dev/null 2>&1
tr '\n' ' ' < "$work/header.txt" | grep -qE "OPENS AT FLOOR [0-9]+" || { echo "OCR of the locked header button (expected OPENS AT FLOOR n):"; cat "$work/header.txt"; fail=1; }

# The purchase: the second product tapped, the dialog's button, the augments sub tab, then a tap outside the screen's elements.
read bx by < "$work/buy"
printf '{ "events": [ %s, %s, %s, %s, %s, %s ] }\n' "$(drag $d 1 "$fx" "$fy" "$tx")" "$(tap $s 2 "$sx" "$sy")" "$(tap $b 3 "$cx" "$cy")" \
  "$(tap $u 4 "$bx" "$by")" "$(tap $a 5 "$ax" "$ay")" "$(tap $o 6 "$ox" "$oy")" > "$work/buy.json"
place
run 3 -batchmode -frames $((o + 40)) -scenario "$work/buy.json" -console "later $(at $((b + 30))) menu state" -console "later $(at $((o + 30))) menu state"
got=$(grep -o '^Menus: top [0-9]* content [0-9]*' "$work/out3" | tr '\n' '|')
want="Menus: top 10 content 66|Menus: top 0 content 0|"
[ "$got" = "$want" ] || { grep "Shop:\|Purchase" "$work/out3"; echo "after the product's tap and the outside tap: $got"; echo "expected: $want"; fail=1; }
grep -qF "Shop: event 95, $second added to the player's augments" "$work/out3" || { grep "Shop:\|Purchase" "$work/out3"; echo "no event 95 for $second"; fail=1; }
grep -qF "Purchase dialog: bought $second; 0 of currency kind 4 left" "$work/out3" || { grep "Purchase" "$work/out3"; echo "the dialog did not buy $second for all of kind 4"; fail=1; }
lower=$(echo "$name" | tr '[:upper:]' '[:lower:]')
grep -qF "Shop: augments: $lower +10%" "$work/out3" || { grep "Shop: augments" "$work/out3"; echo "the augments sub tab does not list $lower"; fail=1; }
grep -qF "Shop: a tap outside the screen's elements closes it" "$work/out3" || { echo "the outside tap did not close window 34"; fail=1; }
# The save holds the product: a run on it lists the shop without it.
saved=$(decrypt)
echo "$saved" | grep -q "\"id\": *\"$second\"" || { echo "the save does not hold $second"; fail=1; }

# Run 6: the same purchase in a window under Xvfb (-window, fixed steps) logs the same tops, event 95,
# purchase and close. No pixel of it is read, so the window is half the screen each way and every
# tap's point halves too (the layout scales with the screen's height).
if command -v xvfb-run > /dev/null 2>&1; then
  "$python" -c '
import json, sys
steps = json.load(open(sys.argv[1]))
for e in steps["events"]:
    e["x"], e["y"] = round(e["x"] / 2, 2), round(e["y"] / 2, 2)
json.dump(steps, open(sys.argv[2], "w"))' "$work/buy.json" "$work/buy-half.json" || exit 1
  place
  timeout 280 xvfb-run -a "$player" $half_screen_args -bundle "$work/bundle" -window -fixed-step -frames $((o + 40)) -scenario "$work/buy-half.json" \
    -console "later $(at $((b + 30))) menu state" -console "later $(at $((o + 30))) menu state" -console "enter 1" -console "later 80 phase Fight" \
    > "$work/out6" 2>&1 || { tail -40 "$work/out6"; echo "run 6 failed"; exit 1; }
  check_run_errors 6
  grep -qF "Player save: the primary save is used" "$work/out6" || { echo "run 6 did not start on the placed save"; fail=1; }
  lines() { grep -E "^(Menus: top|Shop: (event 95|a tap outside|a drag from the right edge)|Purchase dialog: bought)" "$work/out$1" | sed 's/ busy [a-z]*$//'; }
  [ "$(lines 6)" = "$(lines 3)" ] || { echo "run 6 (window):"; lines 6; echo "run 3 (batch):"; lines 3; fail=1; }
else
  echo "no xvfb-run: the windowed run is left out"
fi

# The owned products' bonus totals: after the purchase, the augments sub tab's button opens
# window 27 with content 48, whose list shows the product's bonus and its count (tesseract).
"$python" - "$assets" "$work" <<'PY' || exit 1
import json, os, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
window = json.load(open(assets + "/Resources/Menus/Window34.prefab.json"))
panel = anchors(child(window, "Panel"))
p0 = child(child(window, "Panel"), "Page0")
page0 = inside(panel, anchors(p0))
bonuses = inside(page0, anchors(child(p0, "Bonuses")))
single = json.load(open(assets + "/Resources/Menus/Window27.prefab.json"))
content = inside(anchors(child(single, "Panel")), anchors(child(child(single, "Panel"), "Content")))
menu = json.load(open(assets + "/Resources/Menus/Content48.prefab.json"))
lst = inside(content, anchors(child(menu, "List")))
# The lines' texts, right of their icons (the template's name column onwards).
line = child(child(menu, "List"), "Line")
name0 = anchors(child(line, "Name"))[0][0]
lst = ([lst[0][0] + (lst[1][0] - lst[0][0]) * name0, lst[0][1]], lst[1])
centre = [(bonuses[0][k] + bonuses[1][k]) / 2 for k in range(2)]
open(work + "/bonuses", "w").write("%.2f %.2f\n" % (centre[0] * W / 2, (1 - centre[1]) * H / 2))
json.dump({"list": lst}, open(work + "/bonus_rects.json", "w"))
PY
read nx ny < "$work/bonuses"
printf '{ "events": [ %s, %s, %s, %s, %s, %s ] }\n' "$(drag $d 1 "$fx" "$fy" "$tx")" "$(tap $s 2 "$sx" "$sy")" "$(tap $b 3 "$cx" "$cy")" \
  "$(tap $u 4 "$bx" "$by")" "$(tap $a 5 "$ax" "$ay")" "$(tap $o 6 "$nx" "$ny")" > "$work/bonus.json"
place
run 5 -frames $((o + 60)) -draw-last 10 -scenario "$work/bonus.json" -screenshot "$work/bonus.png" -console "later $(at $((o + 40))) menu state"
grep -q "^Menus: top 27 content 48" "$work/out5" || { grep "Menus:\|Shop:\|Bonuses:" "$work/out5"; echo "the bonus totals are not on top"; fail=1; }
grep -qF "Bonuses: $name +10% x1;" "$work/out5" || { grep "Bonuses:" "$work/out5"; echo "the bonus totals do not list $name +10% x1"; fail=1; }
"$python" - "$work" <<'PY' || fail=1
import json, os, sys
import pngframe
work = sys.argv[1]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
(mn, mx) = json.load(open(work + "/bonus_rects.json"))["list"]
w, h, bpp, rows = pngframe.read_rows(work + "/bonus.png", (W, H))
x0, x1 = int(mn[0] * W), int(mx[0] * W)
y0, y1 = int((1 - mx[1]) * H), int((1 - mn[1]) * H)
with open(work + "/bonus.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
tesseract "$work/bonus.ppm" "$work/bonus" --psm 6 > /dev/null 2>&1
grep -q "$name" "$work/bonus.txt" && grep -qF "+10%" "$work/bonus.txt" || { echo "OCR of the bonus totals (expected $name +10%):"; cat "$work/bonus.txt"; fail=1; }
exit $fail
