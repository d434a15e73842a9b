#!/bin/sh
# Window 14, the character reveal, through the real program, on a placed save with a
# knight. "heroes open" shows the hero screen (content 23 in window 9) with the knight
# turning in its picture; a tap on the picture (no drag; its middle from the prefabs'
# anchors) reveals the knight over the screen: "menu state" reads top 14, tesseract
# reads the knight's name (from the language table) where window 14's prefab puts the
# name, and the reveal's picture (its rectangle from the prefab) shows the preview
# camera's clear colour in its corners and the knight's material colour, every channel
# darkened alike, at its middle. A second run taps the reveal's close control (a point
# from the prefab): the hero screen is in front again and its own picture still shows
# the knight, since the reveal turns off only what it turned on. The preview camera is
# made from its prefab: the framings it logs are the prefab's. A third run reads window 14's rays
# ("heroes rays"): still while it is closed, turning at their prefab's speeds once it opens.
#   player_character_reveal_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
sample_case cipher python3 tesseract
make_save_folder
place() {
  printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' |
    put_save
}
knight=$("$python" -c 'import json,sys; print(json.load(open(sys.argv[1]))["character.hero_knight.name"].upper())' "$assets/Resources/Localization/en.json" 2>/dev/null)
[ -n "$knight" ] || { echo "no English name of the knight"; exit 1; }

# Rectangles in pixels (x0 y0 x1 y1 from the top left) of the hero screen's picture, the
# reveal's picture and its name, and window points (half the pixels) of the hero picture's
# middle and the reveal's close control.
"$python" - "$assets" "$W" "$H" > "$work/places" <<'PY' || exit 1
import json, sys
from prefabanchors import anchors, child, inside
assets, W, H = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
def pixels(box):
    (x0, y0), (x1, y1) = box
    return "%d %d %d %d" % (round(x0 * W), round((1 - y1) * H), round(x1 * W), round((1 - y0) * H))
def point(box):
    (x0, y0), (x1, y1) = box
    return "%.2f %.2f" % ((x0 + x1) / 2 * W / 2, (1 - (y0 + y1) / 2) * H / 2)
panel = child(load("Window9"), "Panel")
hero = inside(inside(anchors(panel), anchors(child(panel, "Content"))), anchors(child(load("Content23"), "Preview")))
content = child(load("Window14"), "Content")
box = lambda name: inside(anchors(content), anchors(child(content, name)))
print(pixels(hero))
print(pixels(box("Picture")))
print(pixels(box("Name")))
print(point(hero))
print(point(box("Close")))
PY
{ read hx0 hy0 hx1 hy1; read rx0 ry0 rx1 ry1; read nx0 ny0 nx1 ny1; read tx ty; read cx cy; } < "$work/places"
echo "the hero picture ($hx0, $hy0)-($hx1, $hy1), the reveal's picture ($rx0, $ry0)-($rx1, $ry1), its name ($nx0, $ny0)-($nx1, $ny1)"
tap() { printf '{ "after": "%s", "frame": %s, "do": "touchBegan", "id": %s, "x": %s, "y": %s }, { "after": "%s", "frame": %s, "do": "touchEnded", "id": %s, "x": %s, "y": %s }' \
  "$1" "$2" "$3" "$4" "$5" "$1" "$(($2 + 2))" "$3" "$4" "$5"; }

