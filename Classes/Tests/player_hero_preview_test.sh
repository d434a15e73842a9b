#!/bin/sh
# The hero screen's turning preview through the real program, on a placed save with a
# knight. "heroes open" shows the hero screen (content 23 in window 9): the menu manager
# shows the knight in its character slot and the preview camera draws it into the
# picture. Where the picture is comes from the prefabs' anchors; in it, away from the
# model, the camera's clear colour (worked out from the preview camera's constant). The
# knight draws with the menu copies of its material, lit by the menu's own light: each
# face shows the material's colour times 0.4 + 0.6 max(0, N.L), L the diagonal (1, 1, 1)
# turned by (14.8, 233.5, 0) degrees (the menu template's light). Worked out here per face
# of the knight's boxes (the idle sways the upper body 0 to 4 degrees about x): the front
# face at the picture's middle, the tops, and no face near the light before the drag; after
# it the face the turn brings towards the light. A drag over the picture (one move of 100 window points, 200 pixels) spins the
# model: the subject logs the heading it comes to rest at, which is worked out here from
# the spin rule (0.35 degrees a pixel against the drag, at most 35 a frame, the spin
# decaying by 0.94 a frame down to 0.1), and the picture differs where the model is.
#   player_hero_preview_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher
run() { n=$1; shift; run_checked "$n" -bundle "$work/bundle" $screen_args "$@"; }

run 1 -batchmode -frames 30
find_save_folder
printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' |
  put_save

# The picture's rectangle in pixels (x0 y0 x1 y1 from the top left) and its middle as a window point.
"$python" - "$assets" > "$work/picture" <<'PY' || fail=1
import json, os, sys
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def load(name):
    return json.load(open(sys.argv[1] + "/Resources/Menus/" + name + ".prefab.json"))
