#!/bin/sh
# The hero's weapon on its model, in the fight and in the hero screen. The sample hero
# starts with sword_iron, whose visual key (the item table's "visuals" cell, part 1) is
# a piece hung on the knight's hand; "item axe_ember 1" then "equip axe_ember" swap it
# for the axe's. Run 1 stops on floor 1 with the sword, run 2 after the swap: on each
# last frame the case projects the piece's logged place through the logged camera pose
# with its own pinhole arithmetic and finds there the colour of the material that the
# item's visual prefab names (both read from the asset files), and not the other
# weapon's. Run 3 opens the hero screen and swaps the weapon while it shows: its preview
# wears the sword, then the axe.
#   player_hero_weapon_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
fail=0
run() {
  n=$1; shift
  mkdir -p "$work/home$n"
  ORVAN_HOME="$work/home$n" timeout 280 "$player" -bundle "$work/bundle" $screen_args "$@" > "$work/out$n" 2>&1
  echo $? > "$work/status$n"
}
run 1 -frames 260 -draw-last 5 -screenshot "$work/frame1.png" -console "enter 1" &
first=$!
run 2 -frames 260 -draw-last 5 -screenshot "$work/frame2.png" -console "enter 1" -console "later 90 item axe_ember 1" -console "later 100 equip axe_ember" &
second=$!
run 3 -batchmode -frames 300 -console "later 100 menu open 9 23" -console "later 200 item axe_ember 1" -console "later 220 equip axe_ember"
wait "$first" "$second"
for n in 1 2 3; do
  [ "$(cat "$work/status$n")" -eq 0 ] || { tail -30 "$work/out$n"; echo "run $n: exit status $(cat "$work/status$n")"; fail=1; }
  check_run_errors "$n"
done
[ "$fail" -eq 0 ] || exit 1
grep -qxF "Equip: Hero 0 puts on axe_ember" "$work/out2" || { echo "run 2: the axe was not put on"; fail=1; }
# Made only when the key changes: one sword, then one axe, nothing else.
worn=$(grep "^Character view: Hero 0 wears " "$work/out2" | tr '\n' '|')
[ "$worn" = "Character view: Hero 0 wears SwordIron on Hand|Character view: Hero 0 wears AxeEmber on Hand|" ] ||
  { echo "run 2 hung: $worn"; fail=1; }
# The hero screen's preview is a view of its own: the sword when it opens, the axe after the swap.
screen=$(sed -n '/^Console: menu open 9 23$/,$p' "$work/out3" | grep "^Character view: Hero 0 wears \|^Equip: " | tr '\n' '|')
[ "$screen" = "Character view: Hero 0 wears SwordIron on Hand|Equip: Hero 0 puts on axe_ember|Character view: Hero 0 wears AxeEmber on Hand|" ] ||
  { echo "run 3, the hero screen: $screen"; fail=1; }
"$python" - "$(dirname "$0")" "$assets" "$work" <<'PY' || fail=1
import json, re, sys
sys.path.insert(0, sys.argv[1])
import pngframe
from floorscene import Floor
W, H = pngframe.screen()
assets, work = sys.argv[2], sys.argv[3]
num = r"(-?[0-9.]+)"
vec = r"\(%s, %s, %s\)" % (num, num, num)
quat = r"\(%s, %s, %s, %s\)" % (num, num, num, num)
# Item -> visual key (part 1) -> prefab -> material -> colour, from the files alone.
keys = {}
for line in open(assets + "/Resources/Config/Items1.tsv"):
    cells = line.rstrip("\n").split("\t")
    if line.startswith("#") or len(cells) < 11:
        continue
    for entry in cells[10].split(";"):
        part, _, key = entry.partition("=")
        if part.strip() == "1":
            keys[cells[0]] = key.strip()
def colour(item):
    prefab = json.load(open(assets + "/Resources/Visuals/%s.prefab.json" % keys[item]))
    renderer = next(c for c in prefab["components"] if c["class"] == "MeshRenderer")
    m = json.load(open(assets + renderer["m_Materials"][0][len("Assets"):]))
    assert m["shader"] == "Unlit/Color", m
    return tuple(round(255 * c) for c in m["properties"]["_Color"][:3])
sword, axe = colour("sword_iron"), colour("axe_ember")
near = lambda u, v: all(abs(i - j) <= 3 for i, j in zip(u, v))
failures = []
for n, item, other in ((1, "sword_iron", axe), (2, "axe_ember", sword)):
    want, key = colour(item), keys[item]
    last = open("%s/out%d" % (work, n)).read().split("Scene views: the last frame", 1)
    if len(last) < 2:
        sys.exit("run %d: no last frame" % n)
    tail = last[1]
    rig = re.search(r"Scene views: \d+ views, rig %s" % vec, tail)
    pose = re.search(r"Scene views: camera rotation %s, field of view %s" % (quat, num), tail)
    pieces = re.findall(r"Scene views: View knight Hero 0 wears (\S+) at %s size %s(, hidden)?$" % (vec, vec), tail, re.M)
    if not rig or not pose or len(pieces) != 1:
        failures.append("run %d: no camera pose or not one piece on the hero: %s" % (n, pieces))
        continue
    name, x, y, z, sx, sy, sz, hidden = pieces[0]
    if name != key or hidden:
        failures.append("run %d: the hero wears %s%s, the item's key is %s" % (n, name, hidden, key))
    floor = Floor(assets, W, H, pose=([float(rig.group(i)) for i in (1, 2, 3)], [float(pose.group(i)) for i in (1, 2, 3, 4)], float(pose.group(5))))
    w, h, bpp, rows = pngframe.read_rows("%s/frame%d.png" % (work, n), (W, H))
    pixel = lambda px, py: tuple(rows[int(round(py))][int(round(px)) * bpp:int(round(px)) * bpp + 3])
    at = [float(x), float(y), float(z)]
    # The middle and points a quarter of the thinnest side around it, inside the piece however it turns.
    r = 0.25 * min(float(sx), float(sz))
    for d in ((0, 0, 0), (r, 0, 0), (-r, 0, 0), (0, r, 0), (0, -r, 0)):
        px, py = floor.to_pixel([at[k] + d[k] for k in range(3)])
        got = pixel(px, py)
        if not near(got, want) or near(got, other):
            failures.append("run %d: at (%.0f, %.0f), on the %s, the frame shows %s, its material is %s" % (n, px, py, key, got, want))
    print("run %d: %s at %s shows %s" % (n, key, at, pixel(*floor.to_pixel(at))))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
exit $fail
