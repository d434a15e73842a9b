#!/bin/sh
# The hero's legacy-clip animator through the real program, on a placed save whose hero holds only
# the cleave (ability 1, a charge) in HUD slot 0, while the fight is watched. Floor 1 is fought: the
# hero's swings play one-shot 1 from clip 0 on, alternating between the even and the odd clips. A tap
# on ability button 0 (its point from the prefabs' anchors) makes the hero charge (event 27, kind 1):
# the animator plays one-shot 5 of its table once, right after the use, over the cast at the hero's
# pace. Drawn: 12 refreshes after the tap the last frame shows the knight's crest (a cube on its
# root that its avatar leaves to the legacy clips) in its unlit colour where the charge clip's key
# puts it, projected by hand from the logged model root and camera; a run without the tap shows
# no pixel of that colour, there or anywhere (at rest the crest sits inside the torso).
#   player_hero_animator_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher
fail=0
template="$assets/Resources/Config/PlayerTemplate.json"
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight"; }
place() {
  sed -e 's/"abilities": \[{ "slot": 2, "level": 1 }\],/"abilities": [{ "slot": 1, "level": 1 }],/' -e 's/"abilityIds": \[2\],/"abilityIds": [1],/' "$template" | put_save
}
make_save_folder

place
run 1 -batchmode -frames 1200
grep -qF "HUD: ability bar: CLEAVE" "$work/out1" || { grep "HUD:" "$work/out1"; echo "the bar does not hold the cleave"; exit 1; }
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "the HUD was not shown when the floor was fought"; exit 1; }
# Swings: clip 0 first, then odd and even clips by turns.
swings=$(sed -n 's/^Hero animator: View knight Hero 0 plays one-shot 1, clip \([0-9]\), over .*/\1/p' "$work/out1" | tr '\n' ' ')
echo "swing clips: $swings"
echo "$swings" | awk '{ if (NF < 3 || $1 != 0) bad = 1; for (i = 2; i <= NF; i++) if (($i % 2) == ($(i - 1) % 2)) bad = 1 } END { exit bad }' ||
  { echo "the swings do not start on clip 0 and alternate"; fail=1; }
grep -q "one-shot 5" "$work/out1" && { echo "a charge's one-shot without a tap"; fail=1; }

"$python" - "$assets" "$work" <<'PY' || exit 1
import json, os, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
button = json.load(open(assets + "/Resources/Ui/HudAbilityButton.prefab.json"))
content = anchors(child(hud, "Content"))
bar = inside(content, anchors(child(child(hud, "Content"), "AbilityBar")))
slot0 = inside(bar, anchors(child(child(child(hud, "Content"), "AbilityBar"), "Slot0")))
b = inside(slot0, anchors(button))
open(work + "/button0", "w").write("%.2f %.2f\n" % ((b[0][0] + b[1][0]) / 2 * W / 2, (1 - (b[0][1] + b[1][1]) / 2) * H / 2))
PY
read bx by < "$work/button0"
first=$((shown + 40))
ready=$(ability_buttons_in "$work/out1")
[ -n "$ready" ] && [ "$first" -ge "$ready" ] || { echo "the tap ($first) comes before the buttons stand in the bar (${ready:-no slide})"; exit 1; }
printf '{ "events": [ %s ] }\n' "$(tap $first 1 "$bx" "$by")" > "$work/tap.json"
# Drawn: the run tapped again, and one without the tap, each ending 12 refreshes after the tap,
# well inside the charge's one-shot; their last frames and the views they were drawn from.
place
run 2 -frames $((first + 12)) -draw-last 10 -screenshot "$work/tap.png" -scenario "$work/tap.json"
expect 2 "HUD: ability button tapped: CLEAVE"
# Once, right after the use, over the cast time at the hero's pace (cast / 0.5 x 0.66, above the instant 0.66 s).
got=$(grep -A12 "^Fight: event 27, Hero 0 uses Cleave$" "$work/out2" | sed -n 's/^Hero animator: View knight Hero 0 plays one-shot 5, clip -1, over \([0-9.]*\) s$/\1/p')
[ "$(grep -c "one-shot 5" "$work/out2")" -eq 1 ] && [ -n "$got" ] && awk -v d="$got" 'BEGIN { exit !(d > 0.66) }' ||
  { grep "Hero animator\|event 27" "$work/out2"; echo "the tap did not play the charge's one-shot once, after the use"; fail=1; }
