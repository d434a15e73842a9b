#!/bin/sh
# The HUD's side buttons A, B and D through the real program, fighting floor 1 on a
# placed save with the HUD's flag and an unseen card of no points:
#   - A and B are greyed (one run, no floor yet: not advanced), D is open without its
#     mark: one line each;
#   - 5 points to the card in the fight (the console's "pet", event 104) mark D: its
#     face takes the marked sprite and its badge shows; A is drawn through the disabled
#     material at alpha 0.5 over the socket under it (source-alpha blending of the
#     sheet's flat colours, worked out here);
#   - a tap on D then opens its window (9), a tap on the greyed A opens nothing;
#   - the template's save (no HUD flag) shows none of the three.
# Points come from the prefab's anchors and the frame size the player logs.
#   player_hud_side_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
grep -q '"flags": \["feature.heroes",' "$template" && grep -q '{ "key": "wisp", "level": 0, "points": 0, "seen": true }' "$template" &&
  grep -q '"floorIndex": -1,' "$template" || { echo "the template's flags, cards or floor changed: work the looks out again"; exit 1; }
flagged() {
  sed -e 's/"flags": \["feature.heroes",/"flags": ["feature.hud", "feature.heroes",/' \
      -e 's/{ "key": "wisp", "level": 0, "points": 0, "seen": true }/{ "key": "wisp", "level": 0, "points": 0, "seen": false }/' "$template" | put_save
}
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight"; }
lines() { grep '^HUD: side button ' "$work/out$1" | sed 's/, at frame [0-9]*$//' | sort | tr '\n' '|'; }
make_save_folder

flagged
run 1 -frames 500 -draw-last 10 -screenshot "$work/side.png" -console "later 200 pet wisp"
size=$(sed -n 's/^orvan-player: last frame (\([0-9]*x[0-9]*\)) written to .*/\1/p' "$work/out1")
[ -n "$size" ] || { echo "run 1: no frame written"; exit 1; }
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "run 1: the HUD was not shown when the floor was fought"; exit 1; }
want="HUD: side button A hidden|HUD: side button A locked|HUD: side button B hidden|HUD: side button B locked|HUD: side button C open|HUD: side button D hidden|HUD: side button D open|HUD: side button D open, marked|"
[ "$(lines 1)" = "$want" ] || { echo "run 1: $(lines 1)"; fail=1; }
# D's mark comes with the card's event, after the console line.
after=$(awk '/^Console: pet wisp$/ { seen = 1; next } seen && /^HUD: side button / { print; exit }' "$work/out1")
echo "$after" | grep -q "^HUD: side button D open, marked, at frame [0-9]*$" || { echo "run 1: after the points: $after"; fail=1; }

"$python" - "$assets" "$work" "$size" "$(dirname "$0")" <<'PY' || fail=1
import json, sys
assets, work, size = sys.argv[1], sys.argv[2], sys.argv[3]
sys.path.insert(0, sys.argv[4])
import pngframe
from prefabanchors import anchors, child, inside
W, H = (int(v) for v in size.split("x"))
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
content = child(hud, "Content")
side = child(content, "SideButtons")
rect = lambda name: inside(inside(anchors(content), anchors(side)), anchors(child(side, name)))
assert anchors(child(side, "SideSocketA")) == anchors(child(side, "ButtonA")), "the socket no longer lies under button A"
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/HudSheet.sheet.json"))["sprites"]}
def image_of(node):
    return next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
def colour_of(node, sprite=None):
    image = image_of(node)
    name = sprite or image["m_Sprite"].split("/")[-1]
    return [sheet[name][k] * image["m_Color"]["rgb"[k]] for k in range(3)]
