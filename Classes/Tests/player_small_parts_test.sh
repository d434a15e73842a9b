#!/bin/sh
# The small scene parts through the data builder and the real player, judged by the
# scene's own test runner in a debug build: Assets/Scenes/SmallPartsSample.scene.json
# holds one test per part, each passing when its check components, kept as data
# assets under Assets/Resources/Samples/SmallParts, have all run. The checks follow
# member paths into engine values (bounds extents, a transform's forward axis, a
# rectangle's anchored position) and hold vector and bounds constants. Expected,
# worked out by hand: a box of scale (2, 4, 6) turned 90 degrees about y at (1, 1, 1)
# spans (6, 4, 2) around (1, 1, 1); the catalogue's first entry of kind 3 is 30; an
# object moved +1 along x faces -x; a child moved by (3, 4) is 5 from its anchor; the
# event sink, subscribed through its interface, holds one handler in each of the
# hub's three chains, takes the three events raised through them, and leaves none.
# A tap at the window point (45, 96.25) (pixel (90, 192.5) from the top) reaches the
# OnGUI of the scene's "GUI input" object, which no test switches off, as one press
# at (90, 192) and its release.
#   player_small_parts_test.sh PLAYER WORKDIR DATABUILD ASSETS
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
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/SmallPartsSample.scene"]
# Check components run in debug builds only.
managers["BuildSettings"]["isDebugBuild"] = True
json.dump(managers, open(path, "w"), indent=1)
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }
printf '{ "events": [ { "frame": 20, "do": "touchBegan", "id": 1, "x": 45, "y": 96.25 }, { "frame": 24, "do": "touchEnded", "id": 1, "x": 45, "y": 96.25 } ] }\n' > "$work/tap.json"
timeout 100 "$player" -batchmode -bundle "$work/bundle" $screen_args -frames 200 -scenario "$work/tap.json" > "$work/out" 2>&1
status=$?
cat "$work/out"
fail=0
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; fail=1; }
for line in "SmallPartsSample: area Area centre (1, 1, 1) size (6, 4, 2)" "SmallPartsSample: catalogue kind 3 value 30" \
            "SmallPartsSample: destroying Doomed" "SmallPartsSample: destroyed object gone" \
            "SmallPartsSample: event sink relay Game.EventSinkRelay" \
            "SmallPartsSample: event sink handlers 3, events raised 3, handlers left 0" "Scene tests: 7 passed" \
            "SmallPartsSample: GUI press 1 at (90, 192)" "SmallPartsSample: GUI release 1"; do
  grep -qxF -- "$line" "$work/out" || { echo "missing line: $line"; fail=1; }
done
[ "$(grep -c "^SmallPartsSample: GUI press" "$work/out")" -eq 1 ] || { echo "not one press through OnGUI"; fail=1; }
grep -q "Failed tests\|Scene tests: .* failed\|Exception" "$work/out" && { echo "a test failed or an exception was logged"; fail=1; }
exit $fail
