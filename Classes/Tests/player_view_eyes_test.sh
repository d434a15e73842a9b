#!/bin/sh
# The character views' eyes and animators through the real program.
# The fight (`./orvan run`'s lines, seeded, watched): a shown enemy whose model has combat
# animators starts them over in Idle, once each time it shows, with the count of the model's
# animators (its prefab's); the hero's model never does. Each fighter's attack state sets
# AttackVariant to the next value of one sequence of 32 in [0, 3), the same for every
# fighter, and a copy of the data without that behaviour fights the same fight line by line.
# The floor's yaw follower stands under the camera's rig at its own height, turned with the
# camera's yaw (derived from the logged rotation), its child turned back to world yaw 0.
# The hero screen's preview of the knight (a placed save): its eyes close after waits of 2 to
# 3.5 s of game time and open 0.08 s later (the logged times). The frames around the first
# closing are written twice, from the sample data and from a copy whose face is renamed so no
# view finds it (the eyes never close there, and nothing else is changed): the two pictures
# differ on one unbroken run of as many frames as the eyes were logged shut, and there only
# where the eyes are, gold in the copy (the eyes' material) and the visor's blue in the sample
# (the lids); a frame well before is the same in both.
#   player_view_eyes_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
PYTHONPATH="$(dirname "$0")${PYTHONPATH:+:$PYTHONPATH}"; export PYTHONPATH
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
need_data_builder
need_cipher
fresh_home
build_sample_bundle
fail=0

# The copy whose face no view finds.
cp -r "$assets" "$work/faceless" || exit 2
"$python" - "$work/faceless/Resources/Characters/knight.prefab.json" <<'PY' || exit 2
import json, sys
prefab = json.load(open(sys.argv[1]))
def rename(node):
    for c in node.get("children", []):
        if c.get("m_Name") == "Face":
            c["m_Name"] = "Visor"
            return True
        if rename(c):
            return True
    return False
if not rename(prefab):
    sys.exit("no Face in the knight's prefab")
json.dump(prefab, open(sys.argv[1], "w"), indent=1)
PY
# ... and whose fighters' attack state sets no random parameter.
"$python" - "$work/faceless/Resources/Animators/Fighter.controller.json" <<'PY' || exit 2
import json, sys
controller = json.load(open(sys.argv[1]))
removed = 0
def strip(machine):
    global removed
    for state in machine.get("states", []):
        kept = [b for b in state.get("behaviours", []) if not (isinstance(b, dict) and b.get("class") == "Game.RandomIntParameter")]
        removed += len(state.get("behaviours", [])) - len(kept)
        if "behaviours" in state:
            state["behaviours"] = kept
    for inner in machine.get("stateMachines", []):
        strip(inner)
for layer in controller["layers"]:
    strip(layer["stateMachine"])
if removed != 1:
    sys.exit("expected one random parameter in the fighters' controller, removed %d" % removed)
json.dump(controller, open(sys.argv[1], "w"), indent=1)
PY
"$databuild" --assets "$work/faceless" --out "$work/faceless-bundle" > "$work/faceless.log" 2>&1 || { cat "$work/faceless.log"; echo "the data builder failed"; exit 1; }

# Run 1: the fight, watched; run 6 the same on the copy.
fight="-frames 900 -draw-last 1 -console fight -console \"enter 1\" -console \"later 80 phase Fight\" -console \"later 400 views\" -console \"later 890 views\""
eval "run_checked 1 -bundle \"\$work/bundle\" \$screen_args $fight"
# The copy's run starts from a home of its own, as the first did, not from the first's save.
mkdir -p "$work/home6" || exit 2
ORVAN_HOME="$work/home6"
eval "run_checked 6 -bundle \"\$work/faceless-bundle\" \$screen_args $fight"
ORVAN_HOME="$work/home"
"$python" - "$work/out1" "$assets" "$work/out6" <<'PY' || fail=1
import json, re, sys
log, assets, copy = sys.argv[1], sys.argv[2], sys.argv[3]
def animators(model):
    prefab = json.load(open("%s/Resources/Characters/%s.prefab.json" % (assets, model)))
    def count(node):
        return sum(1 for c in node.get("components", []) if c.get("class") == "Animator") + sum(count(c) for c in node.get("children", []))
    return count(prefab)