a, d = child(side, "ButtonA"), child(side, "ButtonD")
behaviour = next(c for c in d["components"] if c.get("script") == "Game.HudSideButton")
assert behaviour["Badge"].endswith("/Badge") and behaviour["Background"].endswith(":OrvanEngine.UI.Image")
tint = json.load(open(assets + "/Resources/Materials/UiDisabled.material"))["properties"]["_Color"][:3]
over = lambda top, alpha, below: [alpha * top[k] + (1 - alpha) * below[k] for k in range(3)]
greyed = lambda c: [c[k] * tint[k] for k in range(3)]
socket = colour_of(child(side, "SideSocketA"))
icon_box, badge_box = anchors(child(a, "Icon")), anchors(child(a, "Badge"))
centre = lambda b: [(b[0][k] + b[1][k]) / 2 for k in range(2)]
face = [icon_box[0][0] / 2, 0.5]
locked_face = over(greyed(colour_of(a)), 0.5, socket)
expect = {
    "ButtonA": {"icon": over(greyed(colour_of(child(a, "Icon"))), 0.5, locked_face), "face": locked_face, "badge": locked_face},
    # D's face takes the marked sprite (the plain one is the prefab's).
    "ButtonD": {"icon": colour_of(child(d, "Icon")), "face": colour_of(d, "base_marked"), "badge": colour_of(child(d, "Badge"))},
}
assert colour_of(d, "base_marked") != colour_of(d), "the marked face is the plain face's colour"
points = {"icon": centre(icon_box), "face": face, "badge": centre(badge_box)}
w, h, bpp, rows = pngframe.read_rows(work + "/side.png", (W, H))
ok = True
for name, wanted in expect.items():
    (mn, mx) = rect(name)
    for what, at in points.items():
        x = int((mn[0] + (mx[0] - mn[0]) * at[0]) * W)
        y = int((1 - (mn[1] + (mx[1] - mn[1]) * at[1])) * H)
        colour = [round(255 * v) for v in wanted[what]]
        for yy in range(y - 1, y + 2):
            for xx in range(x - 1, x + 2):
                got = list(rows[yy][xx * bpp:xx * bpp + 3])
                if any(abs(g - e) > 3 for g, e in zip(got, colour)):
                    print("%s's %s at %d %d is %s, worked out %s" % (name, what, xx, yy, got, colour))
                    ok = False
# The two buttons' centres as window points (half the pixels, y from the top), for the taps.
for name in ("ButtonA", "ButtonD"):
    (mn, mx) = rect(name)
    open(work + "/" + name, "w").write("%.2f %.2f\n" % ((mn[0] + mx[0]) / 2 * W / 2, (1 - (mn[1] + mx[1]) / 2) * H / 2))
sys.exit(0 if ok else 1)
PY

# Run 2: a tap on the greyed A opens nothing; a tap on D opens window 9.
[ -s "$work/ButtonA" ] && [ -s "$work/ButtonD" ] || { echo "no points for the buttons"; exit 1; }
read ax ay < "$work/ButtonA"
read dx dy < "$work/ButtonD"
# The console's "later" counts from the console's start, 80 frames before the fight's.
t=$((shown - 80 + 240))
tap() { printf '{ "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' \
  "$1" "$2" "$3" "$4" $(($1 + 2)) "$2" "$3" "$4"; }
printf '{ "events": [ %s, %s ] }\n' "$(tap "$t" 1 "$ax" "$ay")" "$(tap $((t + 60)) 2 "$dx" "$dy")" > "$work/taps.json"
flagged
run 2 -batchmode -frames $((t + 160)) -scenario "$work/taps.json" -console "later 280 menu state" -console "later 360 menu state"
got=$(grep -o 'Menus: top [0-9]*' "$work/out2" | tr '\n' '|')
[ "$got" = "Menus: top 0|Menus: top 9|" ] || { echo "run 2: after the taps on A and on D: $got"; fail=1; }
[ "$(grep -c '^HUD: side button [A-D] tapped' "$work/out2")" -eq 1 ] && grep -q '^HUD: side button D tapped: window 9, option 64$' "$work/out2" ||
  { grep '^HUD: side button' "$work/out2"; echo "run 2: not one tap, on D"; fail=1; }

# Run 3: the template's own save has no HUD flag: the three stay hidden.
put_save < "$template"
run 3 -frames 300 -draw-last 1
[ "$(lines 3)" = "HUD: side button A hidden|HUD: side button B hidden|HUD: side button D hidden|" ] || { echo "run 3 (no flag): $(lines 3)"; fail=1; }
exit $fail
