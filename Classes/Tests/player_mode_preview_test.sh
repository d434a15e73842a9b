#!/bin/sh
# The survival mode's preview scene through the data builder and the real player:
# Assets/Scenes/ModePreviewSample.scene.json holds the three previews, each over
# the menu side's stand-ins, and a scenario presses the hardware keyboard's arrow
# keys (Right, then Left twice; each held two frames). Each press steps every
# preview at once. Expected, by hand from the made-up summaries {10, new best, 8,
# unclaimed}, {2, 20, unclaimed}, {2, new best, none before, nothing unclaimed}:
# the results show sample 0, 1, 0, then 2 (Left from the first wraps to the
# last); the banner's counter goes 0, 1, 0, -1, shown as stages 1, 2, 1, 0; the
# HUD over the sample's stage table (three sections: two in chapter 0, one in
# chapter 1) shows sections 1 2| 3|, then 2| 3| 4 (the next cycle's first), then
# 1 2| 3| again, and the last Left at the first section changes nothing.
#   player_mode_preview_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
fresh_home
. "$(dirname "$0")/checker_python.sh"
cp -r "$assets" "$work/assets" || exit 2
"$python" - "$work/assets/ProjectSettings/GlobalGameManagers.json" <<'PY' || exit 2
import json, sys
path = sys.argv[1]
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/ModePreviewSample.scene"]
json.dump(managers, open(path, "w"), indent=1)
PY
shared_scene_bundle "$assets" Assets/Scenes/ModePreviewSample.scene "$work/bundle" ||
  "$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }
cat > "$work/keys.json" <<'JSON'
{ "events": [
  { "frame": 30, "do": "key", "code": 275, "pressed": true }, { "frame": 32, "do": "key", "code": 275, "pressed": false },
  { "frame": 40, "do": "key", "code": 276, "pressed": true }, { "frame": 42, "do": "key", "code": 276, "pressed": false },
  { "frame": 50, "do": "key", "code": 276, "pressed": true }, { "frame": 52, "do": "key", "code": 276, "pressed": false } ] }
JSON
timeout 100 "$player" -batchmode -bundle "$work/bundle" -frames 80 -scenario "$work/keys.json" > "$work/out" 2>&1
status=$?
cat "$work/out"
fail=0
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; fail=1; }
if grep -qE "Exception|Assertion failed" "$work/out"; then echo "an error on the way"; fail=1; fi
# What each preview showed, in order.
same() {
  got=$(grep -E -- "$1" "$work/out" | sed -E "$2")
  [ "$got" = "$3" ] || { echo "$4: expected"; echo "$3"; echo "got"; echo "$got"; fail=1; }
}
same "^Mode results: " 's/^Mode results: //' "reached 10, best 8, a new best, rewards unclaimed
reached 2, best 20, not a new best, rewards unclaimed
reached 10, best 8, a new best, rewards unclaimed
reached 2, no best before, a new best, nothing unclaimed" "the results preview"
same "^Stage banner: " 's/^Stage banner: .*[^0-9-](-?[0-9]+)$/\1/' "1
2
1
0" "the banner preview's stages"
same "^Mode HUD: \"" 's/^Mode HUD: "[^"]*", sections ([^,]*),.*/\1/' "1 2| 3|
2| 3| 4
1 2| 3|" "the HUD preview's sections"
[ "$(grep -c '^Preview menu: the results close$' "$work/out")" -eq 3 ] || { echo "the results were not closed once a step"; fail=1; }
[ "$(grep -c '^Preview menu: the stage banner closes$' "$work/out")" -eq 3 ] || { echo "the banner was not closed once a step"; fail=1; }
exit $fail
