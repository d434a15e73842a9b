#!/bin/sh
# The HUD progress panel's boss bar, mode mark and ready effect through the real
# program on a placed save, over floor 1's fight:
#   - run 1: "phase Reward" brings the floor's boss; the boss stage's panel step shows
#     it on the panel's bar (its display name upper-cased, at full health), the bar's
#     health follows the enemies' hits and never reads below 0.075, and the mark under
#     the floor markers says no mode run;
#   - run 2, the same run drawn and stopped where the bar has settled: tesseract reads
#     the name where the prefab's anchors put it, the health's fill is the sheet's
#     colour up to the logged share of its width and the back beyond it, and the mode
#     mark is the sheet's "base" colour (the HUD's canvas is over the play field);
#   - run 3, two kills short of the floor's count: the kill that ends it turns the panel
#     to the boss's difficulty (floor 1 is named for its boss), and no ready effect plays.
#   player_hud_boss_bar_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
boss='-console fight -console "enter 1" -console "later 150 phase Reward"'
run() { n=$1; shift; eval run_on_placed_save "$n" -bundle "\"\$work/bundle\"" $screen_args "$@" "$boss"; }
place() { put_save < "$template"; }
make_save_folder

# What the data says: the boss's name, the bar's and the mark's rectangles and colours.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
content = child(hud, "Content")
box = anchors(content)
bar = child(content, "BossBar")
barBox = inside(box, anchors(bar))
name = inside(barBox, anchors(child(bar, "Name")))
health = child(bar, "Health")
healthBox = inside(inside(barBox, anchors(health)), anchors(child(health, "Area")))
progress = child(content, "Progress")
mark = inside(inside(box, anchors(progress)), anchors(child(progress, "NoModeMark")))
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/HudSheet.sheet.json"))["sprites"]}
def colour(node):
    image = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
    assert image["m_Color"]["a"] == 1
    return [round(255 * sheet[image["m_Sprite"].split("/")[-1]]["colour"][k] * image["m_Color"]["rgb"[k]]) for k in range(3)]
px = lambda r: [int(r[0][0] * W), int((1 - r[1][1]) * H), int(r[1][0] * W), int((1 - r[0][1]) * H)]
texts = json.load(open(assets + "/Resources/Localization/en.json"))
json.dump({"name": texts["character.rat.name"].upper(), "nameBox": px(name), "health": px(healthBox),
           "fill": colour(child(child(health, "Area"), "Fill")), "back": colour(child(health, "Back")),
           "mark": px(mark), "markColour": colour(child(progress, "NoModeMark"))}, open(work + "/derived.json", "w"))
PY

