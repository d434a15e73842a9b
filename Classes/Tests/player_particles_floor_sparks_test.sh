#!/bin/sh
# The floor's hit sparks in a frame of the real program. Each hit of the seeded fight plays a
# HitSparks (additive, start colour (1, 0.85, 0.3)) on the side of the struck model the camera
# sees, off the floor; the frame a few refreshes after its eighth hit is written
# twice: from the sample data, and from a copy whose HitSparks renderer is switched off (the
# systems still run, so the fight and every other effect stay the same). The pixels that
# differ are the sparks: well over a hundred (born at the feet, inside the model, they drew
# about 30), each brighter, blue gaining least (the
# spark colour added), all about the hit position projected through the camera pose the
# game logs at its last frame (floorscene.Floor).
#   player_particles_floor_sparks_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
here=$(dirname "$0")
. "$here/player_common.sh"
need_data_builder
need_python3
fresh_home
. "$here/screen_size.sh"
build_sample_bundle
cp -r "$assets" "$work/unsparked" || exit 2
python3 - "$work/unsparked/Resources/Effects/HitSparks.prefab.json" <<'PY' || exit 2
import json, sys
prefab = json.load(open(sys.argv[1]))
renderer = next(c for c in prefab["components"] if c["class"] == "ParticleSystemRenderer")
renderer["m_Enabled"] = 0
json.dump(prefab, open(sys.argv[1], "w"), indent=1)
PY
"$databuild" --assets "$work/unsparked" --out "$work/unsparked-bundle" > "$work/unsparked.log" 2>&1 || { cat "$work/unsparked.log"; echo "the data builder failed"; exit 1; }
for run in sparks:bundle plain:unsparked-bundle; do
  name=${run%%:*} bundle=${run#*:}
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  ORVAN_RANDOM_SEED=7 timeout 250 "$player" -bundle "$work/$bundle" $screen_args -frames 568 -draw-last 10 -screenshot "$work/$name.png" \
    -console "fight" -console "enter 1" -console "later 80 phase Fight" > "$work/$name.out" 2>&1 ||
    { tail -30 "$work/$name.out"; echo "the $name run failed"; exit 1; }
  grep -qF -- "$(frame_line "$work/$name.png")" "$work/$name.out" || { tail -10 "$work/$name.out"; echo "the $name run wrote no frame"; exit 1; }
done
python3 - "$work" "$here" "$assets" <<'PY'
import math, os, re, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from floorscene import Floor
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
num = r"([-\d.]+)"
rig = q = fov = None
hits = []
for line in open(work + "/sparks.out"):
    m = re.match(r"Floor effects: HitSparks at \(%s, %s, %s\) has 12 particles$" % (num, num, num), line)
    if m:
        hits.append([float(v) for v in m.groups()])
    m = re.match(r"Scene views: \d+ views, rig \(%s, %s, %s\)" % (num, num, num), line)
    if m:
        rig = [float(v) for v in m.groups()]
    m = re.match(r"Scene views: camera rotation \(%s, %s, %s, %s\), field of view %s" % ((num,) * 5), line)
    if m:
        q, fov = [float(m.group(i)) for i in (1, 2, 3, 4)], float(m.group(5))
if not hits or rig is None or q is None:
    sys.exit("no hit sparks played (%d) or no camera pose logged" % len(hits))
if open(work + "/plain.out").read().count(" has 12 particles") != len(hits):
    sys.exit("the run without drawn sparks played other effects")
floor = Floor(sys.argv[3], W, H, pose=(rig, q, fov))
centres = [floor.to_pixel(p) for p in hits]
_, _, bpp, lit = pngframe.read_rows(work + "/sparks.png", (W, H))
_, _, bpp2, plain = pngframe.read_rows(work + "/plain.png", (W, H))
changed, wrong, away = 0, [], []
for y in range(H):
    for x in range(W):
        p, b = lit[y][x * bpp:x * bpp + 3], plain[y][x * bpp2:x * bpp2 + 3]
        if p == b:
            continue
        changed += 1
        d = [p[i] - b[i] for i in range(3)]
        # Added light never darkens, and the spark colour's blue is its smallest share
        # (where red or green reached white, blue may still gain more).
        if not (min(d) >= 0 and (p[1] == 255 or d[2] <= d[1]) and (p[0] == 255 or d[2] <= d[0])):
            wrong.append(((x, y), d))
        # A spark lives at most half a second and leaves at up to 4 units a second.
        if not any(math.hypot(x - cx, y - cy) < 120 for cx, cy in centres):
            away.append((x, y))
print("hits %s projected to %s: %d pixels drawn by the sparks" % (hits, [(round(a), round(b)) for a, b in centres], changed))
fail = False
if changed < 150:
    print("the sparks drew %d pixels" % changed); fail = True
low = [p for p in hits if p[1] < 0.3]
if low:
    print("sparks born on the floor, inside the struck model: %s" % low); fail = True
if wrong:
    print("%d changed pixels are not the spark colour added: %s" % (len(wrong), wrong[:5])); fail = True
if away:
    print("%d changed pixels away from every hit: %s" % (len(away), away[:5])); fail = True
sys.exit(1 if fail else 0)
PY
