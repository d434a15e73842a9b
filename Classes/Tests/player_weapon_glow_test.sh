#!/bin/sh
# The hero's sword glows through its cleave. On a placed save whose knight holds the cleave and
# wears sword_iron (whose piece, Visuals/SwordIron, carries a glow between its base and tip),
# a tap on the HUD's button uses the cleave: the glow shows once as the cleave throws the hero
# up, fades as the cleave ends and is out 0.2 s later; without the tap it never shows. In the
# frame 4 refreshes after it showed, the glow's logged middle, projected through the logged
# camera pose with the case's own pinhole arithmetic, shows the glow's tint (its material blends
# the tint at the tint's alpha, 1, so the pixel is the tint itself, read from the prefab); in the
# frame 4 refreshes after it went out the views log no glow and the sword's middle shows no tint.
# Those frames come from a copy of the data whose pooled effects draw nothing (the cleave's
# bursts would cover the hero; the systems still run, so the fight is the same, as its log shows).
#   player_weapon_glow_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}"; export PYTHONPATH
. "$here/player_common.sh"
sample_case cipher
. "$here/checker_python.sh"
cp -r "$assets" "$work/quiet" || exit 2
"$python" - "$work/quiet/Resources/Effects" <<'PY' || exit 2
import json, os, sys
def quiet(o):
    for c in o.get("components", []):
        if c.get("class") == "ParticleSystemRenderer":
            c["m_Enabled"] = 0
    for child in o.get("children", []):
        quiet(child)
for top, _, files in os.walk(sys.argv[1]):
    for f in files:
        if f.endswith(".prefab.json"):
            prefab = json.load(open(os.path.join(top, f)))
            quiet(prefab)
            json.dump(prefab, open(os.path.join(top, f), "w"), indent=1)
PY
"$databuild" --assets "$work/quiet" --out "$work/quiet-bundle" > "$work/quiet.log" 2>&1 || { cat "$work/quiet.log"; echo "the data builder failed"; exit 1; }
rm -rf "$work/quiet"
make_save_folder
printf '%s' '{"version":9,"chosenIdentifier":"local","level":12,"activeCharacterIndex":0,"currencies":{"Coins":500,"Gems":50,"Souls":100},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":1,"level":1}],"abilityIds":[1],
"items":{"stacks":[]},"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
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
glow_lines() { grep "^Character view: Hero 0's SwordIron glow " "$1"; }

# Run 1, no tap: the HUD's frame and its button, and no glow.
fight 1 bundle 700
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { grep "HUD:" "$work/out1"; echo "the HUD was not shown when the floor was fought"; exit 1; }
grep -q "^HUD: ability bar: CLEAVE, -, -$" "$work/out1" || { grep "HUD: ability bar" "$work/out1"; echo "the bar does not hold the cleave alone"; exit 1; }
grep -qxF "Character view: Hero 0 wears SwordIron on Hand" "$work/out1" || { echo "the hero holds no sword"; exit 1; }
glow_lines "$work/out1" && { echo "the sword glowed without a cleave"; fail=1; }
point=$("$python" - "$assets" <<'PY'
import json, os, sys
from prefabanchors import anchors, child, inside
assets = sys.argv[1]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
button = json.load(open(assets + "/Resources/Ui/HudAbilityButton.prefab.json"))
bar = child(child(hud, "Content"), "AbilityBar")
r = inside(inside(inside(anchors(child(hud, "Content")), anchors(bar)), anchors(child(bar, "Slot0"))), anchors(button))
c = [(r[0][k] + r[1][k]) / 2 for k in range(2)]
print("%.2f %.2f" % (c[0] * W / 2, (1 - c[1]) * H / 2))
PY
) || exit 1
set -- $point
tap=$((shown + 40))
ready=$(ability_buttons_in "$work/out1")
[ -n "$ready" ] && [ "$tap" -ge "$ready" ] || { grep "^HUD: the ability buttons" "$work/out1"; echo "the tap comes before the button stands in the bar (${ready:-no slide})"; exit 1; }
taps=$(printf '{ "frame": %d, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": 1, "x": %s, "y": %s }' "$tap" "$1" "$2" $((tap + 2)) "$1" "$2")
printf '{ "events": [ %s ] }\n' "$taps" > "$work/tap.json"

# Run 2: the tap; the glow's moments by frame and time.
fight 2 bundle $((shown + 400)) -scenario "$work/tap.json"
[ "$(grep -c "^Fight: event 27, Hero 0 uses Cleave$" "$work/out2")" -eq 1 ] || { grep "event 27" "$work/out2"; echo "the tap did not make the hero cleave once"; exit 1; }
glow_lines "$work/out2"
lit=$(glow_lines "$work/out2" | sed -n 's/^.* glow shows after its hop at frame \([0-9]*\),.*/\1/p')
out=$(glow_lines "$work/out2" | sed -n 's/^.* glow goes out after its fade at frame \([0-9]*\),.*/\1/p')
"$python" - "$work/out2" <<'PY' || fail=1
import re, sys
lines = [l.rstrip("\n") for l in open(sys.argv[1]) if l.startswith("Character view: Hero 0's SwordIron glow ")]
pattern = r"Character view: Hero 0's SwordIron glow (shows after its hop|fades over 0\.20 s as ability 1 ends|goes out after its fade) at frame (\d+), time ([0-9.]+)$"
kinds = [re.match(pattern, l) for l in lines]
if len(kinds) != 3 or not all(kinds) or [k.group(1)[:4] for k in kinds] != ["show", "fade", "goes"]:
    sys.exit("the glow's moments are not one show after the hop, one fade as the cleave ends and one going out after it: %s" % lines)
