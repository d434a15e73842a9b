#!/bin/sh
# The restart content (window 27, content 13) through the real program, on a placed
# save at floor 5 that has restarted once, with the restart introduced and one gem
# fewer than the paid restart's cost. Floor 1 is fought; window 34 is brought in by a
# drag from the right edge and its header action tapped (points from the prefabs):
#   - 27/13 is on top; tesseract reads the paid row's target floor (the sample's
#     factor and step worked out here) and its cost; the free row's button is its
#     flat colour (no disabled material), worked out from the prefab;
#   - the paid row one gem short opens the top-up (10/31) naming 1 missing, nothing paid;
#   - with the cost exactly, the paid row takes it all and the rebirth enters the
#     target floor; the save holds 0 gems and that floor;
#   - the info button opens window 20 with content 35, whose two numbers tesseract reads.
#   player_restart_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "enter 1" -console "later 80 phase Fight"; }
# The paid restart's numbers and its target floor from floor 5: step x floor(5 x factor / step).
numbers=$("$python" - "$assets" <<'PY'
import json, math, struct, sys
r = json.load(open(sys.argv[1] + "/Resources/Config/ShopSettings.json"))["restart"]
f32 = lambda x: struct.unpack("f", struct.pack("f", x))[0]
scaled = f32(5 * f32(r["paidFactor"]))
print(r["cost"], r["paidMinFloor"], max(1, r["paidStep"] * math.floor(f32(scaled / r["paidStep"]))))
PY
) || exit 1
set -- $numbers
cost=$1 minfloor=$2 target=$3
[ "$minfloor" -le 5 ] || { echo "the sample's paid restart needs floor $minfloor: the case's floor 5 no longer reaches it"; exit 1; }
place() { # GEMS
  "$python" - "$template" "$1" <<'PY' | put_save
import json, sys
d = json.load(open(sys.argv[1]))
d["level"] = 5
d["floorIndex"] = 4
d["currencies"]["Gems"] = int(sys.argv[2])
d["flags"].append("feature.restart")
d["levelRecord"] = {"completedCount": 1}
print(json.dumps(d))
PY
}

make_save_folder
place $((cost - 1))
run 1 -batchmode -frames 400
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "the HUD was not shown when the floor was fought"; exit 1; }

"$python" - "$assets" "$work" <<'PY' || exit 1
import json, os, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
edge = json.load(open(assets + "/Resources/Ui/ShopEdge.prefab.json"))
window = json.load(open(assets + "/Resources/Menus/Window34.prefab.json"))
def centre(r):
    return [(r[0][k] + r[1][k]) / 2 for k in range(2)]
def point(f):
    return "%.2f %.2f" % (f[0] * W / 2, (1 - f[1]) * H / 2)
strip = anchors(child(edge, "Edge"))
p0 = child(child(window, "Panel"), "Page0")
page0 = inside(anchors(child(window, "Panel")), anchors(p0))
header = inside(page0, anchors(child(p0, "HeaderAction")))
single = json.load(open(assets + "/Resources/Menus/Window27.prefab.json"))
content = inside(anchors(child(single, "Panel")), anchors(child(child(single, "Panel"), "Content")))
menu = json.load(open(assets + "/Resources/Menus/Content13.prefab.json"))
rows = {}
for name in ("FreeRow", "PaidRow"):
    row = child(menu, name)
    rect = inside(content, anchors(row))
    rows[name] = {"row": rect, "target": inside(rect, anchors(child(row, "Target"))), "button": inside(rect, anchors(child(row, "Button")))}
points = {"edge_from": point([(strip[0][0] + strip[1][0]) / 2, 0.5]), "edge_to": point([0.6, 0.5]), "header": point(centre(header)),
          "paid": point(centre(rows["PaidRow"]["button"])), "info": point(centre(inside(content, anchors(child(menu, "Info")))))}
for name, value in points.items():
    open(work + "/" + name, "w").write(value + "\n")
rows["Stat2"] = inside(content, anchors(child(menu, "Stat2")))
rows["Counter0"] = inside(content, anchors(child(menu, "Counter0")))
json.dump(rows, open(work + "/rects.json", "w"))
PY
read fx fy < "$work/edge_from"
read tx ty < "$work/edge_to"
read hx hy < "$work/header"
read px py < "$work/paid"
read ix iy < "$work/info"
drag() { # frame id x0 y x1: ten moves over ten frames
  printf '{ "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }' "$1" "$2" "$3" "$4"
  for k in 1 2 3 4 5 6 7 8 9 10; do
    printf ', { "frame": %d, "do": "touchMoved", "id": %d, "x": %s, "y": %s }' $(($1 + k)) "$2" "$("$python" -c "import sys; a, b, k = map(float, sys.argv[1:]); print('%.2f' % (a + (b - a) * k / 10))" "$3" "$5" "$k")" "$4"
  done
  printf ', { "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' $(($1 + 11)) "$2" "$5" "$4"
}
# The console's "later" counts from the console's start, 80 frames before the fight's.
at() { echo $(($1 - shown + 80)); }
d=$((shown + 20)) h=$((shown + 60)) p=$((shown + 100))

