#!/bin/sh
# The hero's animated hand in the floor's drawn frames. The seeded fight is written at two
# frame counts, each twice: from the sample data, and from a copy whose knight (the hero's
# kind) and the weapon pieces it may hold wear a magenta material, so the pixels that differ are
# the hero's body and the sword in its hand (the hand lies inside the sword's piece). Each run logs
# the animators every frame ("Animators: Hero 0 ... hand <x> <y> <z>", its last one the last
# frame's) and, at its end, the scene camera's pose. The hero's right forearm tip, projected
# through that pose by hand (floorscene.Floor), lands on the hero's drawn body in both frames,
# and it is at two places well apart: the figure drawn is the one its animator posed.
#   player_fighters_hand_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
here=$(dirname "$0")
. "$here/player_common.sh"
need_data_builder
need_python3
fresh_home
. "$here/screen_size.sh"
build_sample_bundle
cp -r "$assets" "$work/tinted" || exit 2
python3 - "$work/tinted/Resources" <<'PY' || exit 2
import glob, json, sys
root = sys.argv[1]
paths = [root + "/Materials/Knight.material"]
for prefab in glob.glob(root + "/Visuals/*.prefab.json"):
    for c in json.load(open(prefab))["components"]:
        paths += [root + m[len("Assets/Resources"):] for m in c.get("m_Materials", [])]
for path in paths:
    material = json.load(open(path))
    material["properties"]["_Color"] = [1, 0, 1, 1]
    json.dump(material, open(path, "w"), indent=1)
PY
"$databuild" --assets "$work/tinted" --out "$work/tinted-bundle" > "$work/tinted.log" 2>&1 || { cat "$work/tinted.log"; echo "the data builder failed"; exit 1; }
for frames in 604 613; do
  for run in plain:bundle tinted:tinted-bundle; do
    name=${run%%:*}$frames bundle=${run#*:}
    rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
    set -- -bundle "$work/$bundle" $screen_args -frames $frames -draw-last 2 -screenshot "$work/$name.png" \
      -console "fight" -console "enter 1" -console "later 80 phase Fight"
    n=400
    while [ $n -le $frames ]; do
      set -- "$@" -console "later $n animators"
      n=$((n + 1))
    done
    ORVAN_RANDOM_SEED=7 timeout 250 "$player" "$@" > "$work/$name.out" 2>&1 || { tail -30 "$work/$name.out"; echo "the $name run failed"; exit 1; }
    grep -qF -- "$(frame_line "$work/$name.png")" "$work/$name.out" || { tail -10 "$work/$name.out"; echo "the $name run wrote no frame"; exit 1; }
  done
done
python3 - "$work" "$here" "$assets" <<'PY'
import math, os, re, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from floorscene import Floor
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
num = r"([-\d.]+)"
fail = False
tips = []
for frames in (604, 613):
    rig = q = fov = hand = None
    last = False
    for line in open("%s/plain%d.out" % (work, frames)):
        line = line.rstrip("\n")
        if line == "Scene views: the last frame":
            last = True
        m = re.match(r"Animators: Hero 0 \w+ t [-\d.]+ hand %s %s %s$" % (num, num, num), line)
        if m and not last:
            hand = [float(v) for v in m.groups()]
        m = re.match(r"Scene views: \d+ views, rig \(%s, %s, %s\)" % (num, num, num), line)
        if m and last:
            rig = [float(v) for v in m.groups()]
        m = re.match(r"Scene views: camera rotation \(%s, %s, %s, %s\), field of view %s" % ((num,) * 5), line)
        if m and last:
            q, fov = [float(m.group(i)) for i in (1, 2, 3, 4)], float(m.group(5))
    if hand is None or rig is None or q is None:
        sys.exit("frame %d: no hand or no camera pose logged" % frames)
    tinted = open("%s/tinted%d.out" % (work, frames)).read()
    if not re.search(r"Animators: Hero 0 \w+ t [-\d.]+ hand %.3f %.3f %.3f\n" % tuple(hand), tinted):
        sys.exit("frame %d: the tinted run's hero is elsewhere" % frames)
    floor = Floor(sys.argv[3], W, H, pose=(rig, q, fov))
    tx, ty = floor.to_pixel(hand)
    _, _, bpp, a = pngframe.read_rows("%s/plain%d.png" % (work, frames), (W, H))
    _, _, bpp2, b = pngframe.read_rows("%s/tinted%d.png" % (work, frames), (W, H))
    body = set()
    for y in range(max(0, int(ty) - 40), min(H, int(ty) + 40)):
        for x in range(max(0, int(tx) - 40), min(W, int(tx) + 40)):
            if a[y][x * bpp:x * bpp + 3] != b[y][x * bpp2:x * bpp2 + 3]:
                body.add((x, y))
    near = min((math.hypot(x + 0.5 - tx, y + 0.5 - ty) for x, y in body), default=None)
    print("frame %d: hand %s at pixel (%.1f, %.1f), %d hero pixels about it, the nearest %s away" % (frames, hand, tx, ty, len(body), near))
    if near is None or near > 3:
        print("frame %d: the hand's pixel is not on the hero's drawn body" % frames); fail = True
    tips.append((tx, ty))
apart = math.hypot(tips[0][0] - tips[1][0], tips[0][1] - tips[1][1])
print("the hand moved %.1f pixels" % apart)
if apart < 8:
    print("the hand hardly moves between the two frames"); fail = True
sys.exit(1 if fail else 0)
PY
