#!/bin/sh
# An ability's look through the real program, as `./orvan run` starts the seeded fight: a tap
# on the HUD's first ability button makes the hero spin (Whirl), and as the spin executes
# the effects play SpinAura on the hero, logged once at the hero's place; the views then
# list it following the hero. A run without the tap plays none. The frame a few refreshes
# after it began is written twice, from the sample data and from a copy whose SpinAura
# renderer is off (the systems still run, so the fight is the same): the pixels that differ
# are the effect's, each brighter (its additive start colour (1, 0.72, 0.25), red gaining
# most), all inside the box its prefab's numbers give about the hero's logged place,
# projected through the logged camera pose.
#   player_views_ability_effects_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
here=$(dirname "$0")
PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}"; export PYTHONPATH
. "$here/player_common.sh"
sample_case
. "$here/checker_python.sh"
cp -r "$assets" "$work/unlit" || exit 2
"$python" - "$work/unlit/Resources/Effects/Kinds/SpinAura.prefab.json" <<'PY' || exit 2
import json, sys
prefab = json.load(open(sys.argv[1]))
for child in prefab["children"]:
    for c in child["components"]:
        if c["class"] == "ParticleSystemRenderer":
            c["m_Enabled"] = 0
json.dump(prefab, open(sys.argv[1], "w"), indent=1)
PY
"$databuild" --assets "$work/unlit" --out "$work/unlit-bundle" > "$work/unlit.log" 2>&1 || { cat "$work/unlit.log"; echo "the data builder failed"; exit 1; }
fail=0
fight() { # n bundle frames [args]
  n=$1 bundle=$2 frames=$3; shift 3
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  ORVAN_RANDOM_SEED=7 timeout 250 "$player" -bundle "$work/$bundle" $screen_args -frames "$frames" -draw-last 4 "$@" \
    -console "fight" -console "enter 1" -console "later 80 phase Fight" > "$work/out$n" 2>&1 || { tail -30 "$work/out$n"; echo "run $n failed"; exit 1; }
  check_run_errors "$n"
}

# Run 1, no tap: the HUD's frame, and no ability's effect.
fight 1 bundle 700
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { grep "HUD:" "$work/out1"; echo "the HUD was not shown when the floor was fought"; exit 1; }
grep -q "^HUD: ability bar: WHIRL" "$work/out1" || { grep "HUD: ability bar" "$work/out1"; echo "the hero's first ability is no longer Whirl"; exit 1; }
grep -q "^Effects: ability " "$work/out1" && { grep "^Effects: ability " "$work/out1"; echo "an ability's effect played without a use"; fail=1; }
# The first button's window point from the prefabs' anchors (half the pixels, y from the top).
point=$("$python" - "$assets" <<'PY'
import json, os, sys
from prefabanchors import anchors, child, inside
assets = sys.argv[1]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
button = json.load(open(assets + "/Resources/Ui/HudAbilityButton.prefab.json"))
content = anchors(child(hud, "Content"))
bar = inside(content, anchors(child(child(hud, "Content"), "AbilityBar")))
slot0 = inside(bar, anchors(child(child(child(hud, "Content"), "AbilityBar"), "Slot0")))
r = inside(slot0, anchors(button))
c = [(r[0][k] + r[1][k]) / 2 for k in range(2)]
print("%.2f %.2f" % (c[0] * W / 2, (1 - c[1]) * H / 2))
PY
) || exit 1
set -- $point
tap=$((shown + 40))
ready=$(ability_buttons_in "$work/out1")
[ -n "$ready" ] && [ "$tap" -ge "$ready" ] || { grep "^HUD: the ability buttons" "$work/out1"; echo "the tap ($tap) comes before the buttons stand in the bar (${ready:-no slide})"; exit 1; }
printf '{ "events": [ { "frame": %d, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  $tap "$1" "$2" $((tap + 2)) "$1" "$2" > "$work/tap.json"

# Run 2 finds the frame the spin's effect begins at; runs 3 and 4 (the same fight, seeded)
# write the frame 6 refreshes later with the effect drawn and with it not drawn.
fight 2 bundle $((tap + 240)) -scenario "$work/tap.json"
[ "$(grep -c "^Fight: event 27, Hero 0 uses Whirl$" "$work/out2")" -eq 1 ] || { grep "event 27" "$work/out2"; echo "the tap did not make the hero use Whirl once"; exit 1; }
began=$(sed -n 's/^Effects: ability 2 moment 28 of Hero 0 plays SpinAura at .*, at frame \([0-9]*\), time .*/\1/p' "$work/out2")
[ "$(echo "$began" | grep -c .)" -eq 1 ] || { grep "^Effects: ability\|event 27" "$work/out2"; echo "the spin did not play SpinAura on the hero once"; exit 1; }
at=$((began + 6))
for run in 3:bundle 4:unlit-bundle; do
  n=${run%%:*}
  fight "$n" "${run#*:}" "$at" -scenario "$work/tap.json" -screenshot "$work/frame$n.png" -console "later $at views"
  grep -qF -- "$(frame_line "$work/frame$n.png")" "$work/out$n" || { tail -10 "$work/out$n"; echo "run $n wrote no frame"; exit 1; }
