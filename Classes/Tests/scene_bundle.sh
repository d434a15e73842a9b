. "$(dirname "$0")/checker_python.sh"

# Sourced by the player scene tests; a test that has sourced screen_size.sh first draws its runs
# at that screen. build_scene_bundle builds "$work/bundle" from a copy of "$assets"
# whose only scene is the one given, so the game's own first scene stays as it is.
# Uses $work, $assets and $databuild; leaves the builder's output in "$work/build.log".
#   build_scene_bundle Assets/Scenes/NAME.scene
build_scene_bundle() {
  cp -r "$assets" "$work/assets" || exit 2
  "$python" - "$work/assets/ProjectSettings/GlobalGameManagers.json" "$1" <<'PY' || exit 2
import json, sys
path, scene = sys.argv[1], sys.argv[2]
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = [scene]
json.dump(managers, open(path, "w"), indent=1)
PY
  "$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }
}

# Builds "$work/RUN/bundle" from the prepared "$work/RUN/assets" and has the player
# draw four frames of it into "$work/RUN/frame.png", its output in "$work/RUN/out".
# Uses $work, $databuild and $player.
#   draw_scene_run RUN
draw_scene_run() {
  "$databuild" --assets "$work/$1/assets" --out "$work/$1/bundle" > "$work/$1/build.log" 2>&1 ||
    { cat "$work/$1/build.log"; echo "the data builder failed ($1)"; exit 1; }
  ORVAN_HOME="$work/$1/home" timeout 100 "$player" -bundle "$work/$1/bundle" ${screen_args:-} -frames 4 -screenshot "$work/$1/frame.png" > "$work/$1/out" 2>&1
  status=$?
  cat "$work/$1/out"
  [ "$status" -eq 0 ] || { echo "exit status $status, expected 0 ($1)"; exit 1; }
  grep -qF "orvan-player: last frame (${SCREEN_W:-1136}x${SCREEN_H:-640}) written to $work/$1/frame.png" "$work/$1/out" || { echo "no frame written ($1)"; exit 1; }
}

# The same for a run of one scene of a bundle that lists several: the player starts at SCENE
# (-first-scene), whose level file must be LEVEL, and draws into "$work/RUN/frame.png".
#   draw_bundle_scene_run RUN BUNDLE SCENE LEVEL
draw_bundle_scene_run() {
  ORVAN_HOME="$work/$1/home" timeout 100 "$player" -bundle "$2" -first-scene "$3" ${screen_args:-} -frames 4 -screenshot "$work/$1/frame.png" > "$work/$1/out" 2>&1
  status=$?
  cat "$work/$1/out"
  [ "$status" -eq 0 ] || { echo "exit status $status, expected 0 ($1)"; exit 1; }
  grep -qF "first scene \"$4\" loaded ($3)" "$work/$1/out" || { echo "$3 was not the scene loaded ($1)"; exit 1; }
  grep -qF "orvan-player: last frame (${SCREEN_W:-1136}x${SCREEN_H:-640}) written to $work/$1/frame.png" "$work/$1/out" || { echo "no frame written ($1)"; exit 1; }
}
