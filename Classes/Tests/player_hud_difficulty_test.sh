#!/bin/sh
# The HUD progress panel's difficulty view through the real program, on a placed save whose
# hero has made all the kills floor 1 asks, over floor 1's fight:
#   - run 1: the panel rates the floor's boss once as the floor is bound, with one of the four
#     ratings, named as the English table names that rating's look (in lower case), and it
#     settles once on floor 1 as the fight begins;
#   - run 2, the same run drawn and stopped in the fight once the floor's banner is gone: `menu state` logs top 0,
#     tesseract reads the name where the prefab's anchors put it, and the icon's centre is
#     the look's sheet sprite colour times the look's tint (the HUD's canvas is over the play
#     field; the pulse's echoes stay behind the icon).
#   player_hud_difficulty_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
fight='-console fight -console "enter 1" -console "later 80 phase Fight"'
run() { n=$1; shift; eval run_on_placed_save "$n" -bundle "\"\$work/bundle\"" $screen_args "$@" "$fight"; }
required=$("$python" -c "import json; print(json.load(open('$assets/Resources/Config/GameConfig9.json'))['Balance']['KindAmount1'])")
place() { "$python" -c "import json,sys; d=json.load(open(sys.argv[1])); d['runUseCount']=int(sys.argv[2]); print(json.dumps(d))" "$template" "$required" | put_save; }
make_save_folder

# What the data says: each rating's look (its English name, its icon's colour) and the view's rectangles.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
content = child(hud, "Content")
progress = child(content, "Progress")
view = child(progress, "DifficultyView")
box = inside(inside(anchors(content), anchors(progress)), anchors(view))
icon, name = inside(box, anchors(child(view, "Icon"))), inside(box, anchors(child(view, "Name")))
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/HudSheet.sheet.json"))["sprites"]}
texts = json.load(open(assets + "/Resources/Localization/en.json"))
looks = {}
for node in child(view, "Ratings")["children"]:
    e = next(c for c in node["components"] if c.get("script") == "Game.HudDifficultyEntry")
    sprite = sheet[e["Icon"].split("/")[-1]]
    looks[e["Key"]] = {"name": texts[e["NameKey"]].lower(),
                       "colour": [round(255 * sprite["colour"][k] * e["Colour"]["rgb"[k]]) for k in range(3)]}
assert len(looks) == 4, looks
px = lambda r: [int(r[0][0] * W), int((1 - r[1][1]) * H), int(r[1][0] * W), int((1 - r[0][1]) * H)]
json.dump({"looks": looks, "icon": px(icon), "name": px(name)}, open(work + "/derived.json", "w"))
PY

# Run 1: the fight with no kills left; the rating and the frame to stop in.
place
run 1 -batchmode -frames 400
got=$("$python" - "$work/out1" "$work/derived.json" <<'PY'
import json, re, sys
out, d = open(sys.argv[1]).read().split("\n"), json.load(open(sys.argv[2]))
rated = [re.match(r'^HUD: the progress panel rates the boss (\S+) \("(.*)"\) at frame (\d+)$', l) for l in out]
rated = [m for m in rated if m]
settled = [l for l in out if re.match(r"^HUD: the progress panel settles on floor 1 at frame \d+$", l)]
ok = True
if len(rated) != 1:
    print("run 1: the rating lines: %s" % [m.group(0) for m in rated], file=sys.stderr)
    sys.exit(1)
key, name = rated[0].group(1), rated[0].group(2)
if key not in d["looks"] or d["looks"][key]["name"] != name:
    print("run 1: rated %s as \"%s\"; the looks are %s" % (key, name, d["looks"]), file=sys.stderr)
    ok = False
if len(settled) != 1:
    print("run 1: the settling lines: %s" % settled, file=sys.stderr)
    sys.exit(1)
# The view shows from the fight on (the panel settles then); the frame is taken once the floor's banner is gone.
frame = int(settled[0].split()[-1]) + 60
for l in out:
    m = re.match(r"^Banner: hidden at frame (\d+)$", l)
    if m:
        frame = max(frame, int(m.group(1)) + 30)
if any("progress panel has no difficulty entry" in l for l in out):
    print("run 1: a rating without a look", file=sys.stderr)
    ok = False
print("%s %d %s" % (key, frame, "ok" if ok else "bad"))
PY
) || { fail=1; got=""; }
echo "run 1: $got"
case "$got" in *bad) fail=1 ;; esac
set -- $got
[ $# -eq 3 ] || exit 1
rating=$1 frame=$2

# Run 2: stopped in that frame (the player runs 3 frames beyond -frames); the menus' state asked before it.
place
state="-console \"later $((frame - 150)) menu state\""
run 2 -frames $((frame - 3)) -draw-last 10 '-screenshot "$work/difficulty.png"' "$state"
grep -q "^HUD: the progress panel rates the boss $rating " "$work/out2" || { echo "run 2: not rated $rating"; fail=1; }
grep -q "^Menus: top 0 " "$work/out2" || { echo "run 2: the menu state is not top 0:"; grep "^Menus: top" "$work/out2"; fail=1; }
"$python" - "$work" "$(dirname "$0")" "$rating" <<'PY' || fail=1
import os
import json, sys
work, key = sys.argv[1], sys.argv[3]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
d = json.load(open(work + "/derived.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/difficulty.png", (W, H))
tx0, ty0, tx1, ty1 = d["name"]
with open(work + "/name.ppm", "wb") as f:
    f.write(b"P6 %d %d 255\n" % (2 * (tx1 - tx0), 2 * (ty1 - ty0)))
    for yy in range(ty0, ty1):
        f.write(b"".join(bytes(rows[yy][xx * bpp:xx * bpp + 3]) * 2 for xx in range(tx0, tx1)) * 2)
x0, y0, x1, y1 = d["icon"]
want = d["looks"][key]["colour"]
bad = [(x, y, list(rows[y][x * bpp:x * bpp + 3])) for y in range((y0 + y1) // 2 - 2, (y0 + y1) // 2 + 3) for x in range((x0 + x1) // 2 - 2, (x0 + x1) // 2 + 3)
       if any(abs(g - e) > 3 for g, e in zip(rows[y][x * bpp:x * bpp + 3], want))]
if bad:
    print("run 2: the icon's centre is not %s: %s" % (want, bad[:3]))
    sys.exit(1)
PY
tesseract "$work/name.ppm" "$work/name" --psm 7 > /dev/null 2>&1
want=$("$python" -c "import json; print(json.load(open('$work/derived.json'))['looks']['$rating']['name'])")
ocr=$(tr -s ' \n' ' ' < "$work/name.txt" 2>/dev/null | sed 's/^ *//; s/ *$//')
[ "$ocr" = "$want" ] || { echo "OCR of the difficulty's name: \"$ocr\", expected \"$want\""; fail=1; }
[ $fail -eq 0 ] && echo "the boss of floor 1 rates $rating, read as \"$ocr\""
exit $fail
