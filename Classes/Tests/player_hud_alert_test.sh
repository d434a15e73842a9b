#!/bin/sh
# The HUD's shop button through the real program, fighting floor 1 on placed saves:
#   - at level 4 it is locked: one "locked" line, and in the frame written the
#     button's icon and its second graphic are drawn through the disabled material
#     at alpha 0.5 over the socket under them (source-alpha blending of the sheet's
#     flat colours, worked out here), its badge not drawn;
#   - at level 5 with 40 keys (the cheapest product wants 50) it is open; a gain of
#     20 keys in the fight (the console's "gain", event 37) lights its alert: the
#     alert icon and the badge in their sheet colours, tesseract reads 60 on the
#     keys counter; a spend of 30 puts the plain look back, and a tap on it then
#     opens the shop (window 34);
#   - the same gain in a window under Xvfb (-window) logs the same lines.
# Points come from the prefab's anchors and the frame size the player logs.
#   player_hud_alert_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
grep -q '"level": 1,' "$template" && grep -q '"Keys": 0,' "$template" || { echo "the template's level or keys changed: work the amounts out again"; exit 1; }
# The cheapest of the first seven products (all unowned in the template), scaled by the balance's price factor.
cheapest=$("$python" - "$assets" <<'PY'
import json, math, sys
assets = sys.argv[1]
rows = [l.rstrip("\n").split("\t") for l in open(assets + "/Resources/Config/Products.tsv")]
factor = json.load(open(assets + "/Resources/Config/GameConfig9.json"))["Balance"]["PriceFactor"]
print(int(min(max(math.floor(float(p) * factor), 1) for p in rows[1][:7])))
PY
)
[ "$cheapest" -gt 40 ] && [ "$cheapest" -le 60 ] && [ "$cheapest" -gt 30 ] || { echo "the cheapest product costs $cheapest keys: work the amounts out again"; exit 1; }
alerts="$assets/Resources/Config/HudAlerts.json"
"$python" -c "import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if d['offerAlertSwitch'] and d['shopUnlockLevel'] == 5 and not d['firstAlertSwitch'] else 1)" "$alerts" ||
  { echo "the alert settings changed: work the looks out again"; exit 1; }
place() { sed -e "s/\"level\": 1,/\"level\": $1,/" -e "s/\"Keys\": 0,/\"Keys\": $2,/" "$template" | put_save; }
# Each run draws only its last 10 refreshes: its frame, where it takes one, is the last.
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args -draw-last 10 "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight"; }
lines() { grep '^HUD: shop button ' "$work/out$1" | sed 's/, at frame [0-9]*$//' | tr '\n' '|'; }
make_save_folder

place 4 0
run 1 -frames 500 -screenshot "$work/locked.png"
size=$(sed -n 's/^orvan-player: last frame (\([0-9]*x[0-9]*\)) written to .*/\1/p' "$work/out1")
[ -n "$size" ] || { echo "run 1: no frame written"; exit 1; }
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "run 1: the HUD was not shown when the floor was fought"; exit 1; }
[ "$(lines 1)" = "HUD: shop button locked|" ] || { echo "run 1 (level 4): $(lines 1)"; fail=1; }

place 5 40
run 2 -frames 600 -screenshot "$work/alert.png" -console "later 200 gain Keys 20"
[ "$(lines 2)" = "HUD: shop button locked|HUD: shop button open|HUD: shop button open, with its alert|" ] || { echo "run 2 (level 5, 40 keys, 20 gained): $(lines 2)"; fail=1; }
# The alert comes with the gain's event.
after=$(awk '/^Console: gain Keys 20$/ { seen = 1; next } seen && /^HUD: shop button / { print; exit }' "$work/out2")
echo "$after" | grep -q "^HUD: shop button open, with its alert, at frame [0-9]*$" || { echo "run 2: after the gain: $after"; fail=1; }
grep -q "^Fight: event 37, Keys [-0-9.e+]* asked, 20 applied$" "$work/out2" || { echo "run 2: the gain was not paid"; fail=1; }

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
button = child(side, "ButtonE")
rect = inside(inside(anchors(content), anchors(side)), anchors(button))
socket_node = child(side, "ShopSocket")
assert anchors(socket_node) == anchors(button), "the socket no longer lies under the button"
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/HudSheet.sheet.json"))["sprites"]}
def sprite_of(node):
    image = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
    name = image["m_Sprite"].split("/")[-1]
    return [sheet[name][k] * image["m_Color"]["rgb"[k]] for k in range(3)]
socket, background = sprite_of(socket_node), sprite_of(button)
icon, badge = sprite_of(child(button, "Icon")), sprite_of(child(button, "Badge"))
controller = next(c for c in hud["components"] if c.get("script") == "Game.HudController")
alert = sheet[controller["ShopAlertSprite"].split("/")[-1]]
tint = json.load(open(assets + "/Resources/Materials/UiDisabled.material"))["properties"]["_Color"][:3]
def over(top, alpha, below):
    return [alpha * top[k] + (1 - alpha) * below[k] for k in range(3)]
