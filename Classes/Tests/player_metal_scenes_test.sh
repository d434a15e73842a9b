#!/bin/sh
# Every sample scene through the project's Metal stand-in (ORVAN_METAL_STAND_IN=gles, a
# bundle listing Metal first) against the same bundle through the OpenGL ES back end
# (where the stand-in is off, Metal is not found and [11] is taken): each Metal frame is
# within 3/255 a channel of the OpenGL ES frame, at most 0.5 % of the pixels beyond (the
# anti-aliased edges of the two resolves; the terrain sample: 0.5 % off its edges, 2 % in all),
# and the stand-in reports no broken Metal rule.
# The scenes are every Assets/Scenes/*.scene.json but those named in SKIP (space-separated), drawn
# at the portrait screen (screen_size.sh).
#   player_metal_scenes_test.sh PLAYER WORKDIR DATABUILD ASSETS [SKIP]
set -u
player=$1 work=$2 databuild=$3 assets=$4 skip=${5:-}
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
. "$(dirname "$0")/checker_python.sh"
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
"$python" -c "import numpy" > /dev/null 2>&1 || { echo "python3 with NumPy (python3-numpy) is needed to compare the frames"; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work" || exit 2
fail=0
count=0
names=""
for file in "$assets"/Scenes/*.scene.json; do
  name=$(basename "$file" .scene.json)
  case " $skip " in *" $name "*) echo "$name: skipped"; continue ;; esac
  names="$names $name"
done
# One bundle lists every scene; each is played in its turn and must say it loaded.
cp -r "$assets" "$work/assets" || exit 2
"$python" - "$work/assets/ProjectSettings/GlobalGameManagers.json" $names <<'PY' || exit 2
import json, sys
path, names = sys.argv[1], sys.argv[2:]
managers = json.load(open(path))
managers["BuildSettings"]["m_GraphicsAPIs"] = [16, 11]
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/%s.scene" % n for n in names]
json.dump(managers, open(path, "w"), indent=1)
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }
# A start a device for every scene but those named below, loaded one after another in the bundle's
# order (-scene-list): each draws its six frames, then the next is loaded in its place. The
# output is split by scene for the checks of its own frames. On the virtual clock a frame commits
# the GI step it queued, so a loaded machine draws the same frames.
# Started on their own: scenes that leave something behind a scene change would keep (the webcam's
# authorization window, the game's objects kept across loads, the sandbox's status bar).
alone="AuthorizationSample Boot Dungeon Floor1 UiSandbox"
series="" starts=""
for name in $names; do
  case " $alone " in *" $name "*) starts="$starts $name" ;; *) series="$series $name" ;; esac
done
starts="series $starts"
for how in gles metal; do
  for start in $starts; do
    if [ "$start" = series ]; then members=$series; else members=$start; fi
    : > "$work/$how-$start.list"
    parts=""
    for name in $members; do
      mkdir -p "$work/$name" || exit 2
      echo "Assets/Scenes/$name.scene $work/$name/$how.png" >> "$work/$how-$start.list"
      parts="$parts $work/$name/$how.out"
    done
    out="$work/$how-$start.out" size=$(echo $members | wc -w)
    rm -rf "$work/home-$how-$start" && mkdir -p "$work/home-$how-$start"
    if [ "$how" = metal ]; then
      # -force-gfx-mt: the recording device's worker even on one processor, which keeps it on the main thread.
      ORVAN_HOME="$work/home-$how-$start" ORVAN_METAL_STAND_IN=gles timeout $((150 + 20 * size)) "$player" -force-gfx-mt -bundle "$work/bundle" -scene-list "$work/$how-$start.list" $screen_args -frames 6 > "$out" 2>&1
    else
      ORVAN_HOME="$work/home-$how-$start" timeout $((100 + 20 * size)) "$player" -bundle "$work/bundle" -scene-list "$work/$how-$start.list" $screen_args -frames 6 > "$out" 2>&1
    fi
    status=$?
    [ "$status" -eq 0 ] || { cat "$out"; echo "$how-$start: exit status $status, expected 0"; fail=1; }
    split_scene_series "$out" $parts
    if [ "$how" = metal ]; then
      grep -qF 'Initializing Metal device caps' "$out" || { echo "$start: the stand-in's run did not select Metal"; fail=1; }
    else
      grep -qF 'Initializing Metal device caps' "$out" && { echo "$start: the run without the stand-in selected Metal"; fail=1; }
    fi
  done
done
count=0
for name in $names; do
  scene="Assets/Scenes/$name.scene" level="level$count"
  count=$((count + 1))
  dir="$work/$name"
  # A one-pass loop: a scene whose run failed leaves it before its frames are compared.
  for pair in once; do
    ok=1
    for how in gles metal; do
      out="$dir/$how.out" png="$dir/$how.png"
      grep -qE "scene [0-9]+ of [0-9]+ \"$level\" loaded \($scene\)" "$out" 2>/dev/null || { echo "$name/$how: $scene was not the scene loaded"; fail=1; ok=0; }
      grep -qF "$(frame_line "$png")" "$out" 2>/dev/null || { echo "$name/$how: no frame written"; fail=1; ok=0; }
      grep -F "OpenGLES error" "$out" 2>/dev/null && { echo "$name/$how: a GL error"; fail=1; ok=0; }
      # A scene found by another build index than its own would miss its lighting data.
      grep -F "Failed opening GI file" "$out" 2>/dev/null && { echo "$name/$how: the scene's GI data was not found"; fail=1; ok=0; }
    done
    [ "$ok" -eq 1 ] || break
    grep -F 'Metal rule broken' "$dir/metal.out" && { echo "$name: the stand-in reported broken Metal rules"; fail=1; }
    if "$python" - "$here" "$dir/gles.png" "$dir/metal.png" "$name" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import numpy
import pngframe
d = pngframe.rgb_differences(sys.argv[2], sys.argv[3])
h, w = d.shape
beyond, worst = int((d > 3).sum()), int(d.max())
print("%s: Metal against OpenGL ES: %d of %d pixels beyond 3/255, largest difference %d" % (sys.argv[4], beyond, w * h, worst))
if beyond <= 0.005 * w * h:
    sys.exit(0)
# The terrain sample is all hard edges (its splat cells' borders, alpha-cut grass, the hills'
# outline), and the two devices place them up to a pixel apart. There only the pixels off the
# OpenGL ES frame's edges (a 3 x 3 neighbourhood spanning more than 32 in a channel) are held
# to the 0.5 %, and at most 2 % may differ in all.
if sys.argv[4] != "TerrainSample":
    sys.exit(1)
rgb = pngframe.read_array(sys.argv[2])[:, :, :3].astype(int)
pad = numpy.pad(rgb, ((1, 1), (1, 1), (0, 0)), mode="edge")
near = [pad[y:y + h, x:x + w] for y in range(3) for x in range(3)]
edge = (numpy.max(near, axis=0) - numpy.min(near, axis=0)).max(axis=2) > 32
flat = int(((d > 3) & ~edge).sum())
print("%s: %d of them off the frame's edges" % (sys.argv[4], flat))
sys.exit(0 if flat <= 0.005 * w * h and beyond <= 0.02 * w * h else 1)
PY
    then :; else echo "$name: the Metal frame differs from the OpenGL ES frame"; fail=1; fi
  done
done
[ "$count" -ge 10 ] || { echo "only $count scenes were compared"; fail=1; }
exit $fail