frames = [int(k.group(2)) for k in kinds]
times = [float(k.group(3)) for k in kinds]
print("the glow shows at frame %d (%.4f s), fades at frame %d (%.4f s), is out at frame %d (%.4f s)" % (frames[0], times[0], frames[1], times[1], frames[2], times[2]))
if not frames[0] < frames[1] < frames[2]:
    sys.exit("the glow's moments come out of order: %s" % frames)
# The fade counts the frames' time from the frame it began in: out within a frame of 0.2 s.
if not 0.2 - 0.034 <= times[2] - times[1] <= 0.2 + 0.034:
    sys.exit("the glow went out %.4f s after its fade began, not 0.2" % (times[2] - times[1]))
PY
[ -n "$lit" ] && [ -n "$out" ] || { echo "no show or no going out of the glow"; exit 1; }

# Run 3: the same tap; the views logged and the frame written 4 refreshes after the glow showed and after it went out.
sed 's/ ] }$//' "$work/tap.json" > "$work/shots.json"
for f in $((lit + 4)) $((out + 4)); do
  printf ', { "frame": %d, "do": "pluginMessage", "object": "SceneViews", "method": "LogViews", "text": "" }, { "frame": %d, "do": "screenshot", "file": "%s" }' \
    $((f - 1)) "$f" "$work/frame-$f.png" >> "$work/shots.json"
done
echo ' ] }' >> "$work/shots.json"
fight 3 quiet-bundle $((out + 5)) -scenario "$work/shots.json"
for f in $((lit + 4)) $((out + 4)); do
  grep -qF -- "$(shot_line "$work/frame-$f.png" "$f")" "$work/out3" || { grep "^orvan-player: " "$work/out3"; echo "run 3 wrote no frame at $f"; exit 1; }
done
[ "$(glow_lines "$work/out3" | tr '\n' '|')" = "$(glow_lines "$work/out2" | tr '\n' '|')" ] || { echo "run 3's glow is not run 2's"; fail=1; }
"$python" - "$work" "$assets" "$((lit + 4))" "$((out + 4))" <<'PY' || fail=1
import json, re, sys
import pngframe
from floorscene import Floor
work, assets, lit, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
W, H = pngframe.screen()
num = r"(-?[0-9.]+)"
vec = r"\(%s, %s, %s\)" % (num, num, num)
quat = r"\(%s, %s, %s, %s\)" % (num, num, num, num)
prefab = json.load(open(assets + "/Resources/Visuals/SwordIron.prefab.json"))
glow = next(c for ch in prefab["children"] for c in ch["components"] if c.get("script") == "Game.ProceduralMeshEffect")
material = json.load(open(assets + glow["material"][len("Assets"):]))
assert material["shader"] == "Particles/Alpha Blended" and glow["tint"]["a"] == 1, (material, glow["tint"])
tint = tuple(round(255 * glow["tint"][k]) for k in "rgb")
# The views' blocks, each from its count line: the two the steps asked for, in order.
text = open(work + "/out3").read()
starts = [m.start() for m in re.finditer(r"^Scene views: \d+ views, rig ", text, re.M)]
asked = [text[s:e] for s, e in zip(starts, starts[1:] + [len(text)])]
failures = []
near = lambda u, v: all(abs(a - b) <= 3 for a, b in zip(u, v))
def frame(n):
    w, h, bpp, rows = pngframe.read_rows("%s/frame-%d.png" % (work, n), (W, H))
    return lambda x, y: tuple(rows[int(round(y))][int(round(x)) * bpp:int(round(x)) * bpp + 3])
for n, block in ((lit, asked[0] if asked else ""), (out, asked[1] if len(asked) > 1 else "")):
    rig = re.search(r"^Scene views: \d+ views, rig %s" % vec, block, re.M)
    pose = re.search(r"^Scene views: camera rotation %s, field of view %s" % (quat, num), block, re.M)
    sword = re.search(r"^Scene views: View knight Hero 0 wears SwordIron at %s size" % vec, block, re.M)
    glows = re.findall(r"^Scene views: View knight Hero 0's SwordIron glows at %s opacity %s width %s$" % (vec, num, num), block, re.M)
    if not rig or not pose or not sword:
        failures.append("frame %d: no pose or no sword logged" % n)
        continue
    floor = Floor(assets, W, H, pose=([float(rig.group(i)) for i in (1, 2, 3)], [float(pose.group(i)) for i in (1, 2, 3, 4)], float(pose.group(5))))
    pixel = frame(n)
    if n == lit:
        if len(glows) != 1 or float(glows[0][3]) != 1.0:
            failures.append("frame %d: the glow is not logged once at full opacity: %s" % (n, glows))
            continue
        mid = [float(v) for v in glows[0][:3]]
        r = 0.25 * float(glows[0][4])
        for d in ((0, 0, 0), (0, r, 0), (0, -r, 0)):
            got = pixel(*floor.to_pixel([mid[k] + d[k] for k in range(3)]))
            if not near(got, tint):
                failures.append("frame %d: the glow at %s shows %s, its tint is %s" % (n, [mid[k] + d[k] for k in range(3)], got, tint))
        print("frame %d: the glow's middle %s shows %s, its tint %s" % (n, mid, pixel(*floor.to_pixel(mid)), tint))
    else:
        if glows:
            failures.append("frame %d: the views still log a glow: %s" % (n, glows))
        mid = [float(sword.group(i)) for i in (1, 2, 3)]
        got = pixel(*floor.to_pixel(mid))
        if near(got, tint):
            failures.append("frame %d: the sword's middle still shows the glow's tint %s" % (n, got))
        print("frame %d: the sword's middle %s shows %s" % (n, mid, got))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
exit $fail
