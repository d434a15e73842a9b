#!/bin/sh
# The quick-start pack from the shop's first page, through the real program on a
# placed save (level 5, floor 3, 30 gems), at the screen size of screen_size.sh;
# taps, crops and pixels are worked out from the prefabs' anchors:
#   - a drag from the right edge brings in window 34 on its overview; its
#     quick-start button opens the purchase dialog (window 10, content 66) with two
#     price rows, one unit and all units, whose counts and prices tesseract reads
#     and whose currency icon is the sheet's gem colour;
#   - the all-units row, dearer than the gems held, opens the top-up (content 31)
#     naming the 60 gems missing, and nothing is paid;
#   - the one-unit row buys: 10 gems left and one point (character value kind 4)
#     on the hero, both in the save.
#   player_shop_pack_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "enter 1" -console "later 80 phase Fight"; }
place() {
  sed -e 's/"level": 1,/"level": 5,/' -e 's/"floorIndex": -1,/"floorIndex": 2,/' -e 's/"Gems": 10,/"Gems": 30,/' "$template" | put_save
}
read_pack() { # the settings' quick-start pack: one unit's price, all units' price, the units
  "$python" -c 'import json, sys; q = json.load(open(sys.argv[1]))["quickStart"]; print("%g %g %d" % (q["priceOne"], q["priceAll"], q["units"]))' \
    "$assets/Resources/Config/ShopSettings.json"
}
read one all units <<EOF
$(read_pack)
EOF
make_save_folder

place
run 1 -batchmode -frames 400
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "the HUD was not shown when the floor was fought"; exit 1; }

# Window points (half the pixels, y from the top) and pixel rectangles from the prefabs' anchors.
"$python" - "$assets" "$work" "$SCREEN_W" "$SCREEN_H" <<'PY' || exit 1
import json, sys
assets, work, W, H = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
from prefabanchors import anchors, child, inside
def centre(r):
    return [(r[0][k] + r[1][k]) / 2 for k in range(2)]
def point(f):
    return "%.2f %.2f" % (f[0] * W / 2, (1 - f[1]) * H / 2)
def pixels(r):
    return [int(r[0][0] * W), int(r[1][0] * W), int((1 - r[1][1]) * H), int((1 - r[0][1]) * H)]
edge = json.load(open(assets + "/Resources/Ui/ShopEdge.prefab.json"))
window = json.load(open(assets + "/Resources/Menus/Window34.prefab.json"))
strip = anchors(child(edge, "Edge"))
wpanel = child(window, "Panel")
page0 = inside(anchors(wpanel), anchors(child(wpanel, "Page0")))
quick = inside(page0, anchors(child(child(wpanel, "Page0"), "QuickStart")))
popup = json.load(open(assets + "/Resources/Menus/Window10.prefab.json"))
ppanel = child(popup, "Panel")
content = inside(anchors(ppanel), anchors(child(ppanel, "Content")))
dialog = json.load(open(assets + "/Resources/Menus/Content66.prefab.json"))
rects = {}
points = {"edge_from": point([(strip[0][0] + strip[1][0]) / 2, 0.5]), "edge_to": point([0.6, 0.5]), "quick": point(centre(quick))}
for name in ("RowOne", "RowAll"):
    row = inside(content, anchors(child(dialog, name)))
    points[name] = point(centre(row))
    for part in ("Count", "Currency", "Price"):
        rects[name + part] = pixels(inside(row, anchors(child(child(dialog, name), part))))
for name, value in points.items():
    open(work + "/" + name, "w").write(value + "\n")
json.dump(rects, open(work + "/rects.json", "w"))
PY
read fx fy < "$work/edge_from"
read tx ty < "$work/edge_to"
read qx qy < "$work/quick"
read ox oy < "$work/RowOne"
read ax ay < "$work/RowAll"
drag() { # frame id x0 y x1: ten moves over ten frames
  printf '{ "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }' "$1" "$2" "$3" "$4"
  for k in 1 2 3 4 5 6 7 8 9 10; do
    printf ', { "frame": %d, "do": "touchMoved", "id": %d, "x": %s, "y": %s }' $(($1 + k)) "$2" "$("$python" -c "import sys; a, b, k = map(float, sys.argv[1:]); print('%.2f' % (a + (b - a) * k / 10))" "$3" "$5" "$k")" "$4"
  done
  printf ', { "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' $(($1 + 11)) "$2" "$5" "$4"
}
# The console's "later" counts from the console's start, 80 frames before the fight's.
at() { echo $(($1 - shown + 80)); }
d=$((shown + 20)) q=$((shown + 60)) b=$((shown + 100))

