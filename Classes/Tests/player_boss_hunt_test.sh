#!/bin/sh
# The boss hunt's next stage (content 73 in window 20) through the real program, on a placed
# save (level 5, an active run of the catalogue's event, the mode at 180 points): a drag from
# the right edge brings in window 34, a tap on its event tab shows the event page, a tap on the
# page's mode level header opens the stage above the mode's points beside it. Menu state reads
# top 20 content 73; tesseract reads the title and the four values worked out here from
# Config/BossHuntStages.json (the amount: the factor times the player's level, to two
# significant digits, a half to the even digit); the panel's backdrop is its own colour.
#   player_boss_hunt_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
. "$(dirname "$0")/player_event_page.sh"
sample_case cipher tesseract
W=$SCREEN_W H=$SCREEN_H
make_save_folder
mode_points=180
level=5
event=$("$python" -c "import json, sys; print(json.load(open(sys.argv[1]))['entries'][0]['key'])" "$assets/Resources/Config/EventCatalog.json")
"$python" - "$assets/Resources/Config/PlayerTemplate.json" "$event" "$mode_points" "$level" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
key, points, level = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
save["level"] = level
save["floorIndex"] = 2
save["rewards"] = []
# Three levels completed: the hunts are open to the player.
save.setdefault("levelRecord", {})["completedCount"] = 3
save["modeState"] = {"runs": {key: {"id": key, "floorIndex": 2, "points": 150, "killCount": 3}}, "activeRunId": key, "points": points, "tier": 2}
print(json.dumps(save))
PY
# The stage above the points and what the panel shows of it.
read stage amount figa figb figc <<EOF2
$("$python" - "$assets/Resources/Config/BossHuntStages.json" "$mode_points" "$level" <<'PY'
import json, math, sys
stages = json.load(open(sys.argv[1]))["stages"]
p, strength = int(sys.argv[2]), int(sys.argv[3])
s = next(s for s in stages if s["threshold"] > p)
x = max(strength * s["factor"], 1) if s["factor"] else 0
if x:
    b = 10 ** (math.floor(math.log10(x)) + 1)
    x = b * round(x / b, 2)  # Python's round: a half to the even digit
linked = next((t for t in stages if t["id"] == s.get("linked")), None)
print(s["id"], "%g" % x, s["figureA"], linked["figureB"] if linked else 0, s["figureC"])
PY
)
EOF2
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || exit 1
import json, sys
assets, work, W, H = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
from prefabanchors import anchors, child, inside
from eventpage import EventPage, centre
page = EventPage(assets, W, H)
point, panel, tabs = page.point, page.panel, page.tabs
p1 = child(panel, "Page1")
header = inside(inside(anchors(panel), anchors(p1)), anchors(child(p1, "ModeLevel")))
page.write(work, {"header": point(centre(header))})
PY
read_event_page_points
read hx hy < "$work/header"
opened="Boss hunt: the window is open; the panel stays where it followed to"
printf '{ "events": [ %s, %s, %s, { "after": "%s", "frame": 30, "do": "screenshot", "file": "%s" } ] }\n' "$(drag_after "HUD: shown at frame" 20 1 "$fx" "$fy" "$tx")" \
  "$(tap_after "Shop: a drag from the right edge brings in window 34" 30 2 "$bx" "$by")" \
  "$(tap_after "Shop: the mode level header shows level" 20 3 "$hx" "$hy")" "$opened" "$work/hunt.png" > "$work/taps.json"
run_on_placed_save 1 -bundle "$work/bundle" $screen_args -frames 700 -draw-last 10 -scenario "$work/taps.json" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 500 menu state"
grep -E "^(Boss hunt|Menus: top)" "$work/out1"
expect 1 "Boss hunt: stage $stage opens above $mode_points points"
expect 1 "Boss hunt: stage $stage: amount $amount, figures $figa, $figb, $figc"
expect 1 "$opened"
grep -q "^Menus: top 20 content 73 " "$work/out1" || { grep "^Menus:" "$work/out1"; echo "run 1: the boss hunt's stage is not on top"; fail=1; }
[ -s "$work/hunt.png" ] || { echo "run 1: no frame written"; exit 1; }
# The frame taken as the window finished opening: the title and the four values read by
# tesseract; the panel's marker (its anchored part) stands in the tapped header's column, and
# below it the backdrop is the content's own colour, worked out from its prefab.
"$python" - "$assets" "$work" "$W" "$H" "$hx" "$amount" "$figa" "$figb" "$figc" <<'PY' || fail=1
import json, subprocess, sys
assets, work, W, H, hx = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
values = sys.argv[6:10]
import pngframe
w, h, bpp, rows = pngframe.read_rows(work + "/hunt.png", (W, H))
content = json.load(open(assets + "/Resources/Menus/Content73.prefab.json"))
def colour(node):
    image = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
    return [round(255 * image["m_Color"][k]) for k in "rgb"]
backdrop = colour(content)
marker = colour(next(c for c in content["children"] if c["m_Name"] == "Anchor"))
def px(x, y):
    return list(rows[y][x * bpp:x * bpp + 3])
def near(a, b):
    return all(abs(p - q) <= 3 for p, q in zip(a, b))
x = int(hx * 2)
found = [y for y in range(H) if near(px(x, y), marker)]
bad = 0
if not found:
    print("no marker in the header's column x=%d" % x); sys.exit(1)
# The marker follows the header past the panel's clamped edge: the backdrop is read a little inward.
y = found[-1] + 30
if not near(px(x - 40, y), backdrop):
    print("below the marker at %d,%d: %s, worked out %s" % (x - 40, y, px(x - 40, y), backdrop)); bad = 1
# The panel spans from the marker down: read it whole.
top = found[0]
x0, x1 = 0, W
while x0 < x - 40 and not near(px(x0, y), backdrop):
    x0 += 1
while x1 > x - 40 and not near(px(x1 - 1, y), backdrop):
    x1 -= 1
# The panel's height from its prefab, in pixels of this screen's 2208-unit-tall canvas.
rect = next(c for c in content["components"] if c["class"] == "RectTransform")
y1 = min(H, found[-1] + 1 + int(rect["m_SizeDelta"][1] * H / 2208))
with open(work + "/panel.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - top))
    for yy in range(top, y1):
        out.write(bytes(b for xx in range(x0, x1) for b in rows[yy][xx * bpp:xx * bpp + 3]))
subprocess.run(["tesseract", work + "/panel.ppm", work + "/panel", "--psm", "6"], capture_output=True)
text = open(work + "/panel.txt").read()
words = text.split()
en = json.load(open(assets + "/Resources/Localization/en.json"))
for label in [en["bosshunt.title"]] + [en["bosshunt." + k] for k in ("amount", "figureA", "figureB", "figureC")]:
    if label not in text:
        print("OCR did not read %r:\n%s" % (label, text)); bad = 1
lines = [l.split() for l in text.splitlines() if l.strip()]
last = [l[-1] for l in lines if len(l) > 1][-4:]
if last != values:
    print("the values read %s, worked out %s:\n%s" % (last, values, text)); bad = 1
sys.exit(bad)
PY
exit $fail
