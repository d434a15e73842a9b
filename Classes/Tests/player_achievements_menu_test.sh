#!/bin/sh
# The achievements screen through the real program, on a placed save (level 5),
# floor 1 fought, taps and drags at points worked out from the prefabs' anchors:
#   - a drag over the left half brings in the side menu, whose events button opens
#     window 9 on content 24 (menu state: top 9 content 24), one row per
#     achievement, the first claimable (level_2, the sixth row) centred;
#   - tesseract reads the title in window 9's header, and it alone over the whole panel
#     (the content's own title label stays undrawn), and the claimable row's name; that row's
#     frame is (98, 154, 19) and its stripe (53, 57, 98)/255 at alpha 0.2 over the
#     window's panel, both worked out by hand;
#   - a tap on the platform button while signed out asks the test game service to
#     sign in (scripted to succeed), after which its record shows one
#     achievements view;
#   - a tap on the row's cell claims level_2 at level 1, stored in the save
#     (read back with openssl).
#   player_achievements_menu_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "enter 1" -console "later 80 phase Fight"; }
place() { sed -e 's/"level": 1,/"level": 5,/' "$template" | put_save; }
make_save_folder

place
run 1 -batchmode -frames 400
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "the HUD was not shown when the floor was fought"; exit 1; }

# Points from the prefabs: the side menu's events button, the
# achievements' list and platform button inside window 9's content area.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
def load(name):
    return json.load(open(assets + "/Resources/" + name + ".prefab.json"))
def centre(r):
    return [(r[0][k] + r[1][k]) / 2 for k in range(2)]
def point(f):
    return "%.2f %.2f" % (f[0] * W / 2, (1 - f[1]) * H / 2)
panel33 = child(load("Menus/Window33"), "Panel")
events = inside(anchors(panel33), anchors(child(panel33, "Events")))
w9, c24 = load("Menus/Window9"), load("Menus/Content24")
panel = child(w9, "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
scroll = inside(area, anchors(child(c24, "Scroll")))
platform = inside(area, anchors(child(c24, "Platform")))
title = inside(anchors(panel), anchors(child(panel, "Header")))
# The side menu's drag over the left half of the play field.
lines = {"edge_from": point([0.25, 0.5]), "edge_to": point([0.45, 0.5]), "events": point(centre(events)),
         "platform": point(centre(platform))}
for name, value in lines.items():
    open(work + "/" + name, "w").write(value + "\n")
json.dump({"scroll": scroll, "title": title, "panel": anchors(panel)}, open(work + "/rects.json", "w"))
PY
read fx fy < "$work/edge_from"
read tx ty < "$work/edge_to"
tap() { # frame id point-file
  read px py < "$work/$3"
  printf '{ "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' \
    "$1" "$2" "$px" "$py" $(($1 + 2)) "$2" "$px" "$py"
}
drag() { # frame id x0 y x1: ten moves over ten frames
  printf '{ "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }' "$1" "$2" "$3" "$4"
  for k in 1 2 3 4 5 6 7 8 9 10; do
    printf ', { "frame": %d, "do": "touchMoved", "id": %d, "x": %s, "y": %s }' $(($1 + k)) "$2" "$("$python" -c "import sys; a, b, k = map(float, sys.argv[1:]); print('%.2f' % (a + (b - a) * k / 10))" "$3" "$5" "$k")" "$4"
  done
  printf ', { "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' $(($1 + 11)) "$2" "$5" "$4"
}
# The console's "later" counts from the console's start, 80 frames before the fight's.
at() { echo $(($1 - shown + 80)); }
d=$((shown + 20)) e=$((shown + 80)) s=$((shown + 160))

# Run 2: the drag, the events button; the screen read from its frame.
printf '{ "events": [ %s, %s ] }\n' "$(drag $d 1 "$fx" "$fy" "$tx")" "$(tap $e 2 events)" > "$work/open.json"
place
run 2 -frames $((s - 5)) -draw-last 10 -scenario "$work/open.json" -screenshot "$work/achievements.png" -console "later $(at $((s - 10))) menu state"
expect 2 "Side menu: opening content 24"
# A fresh record has no floor reached: the first claimable is level_2 (level 5), the sixth row.
expect 2 "Achievements: 15 rows, centred on level_2, position 0.821"
grep -q "^Menus: top 9 content 24 " "$work/out2" || { grep "Menus:\|Side menu:" "$work/out2"; echo "run 2: the achievements are not on top"; fail=1; }
grep -qF "orvan-player: last frame (${SCREEN_W}x${SCREEN_H}) written to $work/achievements.png" "$work/out2" || { echo "run 2: no frame written"; exit 1; }
"$python" - "$assets" "$work" <<'PY' || fail=1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/achievements.png", (W, H))
rects = json.load(open(work + "/rects.json"))
(sx0, sy0), (sx1, sy1) = rects["scroll"]
xa, xb, ya, yb = int(sx0 * W), int(sx1 * W), int((1 - sy1) * H), int((1 - sy0) * H)
def px(x, y):
    return list(rows[y][x * bpp:x * bpp + 3])
def near(p, c, tol=2):
    return all(abs(p[k] - c[k]) <= tol for k in range(3))
def crop(name, x0, x1, y0, y1, scale=1):
    with open(work + "/" + name, "wb") as out:
        out.write(b"P6 %d %d 255\n" % (scale * (x1 - x0), scale * (y1 - y0)))
        for y in range(y0, y1):
            line = bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3])
            wide = b"".join(line[i:i + 3] * scale for i in range(0, len(line), 3))
            out.write(wide * scale)
