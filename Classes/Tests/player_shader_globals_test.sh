#!/bin/sh
# The scene's shader globals in the real program: the scene camera's prefab carries the
# authored values (Assets/Resources/Prefabs/SceneCamera.prefab.json, Game.SceneShaderGlobals),
# published every frame from the start; in floor 1's fight the focus point is kept 3 units
# above the active hero. Checked against the prefab and the hero's own view:
#   - the first publication's range is the prefab's, its scale -1 / (end - start) and offset
#     end / (end - start) worked out here;
#   - at "views" (frame 300) the focus is the hero's view position raised by (0, 3, 0) (the
#     camera sets it in its late update, so within a frame's walk), the values A, B and C are
#     the prefab's, and the globals have gone out on every frame since the start;
#   - no range warning.
#   player_shader_globals_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
. "$(dirname "$0")/checker_python.sh"
fresh_home
build_sample_bundle
timeout 250 "$player" -batchmode -bundle "$work/bundle" -frames 320 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 300 views" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { tail -40 "$work/out"; echo "exit status $status"; exit 1; }
if grep -qE "Exception|Assertion failed|makes no fade" "$work/out"; then grep -E "Exception|Assertion failed|makes no fade" "$work/out" | head; exit 1; fi
"$python" - "$work/out" "$assets/Resources/Prefabs/SceneCamera.prefab.json" <<'PY' || exit 1
import json, re, sys
text = open(sys.argv[1]).read()
prefab = json.load(open(sys.argv[2]))
g = next(c for c in prefab["components"] if c.get("script") == "Game.SceneShaderGlobals")
start, end = float(g["rangeStart"]), float(g["rangeEnd"])
scale, offset = -1.0 / (end - start), end / (end - start)
num = r"(-?[\d.]+(?:e[-+]?\d+)?)"
first = re.search(r"^Shader globals: first published, range %s\.\.%s as scale %s offset %s, focus " % (num, num, num, num), text, re.M)
if not first:
    sys.exit("no first publication")
got = [float(v) for v in first.groups()]
if got[0] != start or got[1] != end or abs(got[2] - scale) > 1e-5 or abs(got[3] - offset) > 1e-5:
    sys.exit("first publication %s, the prefab's range %g..%g makes scale %g offset %g" % (got, start, end, scale, offset))
vec = r"\((-?[\d.]+), (-?[\d.]+), (-?[\d.]+)\)"
hero = re.findall(r"^Scene views: View knight Hero 0 shown at " + vec, text, re.M)
now = re.findall(r"^Shader globals: focus %s, range scale %s offset %s, values %s %s %s, published (\d+) times$" % (vec, num, num, num, num, num), text, re.M)
if len(hero) != 1 or len(now) != 1:
    sys.exit("the views word's hero and globals lines: %s %s" % (hero, now))
h = [float(v) for v in hero[0]]
n = [float(v) for v in now[0]]
focus = n[0:3]
want = [h[0], h[1] + 3.0, h[2]]
if max(abs(a - b) for a, b in zip(focus, want)) > 0.15:
    sys.exit("focus %s, the hero at %s raised by 3 is %s" % (focus, h, want))
if abs(n[3] - scale) > 1e-5 or abs(n[4] - offset) > 1e-5:
    sys.exit("range scale %g offset %g, %g %g expected" % (n[3], n[4], scale, offset))
for k, field in zip((5, 6, 7), ("valueA", "valueB", "valueC")):
    if abs(n[k] - float(g[field])) > 1e-6:
        sys.exit("%s is %g, the prefab's %g" % (field, n[k], float(g[field])))
if int(n[8]) < 290:
    sys.exit("published %d times by frame 300" % int(n[8]))
print("shader globals: range %g..%g as %.6g, %.6g; focus %s over the hero at %s; %d publications" % (start, end, scale, offset, focus, h, int(n[8])))
PY