# The preview's pixels: the clear colour (the camera's constant, 0.16 0.18 0.24) inside the
# picture's corners, and at its middle the knight's material colour darkened alike on every channel.
check_picture() {
  "$python" - "$assets" "$1" "$W" "$H" "$2" "$3" "$4" "$5" "$6" <<'PY'
import json, sys
import pngframe
assets, frame, W, H = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
x0, y0, x1, y1 = (int(v) for v in sys.argv[5:9])
what = sys.argv[9]
clear = [round(255 * c) for c in (0.16, 0.18, 0.24)]
knight = json.load(open(assets + "/Resources/Materials/Knight.material"))["properties"]["_Color"][:3]
w, h, bpp, rows = pngframe.read_rows(frame, (W, H))
px = lambda x, y: list(rows[y][x * bpp:x * bpp + 3])
bad = False
for (x, y) in ((x0 + 3, y0 + 3), (x1 - 4, y0 + 3), (x0 + 3, y1 - 4), (x1 - 4, y1 - 4)):
    if any(abs(g - e) > 2 for g, e in zip(px(x, y), clear)):
        print("%s: the corner (%d, %d) is %s, the clear colour %s" % (what, x, y, px(x, y), clear)); bad = True
mid = px((x0 + x1) // 2, (y0 + y1) // 2)
factors = [mid[k] / (255 * knight[k]) for k in range(3)]
if not (0.05 < factors[2] < 1.01) or max(factors) - min(factors) > 0.02:
    print("%s: the middle %s is not the knight's %s darkened alike (%s)" % (what, mid, knight, factors)); bad = True
else:
    print("%s: the middle %s, the knight's colour times %.3f" % (what, mid, sum(factors) / 3))
sys.exit(1 if bad else 0)
PY
}

# Run 1: the reveal on top, named and drawn.
place
printf '{ "events": [ %s ] }\n' "$(tap "Hero screen: the preview shows" 60 1 "$tx" "$ty")" > "$work/taps1.json"
# Each run draws only its last 10 refreshes: the frame read is the last.
run_on_placed_save 1 $screen_args -bundle "$work/bundle" -frames 900 -draw-last 10 -scenario "$work/taps1.json" -console "later 60 heroes open" \
  -console "later 820 menu state" -screenshot "$work/frame1.png"
grep -E "^(Character reveal|Hero screen: the preview|Menus: top)" "$work/out1"
grep -qF "Character reveal: $knight" "$work/out1" || { echo "run 1: the reveal did not show the knight ($knight)"; fail=1; }
grep -qF "Character reveal: revealed" "$work/out1" || { echo "run 1: the reveal did not finish"; fail=1; }
grep -qF "Menus: top 14 content 0 busy false" "$work/out1" || { echo "run 1: window 14 is not on top"; fail=1; }
# The preview camera came from its prefab with the framings the prefab holds.
framings=$("$python" - "$assets" <<'PY'
import json, sys
camera = json.load(open(sys.argv[1] + "/Resources/Menus/CharacterPreviewCamera.prefab.json"))
script = next(c for c in camera["components"] if c.get("script") == "Game.CharacterPreviewCamera")
d = lambda f: "(%s)%s" % (", ".join("%g" % v for v in f["Offset"]), " fixed" if f["FixedRotation"] else "")
print(", ".join(["default " + d(script["DefaultFraming"])] + ["%d %s" % (f["Key"], d(f)) for f in script["Framings"]]))
PY
)
grep -qxF "Menus: the preview camera's framings: $framings" "$work/out1" || { echo "run 1: the preview camera's framings are not the prefab's ($framings)"; grep "framings" "$work/out1"; fail=1; }
check_picture "$work/frame1.png" "$rx0" "$ry0" "$rx1" "$ry1" "the reveal's picture" || fail=1
"$python" - "$work/frame1.png" "$W" "$H" "$nx0" "$ny0" "$nx1" "$ny1" "$work/name.ppm" <<'PY' || fail=1
import sys
import pngframe
W, H = int(sys.argv[2]), int(sys.argv[3])
x0, y0, x1, y1 = (int(v) for v in sys.argv[4:8])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
with open(sys.argv[8], "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
tesseract "$work/name.ppm" "$work/name" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qxF "$knight" "$work/name.txt" || { echo "run 1: OCR did not read '$knight':"; cat "$work/name.txt"; fail=1; }

# Run 2: the close control gives the hero screen back, its preview still drawn.
place
printf '{ "events": [ %s, %s ] }\n' "$(tap "Hero screen: the preview shows" 60 1 "$tx" "$ty")" "$(tap "Character reveal: revealed" 40 2 "$cx" "$cy")" > "$work/taps2.json"
run_on_placed_save 2 $screen_args -bundle "$work/bundle" -frames 1000 -draw-last 10 -scenario "$work/taps2.json" -console "later 60 heroes open" \
  -console "later 920 menu state" -screenshot "$work/frame2.png"
grep -qF "Character reveal: revealed" "$work/out2" || { echo "run 2: the reveal did not finish"; fail=1; }
grep -qF "Menus: top 9 content 23 busy false" "$work/out2" || { echo "run 2: the close control did not give the hero screen back"; grep "Menus: top" "$work/out2"; fail=1; }
check_picture "$work/frame2.png" "$hx0" "$hy0" "$hx1" "$hy1" "the hero screen's picture after the reveal" || fail=1

# Run 3: window 14 is made at start and closed; its rays stand still at 0 degrees then (two readings 50
# refreshes apart), and turn once it opens: between two readings while open each has turned its prefab's
# speed times the real time between them, and at the first they stand where turning since one moment
# before the closed readings (the window's making) brings them all.
place
run_on_placed_save 3 -bundle "$work/bundle" -frames 700 -console "later 40 heroes rays" -console "later 90 heroes rays" \
  -console "later 100 heroes reveal hero" -console "later 400 heroes rays" -console "later 460 heroes rays" -console "later 470 menu state"
grep -E "^(Heroes: the reveal's rays|Menus: top)" "$work/out3"
grep -qF "Menus: top 14 content 0 busy false" "$work/out3" || { echo "run 3: window 14 is not on top"; fail=1; }
"$python" - "$assets" "$work/out3" <<'PY' || fail=1
import json, re, sys
window = json.load(open(sys.argv[1] + "/Resources/Menus/Window14.prefab.json"))
speeds = {}
def walk(go):
    for c in go.get("components", []):
        if c.get("script") == "Game.RevealSpinner":
            speeds[go["m_Name"]] = c["DegreesPerSecond"]
    for child in go.get("children", []):
        walk(child)
walk(window)
lines = [l for l in open(sys.argv[2], errors="replace") if l.startswith("Heroes: the reveal's rays at ")]
readings = []
for l in lines:
    t = float(re.match(r"Heroes: the reveal's rays at ([0-9.]+) s:", l).group(1))
    rays = {m.group(1): (m.group(2), float(m.group(3))) for m in re.finditer(r" (\w+) (turning|still) at (-?[0-9.]+) degrees", l)}
    readings.append((t, rays))
bad = False
if len(readings) != 4 or any(set(r) != set(speeds) for _, r in readings):
    print("run 3: %d readings of the rays %s, not 4 of %s" % (len(readings), [sorted(r) for _, r in readings], sorted(speeds)))
    sys.exit(1)
for t, rays in readings[:2]:
    for name, (state, angle) in rays.items():
        if state != "still" or angle != 0.0:
            print("run 3: closed at %.3f s, %s is %s at %.3f degrees, not still at 0" % (t, name, state, angle)); bad = True
(t1, a), (t2, b) = readings[2], readings[3]
for name, speed in speeds.items():
    if a[name][0] != "turning" or b[name][0] != "turning":
        print("run 3: open, %s is %s then %s, not turning" % (name, a[name][0], b[name][0])); bad = True
    turned = (b[name][1] - a[name][1]) % 360.0
    want = (speed * (t2 - t1)) % 360.0
    if min(abs(turned - want), 360.0 - abs(turned - want)) > 0.01:
        print("run 3: %s turned %.3f degrees in %.3f s, not %.3f" % (name, turned, t2 - t1, want)); bad = True
    else:
        print("run 3: %s turned %.3f degrees in %.3f s at %g degrees a second" % (name, turned, t2 - t1, speed))
# Where they stand at the first reading open is where turning from one moment before the first reading
# closed (the window's making) would have brought every one of them.
first = readings[0][0]
made = [t1 - (a[next(iter(speeds))][1] + 360.0 * k) / speeds[next(iter(speeds))] for k in range(-400, 400)]
def fits(t0):
    for name, speed in speeds.items():
        want = (speed * (t1 - t0)) % 360.0
        if min(abs(a[name][1] - want), 360.0 - abs(a[name][1] - want)) > 0.01:
            return False
    return True
found = [t0 for t0 in made if 0.0 <= t0 <= first and fits(t0)]
if not found:
    print("run 3: at %.3f s no moment before %.3f s turns the rays to %s" % (t1, first, a)); bad = True
else:
    print("run 3: at %.3f s the rays stand where turning since %.3f s brings them" % (t1, found[0]))
sys.exit(1 if bad else 0)
PY
exit $fail
