#!/bin/sh
# Window 15, the item reveal, through the real program: a placed save holds one
# pending chest with an ember axe. "claim reel" opens the reward opening window (18)
# with it; taps on its spin and stop controls (points from its prefab) grant the
# chest, the axe goes to the bag, and once window 18 has closed the reveal opens
# over the main screen with the axe: "menu state" reads top 15, tesseract reads the
# axe's name (from the language table) where the prefab puts the name, and the
# panel, away from its parts, is its prefab's flat tint; the badge shows the axe's icon
# and two stars of its rarity.
# A tap on its close control (a point from the prefab) closes it: top 0.
#   player_item_reveal_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
sample_case cipher python3 tesseract
make_save_folder
place() {
  "$python" - "$assets/Resources/Config/PlayerTemplate.json" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
save["rewards"] = [{"type": 6, "itemStacks": [{"itemId": "axe_ember", "count": 1, "itemLevel": 1}]}]
print(json.dumps(save))
PY
}
# Window points (half the pixels, y from the top) of window 18's spin and stop and window 15's close.
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || exit 1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
from prefabanchors import anchors, child, inside
def point(box):
    (x0, y0), (x1, y1) = box
    return "%.2f %.2f\n" % ((x0 + x1) / 2 * W / 2, (1 - (y0 + y1) / 2) * H / 2)
reel = json.load(open(assets + "/Resources/Menus/Window18.prefab.json"))
reveal = json.load(open(assets + "/Resources/Menus/Window15.prefab.json"))
with open(work + "/points", "w") as out:
    for name in ("Spin", "Stop"):
        out.write(point(inside(anchors(child(reel, "Content")), anchors(child(child(reel, "Content"), name)))))
    out.write(point(inside(anchors(child(reveal, "Content")), anchors(child(child(reveal, "Content"), "Close")))))
PY
{ read sx sy; read tx ty; read cx cy; } < "$work/points"
tap() { printf '{ "after": "%s", "frame": %s, "do": "touchBegan", "id": %s, "x": %s, "y": %s }, { "after": "%s", "frame": %s, "do": "touchEnded", "id": %s, "x": %s, "y": %s }' \
  "$1" "$2" "$3" "$4" "$5" "$1" "$(($2 + 2))" "$3" "$4" "$5"; }
axe=$("$python" -c 'import json,sys; print(json.load(open(sys.argv[1]))["item.axe_ember.name"].upper())' "$assets/Resources/Localization/en.json" 2>/dev/null)
[ -n "$axe" ] || { echo "no English name of the ember axe"; exit 1; }

# Run 1: the chest granted, the reveal on top and drawn.
place
printf '{ "events": [ %s, %s ] }\n' "$(tap "Reward opening: shown" 10 1 "$sx" "$sy")" "$(tap "Reward opening: the reel turns" 60 2 "$tx" "$ty")" > "$work/taps1.json"
run_on_placed_save 1 $screen_args -bundle "$work/bundle" -frames 1100 -draw-last 10 -scenario "$work/taps1.json" -console "later 60 claim reel" \
  -console "later 940 menu state" -screenshot "$work/frame.png"
grep -E "^(Reward opening|Item reveal|Menus: top)" "$work/out1"
grep -qF "Item reveal: $axe" "$work/out1" || { echo "run 1: the reveal did not show the axe ($axe)"; fail=1; }
grep -qF "Item reveal: revealed" "$work/out1" || { echo "run 1: the reveal did not finish"; fail=1; }
grep -qF "Menus: top 15 content 0 busy false" "$work/out1" || { echo "run 1: window 15 is not on top"; fail=1; }
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
import pngframe
from prefabanchors import anchors, child, inside
reveal = json.load(open(assets + "/Resources/Menus/Window15.prefab.json"))
node = child(reveal, "Content")
(n0, n1) = inside(anchors(node), anchors(child(node, "Name")))
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
x0, x1, y0, y1 = int(n0[0] * W), int(n1[0] * W), int((1 - n1[1]) * H), int((1 - n0[1]) * H)
with open(work + "/name.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
# The panel's flat colour (its image has no sprite: the tint alone), at a point of the panel
# away from its parts (left of the name row's middle, inside the panel's edge).
image = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
want = [round(255 * image["m_Color"][k]) for k in "rgb"]
(p0, p1) = anchors(node)
px, py = int((p0[0] + 0.02 * (p1[0] - p0[0])) * W), int((1 - (p0[1] + 0.5 * (p1[1] - p0[1]))) * H)
got = list(rows[py][px * bpp:px * bpp + 3])
if any(abs(g - e) > 2 for g, e in zip(got, want)):
    print("the panel at (%d, %d): %s, its colour %s" % (px, py, got, want)); sys.exit(1)
# The badge in the panel's middle shows the axe's icon: its sprite's flat colour in the item sheet.
# Under it the rarity's stars: the item table's definition (2 for the axe) is the count, laid out
# centred on the middle anchor (two stars half a step either side); the outer anchors stay bare.
row = next(l.split("\t") for t in ("Items1", "Items2", "Items3") for l in open(assets + "/Resources/Config/%s.tsv" % t) if l.startswith("axe_ember\t"))
sheet = {sp["name"]: sp for sp in json.load(open(assets + "/Resources/Sheets/Items.sheet.json"))["sprites"]}
count = max(0, min(5, int(row[6])))
if count != 2:
    print("the axe's table rarity is %d, the case lays out two stars" % count); sys.exit(1)
scale = H / 2208.0
cx, cy = (p0[0] + p1[0]) / 2 * W, (1 - (p0[1] + p1[1]) / 2) * H
def colour_at(x, y):
    return list(rows[int(y)][int(x) * bpp:int(x) * bpp + 3])
def close(a, b):
    return all(abs(g - e) <= 3 for g, e in zip(a, b))
icon = [round(255 * c) for c in sheet[row[4]]["colour"][:3]]
if not close(colour_at(cx, cy), icon):
    print("the icon at the badge's middle: %s, the axe's sprite %s" % (colour_at(cx, cy), icon)); sys.exit(1)
star = [round(255 * c) for c in sheet["star"]["colour"][:3]]
sy = cy + 150 * scale
for dx, want_px, what in ((-30, star, "first star"), (30, star, "second star"), (-120, want, "bare first anchor"), (120, want, "bare last anchor")):
    got = colour_at(cx + dx * scale, sy)
    if not close(got, want_px):
        print("the %s at (%d, %d): %s, expected %s" % (what, cx + dx * scale, sy, got, want_px)); sys.exit(1)
PY
tesseract "$work/name.ppm" "$work/name" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "$axe" "$work/name.txt" || { echo "run 1: OCR did not read '$axe':"; cat "$work/name.txt"; fail=1; }

# Run 2: the same, then a tap on the reveal's close control leaves the main screen in front.
place
printf '{ "events": [ %s, %s, %s ] }\n' "$(tap "Reward opening: shown" 10 1 "$sx" "$sy")" "$(tap "Reward opening: the reel turns" 60 2 "$tx" "$ty")" \
  "$(tap "Item reveal: revealed" 30 3 "$cx" "$cy")" > "$work/taps2.json"
run_on_placed_save 2 $screen_args -batchmode -bundle "$work/bundle" -frames 1200 -scenario "$work/taps2.json" -console "later 60 claim reel" -console "later 1040 menu state"
grep -qF "Item reveal: revealed" "$work/out2" || { echo "run 2: the reveal did not finish"; fail=1; }
grep -qF "Menus: top 0 content 0 busy false" "$work/out2" || { echo "run 2: the close control did not close the reveal"; grep "Menus: top" "$work/out2"; fail=1; }
exit $fail