# The content on top and drawn.
printf '{ "events": [ %s, %s ] }\n' "$(drag $d 1 "$fx" "$fy" "$tx")" "$(tap $h 2 "$hx" "$hy")" > "$work/open.json"
place $((cost - 1))
run 2 -frames $((h + 60)) -draw-last 10 -scenario "$work/open.json" -screenshot "$work/frame.png" -console "later $(at $((h + 30))) menu state"
grep -q "^Menus: top 27 content 13" "$work/out2" || { grep "Menus:\|Shop:\|Restart:" "$work/out2"; echo "the restart content is not on top after the header's tap"; fail=1; }
grep -qF "Restart: free row open, paid row to floor $target for $cost of currency kind 2" "$work/out2" ||
  { grep "Restart:" "$work/out2"; echo "the rows are not both offered, the paid one to floor $target"; fail=1; }
grep -qF "$(frame_line "$work/frame.png")" "$work/out2" || { echo "no frame written"; exit 1; }
"$python" - "$assets" "$work" <<'PY' || fail=1
import json, os, sys
import pngframe
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
rects = json.load(open(work + "/rects.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
def crop(name, r, scale=3):
    (mn, mx) = r
    x0, x1 = int(mn[0] * W), int(mx[0] * W)
    y0, y1 = int((1 - mx[1]) * H), int((1 - mn[1]) * H)
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (scale * (x1 - x0), scale * (y1 - y0)))
        for y in range(y0, y1):
            line = bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3] * scale)
            out.write(line * scale)