starts, shown, failures = [], set(), []
for line in open(log):
    m = re.match(r"Combat views: View (\S+) (.+) starts its (\d+) animators over in Idle at frame (\d+)$", line)
    if m:
        starts.append((m.group(1), m.group(2), int(m.group(3)), int(m.group(4))))
    m = re.match(r"Scene views: View (\S+) (.+) shown at ", line)
    if m:
        shown.add((m.group(1), m.group(2)))
print("starts over: %s" % starts)
print("shown: %s" % sorted(shown))
for model, name, n, frame in starts:
    if name.startswith("Hero "):
        failures.append("%s's model %s started its animators over" % (name, model))
    if n != animators(model):
        failures.append("%s's model %s started %d animators over, its prefab has %d" % (name, model, n, animators(model)))
# Every shown enemy of a model with combat animators started them over.
animated = {m for m in ("golem", "imp", "knight", "ranger", "rat", "skeleton", "swarm", "wolf")
            if "Game.CombatFeedbackView" in open("%s/Resources/Characters/%s.prefab.json" % (assets, m)).read()}
for model, name in shown:
    if model in animated and not name.startswith("Hero ") and not any(s[0] == model and s[1] == name for s in starts):
        failures.append("%s (%s) shows without its animators started over" % (name, model))
if not starts:
    failures.append("no view started its animators over")
if not any(model == "knight" for model, _ in shown):
    failures.append("the knight is not among the views")
# Each attack state entered takes the next value of the one sequence of bound 3, and the
# fight without the parameter is the same fight.
variants, sequence = [], {}
for line in open(log):
    m = re.match(r"Fight: (.+) sets AttackVariant to (\d+) \(value (\d+) of 32\)$", line)
    if m:
        variants.append((m.group(1), int(m.group(2)), int(m.group(3))))
print("attack variants: %d, %s" % (len(variants), variants[:8]))
for who, value, k in variants:
    if not 0 <= value < 3 or not 1 <= k <= 32:
        failures.append("%s: value %d (%d of 32) outside [0, 3)" % (who, value, k))
    if sequence.setdefault(k, value) != value:
        failures.append("%s: value %d of 32 is %d, another fighter's was %d" % (who, k, value, sequence[k]))
attacks = sum(1 for line in open(log) if line.startswith("Fight: attack state "))
if len(variants) != attacks or attacks < 5:
    failures.append("%d attack states entered, %d variants set" % (attacks, len(variants)))
# The yaw follower: under the rig at its own height, turned with the camera's yaw, its child
# turned back to world yaw 0, at each views moment.
import math
num = r"(-?[0-9.]+)"
vec = r"\(%s, %s, %s\)" % (num, num, num)
rig = q = None
moments = 0
for line in open(log):
    m = re.match(r"Scene views: \d+ views, rig " + vec, line)
    if m:
        rig, q = [float(m.group(i)) for i in (1, 2, 3)], None
    m = re.match(r"Scene views: camera rotation \(%s, %s, %s, %s\)" % (num, num, num, num), line)
    if m:
        q = [float(m.group(i)) for i in (1, 2, 3, 4)]
    m = re.match(r"Scene views: yaw follower CameraGround at %s, yaw %s, its Heading at world yaw %s$" % (vec, num, num), line)
    if m and rig and q:
        moments += 1
        at, yaw, heading = [float(m.group(i)) for i in (1, 2, 3)], float(m.group(4)), float(m.group(5))
        x, y, z, w = q
        camera = math.degrees(math.atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y))) % 360
        turned = lambda a, b: min(abs(a - b) % 360, 360 - abs(a - b) % 360)
        print("yaw follower at %s yaw %.4f (camera %.4f), heading %.4f; rig %s" % (at, yaw, camera, heading, rig))
        if abs(at[0] - rig[0]) > 1e-3 or abs(at[2] - rig[2]) > 1e-3 or abs(at[1] - 0.02) > 1e-4:
            failures.append("the yaw follower at %s, the rig at %s" % (at, rig))
        if turned(yaw, camera) > 0.01 or turned(heading, 0) > 0.01:
            failures.append("the yaw follower turned %.4f (camera %.4f), its child %.4f" % (yaw, camera, heading))
