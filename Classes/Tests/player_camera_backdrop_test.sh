#!/bin/sh
# The scene camera's distant sprite behind floor 1's fight. A tap walks the hero west, so the
# rig travels; the frame is drawn from the sample data and from a copy whose camera has no
# backdrop. The sprite is placed at the floor's start unshifted, and at the last frame stands
# its distance in front of the logged camera, shifted against the rig's travel by the
# prefab's parallax (worked out here from the logged places). A third copy gives the sprite
# another colour: inside the sprite's rectangle (its corners projected by hand through the
# logged pose), wherever the bare frame shows the clear colour and nothing of the HUD covers it
# (the two coloured frames differ), each coloured frame shows its sheet colour; outside it all
# three frames agree, and its lower edge lies on the projected row. The HUD stays on top: the menu state's top is
# 0 and tesseract reads the floor label above the sprite.
#   player_camera_backdrop_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
here=$(dirname "$0")
. "$here/player_common.sh"
sample_case python3 tesseract
for copy in bare tinted; do
  rm -rf "$work/$copy" && cp -r "$assets" "$work/$copy" || exit 2
  python3 - "$work/$copy/Resources" "$copy" <<'PY' || exit 2
import json, sys
root, copy = sys.argv[1], sys.argv[2]
if copy == "bare":
    path = root + "/Prefabs/SceneCamera.prefab.json"
    camera = json.load(open(path))
    camera["components"] = [c for c in camera["components"] if c.get("script") != "Game.CameraBackdrop"]
    json.dump(camera, open(path, "w"), indent=1)
else:
    path = root + "/Sheets/World.sheet.json"
    sheet = json.load(open(path))
    next(s for s in sheet["sprites"] if s["name"] == "backdrop")["colour"] = [0.2, 0.7, 0.3, 1]
    json.dump(sheet, open(path, "w"), indent=1)
PY
  "$databuild" --assets "$work/$copy" --out "$work/$copy-bundle" > "$work/$copy.log" 2>&1 || { cat "$work/$copy.log"; echo "the data builder failed on the $copy copy"; exit 1; }
done
# The tap at window point (46.5, 276.5) is the ground at (-4.8, 0, -1.5) under the camera's
# pose when the fight starts: the hero walks there and the rig follows it.
python3 - "$work" <<'PY' || exit 2
import json, sys
tap = [{"after": "Console: phase Fight", "frame": 20, "do": "touchBegan", "id": 2, "x": 46.5, "y": 276.5},
       {"after": "Console: phase Fight", "frame": 22, "do": "touchEnded", "id": 2, "x": 46.5, "y": 276.5}]