# Nothing else the animator plays comes between the charge and the last frame.
sed -n '/plays one-shot 5,/,/^Scene views: the last frame/p' "$work/out2" | grep -q "^Hero animator: .* plays one-shot [0-46-9]" &&
  { echo "another one-shot replaced the charge before the last frame"; fail=1; }
place
run 3 -frames $((first + 12)) -draw-last 10 -screenshot "$work/still.png"
grep -q "one-shot 5" "$work/out3" && { echo "a charge's one-shot without a tap"; fail=1; }
[ "$fail" -eq 0 ] || exit 1
"$python" - "$(dirname "$0")" "$assets" "$work" <<'PY' || exit 1
import json, re, sys
sys.path.insert(0, sys.argv[1])
import pngframe
from floorscene import Frame, VEC, QUAT, read_views
from shadowscene import rotate
assets, work = sys.argv[2], sys.argv[3]
W, H = pngframe.screen()
# The crest: a cube on the knight's root, out of the animator's skeleton; the charge's clip holds it
# at its one key's place, every other clip at its rest inside the torso.
prefab = json.load(open(assets + "/Resources/Characters/knight.prefab.json"))
crest = next(o for o in prefab["children"] if o["m_Name"] == "Crest")
t = next(c for c in crest["components"] if c["class"] == "Transform")
side = t["m_LocalScale"][0]
material = next(c for c in crest["components"] if c["class"] == "MeshRenderer")["m_Materials"][0]
colour = tuple(round(255 * c) for c in json.load(open(assets + material[len("Assets"):]))["properties"]["_Color"][:3])
clip = json.load(open(assets + "/Resources/Animations/Hero/Charge.anim.json"))
curve = next(c for c in clip["curves"] if c["path"] == "Crest" and c["kind"] == "position")
keyed = curve["keys"][0]["value"]
if any(k["value"] != keyed for k in curve["keys"]):
    sys.exit("the charge's crest moves within its clip: this check holds one place")
failures = []
def probes(run):
    log = "%s/out%s" % (work, run)
    passes, last = read_views(log, lambda line, cur: None)
    # The hero's model root as the last frame drew it (the views after that frame's mark).
    lines = open(log).read().split("Scene views: the last frame", 1)[-1].splitlines()
    hero = [re.match(r"Scene views: View knight Hero 0 shown at %s turned %s( size ([0-9.]+))?" % (VEC, QUAT), l) for l in lines]
    hero = [m for m in hero if m]
    if last is None or last >= len(passes) or not hero:
        sys.exit("run %s: no views of the last frame with the hero shown" % run)
    m = hero[0]
    end = passes[last]
    frame = Frame(assets, "%s/%s.png" % (work, {"2": "tap", "3": "still"}[run]), end)
    at, q, scale = [float(m.group(i)) for i in (1, 2, 3)], [float(m.group(i)) for i in (4, 5, 6, 7)], float(m.group(9) or 1)
    # The cube's middle and points 0.3 of its side from it along the camera's axes.
    centre = [a + scale * c for a, c in zip(at, rotate(q, keyed))]
    reach = 0.3 * side * scale
    points = [centre] + [[c + reach * (sx * r + sy * u) for c, r, u in zip(centre, frame.floor.right, frame.floor.up)]
                         for sx, sy in ((-1, -1), (-1, 1), (1, -1), (1, 1))]
    return frame, [tuple(int(round(v)) for v in frame.floor.to_pixel(p)) for p in points]
near = lambda a, b: all(abs(p - q) <= 3 for p, q in zip(a, b))
tapped, at_tap = probes("2")
still, at_still = probes("3")
shown = [p for p in at_tap if 0 <= p[0] < W and 0 <= p[1] < H and near(tapped.pixel(*p), colour)]
print("charge: the crest's keyframe at %s shows %s" % (at_tap, [tapped.pixel(*p) for p in at_tap]))
if len(shown) != len(at_tap):
    failures.append("the tapped frame does not show the crest's colour %s at %s" % (colour, [p for p in at_tap if p not in shown]))
# Without the tap the same keyframe place, worked from that run's hero, holds no crest, and no pixel
# of the frame has its colour: at rest it stays inside the torso.
def coloured(frame):
    return sum(1 for y in range(H) for x in range(W) if near(frame.pixel(x, y), colour))
print("without the tap the keyframe at %s shows %s" % (at_still, [still.pixel(*p) for p in at_still]))
if any(near(still.pixel(*p), colour) for p in at_still if 0 <= p[0] < W and 0 <= p[1] < H):
    failures.append("the frame without the tap shows the crest's colour where the charge would hold it")
if coloured(still):
    failures.append("the frame without the tap shows the crest's colour somewhere")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
exit $fail