if moments != 2:
    failures.append("%d yaw follower lines at the 2 views moments" % moments)
def fight(path):
    return [l for l in open(path) if l.startswith("Fight: ") and " sets AttackVariant " not in l]
a, b = fight(log), fight(copy)
if a != b:
    at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    failures.append("the fight differs without the parameter from line %d: %s / %s" % (at, a[at:at + 1], b[at:at + 1]))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY

# Run 2: the hero screen's preview blinks.
run_checked 2 -bundle "$work/bundle" $screen_args -batchmode -frames 30
find_save_folder
save() {
  printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
}
save
run_checked 3 -bundle "$work/bundle" $screen_args -frames 700 -draw-last 1 -console "later 60 heroes open"
grep -qF "Hero screen: the preview shows Hero 0 (view kind 1)" "$work/out3" || { echo "the preview did not show the knight"; fail=1; }
"$python" - "$work/out3" > "$work/blink" <<'PY' || fail=1
import re, sys
moments = []
for line in open(sys.argv[1]):
    m = re.match(r"Character view: Hero 0 (closes|opens) its eyes at frame (\d+), time ([0-9.]+)$", line)
    if m:
        moments.append((m.group(1), int(m.group(2)), float(m.group(3))))
print("moments: %s" % moments, file=sys.stderr)
failures = []
if len(moments) < 4 or moments[0][0] != "closes":
    sys.exit("expected at least two blinks, first a closing: %s" % moments)
frame = max(b[2] - a[2] for a, b in zip(moments, moments[1:])) / max(1, max(b[1] - a[1] for a, b in zip(moments, moments[1:])))
step = min((b[2] - a[2]) / (b[1] - a[1]) for a, b in zip(moments, moments[1:]) if b[1] > a[1])
for a, b in zip(moments, moments[1:]):
    if a[0] == b[0]:
        failures.append("two %s in a row at frames %d and %d" % (a[0], a[1], b[1]))
    gap = b[2] - a[2]
    if a[0] == "closes" and not (0.08 - 1e-4 <= gap <= 0.08 + step + 1e-4):
        failures.append("closed for %.4f s from frame %d" % (gap, a[1]))
    if a[0] == "opens" and not (2.0 - 1e-4 <= gap <= 3.5 + step + 1e-4):
        failures.append("open for %.4f s from frame %d" % (gap, a[1]))
for f in failures:
    print(f, file=sys.stderr)
# The first closing's frame and how many frames it lasts, for the pictures.
close = moments[0][1]
print(close, moments[1][1] - close)
sys.exit(1 if failures else 0)
PY
cat "$work/blink"
read close closed < "$work/blink" || { echo "no blink frames"; exit 1; }

# The picture's rectangle in pixels (x0 y0 x1 y1 from the top left).
"$python" - "$assets" > "$work/picture" <<'PY' || exit 1
import json, os, sys
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def load(name):
    return json.load(open(sys.argv[1] + "/Resources/Menus/" + name + ".prefab.json"))
