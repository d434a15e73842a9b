#!/bin/sh
# Abilities' looks through the real program, on a placed save whose knight holds the totem,
# the cleave and the storm, as `./orvan run` starts the seeded fight. Taps on the three HUD
# buttons use them, and each moment plays its kind once, logged at its place: the cleave's
# SkillBurst as it executes and ActionBurst as it strikes, the storm's FrontMark and
# FrontBlast in front of the hero, the totem's SkillFlash (all shared kinds, from the menu side's particle
# pool). Without taps none plays. For each,
# the frame 4 refreshes after it began is written twice, from the sample data and from a copy
# whose ability, marker and area effects draw nothing (the systems still run, so the fight is
# the same): the pixels that differ are those effects', each brighter, all inside the boxes
# their prefabs' numbers give about the places the views list, projected through the logged
# camera pose, and the one just begun draws in its own box in its own colour's order.
#   player_views_skill_effects_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}"; export PYTHONPATH
. "$here/player_common.sh"
sample_case cipher
. "$here/checker_python.sh"
# The kinds the copy silences: the abilities' moments, the markers and the area's glow.
silenced="GroundMark TargetMark ActionBurst SkillBurst FrontSweep VolleyBurst FrontMark FrontBlast SkillFlare HeldMarker HaltMarker
BodyBlast CompanionBurst CompanionSpark AreaGlow SkillSpark SkillFlash SkillAura"
cp -r "$assets" "$work/dark" || exit 2
for kind in $silenced; do
  "$python" - "$work/dark/Resources/Effects/Kinds/$kind.prefab.json" <<'PY' || exit 2
import json, sys
prefab = json.load(open(sys.argv[1]))
for child in prefab["children"]:
    for c in child["components"]:
        if c["class"] == "ParticleSystemRenderer":
            c["m_Enabled"] = 0
json.dump(prefab, open(sys.argv[1], "w"), indent=1)
PY
done
"$databuild" --assets "$work/dark" --out "$work/dark-bundle" > "$work/dark.log" 2>&1 || { cat "$work/dark.log"; echo "the data builder failed"; exit 1; }

# The save every run starts from: hero level 12, the three abilities in use.
make_save_folder
printf '%s' '{"version":9,"chosenIdentifier":"local","level":12,"activeCharacterIndex":0,"currencies":{"Coins":500,"Gems":50,"Souls":100},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":14,"level":1},{"slot":1,"level":1},{"slot":13,"level":1}],"abilityIds":[14,1,13],
"items":{"stacks":[]},"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
rm -rf "$work/home-saved" && cp -r "$work/home" "$work/home-saved" || exit 2
fail=0
fight() { # n bundle frames [args]
  n=$1 bundle=$2 frames=$3; shift 3
  rm -rf "$work/home" && cp -r "$work/home-saved" "$work/home" || exit 2
  ORVAN_RANDOM_SEED=7 timeout 250 "$player" -bundle "$work/$bundle" $screen_args -frames "$frames" -draw-last 4 "$@" \
    -console "fight" -console "enter 1" -console "later 80 phase Fight" > "$work/out$n" 2>&1 || { tail -30 "$work/out$n"; echo "run $n failed"; exit 1; }
  grep -qF "Player save: the primary save is used" "$work/out$n" || { echo "run $n did not start on the placed save"; exit 1; }
  check_run_errors "$n"
}

# Run 1, no tap: the HUD's frame and its three buttons, and no ability's effect.
fight 1 bundle 700
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { grep "HUD:" "$work/out1"; echo "the HUD was not shown when the floor was fought"; exit 1; }
grep -q "^HUD: ability bar: TOTEM, CLEAVE, STORM$" "$work/out1" || { grep "HUD: ability bar" "$work/out1"; echo "the bar does not hold the placed abilities"; exit 1; }
grep -q "^Effects: ability " "$work/out1" && { grep "^Effects: ability " "$work/out1"; echo "an ability's effect played without a use"; fail=1; }
# The shared kinds (the abilities' among them) come from the menu side's particle pool, made ahead at start-up.
grep -qE "^Effects: the shared kinds come from the menu side's particle pool, [1-9][0-9]* kinds made ahead$" "$work/out1" ||
  { grep "^Effects: the shared" "$work/out1"; echo "run 1: the shared effects do not come from the menu side's pool"; fail=1; }
# The buttons' window points from the prefabs' anchors (half the pixels, y from the top).
points=$("$python" - "$assets" <<'PY'
import json, os, sys
from prefabanchors import anchors, child, inside
assets = sys.argv[1]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
button = json.load(open(assets + "/Resources/Ui/HudAbilityButton.prefab.json"))
bar = child(child(hud, "Content"), "AbilityBar")
box = inside(anchors(child(hud, "Content")), anchors(bar))
for i in range(3):
    r = inside(inside(box, anchors(child(bar, "Slot%d" % i))), anchors(button))
    c = [(r[0][k] + r[1][k]) / 2 for k in range(2)]
    print("%.2f %.2f" % (c[0] * W / 2, (1 - c[1]) * H / 2))
PY
) || exit 1
set -- $points
# The cleave first, once the buttons have slid into the bar; the storm once the cleave is under way, the totem after both.
tap() { printf '{ "frame": %d, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": 1, "x": %s, "y": %s }' \
  "$1" "$2" "$3" $(($1 + 2)) "$2" "$3"; }