# Run 1: the boss stage and 400 frames of its fight; the frame to stop in, where the bar has settled.
place
run 1 -frames 900 -draw-last 1
pick=$("$python" - "$work/out1" "$work/derived.json" <<'PY'
import json, re, sys
out, d = open(sys.argv[1]).read().split("\n"), json.load(open(sys.argv[2]))
ok, shown, unit, values, hidden, last = True, None, None, [], [], None
for i, l in enumerate(out):
    m = re.match(r"^Tutorial runner: the HUD's character panel shows (Unit \d+)$", l)
    if m and unit is None:
        unit = m.group(1)
        # The next line of the HUD or the runner (a log line's stack lines between them).
        after = next((a for a in out[i + 1:] if a.startswith("HUD: ") or a.startswith("Tutorial runner: ")), "")
        n = re.match(r'^HUD: the progress panel\'s boss bar shows "(.*)" \((Unit \d+)\) at full health at frame (\d+)$', after)
        if not n or n.group(1) != d["name"] or n.group(2) != unit:
            print("run 1: the runner's boss %s is not next shown on the bar as \"%s\": %s" % (unit, d["name"], after), file=sys.stderr)
            ok = False
        else:
            shown = int(n.group(3))
    # The boss's banner shows it again once it has gone (the frame is taken after that).
    m = re.match(r'^HUD: the progress panel\'s boss bar shows "(.*)" \((Unit \d+)\) at full health at frame (\d+)$', l)
    if m and shown is not None:
        last = int(m.group(3))
    m = re.match(r"^HUD: the progress panel's boss bar goes to ([0-9.]+) at frame (\d+)$", l)
    if m and shown is not None:
        values.append((int(m.group(2)), float(m.group(1))))
    m = re.match(r"^HUD: the progress panel's boss bar is hidden at frame (\d+)$", l)
    if m and shown is not None:
        hidden.append(int(m.group(1)))
if shown is None:
    print("run 1: the boss bar never showed", file=sys.stderr)
    sys.exit(1)
if not values or any(not (0.075 <= v <= 1.0) for f, v in values):
    print("run 1: the bar's health lines: %s" % values, file=sys.stderr)
    ok = False
if not any(re.match(r"^HUD: the progress panel marks no mode run at frame \d+$", l) for l in out):
    print("run 1: no mode mark line", file=sys.stderr)
    ok = False
# A frame at least 60 after the last show (the boss's banner gone) with no change of the bar in the 20
# before it, before any hiding.
end = min([h for h in hidden if h > last] or [900])
pick = None
for s in range(last + 60, end - 5):
    if not any(s - 20 < f <= s for f, v in values):
        pick = s
        break
if pick is None:
    print("run 1: no quiet frame for the bar between %d and %d" % (shown, end), file=sys.stderr)
    sys.exit(1)
value = 1.0
for f, v in values:
    if last < f <= pick:
        value = v
print("%d %.3f %s" % (pick, value, "ok" if ok else "bad"))
PY
) || { fail=1; pick=""; }
echo "run 1: $pick"
case "$pick" in *bad) fail=1 ;; esac
set -- $pick
[ $# -eq 3 ] || exit 1
frame=$1 value=$2

# Run 2: stopped in that frame (the player runs 3 frames beyond -frames).
place
run 2 -frames $((frame - 3)) -draw-last 10 '-screenshot "$work/boss.png"'
grep -q "^HUD: the progress panel's boss bar shows " "$work/out2" || { echo "run 2: the bar did not show"; fail=1; }
"$python" - "$work" "$(dirname "$0")" "$value" <<'PY' || fail=1
import os
import json, sys
work, value = sys.argv[1], float(sys.argv[3])
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
d = json.load(open(work + "/derived.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/boss.png", (W, H))
ok = True
def check(x, y, want, what):
    global ok
    for yy in (y - 1, y, y + 1):
        for xx in (x - 1, x, x + 1):
            got = list(rows[yy][xx * bpp:xx * bpp + 3])
            if any(abs(g - e) > 3 for g, e in zip(got, want)):
                print("run 2: %s at %d %d is %s, expected %s" % (what, xx, yy, got, want))
                ok = False
                return
x0, y0, x1, y1 = d["health"]
mid = (y0 + y1) // 2
edge = x0 + value * (x1 - x0)
check(int((x0 + edge) / 2), mid, d["fill"], "the health's fill (to %.3f)" % value)
if value < 0.9:
    check(int((edge + x1) / 2), mid, d["back"], "the health's back beyond %.3f" % value)
a, b, c, e = d["mark"]
check((a + c) // 2, (b + e) // 2, d["markColour"], "the mode mark")
tx0, ty0, tx1, ty1 = d["nameBox"]
with open(work + "/name.ppm", "wb") as f:
    f.write(b"P6 %d %d 255\n" % (2 * (tx1 - tx0), 2 * (ty1 - ty0)))
    for yy in range(ty0, ty1):
        f.write(b"".join(bytes(rows[yy][xx * bpp:xx * bpp + 3]) * 2 for xx in range(tx0, tx1)) * 2)
sys.exit(0 if ok else 1)
PY
tesseract "$work/name.ppm" "$work/name" --psm 7 > /dev/null 2>&1
want=$("$python" -c "import json; print(json.load(open('$work/derived.json'))['name'])")
got=$(tr -s ' \n' ' ' < "$work/name.txt" 2>/dev/null | sed 's/^ *//; s/ *$//')
[ "$got" = "$want" ] || { echo "OCR of the boss bar's name: \"$got\", expected \"$want\""; fail=1; }

# Run 3: two kills short of floor 1's count; the fight without the boss stage. Floor 1 is named for
# its boss, so the kill that ends the count turns the panel to the boss's difficulty (the ready effect
# is for floors without one).
required=$("$python" -c "import json; print(json.load(open('$assets/Resources/Config/GameConfig9.json'))['Balance']['KindAmount1'])")
"$python" -c "import json,sys; d=json.load(open(sys.argv[1])); d['runUseCount']=int(sys.argv[2])-2; print(json.dumps(d))" "$template" "$required" | put_save
boss='-console fight -console "enter 1" -console "later 80 phase Fight"'
run 3 -batchmode -frames 900
"$python" - "$work/out3" "$required" <<'PY' || fail=1
import re, sys
out, required = open(sys.argv[1]).read().split("\n"), int(sys.argv[2])
kills, shown, ready, counts = 0, [], [], []
for l in out:
    if re.match(r"^Fight: event 13, .* defeated by Hero 0,", l):
        kills += 1
    m = re.match(r'^HUD: progress panel reads "(.*)", (\d+) of (\d+) kills left, bar to [0-9.]+(?: at once)?, at frame (\d+)$', l)
    if m:
        counts.append((int(m.group(4)), kills, int(m.group(2))))
    m = re.match(r"^HUD: the progress panel shows the difficulty view at frame (\d+)$", l)
    if m:
        shown.append((int(m.group(1)), kills))
    if re.match(r"^HUD: the progress panel's ready effect plays at frame \d+$", l):
        ready.append(l)
# The count reads 2, then 1 after the first kill; the second kill shows the difficulty instead of "none left".
if not shown or shown[0][1] != 2 or ready or [c[2] for c in counts] != [2, 1] or counts[-1][1] != 1:
    print("run 3: the difficulty view shown (frame, hero kills before) %s, ready effects %s, counts (frame, kills, left) %s" % (shown, ready, counts))
    sys.exit(1)
print("run 3: the difficulty view showed at frame %d, on the hero's second kill" % shown[0][0])
PY
exit $fail