crop("target", rects["PaidRow"]["target"])
crop("cost", rects["PaidRow"]["button"])
crop("stat2", rects["Stat2"])
crop("counter0", rects["Counter0"])
# The free row's button away from its label: the prefab's colour, no disabled material.
menu = json.load(open(assets + "/Resources/Menus/Content13.prefab.json"))
button = next(c for c in menu["children"] if c["m_Name"] == "FreeRow")
button = next(c for c in button["children"] if c["m_Name"] == "Button")
colour = next(c for c in button["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
expect = [round(255 * colour[c]) for c in "rgb"]
(mn, mx) = rects["FreeRow"]["button"]
x, y = int((mn[0] + (mx[0] - mn[0]) * 0.03) * W), int((1 - (mn[1] + (mx[1] - mn[1]) * 0.5)) * H)
got = list(rows[y][x * bpp:x * bpp + 3])
if any(abs(g - e) > 3 for g, e in zip(got, expect)):
    print("the free row's button: %s, worked out %s" % (got, expect)); sys.exit(1)
PY
# Each text alone, three times the size: one line each.
tesseract "$work/target.ppm" "$work/target" --psm 7 > /dev/null 2>&1
tesseract "$work/cost.ppm" "$work/cost" --psm 7 > /dev/null 2>&1
grep -qE "TO FLOOR $target\b" "$work/target.txt" || { echo "OCR of the paid row's target (expected TO FLOOR $target):"; cat "$work/target.txt"; fail=1; }
grep -qw "$cost" "$work/cost.txt" || { echo "OCR of the paid row's button (expected $cost):"; cat "$work/cost.txt"; fail=1; }
# The statistics and counters: the hero's best floor and the rewards of type 3 waiting, as logged, read off the content.
stats=$(sed -n 's/^Restart: statistics \([0-9.,]*\) \([0-9.,]*\) \([0-9.,]*\); counters x\([0-9]*\) .*/\3 \4/p' "$work/out2" | tail -n 1)
[ -n "$stats" ] || { grep "Restart:" "$work/out2"; echo "no statistics logged"; fail=1; }
set -- $stats
# The save stands at floor 5 and only floor 1 has been entered: the best floor is the floor reached.
[ "${1:-}" = 5 ] || { grep "Restart: statistics" "$work/out2"; echo "the best floor logged is ${1:-none}, not the save's floor 5"; fail=1; }
tesseract "$work/stat2.ppm" "$work/stat2" --psm 7 > /dev/null 2>&1
tesseract "$work/counter0.ppm" "$work/counter0" --psm 7 > /dev/null 2>&1
grep -qE "BEST FLOOR ${1:-none}\b" "$work/stat2.txt" || { echo "OCR of the best floor (expected BEST FLOOR ${1:-}):"; cat "$work/stat2.txt"; fail=1; }
grep -qE "Waiting x${2:-none}\b" "$work/counter0.txt" || { echo "OCR of the waiting rewards (expected Waiting x${2:-}):"; cat "$work/counter0.txt"; fail=1; }

# One gem short: the top-up opens with what is missing, nothing is paid.
printf '{ "events": [ %s, %s, %s ] }\n' "$(drag $d 1 "$fx" "$fy" "$tx")" "$(tap $h 2 "$hx" "$hy")" "$(tap $p 3 "$px" "$py")" > "$work/paid.json"
place $((cost - 1))
run 3 -batchmode -frames $((p + 60)) -scenario "$work/paid.json" -console "later $(at $((p + 40))) menu state"
grep -q "^Menus: top 10 content 31" "$work/out3" || { grep "Menus:\|Restart:" "$work/out3"; echo "the top-up is not on top after the paid row's tap"; fail=1; }
grep -qF "Restart: 1 of currency kind 2 missing for the paid restart; the top-up opens and nothing is paid" "$work/out3" ||
  { grep "Restart:" "$work/out3"; echo "the paid row did not name the one gem missing"; fail=1; }
grep -q "rebirth routine" "$work/out3" && { echo "a rebirth started without the gems"; fail=1; }

# The cost exactly: paid, the rebirth enters the target floor, the save holds both.
place "$cost"
run 4 -batchmode -frames $((p + 1200)) -scenario "$work/paid.json"
grep -qF "Restart: the paid restart takes $cost of currency kind 2 and starts again from floor $target" "$work/out4" ||
  { grep "Restart:" "$work/out4"; echo "the paid restart did not take $cost"; fail=1; }
grep -qF "floor $target is in play after the rebirth" "$work/out4" || { grep "Tutorial runner\|Ascension" "$work/out4" | tail -5; echo "floor $target was not entered"; fail=1; }
got=$(decrypt | "$python" -c 'import json, sys; s = json.load(sys.stdin); print(s["currencies"]["Gems"], s["floorIndex"] + 1)')
[ "$got" = "0 $target" ] || [ "$got" = "0.0 $target" ] || { echo "the save holds gems and floor $got, expected 0 and $target"; fail=1; }

# The info button: window 20 with content 35 beside it, its two numbers worked out here from
# the sample's milestone table and intervals (a third of each gap, rounded halves to even).
read gap repeat <<EOF2
$("$python" - "$assets" <<'PY'
import json, struct, sys
s = json.load(open(sys.argv[1] + "/Resources/Config/ShopSettings.json"))
f32 = lambda x: struct.unpack("f", struct.pack("f", x))[0]
floors = sorted(r["floor"] for r in s["milestoneTable"])
gap = round(f32(f32(floors[1] - floors[0]) / 3)) if len(floors) > 1 else 0
rate = f32(sum(f32(1 / i) for i in s["milestoneIntervals"][:2] if i > 0))
print(gap, round(f32(f32(1 / rate) / 3)) if rate > 0 else 0)
PY
)
EOF2
printf '{ "events": [ %s, %s, %s ] }\n' "$(drag $d 1 "$fx" "$fy" "$tx")" "$(tap $h 2 "$hx" "$hy")" "$(tap $p 3 "$ix" "$iy")" > "$work/info.json"
place "$cost"
run 5 -frames $((p + 60)) -draw-last 10 -scenario "$work/info.json" -screenshot "$work/info.png" -console "later $(at $((p + 40))) menu state"
grep -q "^Menus: top 20 content 35" "$work/out5" || { grep "Menus:\|Restart:" "$work/out5"; echo "run 5: the info popup is not on top after the info tap"; fail=1; }
grep -qF "Restart: the info popup shows milestones every $gap and $repeat floors" "$work/out5" || { grep "Restart:" "$work/out5"; echo "run 5: not the numbers $gap and $repeat"; fail=1; }
grep -qF "$(frame_line "$work/info.png")" "$work/out5" || { echo "run 5: no frame written"; exit 1; }
"$python" - "$work" "$assets" <<'PY' || fail=1
import json, os, sys
import pngframe
work, assets = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/info.png", (W, H))
# The popup is small and beside its anchor: the rows below it still show, through window 20's
# dim (the sheet's black at its final alpha 0.25), the paid row's button at its prefab colour.
menu = json.load(open(assets + "/Resources/Menus/Content13.prefab.json"))
row = next(c for c in menu["children"] if c["m_Name"] == "PaidRow")
button = next(c for c in row["children"] if c["m_Name"] == "Button")
colour = next(c for c in button["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
expect = [round(255 * 0.75 * colour[c]) for c in "rgb"]
(mn, mx) = json.load(open(work + "/rects.json"))["PaidRow"]["button"]
x, y = int((mn[0] + (mx[0] - mn[0]) * 0.03) * W), int((1 - (mn[1] + (mx[1] - mn[1]) * 0.5)) * H)
got = list(rows[y][x * bpp:x * bpp + 3])
if any(abs(g - e) > 3 for g, e in zip(got, expect)):
    print("run 5: the paid row's button under the info popup: %s, worked out %s" % (got, expect)); sys.exit(1)
with open(work + "/info.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (2 * W, 2 * H))
    for y in range(H):
        out.write(bytes(b for x in range(W) for b in rows[y][x * bpp:x * bpp + 3] * 2) * 2)
PY
tesseract "$work/info.ppm" "$work/info" --psm 11 > /dev/null 2>&1
tr '\n' ' ' < "$work/info.txt" | grep -qiE "every +$gap +floors.*every +$repeat" || { echo "run 5: OCR of the info popup (expected every $gap floors ... every $repeat):"; cat "$work/info.txt"; fail=1; }
exit $fail
