#!/bin/sh
# The scene camera's ambient point through the real program: floor 3, whose preset crypt_deep
# names an ambient effect, is fought (`./orvan run`'s lines, seeded, watched). At its start the
# effect anchor under the scene camera is placed at a random point of the camera's view, at the provider's
# depth beyond the near plane: checked here with our own pinhole arithmetic from the scene
# camera prefab (field of view, near plane), the provider's depth and the run's aspect, against
# the logged camera pose: on the camera's axis plus an offset along world x within half the view's
# width and along world z within half its height. Its draws are its own: a copy of the data
# without the ambient point fights the same fight line by line.
#   player_ambient_point_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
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

cp -r "$assets" "$work/plain" || exit 2
"$python" - "$work/plain/Resources/Prefabs/SceneCamera.prefab.json" <<'PY' || exit 2
import json, sys
prefab = json.load(open(sys.argv[1]))
camera = next(c for c in prefab["components"] if c.get("script") == "Game.SceneCamera")
if "ambientPoint" not in camera:
    sys.exit("the scene camera has no ambient point")
del camera["ambientPoint"]
json.dump(prefab, open(sys.argv[1], "w"), indent=1)
PY
"$databuild" --assets "$work/plain" --out "$work/plain-bundle" > "$work/plain.log" 2>&1 || { cat "$work/plain.log"; echo "the data builder failed"; exit 1; }

fight="-frames 600 -console fight -console \"enter 3\" -console \"later 80 phase Fight\""
mkdir -p "$work/home1" "$work/home2" || exit 2
ORVAN_HOME="$work/home1"
eval "run_checked 1 -batchmode -bundle \"\$work/bundle\" \$screen_args $fight"
ORVAN_HOME="$work/home2"
eval "run_checked 2 -batchmode -bundle \"\$work/plain-bundle\" \$screen_args $fight"
ORVAN_HOME="$work/home"
grep -E "^Effects: (the ambient point|ambient )" "$work/out1"
"$python" - "$work/out1" "$work/out2" "$assets" <<'PY' || fail=1
import json, math, os, re, sys
log, plain, assets = sys.argv[1], sys.argv[2], sys.argv[3]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
prefab = json.load(open(assets + "/Resources/Prefabs/SceneCamera.prefab.json"))
camera = next(c for c in prefab["components"] if c.get("class") == "Camera")
fov, near = camera["field of view"], camera["near clip plane"]
anchor = next(c for c in prefab["children"] if c["m_Name"] == "EffectAnchor")
depth = next(c for c in anchor["components"] if c.get("script") == "Game.CameraViewPointProvider")["depth"]
num = r"(-?[0-9.]+)"
vec = r"\(%s, %s, %s\)" % (num, num, num)
failures = []
lines = [l for l in open(log) if l.startswith("Effects: the ambient point ")]
if len(lines) != 1:
    sys.exit("%d ambient point lines, expected the floor's one" % len(lines))
m = re.match(r"Effects: the ambient point %s from EffectAnchor, the camera at %s turned \(%s, %s, %s, %s\)$" % (vec, vec, num, num, num, num), lines[0])
if not m:
    sys.exit("the ambient point line does not read: " + lines[0])
v = [float(x) for x in m.groups()]
p, c, (qx, qy, qz, qw) = v[0:3], v[3:6], v[6:10]
def rotate(u):
    # q u q*, written out.
    x, y, z = u
    tx, ty, tz = 2 * (qy * z - qz * y), 2 * (qz * x - qx * z), 2 * (qx * y - qy * x)
    return [x + qw * tx + (qy * tz - qz * ty), y + qw * ty + (qz * tx - qx * tz), z + qw * tz + (qx * ty - qy * tx)]
d = near + depth
t = math.tan(math.radians(fov) / 2)
def viewport(u, w):
    r = rotate([(2 * u - 1) * t * W / H * d, (2 * w - 1) * t * d, d])
    return [c[i] + r[i] for i in range(3)]
a, b = viewport(0, 0), viewport(1, 1)
width, height = b[0] - a[0], b[1] - a[1]
centre = viewport(0.5, 0.5)
dx, dy, dz = p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]
print("point %s, centre %s, view %.4f x %.4f, offset (%.4f, %.4f, %.4f)" % (p, [round(x, 4) for x in centre], width, height, dx, dy, dz))
if abs(dy) > 2e-3:
    failures.append("the point is %.4f off the camera's axis in height" % dy)
if abs(dx) > width / 2 + 2e-3 or abs(dz) > abs(height) / 2 + 2e-3:
    failures.append("the point (%.4f, %.4f) beyond the view's half extents (%.4f, %.4f)" % (dx, dz, width / 2, abs(height) / 2))
if abs(dx) < 1e-4 and abs(dz) < 1e-4:
    failures.append("the point is the view's centre: nothing was drawn")
if not any(l.startswith("Effects: ambient FloorMotes on the scene camera") for l in open(log)):
    failures.append("the ambient effect did not play")
def fight(path):
    return [l for l in open(path) if l.startswith("Fight: ")]
x, y = fight(log), fight(plain)
if len(x) < 20:
    failures.append("only %d fight lines" % len(x))
if x != y:
    at = next((i for i, (k, l) in enumerate(zip(x, y)) if k != l), min(len(x), len(y)))
    failures.append("the fight differs without the ambient point from line %d: %s / %s" % (at, x[at:at + 1], y[at:at + 1]))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
exit $fail
