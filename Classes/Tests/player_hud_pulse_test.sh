#!/bin/sh
# The coin counter's punch through the real program, on a placed save fighting floor 1,
# portrait: when a batch of the fight's coins has landed (the counter's line gives the
# frame of its last icon's landing, L), the counter punches:
#   - its icon scales up (easing 1 to 1.3 over 0.75 s): 20 frames after L its height in
#     the frame written then is what the prefab's anchors give it times that scale, the
#     tween having started in frame L + 1 and run 19 frames of 1/60 s by then;
#   - echoes of the counter's panel grow behind it and fade: below the panel's bottom
#     edge, where the anchors put it, a band no deeper than the echoes' largest scale
#     (1.3) shows the panel's colour over the backdrop, each pixel one blend of the two
#     (source-alpha blending), the blend fading away from the panel and, at the band's edge,
#     that of one to three echoes faded as far as they have grown (one curve for both);
#   - the coin count still reads by OCR what the line says has landed.
#   player_hud_pulse_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
place() { put_save < "$template"; }
make_save_folder
n=20

place
run_on_placed_save 1 -bundle "$work/bundle" $screen_args -frames 900 -draw-last 1 -console "fight" -console "enter 1" -console "later 80 phase Fight"
# The batches' landings after the save's own reading; the first whose next landing is far enough
# away that no later flight is in the air by L + n (a flight takes as long as the first one did).
launched=$(sed -n 's/^HUD: coins fly from screen point .*, at frame \([0-9]*\)$/\1/p' "$work/out1" | head -1)
sed -n 's/^HUD: coin counter reads \([0-9]*\), 0.0000 in the air, .*, at frame \([0-9]*\)$/\1 \2/p' "$work/out1" | tail -n +2 > "$work/landings"
[ -n "$launched" ] && [ -s "$work/landings" ] || { grep "^HUD: coin" "$work/out1" | head; echo "run 1: no coins landed on the counter"; exit 1; }
first=$(head -1 "$work/landings" | cut -d' ' -f2)
flight=$((first - launched))
pick=$(awk -v n="$n" -v flight="$flight" 'NR > 1 && $2 - flight > prev + n { print pc, prev; exit } { pc = $1; prev = $2 }
  END { if (NR >= 1) print pc, prev }' "$work/landings" | head -1)
coins=${pick% *} landed=${pick#* }
run_frames=$(sed -n 's/^orvan-player: \([0-9]*\) frames run;.*/\1/p' "$work/out1")
refreshes=$(sed -n 's/^orvan-player: a frame is a pass of the player loop: \([0-9]*\) display refreshes ran.*/\1/p' "$work/out1")
at=$((landed + n))

place
run_on_placed_save 2 -bundle "$work/bundle" $screen_args -frames $((at - run_frames + refreshes)) -draw-last 10 -screenshot "$work/frame.png" \
  -console "fight" -console "enter 1" -console "later 80 phase Fight"
grep -q "^orvan-player: $at frames run;" "$work/out2" || { grep "frames run" "$work/out2"; echo "run 2: did not end on frame $at"; exit 1; }
grep -qF "$(frame_line "$work/frame.png")" "$work/out2" || { echo "run 2: no frame written"; exit 1; }
grep -q "^HUD: coin counter reads $coins, 0.0000 in the air, .*, at frame $landed$" "$work/out2" || { echo "run 2 did not replay the landing at frame $landed"; fail=1; }

"$python" - "$assets" "$work" "$n" <<'PY' || fail=1
import json, os, sys
import pngframe
from prefabanchors import anchors, child, inside
assets, work, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/HudSheet.sheet.json"))["sprites"]}
content_node = child(hud, "Content")
coins_node = child(content_node, "Coins")
def script(node, name):
    return next(c for c in node["components"] if c.get("script") == name)
counter = script(coins_node, "Game.CurrencyCounter")
assert counter["Pulse"] == "~/Content/Coins:Game.UiPulse" and counter["FirstPunch"] == "~/Content/Coins/Icon:Game.ScalePunch"
pulse, punch = script(coins_node, "Game.UiPulse"), script(child(coins_node, "Icon"), "Game.ScalePunch")
assert pulse["SourceImage"] == "~/Content/Coins:OrvanEngine.UI.Image" and pulse["Loop"] == 0
box = inside(anchors(content_node), anchors(coins_node))
icon = inside(box, anchors(child(coins_node, "Icon")))
def colour_of(node, sprite):
    tint = script(node, "OrvanEngine.UI.Image")["m_Color"]
    return [255 * sheet[sprite]["colour"][k] * tint["rgb"[k]] for k in range(3)]
coin, panel = colour_of(child(coins_node, "Icon"), "coin"), colour_of(coins_node, "counter")
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
px = lambda x, y: list(rows[y][x * bpp:x * bpp + 3])
ok = True
# The punch: easing 1 (smooth step) up to its scale over half its time, 19 frames in.
def smooth(t):
    return t * t * (3 - 2 * t)
half = punch["Duration"] / 2
t = (n - 1) / 60
assert t < half
scale = 1 + (punch["Scale"] - 1) * smooth(t / half)
cx, cy = int((icon[0][0] + icon[1][0]) / 2 * W), (1 - (icon[0][1] + icon[1][1]) / 2) * H
want = (icon[1][1] - icon[0][1]) * H * scale
run = [y for y in range(H) if all(abs(a - b) <= 3 for a, b in zip(px(cx, y), coin))]
got = (max(run) - min(run) + 1) if run else 0
if abs(got - want) > 2:
    print("the coin icon is %d rows high in column %d, the anchors and the punch at %.3f give %.1f" % (got, cx, scale, want)); ok = False
# The echoes: below the panel's bottom, no deeper than 0.3 / 2 of its height.
x = int((box[0][0] + box[1][0]) / 2 * W)
bottom = (1 - box[0][1]) * H
reach = (box[1][1] - box[0][1]) * H * (pulse["Scale"] - 1) / 2
back = px(x, int(bottom + reach) + 8)
band = []
for y in range(int(bottom) + 1, int(bottom + reach) + 6):
    p = px(x, y)
    if max(abs(a - b) for a, b in zip(p, back)) <= 2:
        break
    # The one alpha that blends the panel over the backdrop into this pixel (least squares), and what is left.
    num = sum((p[k] - back[k]) * (panel[k] - back[k]) for k in range(3))
    den = sum((panel[k] - back[k]) ** 2 for k in range(3))
    a = num / den
    left = max(abs(p[k] - (a * panel[k] + (1 - a) * back[k])) for k in range(3))
    band.append((y, a, left))
if not band:
    print("no echo below the panel's bottom at row %.1f, column %d (backdrop %s)" % (bottom, x, back)); ok = False
else:
    depth = band[-1][0] - bottom
    print("echoes: %d rows below the panel (the scale allows %.1f), alphas %s" % (depth, reach, " ".join("%.2f" % a for _, a, _ in band)))
    if depth > reach + 1.5:
        print("the echoes reach %.1f rows below the panel, more than the scale's %.1f" % (depth, reach)); ok = False
    for y, a, left in band:
        if not (0 < a < 1) or left > 2:
            print("row %d: %s is no blend of the panel's %s over %s (alpha %.3f, %.1f off)" % (y, px(x, y), panel, back, a, left)); ok = False
    # An echo fades on the curve it grows by: at scale s its alpha is 1 - (s - 1) / (scale - 1). The band's
    # outer edge is the largest echo's; the batch's landings started one to three echoes about together.
    grown = 2 * depth / ((box[1][1] - box[0][1]) * H) / (pulse["Scale"] - 1)
    one = 1 - grown
    outer = band[-1][1]
    if not any(abs(outer - (1 - (1 - one) ** k)) <= 0.1 for k in (1, 2, 3)):
        print("the outer echo's alpha %.3f is not that of one to three echoes grown %.3f of the way (%.3f each)" % (outer, grown, one)); ok = False
    if any(band[i + 1][1] > band[i][1] + 0.03 for i in range(len(band) - 1)):
        print("the echoes' blend does not fade away from the panel: %s" % ["%.3f" % a for _, a, _ in band]); ok = False
(mn, mx) = inside(box, anchors(child(coins_node, "Count")))
x0, x1, y0, y1 = int(mn[0] * W), int(mx[0] * W), int((1 - mx[1]) * H), int((1 - mn[1]) * H)
with open(work + "/coins.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for xx in range(x0, x1) for b in rows[y][xx * bpp:xx * bpp + 3]))
sys.exit(0 if ok else 1)
PY
tesseract "$work/coins.ppm" "$work/coins" --psm 7 -c tessedit_char_whitelist=0123456789 > /dev/null 2>&1
grep -qx "$coins" "$work/coins.txt" || { echo "OCR of the coin counter (expected $coins):"; cat "$work/coins.txt"; fail=1; }
exit $fail