greyed = lambda c: [c[k] * tint[k] for k in range(3)]
# Where to look, as fractions of the button: the icon's centre, the face beside the icon, the badge's centre.
icon_box = anchors(child(button, "Icon"))
badge_box = anchors(child(button, "Badge"))
centre = lambda b: [(b[0][k] + b[1][k]) / 2 for k in range(2)]
face = [(0 + icon_box[0][0]) / 2, 0.5]
assert face[0] < icon_box[0][0], "no face left of the icon"
points = {"icon": centre(icon_box), "face": face, "badge": centre(badge_box)}
assert not (icon_box[0][0] <= points["badge"][0] <= icon_box[1][0] and icon_box[0][1] <= points["badge"][1] <= icon_box[1][1]), "the badge's centre is on the icon"
locked_face = over(greyed(background), 0.5, socket)
expect = {
    "locked.png": {"icon": over(greyed(icon), 0.5, locked_face), "face": locked_face, "badge": locked_face},
    "alert.png": {"icon": alert, "face": background, "badge": badge},
}
ok = True
for frame, wanted in expect.items():
    w, h, bpp, rows = pngframe.read_rows(work + "/" + frame, (W, H))
    for name, at in points.items():
        fx = rect[0][0] + (rect[1][0] - rect[0][0]) * at[0]
        fy = rect[0][1] + (rect[1][1] - rect[0][1]) * at[1]
        x, y = int(fx * W), int((1 - fy) * H)
        colour = [round(255 * v) for v in wanted[name]]
        for yy in range(y - 1, y + 2):
            for xx in range(x - 1, x + 2):
                got = list(rows[yy][xx * bpp:xx * bpp + 3])
                if any(abs(g - e) > 3 for g, e in zip(got, colour)):
                    print("%s: the shop button's %s at %d %d is %s, worked out %s" % (frame, name, xx, yy, got, colour))
                    ok = False
# The keys counter's text, for OCR.
keys = child(content, "Keys")
(mn, mx) = inside(inside(anchors(content), anchors(keys)), anchors(child(keys, "Count")))
w, h, bpp, rows = pngframe.read_rows(work + "/alert.png", (W, H))
x0, x1, y0, y1 = int(mn[0] * W), int(mx[0] * W), int((1 - mx[1]) * H), int((1 - mn[1]) * H)
with open(work + "/keys.ppm", "wb") as f:
    f.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for yy in range(y0, y1):
        f.write(bytes(b for xx in range(x0, x1) for b in rows[yy][xx * bpp:xx * bpp + 3]))
# The shop button's centre as a window point (half the pixels, y from the top), for the tap.
(bmn, bmx) = rect
open(work + "/shop", "w").write("%.2f %.2f\n" % ((bmn[0] + bmx[0]) / 2 * W / 2, (1 - (bmn[1] + bmx[1]) / 2) * H / 2))
sys.exit(0 if ok else 1)
PY
tesseract "$work/keys.ppm" "$work/keys" --psm 7 -c tessedit_char_whitelist=0123456789 > /dev/null 2>&1
grep -qx "60" "$work/keys.txt" || { echo "OCR of the keys counter (expected 60):"; cat "$work/keys.txt"; fail=1; }

# Run 3: the gain, a spend of 30, then a tap on the open shop button opens the shop.
[ -s "$work/shop" ] || { echo "no point for the shop button"; exit 1; }
read sx sy < "$work/shop"
# The console's "later" counts from the console's start, 80 frames before the fight's.
t=$((shown - 80 + 300))
printf '{ "events": [ { "frame": %d, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$t" "$sx" "$sy" $((t + 2)) "$sx" "$sy" > "$work/tap.json"
place 5 40
run 3 -batchmode -frames $((t + 120)) -scenario "$work/tap.json" -console "later 200 gain Keys 20" -console "later 260 gain Keys -30" -console "later 280 menu state" \
  -console "later 360 menu state"
[ "$(lines 3)" = "HUD: shop button locked|HUD: shop button open|HUD: shop button open, with its alert|HUD: shop button open|" ] || { echo "run 3 (gain, then spend): $(lines 3)"; fail=1; }
got=$(grep -o 'Menus: top [0-9]*' "$work/out3" | tr '\n' '|')
[ "$got" = "Menus: top 0|Menus: top 34|" ] || { echo "run 3: before and after the tap on the shop button: $got"; fail=1; }

# Run 4: run 2 in a window under Xvfb (half the screen: no pixel is read): the same lines.
if command -v xvfb-run > /dev/null 2>&1; then
  place 5 40
  timeout 280 xvfb-run -a "$player" -bundle "$work/bundle" $half_screen_args -window -fixed-step -frames 600 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
    -console "later 200 gain Keys 20" > "$work/out4" 2>&1 || { tail -40 "$work/out4"; echo "run 4 failed"; exit 1; }
  check_run_errors 4
  check_in_window 4
  [ "$(lines 4)" = "$(lines 2)" ] || { echo "run 4 (in a window): $(lines 4)"; fail=1; }
else
  echo "no xvfb-run: the windowed run is left out"
fi
exit $fail