printf '{ "events": [ %s, %s, %s ] }\n' "$(tap $((shown + 40)) "$3" "$4")" "$(tap $((shown + 160)) "$5" "$6")" "$(tap $((shown + 340)) "$1" "$2")" > "$work/tap.json"
ready=$(ability_buttons_in "$work/out1")
[ -n "$ready" ] && [ $((shown + 40)) -ge "$ready" ] || { grep "^HUD: the ability buttons" "$work/out1"; echo "the first tap comes before the buttons stand in the bar (${ready:-no slide})"; exit 1; }

# Run 2 finds the frame each effect begins at.
fight 2 bundle $((shown + 820)) -scenario "$work/tap.json"
for use in Cleave Storm Totem; do
  [ "$(grep -c "^Fight: event 27, Hero 0 uses $use$" "$work/out2")" -eq 1 ] || { grep "event 27" "$work/out2"; echo "the taps did not make the hero use $use once"; exit 1; }
done
moments="1:28:SkillBurst 1:29:ActionBurst 13:28:FrontMark 13:30:FrontBlast 14:28:SkillFlash"
shots=
for m in $moments; do
  ability=${m%%:*} rest=${m#*:}; moment=${rest%%:*} kind=${rest#*:}
  began=$(sed -n "s/^Effects: ability $ability moment $moment of Hero 0 plays $kind at .*, at frame \([0-9]*\), time .*/\1/p" "$work/out2")
  [ "$(echo "$began" | grep -c .)" -eq 1 ] || { grep "^Effects: ability\|event 27" "$work/out2"; echo "ability $ability did not play $kind once at moment $moment"; exit 1; }
  shots="$shots $kind:$((began + 4))"
done
# One run a bundle takes every moment's frame: the taps and, for each frame, the scene views asked
# to log their pose in the refresh that draws it and a screenshot step writing it; the refreshes
# before each frame draw, the rest of the fight runs undrawn.
shot_steps() { # bundle
  for f in $shots; do
    printf ', { "frame": %d, "do": "pluginMessage", "object": "SceneViews", "method": "LogViews", "text": "" }' $((${f#*:} - 1))
    printf ', { "frame": %d, "do": "screenshot", "file": "%s" }' "${f#*:}" "$work/frame-${f%%:*}-$1.png"
  done
}
last=0
for f in $shots; do
  [ "${f#*:}" -gt "$last" ] && last=${f#*:}
done
n=2
for bundle in bundle dark-bundle; do
  n=$((n + 1))
  sed 's/ ] }$//' "$work/tap.json" > "$work/shots-$bundle.json"
  printf '%s ] }\n' "$(shot_steps "$bundle")" >> "$work/shots-$bundle.json"
  fight "$n" "$bundle" $((last + 1)) -scenario "$work/shots-$bundle.json"
  for f in $shots; do
    grep -qF -- "$(shot_line "$work/frame-${f%%:*}-$bundle.png" "${f#*:}")" "$work/out$n" || { grep "^orvan-player: " "$work/out$n"; echo "run $n wrote no frame at ${f#*:}"; exit 1; }
  done
done
[ "$fail" -eq 0 ] || exit 1
"$python" - "$work" "$here" "$assets" "$silenced" $shots <<'PY'
import json, re, sys
work, here, assets, silenced = sys.argv[1], sys.argv[2], sys.argv[3], set(sys.argv[4].split())
sys.path.insert(0, here)
import pngframe
from floorscene import Floor
num = r"(-?[0-9.]+)"
vec = r"\(%s, %s, %s\)" % (num, num, num)
W, H = pngframe.screen()
failures = []
began = {}
for line in open(work + "/out2"):
    m = re.match(r"Effects: ability \d+ moment \d+ of Hero 0 plays (\w+) at %s" % vec, line)
    if m:
        began[m.group(1)] = [float(m.group(i)) for i in (2, 3, 4)]

def reach_of(kind):
    """The particles' box about the effect's place from its prefab: born in a sphere about
    the child's offset, moving out at their start speed for their lifetime, a quad's corner
    beyond."""
    prefab = json.load(open(assets + "/Resources/Effects/Kinds/%s.prefab.json" % kind))
    child = prefab["children"][0]
    system = next(c for c in child["components"] if c["class"] == "ParticleSystem")
    offset = next(c for c in child["components"] if c["class"] == "Transform")["m_LocalPosition"]
    init = system["InitialModule"]
    life, speed, size = init["startLifetime"]["scalar"], init["startSpeed"]["scalar"], init["startSize"]["scalar"]
    colour = init["startColor"]["maxColor"]
    return offset, system["ShapeModule"]["radius"] + speed * life + size * 0.75, [colour[k] for k in "rgb"]

def box(floor, at, kind):
    offset, reach, _ = reach_of(kind)
    c = [at[i] + offset[i] for i in range(3)]
    corners = [floor.to_pixel([c[0] + dx, c[1] + dy, c[2] + dz]) for dx in (-reach, reach) for dy in (-reach, reach) for dz in (-reach, reach)]
    return (min(p[0] for p in corners) - 2, max(p[0] for p in corners) + 2, min(p[1] for p in corners) - 2, max(p[1] for p in corners) + 2)

def order(values):
    """The channels from the largest to the smallest, ties kept together."""
    return sorted(range(3), key=lambda k: -values[k])

def blocks(run):
    """Each views block of the run (its lines up to the next), in order, less the one logged at
    the run's end."""
    found, ending = [], False
    for line in open("%s/out%d" % (work, run)):
        if line.startswith("Scene views: the last frame"):
            ending = True
        if re.match(r"Scene views: \d+ views, rig ", line):
            found.append([])
            if ending:
                found.pop()
                break
        if found:
            found[-1].append(line)
    return found

lit_blocks, dark_blocks = blocks(3), blocks(4)
# The views are logged in the order of the frames they were asked at.
frames = sorted(int(s.split(":")[1]) for s in sys.argv[5:])
if len(lit_blocks) != len(frames) or len(dark_blocks) != len(frames):
    failures.append("%d and %d views logged, not one at each of the frames %s" % (len(lit_blocks), len(dark_blocks), frames))
    frames = []
for shown in sys.argv[5:]:
    kind, at = shown.split(":")[0], int(shown.split(":")[1])
    if at not in frames:
        continue
    block = frames.index(at)
    rig = q = fov = None
    effects = []
    for line in lit_blocks[block]:
        m = re.match(r"Scene views: \d+ views, rig %s" % vec, line)
        if m:
            rig = [float(m.group(i)) for i in (1, 2, 3)]
        m = re.match(r"Scene views: camera rotation \(%s, %s, %s, %s\), field of view %s" % ((num,) * 5), line)
        if m:
            q, fov = [float(m.group(i)) for i in (1, 2, 3, 4)], float(m.group(5))
        m = re.match(r"Scene views: effect (\w+) \(kind \d+\) as \S+ at %s" % vec, line)
        if m and m.group(1) in silenced:
            effects.append((m.group(1), [float(m.group(i)) for i in (2, 3, 4)]))
    if rig is None or q is None:
        failures.append("%s: no camera pose logged at frame %d" % (kind, at))
        continue
    own = [e for e in effects if e[0] == kind]
    if len(own) != 1 or max(abs(a - b) for a, b in zip(own[0][1], began[kind])) > 1e-3:
        failures.append("%s began at %s; at frame %d the views list %s" % (kind, began[kind], at, effects))
        continue
    # The silent copy fights the same fight: its views stand where the drawn run's do.
    places = [[l for l in b[block] if re.match(r"Scene views: (View|effect) ", l)] for b in (lit_blocks, dark_blocks)]
    if places[0] != places[1]:
        failures.append("%s: the runs with and without the effects drawn differ at frame %d: %s" % (kind, at, [l for l in places[0] if l not in places[1]][:3]))
    floor = Floor(assets, W, H, pose=(rig, q, fov))
    boxes = [(name, box(floor, place, name)) for name, place in effects]
    mine = box(floor, own[0][1], kind)
    colour = reach_of(kind)[2]
    _, _, bpp, lit = pngframe.read_rows("%s/frame-%s-bundle.png" % (work, kind), (W, H))
    _, _, bpp2, dark = pngframe.read_rows("%s/frame-%s-dark-bundle.png" % (work, kind), (W, H))
    changed, darker, away, coloured = 0, [], [], 0
    for y in range(H):
        for x in range(W):
            p, b = lit[y][x * bpp:x * bpp + 3], dark[y][x * bpp2:x * bpp2 + 3]
            if p == b:
                continue
            changed += 1
            d = [p[i] - b[i] for i in range(3)]
            if min(d) < 0:
                darker.append(((x, y), d))
            if not any(x0 <= x <= x1 and y0 <= y <= y1 for _, (x0, x1, y0, y1) in boxes):
                away.append((x, y))
            # Its own colour: the channel its start colour has most of gains more than the
            # one it has least of (or is full while that one is not).
            if mine[0] <= x <= mine[1] and mine[2] <= y <= mine[3]:
                top, bottom = order(colour)[0], order(colour)[2]
                if d[top] > d[bottom] or p[top] == 255 > p[bottom]:
                    coloured += 1
    print("%s at frame %d: box %s, %d pixels changed, %d in its colour; live %s" % (kind, at, tuple(round(v) for v in mine), changed, coloured, effects))
    if coloured < 40:
        failures.append("%s drew %d pixels of its colour in its box" % (kind, coloured))
    if darker:
        failures.append("%s: %d changed pixels are darker, not an additive effect: %s" % (kind, len(darker), darker[:5]))
    if away:
        failures.append("%s: %d changed pixels outside every live effect's box: %s" % (kind, len(away), away[:5]))
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY
