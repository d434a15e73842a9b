#!/bin/sh
# The page contents through the real program, on a placed save (level 5, floor 3) with
# the floor fought.
# Taps at window points worked out from the prefabs' anchors:
#   - a drag from the right edge brings in the shop (window 34), whose info button
#     beside the caption opens window 9 with the info page (content 72) over it;
#     tesseract reads the page's title in the frame, and the close button's face is the
#     sheet's button colour times its tint; that button takes window 9 away and leaves the shop;
#   - "menu open 9 14" shows the titled page: window 9's header reads its fixed title.
#   player_page_contents_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "enter 1" -console "later 80 phase Fight"; }
# The shop opens from floor 3 on (level 5, as the shop's case places it).
place() { sed -e 's/"level": 1,/"level": 5,/' -e 's/"floorIndex": -1,/"floorIndex": 2,/' "$template" | put_save; }

make_save_folder

place
run 1 -batchmode -frames 400
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "the HUD was not shown when the floor was fought"; exit 1; }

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
def pixels(r):
    (mn, mx) = r
    return [int(mn[0] * W), int(mx[0] * W), int((1 - mx[1]) * H), int((1 - mn[1]) * H)]
lines = {}
edge = json.load(open(assets + "/Resources/Ui/ShopEdge.prefab.json"))
strip = anchors(child(edge, "Edge"))
lines["edge_from"] = point([(strip[0][0] + strip[1][0]) / 2, 0.5])
lines["edge_to"] = point([0.6, 0.5])
shop = json.load(open(assets + "/Resources/Menus/Window34.prefab.json"))
spanel = child(shop, "Panel")
page0 = inside(anchors(spanel), anchors(child(spanel, "Page0")))
lines["info"] = point(centre(inside(page0, anchors(child(child(spanel, "Page0"), "Info")))))
window = json.load(open(assets + "/Resources/Menus/Window9.prefab.json"))
wpanel = child(window, "Panel")
root = inside(inside(anchors(wpanel), anchors(child(wpanel, "Content"))), anchors(child(child(wpanel, "Content"), "Container")))
page = json.load(open(assets + "/Resources/Menus/Content72.prefab.json"))
lines["close"] = point(centre(inside(root, anchors(child(page, "Close")))))
for name, value in lines.items():
    open(work + "/" + name, "w").write(value + "\n")
json.dump({"title": pixels(inside(root, anchors(child(page, "Title")))), "header": pixels(inside(anchors(wpanel), anchors(child(wpanel, "Header"))))},
          open(work + "/rects.json", "w"))
