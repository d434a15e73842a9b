#!/bin/sh
# The batching sample through the real player (Assets/Scenes/BatchingSample.scene.json): a
# checkerboard of small rigid meshes, white quads of one material and red cubes of another, seen
# by an orthographic camera over black. Run with dynamic batching on in the build settings and
# off (the settings rewritten). The figures each run must show are worked out here from the
# scene and its meshes: a draw per renderer and the triangles of their meshes either way; with
# batching off a batch per draw, with it on one batch per material (the opaque queue keeps a
# material's renderers together, and every mesh and every material's whole group is under the
# merge limits, checked here too). The two frames must be the same, and each mesh's middle and
# the gaps beside it read the colour the scene gives them at the pixels the camera puts them.
# With "metal" the bundles list Metal first and both runs draw through the Metal stand-in.
#   player_batching_sample_test.sh PLAYER WORKDIR DATABUILD ASSETS [metal]
set -u
player=$1 work=$2 databuild=$3 assets=$4 device=${5:-gles}
. "$(dirname "$0")/player_common.sh"
need_data_builder
fresh_home
. "$(dirname "$0")/scene_bundle.sh"
"$python" -c "import numpy" > /dev/null 2>&1 || { echo "python3 with NumPy (python3-numpy) is needed to compare the frames"; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
if [ "$device" = metal ]; then
  cp -r "$assets" "$work/assets-metal" || exit 2
  "$python" - "$work/assets-metal/ProjectSettings/GlobalGameManagers.json" <<'PY' || exit 2
import json, sys
managers = json.load(open(sys.argv[1]))
managers["BuildSettings"]["m_GraphicsAPIs"] = [16, 11]
json.dump(managers, open(sys.argv[1], "w"), indent=1)
PY
  assets="$work/assets-metal"
  export ORVAN_METAL_STAND_IN=gles
fi
scene=Assets/Scenes/BatchingSample.scene
build_scene_bundle $scene
mkdir -p "$work/unbatched"
cp -r "$work/assets" "$work/unbatched/assets" || exit 2
"$python" - "$work/unbatched/assets/ProjectSettings/GlobalGameManagers.json" <<'PY' || exit 2
import json, sys
managers = json.load(open(sys.argv[1]))
managers["BuildSettings"]["enableDynamicBatching"] = False
json.dump(managers, open(sys.argv[1], "w"), indent=1)
PY
"$databuild" --assets "$work/unbatched/assets" --out "$work/unbatched/bundle" > "$work/unbatched/build.log" 2>&1 ||
  { cat "$work/unbatched/build.log"; echo "the data builder failed (unbatched)"; exit 1; }
for how in batched unbatched; do
  bundle="$work/bundle"
  [ "$how" = unbatched ] && bundle="$work/unbatched/bundle"
  mkdir -p "$work/$how"
  ORVAN_HOME="$work/$how/home" timeout 100 "$player" -bundle "$bundle" $screen_args -frames 4 -screenshot "$work/$how/frame.png" > "$work/$how/out" 2>&1
  status=$?
  cat "$work/$how/out"
  [ "$status" -eq 0 ] || { echo "exit status $status, expected 0 ($how)"; exit 1; }
  grep -qF "first scene \"level0\" loaded ($scene)" "$work/$how/out" || { echo "the batching sample was not the scene loaded ($how)"; exit 1; }
  grep -qF "$(frame_line "$work/$how/frame.png")" "$work/$how/out" || { echo "no frame written ($how)"; exit 1; }
  if [ "$device" = metal ]; then
    grep -qF 'Initializing Metal device caps' "$work/$how/out" || { echo "the run did not draw through Metal ($how)"; exit 1; }
    grep -F 'Metal rule broken' "$work/$how/out" && { echo "the stand-in reported broken Metal rules ($how)"; exit 1; }
  fi
done
"$python" - "$here" "$work/assets" "$work" "$device" <<'PY'
import json, re, sys
sys.path.insert(0, sys.argv[1])
import pngframe
assets, work, device = sys.argv[2], sys.argv[3], sys.argv[4]
# The merge limits of a dynamic batch: a mesh's vertices, and a batch's vertices and indices.
MESH_VERTICES, BATCH_VERTICES, BATCH_INDICES = 300, 65536, 32000
scene = json.load(open(assets + "/Scenes/BatchingSample.scene.json"))
camera, renderers = None, []
for go in scene["gameObjects"]:
    parts = {c["class"]: c for c in go["components"]}
    if "Camera" in parts:
        camera = parts
    elif "MeshRenderer" in parts:
        mesh = json.load(open(assets + parts["MeshFilter"]["m_Mesh"][len("Assets"):]))
        material = parts["MeshRenderer"]["m_Materials"][0]
        colour = json.load(open(assets + material[len("Assets"):]))["properties"]["_Color"]
        renderers.append((go["m_Name"], parts["Transform"], mesh, material, colour))
draws = len(renderers)
triangles = sum(len(m["triangles"]) // 3 for _, _, m, _, _ in renderers)
groups = {}
for _, _, m, material, _ in renderers:
    if len(m["vertices"]) > MESH_VERTICES:
        sys.exit("a mesh of %d vertices is never merged" % len(m["vertices"]))
    v, i = groups.get(material, (0, 0))
    groups[material] = (v + len(m["vertices"]), i + len(m["triangles"]))
for material, (v, i) in groups.items():
    if v >= BATCH_VERTICES or i > BATCH_INDICES:
        sys.exit("%s: %d vertices, %d indices do not fit one batch" % (material, v, i))
expected = {"batched": (draws, len(groups), triangles), "unbatched": (draws, draws, triangles)}
if device == "metal":
    # Metal clears a pass it has already begun with a quad of its own: a draw, a batch and two triangles more.
    expected = {how: (d + 1, b + 1, t + 2) for how, (d, b, t) in expected.items()}
failed = False
for how, want in expected.items():
    text = open("%s/%s/out" % (work, how)).read()
    got = [(int(a), int(b), int(c)) for a, b, c in
           re.findall(r"^orvan-player: last frame drew (\d+) draw calls, (\d+) batches, \d+ set-pass calls, (\d+) triangles$", text, re.M)]
    print("%s: expected %d draw calls, %d batches, %d triangles; the player drew %s" % ((how,) + want + (got,)))
    if got != [want]:
        failed = True
d = pngframe.rgb_differences("%s/unbatched/frame.png" % work, "%s/batched/frame.png" % work)
print("batched against unbatched: %d pixels differ, largest difference %d" % (int((d > 0).sum()), int(d.max())))
if d.max() > 0:
    failed = True
W, H = pngframe.screen()
frame = pngframe.read_array("%s/batched/frame.png" % work, (W, H))
size = camera["Camera"]["orthographic size"]
cx, cy = camera["Transform"]["m_LocalPosition"][:2]
to_pixel = pngframe.ortho_pixel(W, H, size, (cx, cy))
black = [0, 0, 0]
for name, t, m, _, colour in renderers:
    x, y = t["m_LocalPosition"][:2]
    half = 0.5 * t["m_LocalScale"][0]   # both meshes span -0.5 to 0.5
    probes = [((x, y), [round(255 * c) for c in colour[:3]])]
    # A little inside each side, then a little outside it, in the gap to the next mesh.
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        probes.append(((x + dx * (half - 0.05), y + dy * (half - 0.05)), probes[0][1]))
        probes.append(((x + dx * (half + 0.05), y + dy * (half + 0.05)), black))
    for (wx, wy), want in probes:
        px, py = to_pixel(wx, wy)
        got = [int(v) for v in frame[H - 1 - py, px, :3]]
        if got != want:
            print("%s: pixel (%d, %d) from the bottom left reads %s, expected %s" % (name, px, py, got, want))
            failed = True
sys.exit(1 if failed else 0)
PY
[ $? -eq 0 ] || exit 1
echo "batching sample: one batch a material with dynamic batching, one a draw without, the same frame"