panel = child(load("Window9"), "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
(pmin, pmax) = inside(area, anchors(child(load("Content23"), "Preview")))
x0, x1 = round(pmin[0] * W), round(pmax[0] * W)
y0, y1 = round((1 - pmax[1]) * H), round((1 - pmin[1]) * H)
print(x0, y0, x1, y1, "%.2f %.2f" % ((x0 + x1) / 4, (y0 + y1) / 4))
PY
read px0 py0 px1 py1 tx ty < "$work/picture"
echo "the picture: ($px0, $py0) to ($px1, $py1), its middle at window point ($tx, $ty)"

run 2 -frames 400 -draw-last 10 -console "later 60 heroes open" -console "later 300 menu state" -screenshot "$work/still.png"
grep -qF "Menus: top 9 content 23 busy false" "$work/out2" || { echo "the hero screen was not on top"; fail=1; }
grep -qF "Hero screen: the preview shows Hero 0 (view kind 1)" "$work/out2" || { echo "the preview did not show the knight (view kind 1)"; fail=1; }
grep -q "Preview: .* came to rest" "$work/out2" && { echo "the model turned without a drag"; fail=1; }

# The drag: pressed at the picture's middle, moved 100 points right in one frame, let go.
dx=$(awk "BEGIN { printf \"%.2f\", $tx + 100 }")
printf '{ "events": [ { "frame": 320, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 322, "do": "touchMoved", "id": 1, "x": %s, "y": %s }, { "frame": 324, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$tx" "$ty" "$dx" "$ty" "$dx" "$ty" > "$work/drag.json"
run 3 -frames 600 -draw-last 10 -scenario "$work/drag.json" -console "later 60 heroes open" -console "later 480 menu state" -screenshot "$work/turned.png"
grep -qF "Menus: top 9 content 23 busy false" "$work/out3" || { echo "the hero screen did not stay on top through the drag"; fail=1; }
rest=$(grep -o "Preview: CharacterPreviewSubject came to rest at heading .*" "$work/out3")
echo "$rest"
[ "$(printf '%s\n' "$rest" | grep -c .)" = 1 ] || { echo "expected one rest of the character's preview: $rest"; fail=1; }

"$python" - "$assets" "$work" "$px0" "$py0" "$px1" "$py1" "${rest##* }" <<'PY' || fail=1
import json, os, sys
import pngframe
assets, work = sys.argv[1], sys.argv[2]
x0, y0, x1, y1 = (int(v) for v in sys.argv[3:7])
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
bad = False
# The preview camera's clear colour (its constant in the game's code, 0.16 0.18 0.24) under a white picture.
clear = [round(255 * c) for c in (0.16, 0.18, 0.24)]
knight = json.load(open(assets + "/Resources/Materials/Knight.material"))["properties"]["_Color"][:3]
def pixel(rows, bpp, x, y):
    return list(rows[y][x * bpp:x * bpp + 3])
w, h, bpp, still = pngframe.read_rows(work + "/still.png", (W, H))
_, _, _, turned = pngframe.read_rows(work + "/turned.png", (W, H))
# Inside the picture's corners: nothing of the model is there.
for (x, y) in ((x0 + 3, y0 + 3), (x1 - 4, y0 + 3), (x0 + 3, y1 - 4), (x1 - 4, y1 - 4)):
    got = pixel(still, bpp, x, y)
    if any(abs(g - e) > 2 for g, e in zip(got, clear)):
        print("the picture's corner (%d, %d): %s, the clear colour %s" % (x, y, got, clear)); bad = True
# Outside the picture the window's panel, not the clear colour.
outside = pixel(still, bpp, x0 - 6, (y0 + y1) // 2)
if all(abs(g - e) <= 2 for g, e in zip(outside, clear)):
    print("left of the picture the clear colour too: %s" % outside); bad = True
import math
# The menu light: towards it, the diagonal turned about x, then about y; its share of a face.
ax, ay = math.radians(14.8), math.radians(233.5)
lx, ly, lz = 1.0, math.cos(ax) - math.sin(ax), math.sin(ax) + math.cos(ax)
lx, lz = lx * math.cos(ay) + lz * math.sin(ay), -lx * math.sin(ay) + lz * math.cos(ay)
norm = math.sqrt(lx * lx + ly * ly + lz * lz)
L = (lx / norm, ly / norm, lz / norm)
def lit(n):
    return 0.4 + 0.6 * max(0.0, n[0] * L[0] + n[1] * L[1] + n[2] * L[2])
def turned_about_y(n, degrees):
    r = math.radians(degrees)
    return (math.cos(r) * n[0] + math.sin(r) * n[2], n[1], -math.sin(r) * n[0] + math.cos(r) * n[2])
def tilted_about_x(n, degrees):
    r = math.radians(degrees)
    return (n[0], math.cos(r) * n[1] - math.sin(r) * n[2], math.sin(r) * n[1] + math.cos(r) * n[2])
def face_range(n, heading):
    # The upper body sways 0 to 4 degrees; the legs do not: the range over both.
    values = [lit(turned_about_y(tilted_about_x(n, a), heading)) for a in (0, 1, 2, 3, 4)]
    return (min(values) - 0.012, max(values) + 0.012)
def factor_of(p):
    f = [p[k] / (255 * knight[k]) for k in range(3)]
    return f[2] if max(f) - min(f) < 0.03 and f[2] > 0.1 else None
def histogram(rows):
    counts = {}
    for y in range(y0, y1):
        for x in range(x0, x1):
            f = factor_of(pixel(rows, bpp, x, y))
            if f is not None:
                counts[f] = counts.get(f, 0) + 1
    return counts
def within(counts, r):
    return sum(n for f, n in counts.items() if r[0] <= f <= r[1])
try:
    rest = float(sys.argv[7])
except ValueError:
    rest = 0.0
front, top, back = (0, 0, 1), (0, 1, 0), (0, 0, -1)
# At the middle (the camera looks at the model's middle from the front): the front face.
mid = pixel(still, bpp, (x0 + x1) // 2, (y0 + y1) // 2)
want = face_range(front, 0)
got = factor_of(mid)
if got is None or not (want[0] <= got <= want[1]):
    print("the picture's middle %s is not the knight's %s times %.3f-%.3f" % (mid, knight, want[0], want[1])); bad = True
else:
    print("the picture's middle %s: the knight's colour %s times %.3f (worked out %.3f-%.3f)" % (mid, knight, got, want[0], want[1]))
# Before the drag: the front faces, the tops, and nothing lit past the tops; after it the
# face that was the back is turned towards the light and the former front is in shadow.
rows_by_frame = (("before the drag", still, 0.0, [(front, 3000), (top, 500)], (face_range((-1, 0, 0), 0)[0] - 0.05, 2.0)),
                 ("after the drag", turned, rest, [(back, 500), (top, 500), ((-1, 0, 0), 3000)], None))
for what, rows, heading, faces, nothing in rows_by_frame:
    counts = histogram(rows)
    total = sum(counts.values())
    explained = 0
    ranges = []
    for n, least in faces:
        r = face_range(n, heading)
        ranges.append(r)
        got = within(counts, r)
        print("%s: %d pixels of the face %s at %.3f-%.3f" % (what, got, n, r[0], r[1]))
        if got < least:
            print("%s: expected at least %d" % (what, least)); bad = True
    explained = sum(n for f, n in counts.items() if any(r[0] <= f <= r[1] for r in ranges))
    if explained < 0.9 * total:
        print("%s: only %d of %d of the knight's pixels are lit as worked out" % (what, explained, total)); bad = True
    if nothing and within(counts, nothing) > 20:
        print("%s: %d pixels lit as a face towards the light, none of which the camera sees" % (what, within(counts, nothing))); bad = True
# The heading the spin comes to rest at, from the rule: spin 200 (pixels), each frame
# clamp(-0.35 spin, -35, 35) degrees about up while |spin| > 0.1, then spin *= 0.94.
spin, heading = 200.0, 0.0
while abs(spin) > 0.1:
    heading += max(-35.0, min(35.0, -0.35 * spin))
    spin *= 0.94
want = heading % 360
try:
    got = float(sys.argv[7])
except ValueError:
    got = None
if got is None or min(abs(got - want), 360 - abs(got - want)) > 0.5:
    print("the model came to rest at %s, worked out %.1f" % (sys.argv[7], want)); bad = True
# The picture changed where the model is, and nowhere outside the picture's band.
changed = sum(1 for y in range(y0, y1) for x in range(x0, x1) if pixel(still, bpp, x, y) != pixel(turned, bpp, x, y))
if changed < (x1 - x0) * (y1 - y0) // 50:
    print("only %d pixels of the picture changed after the drag" % changed); bad = True
print("%d pixels of the picture changed after the drag" % changed)
sys.exit(1 if bad else 0)
PY
exit $fail
