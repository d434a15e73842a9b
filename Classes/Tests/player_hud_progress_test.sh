#!/bin/sh
# The HUD's progress panel over the fight of floor 1, through the real program on a
# placed save:
#   - when the HUD shows, the panel reads the kills floor 1's kind asks (the balance's
#     amount for the floor table's kind) with an empty bar;
#   - after each kill by the hero it reads one fewer, and its bar goes to the share of
#     kills made, at least a tenth (the log's lines checked against the event-13 lines);
#   - in a frame after the bar has settled, tesseract reads the panel's text where the
#     prefab's anchors put it; the bar's fill is drawn in the fill sprite's colour up to
#     the logged share of the bar's width and the bar's back beyond it, and the three
#     floor markers show the icon of floors with entries (colours from the sheet and the
#     prefab's tints: the HUD's canvas is over the play field);
#   - the same fight in a window under Xvfb (-window) counts its own kills the same way.
#   player_hud_progress_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
# Each run draws only its last 10 refreshes: its frame, where it takes one, is the last.
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args -draw-last 10 "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight"; }
place() { put_save < "$template"; }
make_save_folder

# What the data says: the kills floor 1 asks, the panel's rectangles and colours.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
rows = [l.rstrip("\n").split("\t") for l in open(assets + "/Resources/Config/Floors.tsv") if not l.startswith("#") and l.strip()]
floor1 = next(r for r in rows if r[0] == "floor_1")
kind = ["Standard", "Numbered", "Special", "BuiltIn"].index(floor1[11])
balance = json.load(open(assets + "/Resources/Config/GameConfig9.json"))
def find(node, key):
    if isinstance(node, dict):
        if key in node:
            return node[key]
        for v in node.values():
            r = find(v, key)
            if r is not None:
                return r
    return None
required = find(balance, "KindAmount%d" % kind if 1 <= kind <= 5 else "KindAmountDefault")
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
content = child(hud, "Content")
progress = child(content, "Progress")
panel = inside(anchors(content), anchors(progress))
view = inside(panel, anchors(child(progress, "ProgressView")))
text = inside(view, anchors(child(child(progress, "ProgressView"), "Remaining")))
barNode = child(child(progress, "ProgressView"), "Bar")
bar = inside(inside(view, anchors(barNode)), anchors(child(barNode, "Area")))
markers = inside(panel, anchors(child(progress, "Markers")))
icons = []
for i in range(3):
    m = child(child(progress, "Markers"), "Marker%d" % i)
    icons.append(inside(inside(markers, anchors(m)), anchors(child(m, "Icon"))))
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/HudSheet.sheet.json"))["sprites"]}
def colour(node):
    image = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
    name = image["m_Sprite"].split("/")[-1]
    assert image["m_Color"]["a"] == 1
    return [round(255 * sheet[name]["colour"][k] * image["m_Color"]["rgb"[k]]) for k in range(3)]
fill = colour(child(child(barNode, "Area"), "Fill"))
back = colour(child(barNode, "Back"))
# The marker icon of a floor with entries outside a mode run, in the panel's sprite, at the icon's tint.
m0 = child(child(progress, "Markers"), "Marker0")
iconImage = next(c for c in child(m0, "Icon")["components"] if c.get("script") == "OrvanEngine.UI.Image")
base = [round(255 * sheet["base"]["colour"][k] * iconImage["m_Color"]["rgb"[k]]) for k in range(3)]
px = lambda r: [int(r[0][0] * W), int((1 - r[1][1]) * H), int(r[1][0] * W), int((1 - r[0][1]) * H)]
json.dump({"required": required, "text": px(text), "bar": px(bar), "icons": [px(r) for r in icons], "fill": fill, "back": back, "base": base},
          open(work + "/derived.json", "w"))
PY
required=$("$python" -c "import json; print(json.load(open('$work/derived.json'))['required'])")

# The panel's lines against the hero's kills before each: remaining = asked - kills, bar = max(0.1, made share).
check_lines() { # run
  "$python" - "$work/out$1" "$required" "$1" <<'PY'
import re, sys
out, required, n = open(sys.argv[1]).read().split("\n"), int(sys.argv[2]), sys.argv[3]
kills, lines, ok = 0, [], True
for l in out:
    if re.match(r"^Fight: event 13, .* defeated by Hero 0,", l):
        kills += 1
    m = re.match(r'^HUD: progress panel reads "(.*)", (\d+) of (\d+) kills left, bar to ([0-9.]+)( at once)?, at frame (\d+)$', l)
    if m:
        lines.append((m, kills))
if not lines:
    print("run %s: no progress panel line" % n)
    sys.exit(1)
first = lines[0][0]
if first.group(1) != "%d kills left" % required or int(first.group(2)) != required or first.group(5) is None or float(first.group(4)) != 0:
    print("run %s: the first line is not %d kills left with an empty bar: %s" % (n, required, first.group(0)))
    ok = False
if len(lines) < 3:
    print("run %s: fewer than two kills counted on the panel" % n)
    ok = False
for m, k in lines:
    left, asked, value = int(m.group(2)), int(m.group(3)), float(m.group(4))
    v = left / asked if asked > 0 else 0.0
    want = max(0.1 if v < 1 else 0.0, min(1.0, 1 - v))
    words = "No kills left" if left == 0 else "1 kill left" if left == 1 else "%d kills left" % left
    if asked != required or left != required - k or abs(value - want) > 5e-4 or m.group(1) != words:
        print("run %s: after %d kills by the hero: %s (expected %s, %d of %d, bar %.3f)" % (n, k, m.group(0), words, required - k, required, want))
        ok = False
print(" ".join("%s:%s" % (m.group(6), m.group(2)) for m, k in lines))
sys.exit(0 if ok else 1)
PY
}

