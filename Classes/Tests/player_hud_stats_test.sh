#!/bin/sh
# The HUD's statistics panel through the real program, over floor 1's fight:
#   - run 1, on a save whose settings switched the panel on: it shows with the side
#     buttons, and each reading (every 2 s) splits its total as the fight's own lines
#     split the heroes' damage so far (plain hits, abilities, companions), with the
#     coins in the same proportion to it (the meter's rates share one time base inside
#     its half-minute window); tesseract reads the last total in the drawn frame, where
#     the prefab's anchors put it;
#   - run 2, on the plain save (the switch off): the panel never shows.
#   player_hud_stats_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
placed_fight_case

"$python" - "$assets" "$work" <<'PY' || exit 1
import json, sys
from prefabanchors import anchors, child, hud_prefab, inside
assets, work = sys.argv[1], sys.argv[2]
W, H, hud, content = hud_prefab(assets)
side = child(content, "SideButtons")
stats = child(side, "Stats")
root = child(stats, "Root")
box = inside(inside(inside(anchors(content), anchors(side)), anchors(stats)), anchors(root))
total = inside(box, anchors(child(root, "Total")))
px = lambda r: [int(r[0][0] * W), int((1 - r[1][1]) * H), int(r[1][0] * W), int((1 - r[0][1]) * H)]
json.dump(px(total), open(work + "/total.json", "w"))
PY

# Run 1: the switch on, 900 frames drawn (its frame is the last).
"$python" -c "import json,sys; d=json.load(open(sys.argv[1])); d['ShowHudPanel']=True; print(json.dumps(d))" "$template" | put_save
run 1 -frames 900 -draw-last 10 -screenshot "$work/stats.png"
expect 1 "HUD: statistics panel shown at frame "
"$python" - "$work/out1" "$work/expected.txt" <<'PY' || fail=1
import re, sys
out = open(sys.argv[1]).read().split("\n")
def number(text):
    m = re.match(r"^([0-9.]+)([A-Za-z]*)$", text)
    scale = {"": 1, "K": 1e3, "M": 1e6, "B": 1e9}.get(m.group(2)) if m else None
    if scale is None:
        sys.exit("not a number the panel writes: %s" % text)
    return float(m.group(1)) * scale
sums, readings, ok = [0.0, 0.0, 0.0, 0.0], 0, True
fighting = False
for l in out:
    if l.startswith("Console: phase Fight"):
        fighting = True
    m = re.match(r"^Fight: event 16, (Hero 0|\$\S+) hits .* for ([-0-9.e+]+)(.*)$", l)
    if m:
        sums[2 if m.group(1) != "Hero 0" else 1 if ", ability " in m.group(3) else 0] += float(m.group(2))
    m = re.match(r"^Fight: event 37, Coins [-0-9.e+]* asked, ([-0-9.e+]+) applied$", l)
    if m and fighting and float(m.group(1)) > 0:
        sums[3] += float(m.group(1))
    m = re.match(r'^HUD: statistics panel reads "(.*)", "(.*) / (.*) / (.*)" and "(.*)" at frame (\d+)$', l)
    if not m:
        continue
    total, parts, coins = number(m.group(1)), [number(m.group(k)) for k in (2, 3, 4)], number(m.group(5))
    damage = sum(sums[:3])
    readings += 1
    last = m.group(1)
    if damage <= 0:
        if total != 0:
            print("a reading of %s before any hit: %s" % (m.group(1), l))
            ok = False
        continue
    # Each shown figure is rounded (to a unit below a thousand, three figures above).
    slack = lambda v: 0.51 + 0.006 * v
    for k, (shown, part) in enumerate(zip(parts + [coins], sums)):
        want = total * part / damage
        if abs(shown - want) > slack(total) + slack(shown):
            print("reading at frame %s: figure %d is %s, the lines' share of %s is %.2f (sums %s): %s" % (m.group(6), k, shown, m.group(1), want, sums, l))
            ok = False
if readings < 3:
    print("fewer than three readings")
    ok = False
elif sum(sums[:3]) <= 0:
    print("no hit by the heroes in the run")
    ok = False
else:
    open(sys.argv[2], "w").write(last + "\n")
print("%d readings, damage by source %s, coins %s" % (readings, sums[:3], sums[3]))
sys.exit(0 if ok else 1)
PY
"$python" - "$work" "$(dirname "$0")" <<'PY' || fail=1
import os
import json, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/stats.png", (W, H))
x0, y0, x1, y1 = json.load(open(work + "/total.json"))
with open(work + "/total.ppm", "wb") as f:
    f.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
    for y in range(y0, y1):
        f.write(b"".join(bytes(rows[y][x * bpp:x * bpp + 3]) * 3 for x in range(x0, x1)) * 3)
PY
tesseract "$work/total.ppm" "$work/total" --psm 7 > /dev/null 2>&1
want=$(cat "$work/expected.txt" 2>/dev/null)
got=$(tr -s ' \n' ' ' < "$work/total.txt" 2>/dev/null | sed 's/^ *//; s/ *$//')
[ -n "$want" ] && [ "$got" = "$want" ] || { echo "OCR of the panel's total: \"$got\", its last reading \"$want\""; fail=1; }

# Run 2: the plain save, the switch off.
put_save < "$template"
run 2 -batchmode -frames 600
[ "$(count 2 "HUD: statistics panel")" -eq 0 ] || { grep "HUD: statistics panel" "$work/out2" | head -3; echo "run 2: the panel showed with the switch off"; fail=1; }
exit $fail