PY
tap() { # frame id point-file
  read px py < "$work/$3"
  printf '{ "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' \
    "$1" "$2" "$px" "$py" $(($1 + 2)) "$2" "$px" "$py"
}
drag() { # frame id: ten moves over ten frames from the edge
  read fx fy < "$work/edge_from"
  read tx ty < "$work/edge_to"
  printf '{ "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }' "$1" "$2" "$fx" "$fy"
  for k in 1 2 3 4 5 6 7 8 9 10; do
    printf ', { "frame": %d, "do": "touchMoved", "id": %d, "x": %s, "y": %s }' $(($1 + k)) "$2" "$("$python" -c "import sys; a, b, k = map(float, sys.argv[1:]); print('%.2f' % (a + (b - a) * k / 10))" "$fx" "$tx" "$k")" "$fy"
  done
  printf ', { "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' $(($1 + 11)) "$2" "$tx" "$fy"
}
crop() { # png rect-name out.ppm
  "$python" - "$work" "$(dirname "$0")" "$1" "$2" "$3" <<'PY'
import json, os, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(sys.argv[3], (W, H))
x0, x1, y0, y1 = json.load(open(work + "/rects.json"))[sys.argv[4]]
with open(sys.argv[5], "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
}
# The console's "later" counts from the console's start, 80 frames before the fight's.
at() { echo $(($1 - shown + 80)); }

# Run 2: the shop, its info button; the frame shows the info page over the shop.
d=$((shown + 20)) s=$((shown + 70))
printf '{ "events": [ %s, %s ] }\n' "$(drag $d 1)" "$(tap $s 2 info)" > "$work/info.json"
place
run 2 -frames $((s + 60)) -draw-last 10 -scenario "$work/info.json" -screenshot "$work/info.png" -console "later $(at $((s + 50))) menu state"
grep -qF "orvan-player: last frame (${SCREEN_W}x${SCREEN_H}) written to $work/info.png" "$work/out2" || { echo "no frame written"; exit 1; }
grep -qxF "Shop: the info page opens" "$work/out2" || { grep "Shop:" "$work/out2"; echo "run 2: the info button was not tapped"; fail=1; }
grep -qxF "Page 72: shown" "$work/out2" || { echo "run 2: the info page was not shown"; fail=1; }
grep -qF "Menus: top 9 content 72" "$work/out2" || { grep "Menus: top" "$work/out2"; echo "run 2: the info page is not in front"; fail=1; }
crop "$work/info.png" title "$work/title.ppm" || fail=1
tesseract "$work/title.ppm" "$work/title" --psm 7 > /dev/null 2>&1
title=$(sed -n 's/^  "page72.title": "\(.*\)",$/\1/p' "$assets/Resources/Localization/en.json")
grep -qiF "$title" "$work/title.txt" || { echo "OCR of the info page's title (expected '$title'):"; cat "$work/title.txt"; fail=1; }
# The close button's face beside its label: the sheet's button colour times the prefab's tint, worked out by hand.
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import json, os, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/info.png", (W, H))
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
page = json.load(open(assets + "/Resources/Menus/Content72.prefab.json"))
close = child(page, "Close")
tint = next(c for c in close["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
window = json.load(open(assets + "/Resources/Menus/Window9.prefab.json"))
wpanel = child(window, "Panel")
root = inside(inside(anchors(wpanel), anchors(child(wpanel, "Content"))), anchors(child(child(wpanel, "Content"), "Container")))
(mn, mx) = inside(root, anchors(close))
x, y = int((mn[0] + (mx[0] - mn[0]) * 0.08) * W), int((1 - (mn[1] + mx[1]) / 2) * H)
expect = [round(255 * sheet["button"][k] * tint[c]) for k, c in enumerate("rgb")]
got = list(rows[y][x * bpp:x * bpp + 3])
if any(abs(g - e) > 3 for g, e in zip(got, expect)):
    print("the info page's close button at (%d, %d): %s, worked out %s" % (x, y, got, expect)); sys.exit(1)
PY

# Run 3: the same, then the page's close button: the shop is in front again.
c=$((s + 60))
printf '{ "events": [ %s, %s, %s ] }\n' "$(drag $d 1)" "$(tap $s 2 info)" "$(tap $c 3 close)" > "$work/close.json"
place
run 3 -batchmode -frames $((c + 60)) -scenario "$work/close.json" -console "later $(at $((c + 50))) menu state"
grep -qF "Menus: top 34" "$work/out3" || { grep "Menus: top" "$work/out3"; echo "run 3: the page's close did not leave the shop in front"; fail=1; }

# Run 4: the titled page in window 9; its header shows the fixed title.
place
run 4 -frames $((shown + 120)) -draw-last 10 -screenshot "$work/titled.png" -console "later $(at $((shown + 20))) menu open 9 14" \
  -console "later $(at $((shown + 100))) menu state"
grep -qF "orvan-player: last frame (${SCREEN_W}x${SCREEN_H}) written to $work/titled.png" "$work/out4" || { echo "no frame of the titled page written"; exit 1; }
grep -qxF "Page 14: shown, titled ORVAN" "$work/out4" || { grep "Page\|Menus:" "$work/out4"; echo "run 4: the titled page was not shown"; fail=1; }
grep -qF "Menus: top 9 content 14" "$work/out4" || { grep "Menus: top" "$work/out4"; echo "run 4: the titled page is not in front"; fail=1; }
crop "$work/titled.png" header "$work/header.ppm" || fail=1
tesseract "$work/header.ppm" "$work/header" --psm 7 > /dev/null 2>&1
grep -qF "ORVAN" "$work/header.txt" || { echo "OCR of window 9's header (expected ORVAN):"; cat "$work/header.txt"; fail=1; }

exit $fail