panel = child(load("Window9"), "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
(pmin, pmax) = inside(area, anchors(child(load("Content23"), "Preview")))
print(round(pmin[0] * W), round((1 - pmax[1]) * H), round(pmax[0] * W), round((1 - pmin[1]) * H))
PY
read px0 py0 px1 py1 < "$work/picture"

# Runs 4 and 5: the same start on the sample and on the faceless copy, a frame well before the
# first closing and every frame around it written (a screenshot's refresh and the logged frame
# need not be the same number, so the closed frames are found in the pictures).
first=$((close - 8)) last=$((close + closed + 8))
for n in 4 5; do
  "$python" -c 'import json, sys
n, work, first, last, early = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
shots = [early] + list(range(first, last + 1))
print(json.dumps({"events": [{"frame": f, "do": "screenshot", "file": "%s/shot-%s-%d.png" % (work, n, f)} for f in shots]}))' \
    "$n" "$work" "$first" "$last" "$((close - 40))" > "$work/shots$n.json" || exit 2
done
for n in 4 5; do
  save
  bundle=$work/bundle
  [ "$n" = 5 ] && bundle=$work/faceless-bundle
  run_checked "$n" -bundle "$bundle" $screen_args -frames $((last + 5)) -draw-last 10 -scenario "$work/shots$n.json" -console "later 60 heroes open"
  [ -f "$work/shot-$n-$last.png" ] && [ -f "$work/shot-$n-$((close - 40)).png" ] || { echo "run $n wrote no frames"; fail=1; }
done
grep -qF "Character view: Hero 0 closes its eyes at frame $close," "$work/out4" || { echo "run 4 did not close the eyes at frame $close as run 3 did"; fail=1; }
grep -c "Character view: Hero 0 closes its eyes" "$work/out5" | grep -qx 0 || { echo "the faceless copy blinked"; fail=1; }
[ "$fail" -eq 0 ] || exit 1
"$python" - "$work" "$px0" "$py0" "$px1" "$py1" "$first" "$last" "$((close - 40))" "$closed" <<'PY' || exit 1
import os, sys
import pngframe
work = sys.argv[1]
x0, y0, x1, y1, first, last, early_frame, closed = (int(v) for v in sys.argv[2:10])
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def rows(name):
    _, _, bpp, r = pngframe.read_rows("%s/%s.png" % (work, name), (W, H))
    return lambda x, y: tuple(r[y][x * bpp:x * bpp + 3])
failures = []
def differ(n):
    a, b = rows("shot-4-%d" % n), rows("shot-5-%d" % n)
    return a, b, [(x, y) for y in range(y0, y1) for x in range(x0, x1) if a(x, y) != b(x, y)]
_, _, early = differ(early_frame)
if early:
    failures.append("with the eyes open (frame %d) the two pictures differ in %d pixels" % (early_frame, len(early)))
shut = []
for n in range(first, last + 1):
    a, b, diff = differ(n)
    if not diff:
        continue
    shut.append(n)
    # The eyes' edges are filtered into what lies around them: every differing pixel is warmer in
    # the copy than in the sample, and most are the eyes' gold itself.
    gold = [p for p in diff if b(*p)[0] > b(*p)[2] + 20 and b(*p)[1] > b(*p)[2]]
    warmer = [p for p in diff if b(*p)[0] - b(*p)[2] > a(*p)[0] - a(*p)[2]]
    blue = [p for p in diff if a(*p)[2] > a(*p)[0]]
    print("frame %d: the pictures differ in %d pixels, %d of them the eyes' gold" % (n, len(diff), len(gold)))
    if len(diff) < 8:
        failures.append("frame %d: the closed eyes changed %d pixels" % (n, len(diff)))
    if len(warmer) != len(diff) or 2 * len(gold) < len(diff):
        failures.append("frame %d: of %d differing pixels %d are warmer in the copy and %d gold: %s" % (n, len(diff), len(warmer), len(gold), [(p, a(*p), b(*p)) for p in diff if p not in warmer][:5]))
    if len(blue) != len(diff):
        failures.append("frame %d: %d of the sample's differing pixels are not the knight's blue: %s" % (n, len(diff) - len(blue), [(p, a(*p)) for p in diff if p not in blue][:5]))
    xs, ys = [p[0] for p in diff], [p[1] for p in diff]
    if max(ys) > (y0 + y1) / 2:
        failures.append("frame %d: the eyes' pixels reach below the picture's middle (%d..%d)" % (n, min(ys), max(ys)))
# The eyes are drawn shut on exactly the frames they are logged shut: one unbroken run as long.
print("drawn shut at %s, logged shut for %d frames" % (shut, closed))
if len(shut) != closed or (shut and shut[-1] - shut[0] + 1 != len(shut)):
    failures.append("the eyes were drawn shut at %s, logged shut for %d frames" % (shut, closed))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
