# Sourced by the player scene tests: builds "$work/bundle" from a copy of "$assets"
# whose only scene is the one given, so the game's own first scene stays as it is.
# Uses $work, $assets and $databuild; leaves the builder's output in "$work/build.log".
#   build_scene_bundle Assets/Scenes/NAME.scene
build_scene_bundle() {
  cp -r "$assets" "$work/assets" || exit 2
  python3 - "$work/assets/ProjectSettings/GlobalGameManagers.json" "$1" <<'PY' || exit 2
import json, sys
path, scene = sys.argv[1], sys.argv[2]
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = [scene]
json.dump(managers, open(path, "w"), indent=1)
PY
  "$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }
}
