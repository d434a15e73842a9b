# The screen the sample scene cases run at, in one place: the game's portrait screen.
# Their checks read it from $screen_w and $screen_h (exported for the Python checks) and derive
# every pixel position from it.
screen_w=640 screen_h=1136
export screen_w screen_h

# portrait_assets ASSETS: the copied assets' player settings start portrait at that size.
portrait_assets() {
  python3 - "$1/ProjectSettings/GlobalGameManagers.json" "$screen_w" "$screen_h" <<'PY' || exit 2
import json, sys
path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
managers = json.load(open(path))
s = managers["PlayerSettings"]
s.update({"defaultScreenOrientation": 1, "allowedAutorotateToPortrait": True, "allowedAutorotateToPortraitUpsideDown": False,
          "allowedAutorotateToLandscapeRight": False, "allowedAutorotateToLandscapeLeft": False,
          "defaultScreenWidth": w, "defaultScreenHeight": h})
json.dump(managers, open(path, "w"), indent=1)
PY
}

# portrait_bundle BUNDLE: the headless device held as that screen (points at scale 2), so the
# player starts portrait without turning. Keeps the keys a bundle's own Device.json has.
portrait_bundle() {
  python3 - "$1/Device.json" "$screen_w" "$screen_h" <<'PY' || exit 2
import json, os, sys
path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
device = json.load(open(path)) if os.path.exists(path) else {}
device["screen"] = dict(device.get("screen", {}), width=w / 2, height=h / 2, scale=2, nativeScale=2)
json.dump(device, open(path, "w"))
PY
}

# The player's line for a frame of the screen's size written to $1.
frame_line() { echo "orvan-player: last frame (${screen_w}x${screen_h}) written to $1"; }
