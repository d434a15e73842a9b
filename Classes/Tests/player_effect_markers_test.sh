#!/bin/sh
# The effect markers through the real program, on a placed save whose knight holds the rally and the
# whirl: a tap on the rally's HUD button puts a marker on the knight while the rally runs and takes it
# away at its end; the whirl, a kind without a marker material, is passed over with one warning, and a
# second rally marks the knight again. Drawn, the frame a few refreshes into the rally holds the
# marker's material colour through the floor's fog (derived by hand from the material and the scene's
# fog colour), and the same moment without the tap holds none.
#   player_effect_markers_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}"; export PYTHONPATH
. "$here/player_common.sh"
. "$here/checker_python.sh"
sample_case cipher

make_save_folder
printf '%s' '{"version":9,"chosenIdentifier":"local","level":12,"activeCharacterIndex":0,"currencies":{"Coins":500,"Gems":50},"flags":["tutorial.completed"],
"characters":[{"prototype":"hero_knight","abilities":[{"slot":16,"level":1},{"slot":2,"level":1}],"abilityIds":[16,2],
"items":{"stacks":[]},"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
rm -rf "$work/home-saved" && cp -r "$work/home" "$work/home-saved" || exit 2
run() { # n [args]
  n=$1; shift
  rm -rf "$work/home" && cp -r "$work/home-saved" "$work/home" || exit 2
  run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "enter 1" -console "later 80 phase Fight"
}

# The two buttons' window points from the prefabs' anchors (half the pixels, y from the top).
points=$("$python" - "$assets" <<'PY'
import json, os, sys
from prefabanchors import anchors, child, inside
assets = sys.argv[1]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
button = json.load(open(assets + "/Resources/Ui/HudAbilityButton.prefab.json"))
bar = child(child(hud, "Content"), "AbilityBar")
box = inside(anchors(child(hud, "Content")), anchors(bar))
for i in range(2):
    r = inside(inside(box, anchors(child(bar, "Slot%d" % i))), anchors(button))
    c = [(r[0][k] + r[1][k]) / 2 for k in range(2)]
    print("%.2f %.2f" % (c[0] * W / 2, (1 - c[1]) * H / 2))
PY
) || exit 1
set -- $points
rx=$1 ry=$2 wx=$3 wy=$4
# A tap at a frame after the ability buttons slid in (the rally's cool-down has run out by then).
tap() { # frame id x y
  printf '{ "after": "HUD: the ability buttons slide in", "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "after": "HUD: the ability buttons slide in", "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' \
    "$1" "$2" "$3" "$4" $(($1 + 2)) "$2" "$3" "$4"
}

# Run 1: the rally, the whirl once the rally has ended, the rally again.
printf '{ "events": [ %s, %s, %s ] }\n' "$(tap 300 1 "$rx" "$ry")" \
  "$(printf '{ "after": "Effect markers: the kind 16 marker leaves", "frame": 10, "do": "touchBegan", "id": 2, "x": %s, "y": %s }, { "after": "Effect markers: the kind 16 marker leaves", "frame": 12, "do": "touchEnded", "id": 2, "x": %s, "y": %s }' "$wx" "$wy" "$wx" "$wy")" \
  "$(printf '{ "after": "HUD: ability button tapped: WHIRL", "frame": 300, "do": "touchBegan", "id": 3, "x": %s, "y": %s }, { "after": "HUD: ability button tapped: WHIRL", "frame": 302, "do": "touchEnded", "id": 3, "x": %s, "y": %s }, { "after": "HUD: ability button tapped: WHIRL", "frame": 400, "do": "terminate" }' "$rx" "$ry" "$rx" "$ry")" > "$work/taps1.json"
run 1 -batchmode -frames 2000 -scenario "$work/taps1.json"
grep -q "^HUD: ability bar: RALLY, WHIRL, -$" "$work/out1" || { grep "HUD: ability bar" "$work/out1"; echo "run 1: the bar does not hold the placed abilities"; fail=1; }
got=$(grep -oE "^(HUD: ability button tapped: [A-Z]+|Effect markers: .* (on|leaves) [a-z_]+|Effect markers: kind [0-9]+ has no material.*)" "$work/out1" | tr '\n' '|')
want="HUD: ability button tapped: RALLY|Effect markers: a kind 16 marker on hero_knight|Effect markers: the kind 16 marker leaves hero_knight|\
HUD: ability button tapped: WHIRL|Effect markers: kind 2 has no material; it is not marked|\
HUD: ability button tapped: RALLY|Effect markers: a kind 16 marker on hero_knight|Effect markers: the kind 16 marker leaves hero_knight|"
[ "$got" = "$want" ] || { echo "run 1, the markers: $got"; echo "expected: $want"; fail=1; }

# Runs 2 and 3, drawn: three refreshes into the rally, and the moment of its tap without it.
printf '{ "events": [ %s, { "after": "Effect markers: a kind 16 marker on", "frame": 3, "do": "terminate" } ] }\n' "$(tap 300 1 "$rx" "$ry")" > "$work/taps2.json"
run 2 -frames 2000 -draw-last 4 -scenario "$work/taps2.json" -screenshot "$work/marked.png"
grep -qF "Effect markers: a kind 16 marker on hero_knight" "$work/out2" || { echo "run 2: the knight was not marked"; fail=1; }
printf '{ "events": [ { "after": "HUD: the ability buttons slide in", "frame": 305, "do": "terminate" } ] }\n' > "$work/taps3.json"
run 3 -frames 2000 -draw-last 4 -scenario "$work/taps3.json" -screenshot "$work/unmarked.png"
grep -q "^Effect markers: a kind" "$work/out3" && { echo "run 3: a marker without a rally"; fail=1; }
"$python" - "$assets" "$work" <<'PY' || fail=1
import json, os, re, sys
import pngframe
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
marker = json.load(open(assets + "/Resources/Materials/EffectMarker16.material"))["properties"]["_Color"][:3]
scene = open(assets + "/Scenes/Floor1.scene.json").read()
fog = [float(v) for v in re.search(r'"m_FogColor": \{ "r": ([0-9.]+), "g": ([0-9.]+), "b": ([0-9.]+)', scene).groups()]
# Fogged: fog + f (marker - fog), one f in (0, 1] for every channel (green and blue, where the two
# differ most, tell f).
def marked(name):
    w, h, bpp, rows = pngframe.read_rows(work + "/" + name, (W, H))
    found = 0
    for y in range(H):
        row = rows[y]
        for x in range(W):
            p = [row[x * bpp + k] / 255.0 for k in range(3)]
            if not (p[1] > 0.4 and p[2] > 0.4 and p[0] < 0.3):
                continue
            f = sum((p[k] - fog[k]) / (marker[k] - fog[k]) for k in (1, 2)) / 2
            if 0 < f <= 1.0 and all(abs(p[k] - (fog[k] + f * (marker[k] - fog[k]))) <= 2.5 / 255 for k in range(3)):
                found += 1
    return found
a, b = marked("marked.png"), marked("unmarked.png")
print("pixels of the fogged marker colour: %d with the rally, %d without" % (a, b))
sys.exit(0 if a >= 200 and b == 0 else 1)
PY
exit $fail