# Run 1: the fight's first 900 frames.
place
run 1 -frames 900
counts1=$(check_lines 1) || { echo "$counts1"; fail=1; }
echo "run 1: $counts1"

# A frame to stop in: 60 frames after a kill's line (its bar settled, 0.4 s), with no line before it.
pick=$("$python" - "$work/out1" <<'PY'
import re, sys
frames = [int(m.group(1)) for m in re.finditer(r'^HUD: progress panel reads ".*", \d+ of \d+ kills left, bar to [0-9.]+, at frame (\d+)$', open(sys.argv[1]).read(), re.M)]
best = None
for i, f in enumerate(frames):
    nxt = frames[i + 1] if i + 1 < len(frames) else 900
    if f + 70 < nxt:
        best = f + 60
print(best or "")
PY
)
[ -n "$pick" ] || { echo "run 1: no kill with 70 quiet frames after it"; exit 1; }

# Run 2: stopped in that frame (the player runs 3 frames beyond -frames).
place
run 2 -frames $((pick - 3)) -screenshot "$work/panel.png"
last=$(sed -n 's/^orvan-player: \([0-9]*\) frames run;.*/\1/p' "$work/out2")
line=$(grep '^HUD: progress panel reads ' "$work/out2" | tail -n 1)
"$python" - "$work" "$(dirname "$0")" "$line" "$last" <<'PY' || fail=1
import os
import json, re, sys
work, line, last = sys.argv[1], sys.argv[3], int(sys.argv[4])
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
d = json.load(open(work + "/derived.json"))
m = re.match(r'^HUD: progress panel reads "(.*)", (\d+) of (\d+) kills left, bar to ([0-9.]+)( at once)?, at frame (\d+)$', line)
ok = True
if not m or int(m.group(6)) > last - 50:
    print("run 2: the last panel line is not 50 frames before the picture (frame %d): %s" % (last, line))
    sys.exit(1)
value = float(m.group(4))
open(work + "/expected.txt", "w").write(m.group(1) + "\n")
w, h, bpp, rows = pngframe.read_rows(work + "/panel.png", (W, H))
def at(x, y):
    return list(rows[y][x * bpp:x * bpp + 3])
def check(x, y, want, what):
    global ok
    for yy in (y - 1, y, y + 1):
        for xx in (x - 1, x, x + 1):
            got = at(xx, yy)
            if any(abs(g - e) > 3 for g, e in zip(got, want)):
                print("run 2: %s at %d %d is %s, expected %s" % (what, xx, yy, got, want))
                ok = False
                return
x0, y0, x1, y1 = d["bar"]
mid = (y0 + y1) // 2
# The fill ends at the bar's share of the bar's width: its middle is the fill, the rest's middle the back.
edge = x0 + value * (x1 - x0)
check(int((x0 + edge) / 2), mid, d["fill"], "the bar's fill (to %.3f)" % value)
check(int((edge + x1) / 2), mid, d["back"], "the bar's back beyond %.3f" % value)
for i, (a, b, c, e) in enumerate(d["icons"]):
    check((a + c) // 2, (b + e) // 2, d["base"], "marker %d's icon" % i)
# A crop of the text for tesseract, scaled up twice.
tx0, ty0, tx1, ty1 = d["text"]
with open(work + "/text.ppm", "wb") as f:
    f.write(b"P6 %d %d 255\n" % (2 * (tx1 - tx0), 2 * (ty1 - ty0)))
    for yy in range(ty0, ty1):
        doubled = b"".join(bytes(at(xx, yy)) * 2 for xx in range(tx0, tx1))
        f.write(doubled * 2)
sys.exit(0 if ok else 1)
PY
tesseract "$work/text.ppm" "$work/text" --psm 7 > /dev/null 2>&1
want=$(cat "$work/expected.txt" 2>/dev/null)
got=$(tr -s ' \n' ' ' < "$work/text.txt" 2>/dev/null | sed 's/ *$//')
[ -n "$want" ] && [ "$got" = "$want" ] || { echo "OCR of the panel's text: \"$got\", the panel wrote \"$want\""; fail=1; }

# Run 3: the same fight in a window under Xvfb (half the screen: no pixel is read), its lines against its own kills.
if command -v xvfb-run > /dev/null 2>&1; then
  place
  timeout 280 xvfb-run -a "$player" -bundle "$work/bundle" $half_screen_args -window -fixed-step -frames 900 -console "fight" -console "enter 1" -console "later 80 phase Fight" > "$work/out3" 2>&1 ||
    { tail -40 "$work/out3"; echo "run 3 failed"; exit 1; }
  check_run_errors 3
  check_in_window 3
  counts3=$(check_lines 3) || { echo "$counts3"; fail=1; }
  # A window's frames do not replay the headless run's (nor its kills in 900 frames): its lines follow its own kills.
  echo "run 3: $counts3"
else
  echo "no xvfb-run: the windowed run is left out"
fi
exit $fail