# Run 2: the dialog of the pack, read and measured.
printf '{ "events": [ %s, %s ] }\n' "$(drag $d 1 "$fx" "$fy" "$tx")" "$(tap $q 2 "$qx" "$qy")" > "$work/open.json"
place
run 2 -frames $((q + 40)) -draw-last 10 -scenario "$work/open.json" -screenshot "$work/pack.png" -console "later $(at $((q + 35))) menu state"
expect 2 "Shop: a drag from the right edge brings in window 34"
expect 2 "Shop: quick start: 0 of character value kind 4 held, no run started"
expect 2 "Purchase dialog: the pack of character value kind 4, 1 for $one, $units for $all of currency kind 2"
grep -q "^Menus: top 10 content 66" "$work/out2" || { grep "Menus:" "$work/out2"; echo "the pack's dialog is not on top"; fail=1; }
grep -qF "last frame (${SCREEN_W}x${SCREEN_H}) written to $work/pack.png" "$work/out2" || { grep "last frame" "$work/out2"; echo "no frame of the dialog written"; exit 1; }
"$python" - "$assets" "$work" "$SCREEN_W" "$SCREEN_H" "$one" "$all" "$units" <<'PY' || fail=1
import json, subprocess, sys
assets, work, W, H = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
one, all_, units = sys.argv[5], sys.argv[6], sys.argv[7]
import pngframe
rects = json.load(open(work + "/rects.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/pack.png", (W, H))
def read(name, letters):
    # The crop at three times its size; the labels' letters only (a lone "1" reads as "l" otherwise).
    x0, x1, y0, y1 = rects[name]
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
        for y in range(y0, y1):
            line = bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3] * 3)
            out.write(line * 3)
    subprocess.run(["tesseract", work + "/" + name + ".ppm", work + "/" + name, "--psm", "7", "-c", "tessedit_char_whitelist=" + letters], capture_output=True)
    return open(work + "/" + name + ".txt").read().strip()
bad = 0
for name, want in (("RowOneCount", "x1"), ("RowOnePrice", one), ("RowAllCount", "x" + units), ("RowAllPrice", all_)):
    got = read(name, "x0123456789")
    if got.lower() != want.lower():
        print("%s reads %r, not %r" % (name, got, want)); bad = 1
# The currency icon: the Shop sheet's gem colour, untinted.
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Shop.sheet.json"))["sprites"]}
x0, x1, y0, y1 = rects["RowAllCurrency"]
x, y = (x0 + x1) // 2, (y0 + y1) // 2
got = list(rows[y][x * bpp:x * bpp + 3])
expect = [round(255 * c) for c in sheet["currency_2"][:3]]
if any(abs(g - e) > 3 for g, e in zip(got, expect)):
    print("the all-units row's gem: %s, worked out %s" % (got, expect)); bad = 1
sys.exit(bad)
PY

# Run 3: all units cost more than the 30 gems: the top-up names what is missing, nothing is paid.
missing=$("$python" -c "import sys; print('%g' % (float(sys.argv[1]) - 30))" "$all")
printf '{ "events": [ %s, %s, %s ] }\n' "$(drag $d 1 "$fx" "$fy" "$tx")" "$(tap $q 2 "$qx" "$qy")" "$(tap $b 3 "$ax" "$ay")" > "$work/all.json"
place
run 3 -frames $((b + 40)) -draw-last 1 -scenario "$work/all.json" -console "later $(at $((b + 35))) menu state"
expect 3 "Purchase dialog: the pack of $units needs $missing more of currency kind 2; the top-up opens and nothing is paid"
expect 3 "Top-up: $missing of currency kind 2 missing"
grep -q "^Menus: top 10 content 31" "$work/out3" || { grep "Menus:" "$work/out3"; echo "the top-up is not on top"; fail=1; }
grep -q "bought for" "$work/out3" && { echo "run 3: the pack was bought with too few gems"; fail=1; }

# Run 4: one unit: bought, the dialog closed, the save holds the gems left and the hero's point.
printf '{ "events": [ %s, %s, %s ] }\n' "$(drag $d 1 "$fx" "$fy" "$tx")" "$(tap $q 2 "$qx" "$qy")" "$(tap $b 3 "$ox" "$oy")" > "$work/one.json"
place
run 4 -frames $((b + 40)) -draw-last 1 -scenario "$work/one.json" -console "later $(at $((b + 35))) menu state"
left=$("$python" -c "import sys; print('%g' % (30 - float(sys.argv[1])))" "$one")
expect 4 "Purchase dialog: the pack of 1 bought for $one; $left of currency kind 2 left, character value kind 4 1"
grep -q "^Menus: top 34" "$work/out4" || { grep "Menus:" "$work/out4"; echo "the dialog did not close back to window 34"; fail=1; }
decrypt > "$work/save.json"
"$python" - "$work/save.json" "$left" <<'PY' || { echo "the save does not hold the gems left and the hero's point"; fail=1; }
import json, sys
d = json.load(open(sys.argv[1]))
gems = d["currencies"]["Gems"]
hero = d["characters"][d.get("activeCharacterIndex", 0)]
values = hero["items"]["values"]
ok = abs(gems - float(sys.argv[2])) < 1e-9 and values[4] == 1
if not ok:
    print("gems", gems, "values", values)
sys.exit(0 if ok else 1)
PY
exit $fail