json.dump({"events": tap}, open(sys.argv[1] + "/tap.json", "w"))
PY
n=1
for run in shown:bundle bare:bare-bundle tinted:tinted-bundle; do
  name=${run%%:*} bundle=${run#*:}
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  run_checked $n -bundle "$work/$bundle" $screen_args -frames 505 -draw-last 2 -screenshot "$work/$name.png" -scenario "$work/tap.json" \
    -console "fight" -console "enter 1" -console "later 150 phase Fight" -console "later 450 menu state"
  cp "$work/out$n" "$work/$name.out"
  grep -qF -- "$(frame_line "$work/$name.png")" "$work/$name.out" || { tail -10 "$work/$name.out"; echo "the $name run wrote no frame"; exit 1; }
  grep -qF "Menus: top 0 content 0 busy false" "$work/$name.out" || { grep "^Menus: top" "$work/$name.out"; echo "the $name run has a menu on top"; fail=1; }
  n=$((n + 1))
done
grep -q "^Camera backdrop: " "$work/bare.out" && { grep "^Camera backdrop: " "$work/bare.out"; echo "a camera without a backdrop logs one"; fail=1; }
python3 - "$work" "$here" "$assets" <<'PY' || fail=1
import json, math, os, re, subprocess, sys
work, here, assets = sys.argv[1], sys.argv[2], sys.argv[3]
sys.path.insert(0, here)
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
num = r"([-\d.]+)"
line = r"Camera backdrop: at \(%s, %s, %s\), scale %s, shift \(%s, %s\), camera at \(%s, %s, %s\), (shown|hidden)$" % ((num,) * 9)
out = open(work + "/shown.out").read()
tail = out[out.index("Scene views: the last frame"):]
placed = [m for m in re.finditer(line, out[:out.index("Scene views: the last frame")], re.M)]
if len(placed) != 1:
    sys.exit("the sprite was placed %d times as the floor began, not once" % len(placed))
first = [float(v) for v in placed[0].groups()[:9]]
if first[4:6] != [0.0, 0.0] or placed[0].group(10) != "shown":
    sys.exit("at the floor's start the sprite is %s, not unshifted and shown" % placed[0].group(0))
last_m = re.search(line, tail, re.M)
if not last_m:
    sys.exit("the last frame logs no camera backdrop")
last = [float(v) for v in last_m.groups()[:9]]
rig = [float(v) for v in re.search(r"Scene views: \d+ views, rig \(%s, %s, %s\)" % (num, num, num), tail).groups()]
m = re.search(r"Scene views: camera rotation \(%s, %s, %s, %s\), field of view %s" % ((num,) * 5), tail)
q, fov = [float(m.group(i)) for i in (1, 2, 3, 4)], float(m.group(5))
prefab = json.load(open(assets + "/Resources/Prefabs/SceneCamera.prefab.json"))
backdrop = next(c for c in prefab["components"] if c.get("script") == "Game.CameraBackdrop")
far = next(c for c in prefab["components"] if c["class"] == "Camera")
# The game's far plane by tier is not in the prefab: the logged scale tells how far in it came.
depth = backdrop["distance"] * last[3] / backdrop["scale"]
travel = [last[6 + i] - first[6 + i] for i in range(3)]
if abs(travel[0]) < 1:
    sys.exit("the camera travelled only %.3f along x; the case needs it to move" % travel[0])
want_shift = (-backdrop["parallax"] * travel[0], -backdrop["parallax"] * travel[2])
if any(abs(a - b) > 2e-3 for a, b in zip(last[4:6], want_shift)):
    sys.exit("the sprite is shifted %s, not %s (the parallax %.2f of the travel %s)" % (last[4:6], want_shift, backdrop["parallax"], travel))
def rotate(q, v):
    x, y, z, w = q
    u = (x, y, z)
    cross = lambda a, b: (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
    t = [2 * c for c in cross(u, v)]
    c2 = cross(u, t)
    return tuple(v[i] + w * t[i] + c2[i] for i in range(3))
right, up, fwd = rotate(q, (1, 0, 0)), rotate(q, (0, 1, 0)), rotate(q, (0, 0, 1))
centre = [rig[i] + last[4] * right[i] + last[5] * up[i] + depth * fwd[i] for i in range(3)]
if any(abs(a - b) > 5e-3 for a, b in zip(centre, last[:3])):
    sys.exit("the sprite stands at %s, not %s (its distance before the logged camera)" % (last[:3], [round(c, 4) for c in centre]))
# The sprite's rectangle: its sheet size at 100 pixels a unit, by its scale, facing the camera.
sheet = json.load(open(assets + "/Resources/Sheets/World.sheet.json"))
name = backdrop["sprite"].split("/")[-1]
sprite = next(s for s in sheet["sprites"] if s["name"] == name)
colour = tuple(round(255 * c) for c in sprite["colour"][:3])
half_w, half_h = sprite["size"][0] / 200.0 * last[3], sprite["size"][1] / 200.0 * last[3]
tan_half = math.tan(math.radians(fov) / 2)
def to_pixel(p):
    d = [p[i] - rig[i] for i in range(3)]
    z = sum(d[i] * fwd[i] for i in range(3))
    x = sum(d[i] * right[i] for i in range(3)) / (z * tan_half * W / H)
    y = sum(d[i] * up[i] for i in range(3)) / (z * tan_half)
    return (x + 1) / 2 * W, (1 - y) / 2 * H
corners = [to_pixel([centre[i] + sx * half_w * right[i] + sy * half_h * up[i] for i in range(3)]) for sx in (-1, 1) for sy in (-1, 1)]
x0, x1 = min(c[0] for c in corners), max(c[0] for c in corners)
y0, y1 = min(c[1] for c in corners), max(c[1] for c in corners)
clear = tuple(round(255 * far["m_BackGroundColor"][k]) for k in "rgb")
frames = {}
for run in ("shown", "bare", "tinted"):
    _, _, bpp, rows = pngframe.read_rows("%s/%s.png" % (work, run), (W, H))
    frames[run] = lambda x, y, rows=rows, bpp=bpp: tuple(rows[y][x * bpp:x * bpp + 3])
tinted = (51, 178, 76)
near = lambda a, b, t: max(abs(i - j) for i, j in zip(a, b)) <= t
inside = seen = right_colour = outside = agree = 0
for y in range(H):
    for x in range(W):
        bare, shown, other = frames["bare"](x, y), frames["shown"](x, y), frames["tinted"](x, y)
        if x0 + 2 <= x <= x1 - 2 and y0 + 2 <= y <= y1 - 2:
            if near(bare, clear, 1):
                inside += 1
                if not near(shown, other, 12):
                    seen += 1
                    right_colour += near(shown, colour, 3) and near(other, tinted, 3)
        elif not (x0 - 2 <= x <= x1 + 2 and y0 - 2 <= y <= y1 + 2):
            outside += 1
            agree += near(shown, bare, 2) and near(other, bare, 2)
if inside < 5000 or seen < 0.8 * inside:
    sys.exit("of the %d clear pixels of the sprite's rectangle %s, the sprite shows at only %d" % (inside, (x0, y0, x1, y1), seen))
if right_colour < 0.995 * seen:
    sys.exit("only %d of the %d pixels where the sprite shows have its colours %s and %s" % (right_colour, seen, colour, tinted))
if agree < 0.995 * outside:
    sys.exit("only %d of the %d pixels outside the sprite's rectangle match the bare frame" % (agree, outside))
# Its lower edge, down a column clear of the HUD and the floor.
column = next((x for x in range(max(0, int(x0) + 4), min(W, int(x1) - 4)) if all(near(frames["bare"](x, y), clear, 1) for y in range(int(y1) - 30, min(H, int(y1) + 30)))), None)
if column is None:
    sys.exit("no column shows the clear colour about the sprite's lower edge (row %.1f)" % y1)
edge = max(y for y in range(int(y1) - 30, min(H, int(y1) + 30)) if near(frames["shown"](column, y), colour, 3)) + 1
if abs(edge - y1) > 2:
    sys.exit("the sprite ends at row %d in column %d, its rectangle at %.1f" % (edge, column, y1))
# The floor label reads over the HUD's panel, the sprite beneath.
lx0, lx1, ly0, ly1 = int(W * 0.35), int(W * 0.70), int(H * 0.035), int(H * 0.07)
_, _, bpp, rows = pngframe.read_rows(work + "/shown.png", (W, H))
crop = pngframe.crop_rgb(rows, H, bpp, lx0, H - 1 - ly1, lx1 - lx0 + 1, ly1 - ly0 + 1)
pngframe.write_png(work + "/label.png", lx1 - lx0 + 1, ly1 - ly0 + 1, crop)
read = subprocess.run(["tesseract", work + "/label.png", "-", "--psm", "7"], capture_output=True, text=True).stdout.strip()
if "FLOOR 1" not in read:
    sys.exit("tesseract reads %r over the sprite, not the floor label" % read)
print("sprite at %s, shift %s for travel %s; rectangle %s; %d clear pixels inside, the sprite at %d, %d right; lower edge %d (%.1f) in column %d; label %r" %
      (last[:3], last[4:6], [round(t, 4) for t in travel], [round(v, 1) for v in (x0, y0, x1, y1)], inside, seen, right_colour, edge, y1, column, read))
PY
exit $fail
