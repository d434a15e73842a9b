#!/bin/sh
# The player with the threaded recording device in front of its OpenGL ES device
# (the test-only ORVAN_TEST_THREADED_GFX=1) draws the same frames as the direct
# device: the boot scene's overlay canvas (text and an image; once the loading view has gone), the lit sample
# scene through the forward path and the renderers sample (a skinned strip, a
# sprite and a line whose strip is written once per frame), each written as a PNG byte for byte equal to the
# direct run's, with the same frame figures. The threaded run presents its frames on the worker thread
# "OrvanGfxDeviceWorker", which the device's destruction joins, and exits 0.
#   player_threaded_device_test.sh PLAYER WORKDIR DATABUILD ASSETS
player=$1 work=$2 databuild=$3 assets=$4
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
rm -rf "$work" && mkdir -p "$work" || exit 2
fail=0
. "$(dirname "$0")/player_common.sh"
# The boot scene is shot once the game's loading view and curtain are gone.
past_start_up_args

# The boot scene as the game ships it, and a copy of the assets whose only scene is the sample.
cp -r "$assets" "$work/assets-sample" || exit 2
python3 - "$work/assets-sample/ProjectSettings/GlobalGameManagers.json" <<'PY' || exit 2
import json, sys
path = sys.argv[1]
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/Sample.scene"]
json.dump(managers, open(path, "w"), indent=1)
PY
cp -r "$assets" "$work/assets-renderers" || exit 2
python3 - "$work/assets-renderers/ProjectSettings/GlobalGameManagers.json" <<'PY' || exit 2
import json, sys
path = sys.argv[1]
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/RenderersSample.scene"]
json.dump(managers, open(path, "w"), indent=1)
PY

run_case() { # NAME ASSETS [SCENE: the only scene of ASSETS, the sample's otherwise]
  name=$1
  shared_scene_bundle "$assets" "${3:-}" "$work/$name/bundle" ||
    sample_bundle_or_build "$databuild" "$2" "$work/$name/bundle" "$work/$name.build.log"
  for how in direct threaded; do
    out="$work/$name/$how.out" png="$work/$name/$how.png"
    mkdir -p "$work/$name/home-$how"
    if [ "$how" = threaded ]; then t=1; else t=0; fi
    if [ "$name" = text-canvas ]; then
      ORVAN_HOME="$work/$name/home-$how" ORVAN_TEST_THREADED_GFX=$t timeout 100 "$player" -bundle "$work/$name/bundle" $screen_args \
        $past_start_up -console "later 1000 menu state" -screenshot "$png" > "$out" 2>&1
    else
      ORVAN_HOME="$work/$name/home-$how" ORVAN_TEST_THREADED_GFX=$t timeout 100 "$player" -bundle "$work/$name/bundle" $screen_args -frames 6 -screenshot "$png" > "$out" 2>&1
    fi
    status=$?
    if [ "$name" = text-canvas ]; then past_start_up_check "$out" || fail=1; fi
    cat "$out"
    [ "$status" -eq 0 ] || { echo "$name/$how: exit status $status, expected 0"; fail=1; }
    grep -qF "$(frame_line "$png")" "$out" || { echo "$name/$how: no frame written"; fail=1; }
  done
  t="$work/$name/threaded.out" d="$work/$name/direct.out"
  grep -qF 'GfxDevice: test hook: threaded recording device over the OpenGL ES device' "$t" || { echo "$name: the threaded device was not put in"; fail=1; }
  grep -qF 'GfxDevice: test hook: frames presented on "OrvanGfxDeviceWorker"' "$t" || { echo "$name: the frames were not presented on the worker"; fail=1; }
  grep -qF 'GfxDevice: test hook: worker "OrvanGfxDeviceWorker" was running, joined' "$t" || { echo "$name: the worker was not joined at shutdown"; fail=1; }
  grep -qF 'GfxDevice: test hook:' "$d" && { echo "$name: the direct run used the test hook"; fail=1; }
  # The frame figures the threaded device's worker counted are the direct device's.
  figures_d=$(grep -F 'orvan-player: last frame drew' "$d") figures_t=$(grep -F 'orvan-player: last frame drew' "$t")
  [ -n "$figures_d" ] || { echo "$name: the direct run printed no frame figures"; fail=1; }
  [ "$figures_d" = "$figures_t" ] || { echo "$name: threaded figures \"$figures_t\", direct \"$figures_d\""; fail=1; }
  cmp -s "$work/$name/direct.png" "$work/$name/threaded.png" ||
    { echo "$name: the threaded frame differs from the direct one ($work/$name/threaded.png, $work/$name/direct.png)"; fail=1; }
}

run_case text-canvas "$assets"
run_case forward-path "$work/assets-sample" Assets/Scenes/Sample.scene
run_case renderers "$work/assets-renderers" Assets/Scenes/RenderersSample.scene
# Two scenes, two frames: neither run drew only a clear.
cmp -s "$work/text-canvas/direct.png" "$work/forward-path/direct.png" && { echo "the two scenes gave one frame"; fail=1; }
exit $fail
