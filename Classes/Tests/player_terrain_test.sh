#!/bin/sh
# The terrain sample through the real player (Assets/Scenes/TerrainSample.scene.json): the
# data builder makes Hills.terrain.json into terrain data, the scene's Terrain component draws
# on it, and Game.TerrainSample reads it back through the script API on its first frame.
# Checked: the asset's grid and size as the description gives them, and every logged height
# equal to the description's sum of sines worked out here in numpy (rounded to the 16-bit
# sample and back), so the builder, the stored layout, the load and the bindings all agree.
#   player_terrain_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
fresh_home
. "$(dirname "$0")/scene_bundle.sh"
"$python" -c "import numpy" > /dev/null 2>&1 || { echo "numpy is needed for the height checks"; exit 77; }
build_scene_bundle Assets/Scenes/TerrainSample.scene
ORVAN_HOME="$work/home" timeout 150 "$player" -bundle "$work/bundle" -frames 4 > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
if grep -q "Exception\|TerrainSample: no terrain data" "$work/out"; then echo "an error in the log"; exit 1; fi
"$python" - "$work/out" "$assets/Resources/Terrains/Hills.terrain.json" <<'PY' || exit 1
import json, re, sys
import numpy as np
log = open(sys.argv[1]).read()
desc = json.load(open(sys.argv[2]))
n = desc["resolution"]; sx, sy, sz = desc["size"]
head = re.search(r"TerrainSample: Hills is (\d+) x (\d+) samples, size \(([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\)", log)
if not head:
    sys.exit("no line naming the terrain's grid and size")
if (int(head.group(1)), int(head.group(2))) != (n, n):
    sys.exit("grid %s x %s, the description says %d" % (head.group(1), head.group(2), n))
if np.abs(np.array([float(head.group(k)) for k in (3, 4, 5)]) - [sx, sy, sz]).max() > 1e-3:
    sys.exit("size %s, the description says %s" % (head.groups()[2:], desc["size"]))
step_x, step_z = sx / (n - 1), sz / (n - 1)
x = np.arange(n)[:, None] * step_x; z = np.arange(n)[None, :] * step_z
h = np.full((n, n), desc["heights"].get("base", 0.0))
for s in desc["heights"]["sines"]:
    h = h + s["amplitude"] * np.sin(s["frequency"][0] * x + s["frequency"][1] * z + s["phase"])
normalized = np.rint(np.clip(h, 0, 1) * 32766) / 32766
rows = re.findall(r"TerrainSample: heights at z (\d+):((?: [-0-9.]+)+)", log)
stride = (n - 1) // 8 if n > 8 else 1
if len(rows) != len(range(0, n, stride)):
    sys.exit("%d height rows logged, expected %d" % (len(rows), len(range(0, n, stride))))
worst = 0.0
for zi, values in rows:
    got = np.array([float(v) for v in values.split()])
    want = normalized[::stride, int(zi)]
    if got.shape != want.shape:
        sys.exit("row z %s has %d values, expected %d" % (zi, got.size, want.size))
    worst = max(worst, float(np.abs(got - want).max()))
if worst > 2e-6:
    sys.exit("heights differ from the description by up to %g" % worst)
print("terrain heights: %d rows match the description (worst %.2g)" % (len(rows), worst))
PY
echo "terrain sample: grid, size and heights as described"