done
[ "$fail" -eq 0 ] || exit 1
"$python" - "$work" "$here" "$assets" "$at" <<'PY'
import json, re, sys
work, here, assets, at = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
sys.path.insert(0, here)
import pngframe
from floorscene import Floor
num = r"(-?[0-9.]+)"
vec = r"\(%s, %s, %s\)" % (num, num, num)
failures = []
# The effect began where the hero stood as the spin executed (the logged place is the hero's
# own, the views' line of that moment is the hero's model).
began = [l for l in open(work + "/out3") if l.startswith("Effects: ability 2 moment 28 of Hero 0 plays SpinAura")]
if len(began) != 1:
    sys.exit("run 3 played SpinAura %d times" % len(began))
start = [float(v) for v in re.search(r"plays SpinAura at %s" % vec, began[0]).groups()]
W, H = pngframe.screen()
rig = q = fov = hero = None
effects = []
last = False
for line in open(work + "/out3"):
    if re.match(r"Scene views: \d+ views, rig ", line):
        last = True
    if not last:
        continue
    m = re.match(r"Scene views: \d+ views, rig %s" % vec, line)
    if m:
        rig = [float(m.group(i)) for i in (1, 2, 3)]
    m = re.match(r"Scene views: camera rotation \(%s, %s, %s, %s\), field of view %s" % ((num,) * 5), line)
    if m:
        q, fov = [float(m.group(i)) for i in (1, 2, 3, 4)], float(m.group(5))
    m = re.match(r"Scene views: View \S+ Hero 0 shown at %s" % vec, line)
    if m:
        hero = [float(m.group(i)) for i in (1, 2, 3)]
    m = re.match(r"Scene views: effect SpinAura \(kind 14\) as \S+ at %s(?: on (.+?))?( fading)?$" % vec, line.rstrip())
    if m:
        effects.append(([float(m.group(i)) for i in (1, 2, 3)], m.group(4), m.group(5) is not None))
if rig is None or q is None or hero is None:
    sys.exit("no camera pose or hero logged at frame %d" % at)
print("SpinAura began at %s; at frame %d the hero is at %s, the views list %s" % (start, at, hero, effects))
if len(effects) != 1 or effects[0][1] != "Hero 0" or effects[0][2]:
    failures.append("at frame %d the views list %s, one SpinAura playing on Hero 0 expected" % (at, effects))
elif max(abs(a - b) for a, b in zip(effects[0][0], hero)) > 0.05:
    failures.append("SpinAura is at %s, the hero at %s: it does not follow the hero" % (effects[0][0], hero))
# Reach of the particles from the prefab: born in a sphere about (0, offset, 0), moving out
# at their start speed for their lifetime, plus the hero's own steps over it.
prefab = json.load(open(assets + "/Resources/Effects/Kinds/SpinAura.prefab.json"))
child = prefab["children"][0]
system = next(c for c in child["components"] if c["class"] == "ParticleSystem")
offset = next(c for c in child["components"] if c["class"] == "Transform")["m_LocalPosition"][1]
init = system["InitialModule"]
life, speed, size = init["startLifetime"]["scalar"], init["startSpeed"]["scalar"], init["startSize"]["scalar"]
radius = system["ShapeModule"]["radius"]
reach = radius + speed * life + size / 2 + 1.1 * life
low, high = offset - reach, offset + reach
floor = Floor(assets, W, H, pose=(rig, q, fov))
corners = [floor.to_pixel([hero[0] + dx, y, hero[2] + dz]) for dx in (-reach, reach) for dz in (-reach, reach) for y in (low, high)]
x0, x1 = min(c[0] for c in corners) - 2, max(c[0] for c in corners) + 2
y0, y1 = min(c[1] for c in corners) - 2, max(c[1] for c in corners) + 2
_, _, bpp, lit = pngframe.read_rows(work + "/frame3.png", (W, H))
_, _, bpp4, plain = pngframe.read_rows(work + "/frame4.png", (W, H))
changed, wrong, away = 0, [], []
for y in range(H):
    for x in range(W):
        p, b = lit[y][x * bpp:x * bpp + 3], plain[y][x * bpp4:x * bpp4 + 3]
        if p == b:
            continue
        changed += 1
        d = [p[i] - b[i] for i in range(3)]
        if not (min(d) >= 0 and (p[0] == 255 or (d[0] >= d[1] and d[0] >= d[2]))):
            wrong.append(((x, y), d))
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            away.append((x, y))
print("the effect's box (%.0f..%.0f, %.0f..%.0f): %d pixels drawn by it" % (x0, x1, y0, y1, changed))
if changed < 100:
    failures.append("the effect drew %d pixels" % changed)
if wrong:
    failures.append("%d changed pixels are not the effect's orange added: %s" % (len(wrong), wrong[:5]))
if away:
    failures.append("%d changed pixels outside the effect's box about the hero: %s" % (len(away), away[:5]))
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY
