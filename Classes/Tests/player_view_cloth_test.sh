#!/bin/sh
# Cloth on a character view through the real program: the ranger's model carries a cape, a
# thin box skinned to the spine whose top corners are pinned and whose lower ones may leave
# their skinned place, simulated by the engine's cloth. The hero screen's preview of the
# ranger (a placed save) sets the cape moving as in a menu (logged), and the same frame is
# written from the sample data and from a copy whose cape has no cloth (nothing else is
# changed): the pictures differ, mostly where one of them draws the cape, and every differing pixel
# holds more of the cape's red in one of them (its edges blend into what lies behind).
#   player_view_cloth_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
PYTHONPATH="$(dirname "$0")${PYTHONPATH:+:$PYTHONPATH}"; export PYTHONPATH
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
need_data_builder
need_cipher
fresh_home
build_sample_bundle
fail=0

cp -r "$assets" "$work/still" || exit 2
"$python" - "$work/still/Resources/Characters/ranger.prefab.json" <<'PY' || exit 2
import json, sys
prefab = json.load(open(sys.argv[1]))
cape = next((c for c in prefab["children"] if c.get("m_Name") == "Cape"), None)
if not cape or not any(c.get("class") == "Cloth" for c in cape["components"]):
    sys.exit("the ranger's cape has no cloth")
cape["components"] = [c for c in cape["components"] if c.get("class") != "Cloth"]
json.dump(prefab, open(sys.argv[1], "w"), indent=1)
PY
"$databuild" --assets "$work/still" --out "$work/still-bundle" > "$work/still.log" 2>&1 || { cat "$work/still.log"; echo "the data builder failed"; exit 1; }

run_checked 1 -bundle "$work/bundle" $screen_args -batchmode -frames 30
find_save_folder
save() {
  printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500},
"characters":[{"prototype":"hero_ranger","abilities":[],"abilityIds":[],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
}
# The picture's rectangle in pixels (x0 y0 x1 y1 from the top left).
"$python" - "$assets" > "$work/picture" <<'PY' || exit 1
import json, os, sys
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def load(name):
    return json.load(open(sys.argv[1] + "/Resources/Menus/" + name + ".prefab.json"))
panel = child(load("Window9"), "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
(pmin, pmax) = inside(area, anchors(child(load("Content23"), "Preview")))
print(round(pmin[0] * W), round((1 - pmax[1]) * H), round(pmax[0] * W), round((1 - pmin[1]) * H))
PY
read px0 py0 px1 py1 < "$work/picture"
for n in 2 3; do
  save
  bundle=$work/bundle
  [ "$n" = 3 ] && bundle=$work/still-bundle
  run_checked "$n" -bundle "$bundle" $screen_args -frames 300 -draw-last 4 -screenshot "$work/frame$n.png" -console "later 60 heroes open"
  grep -qF "Hero screen: the preview shows Hero 0" "$work/out$n" || { echo "run $n: the preview did not show the ranger"; fail=1; }
done
grep -qF "Character view: Hero 0's cloth moves as in a menu" "$work/out2" || { grep "cloth" "$work/out2"; echo "run 2: the preview's cloth was not set moving"; fail=1; }
grep -q "cloth moves" "$work/out3" && { echo "run 3: the copy without cloth set cloth moving"; fail=1; }
[ "$fail" -eq 0 ] || exit 1
"$python" - "$work" "$px0" "$py0" "$px1" "$py1" <<'PY' || exit 1
import os, sys
import pngframe
work = sys.argv[1]
x0, y0, x1, y1 = (int(v) for v in sys.argv[2:6])
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def rows(name):
    _, _, bpp, r = pngframe.read_rows("%s/%s.png" % (work, name), (W, H))
    return lambda x, y: tuple(r[y][x * bpp:x * bpp + 3])
a, b = rows("frame2"), rows("frame3")
# Red over green is the cape's alone: the ranger is green, the picture's ground blue-grey.
def red(c):
    return c[0] - c[1]
diff = [(x, y) for y in range(y0, y1) for x in range(x0, x1) if a(x, y) != b(x, y)]
cape = [p for p in diff if red(a(*p)) > 0 or red(b(*p)) > 0]
# A pixel the cape's edge crosses blends it in: more of the cape's red in one picture than in the other.
shared = [p for p in diff if red(a(*p)) != red(b(*p))]
print("the pictures differ in %d pixels, %d of them the cape's in one, %d with more of its red in one" % (len(diff), len(cape), len(shared)))
failures = []
if len(diff) < 20:
    failures.append("the cloth moved %d pixels of the cape" % len(diff))
if 2 * len(cape) < len(diff):
    failures.append("only %d of %d differing pixels are the cape's in one picture" % (len(cape), len(diff)))
if len(shared) != len(diff):
    failures.append("%d differing pixels hold as much of the cape's red in both: %s" % (len(diff) - len(shared), [(p, a(*p), b(*p)) for p in diff if p not in shared][:5]))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