# The claimable cell's frame: the frame sprite is white, so its pixels are the state's
# colour itself. Its box, in the list, is where the first row's cell sits.
# Other claimable rows further down share the colour: the first cell is the run of lines
# from the topmost one that holds it, down to the first line without it (its sides hold it).
frame = [98, 154, 19]
def hits(y):
    return [x for x in range(xa, xb) if near(px(x, y), frame)]
cy0 = next((y for y in range(ya, yb) if hits(y)), None)
if cy0 is None:
    sys.exit("no claimable cell's frame of the colour %s in the list" % frame)
cy1, xs = cy0, []
while cy1 < yb and hits(cy1):
    xs += hits(cy1)
    cy1 += 1
cy1 -= 1
cx0, cx1 = min(xs), max(xs)
# The row opened on is centred: its top (the cell stands 12 % of the row lower) at the list's middle.
top = cy0 - 0.12 * (cy1 - cy0 + 1) / 0.76
if len(xs) < 100 or cy1 - cy0 < 20 or abs(top - (ya + yb) / 2) > 12:
    sys.exit("the first claimable cell's frame is %d pixels in lines %d-%d, its row's top %d; the list spans %d-%d" % (len(xs), cy0, cy1, top, ya, yb))
open(work + "/claim", "w").write("%.2f %.2f\n" % ((cx0 + cx1) / 4, (cy0 + cy1) / 4))
# The stripe of that row, left of its cell: the sixth row is an even one, the second row tint
# (53, 57, 98) at 0.2 over the window's panel (its sprite's colour times its tint).
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
w9 = json.load(open(assets + "/Resources/Menus/Window9.prefab.json"))
panel = next(c for c in w9["children"] if c["m_Name"] == "Panel")
image = next(c for c in panel["components"] if c.get("script") == "OrvanEngine.UI.Image")
tint = [image["m_Color"][k] for k in "rgba"]
backdrop = [255 * sheet[image["m_Sprite"].split("/")[-1]]["colour"][k] * tint[k] for k in range(3)]
stripe = [(0.8 * backdrop[k] + 0.2 * c) for k, c in enumerate([53, 57, 98])]
x = xa + (xb - xa) * 3 // 100
got = px(x, (cy0 + cy1) // 2)
if not near(got, stripe):
    sys.exit("the sixth row's stripe is %s, not %s (53, 57, 98 at 0.2 over the panel %s)" % (got, [round(v) for v in stripe], [round(v) for v in backdrop]))
# For OCR: the title, and the first row's name (left of its cell), three times larger.
(tx0, ty0), (tx1, ty1) = rects["title"]
crop("title.ppm", int(tx0 * W), int(tx1 * W), int((1 - ty1) * H), int((1 - ty0) * H))
(px0, py0), (px1, py1) = rects["panel"]
crop("panel.ppm", int(px0 * W), int(px1 * W), int((1 - py1) * H), int((1 - py0) * H))
crop("name.ppm", xa, cx0 - 4, cy0, (cy0 + cy1) // 2, 3)
print("frame box %d-%d x %d-%d, stripe %s" % (cx0, cx1, cy0, cy1, got))
PY
tesseract "$work/title.ppm" "$work/ocr-title" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "ACHIEVEMENTS" "$work/ocr-title.txt" || { echo "OCR did not read the title:"; cat "$work/ocr-title.txt"; fail=1; }
tesseract "$work/panel.ppm" "$work/ocr-panel" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
[ "$(grep -o "ACHIEVEMENTS" "$work/ocr-panel.txt" | wc -l)" -eq 1 ] || { echo "OCR of the panel does not read the title once:"; cat "$work/ocr-panel.txt"; fail=1; }
tesseract "$work/name.ppm" "$work/ocr-name" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qiF "level 2" "$work/ocr-name.txt" || { echo "OCR did not read the first row's name:"; cat "$work/ocr-name.txt"; fail=1; }
[ -s "$work/claim" ] || exit 1

# Run 3: the platform button while signed out, the service scripted to sign in; then
# the first row's cell.
p=$((s + 20)) c=$((s + 80))
printf '{ "events": [ %s, %s, %s, %s ] }\n' "$(drag $d 1 "$fx" "$fy" "$tx")" "$(tap $e 2 events)" "$(tap $p 3 platform)" "$(tap $c 4 claim)" > "$work/sign.json"
place
run 3 -batchmode -frames $((c + 60)) -scenario "$work/sign.json" -console "later $(at $((s - 10))) social gameservice" \
  -console "later $(at $((s - 5))) social gameservice signin" -console "later $(at $((c - 10))) social gameservice"
got=$(grep -o '^Social: the game service is .*\|^Achievements: .*\|^Test game service: achievements.*' "$work/out3" | grep -v ' reported as ' | sed 's/position [0-9.]*/position P/' | tr '\n' '|')
want="Achievements: 15 rows, centred on level_2, position P|Social: the game service is signed out, 1 sign-ins asked, 0 achievements views|\
Achievements: signing in to the game service first|Achievements: signed in; the game service's view opens|Test game service: achievements, view 1|\
Social: the game service is signed in, 2 sign-ins asked, 1 achievements views|Achievements: level_2 claimed at level 1|"
[ "$got" = "$want" ] || { echo "run 3: $got"; echo "expected: $want"; fail=1; }
decrypt | grep -qF '"achievementClaims":{"level_2":1}' || { echo "the save does not hold level_2's claim:"; decrypt | grep -o '"achievementClaims":{[^}]*}'; fail=1; }
[ "$fail" -eq 0 ] || tail -40 "$work/out3"
exit $fail
