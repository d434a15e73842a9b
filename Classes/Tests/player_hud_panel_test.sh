#!/bin/sh
# The HUD's currency panel through the real program, on a placed save (10 gems,
# 3 keys) fighting floor 1, with 25 gems gained by the console in the fight:
#   - the panel's gem and key counters read the save's amounts when the HUD
#     shows, and the gems read 35 with the gain's event 37;
#   - in the frame written after the gain, tesseract reads "35" and "3" where the
#     prefab's anchors put the counters' texts, and each counter's icon centre is
#     its sprite's colour from the sheet times the prefab's tint: the HUD is drawn
#     over the play field there;
#   - the same run in a window under Xvfb (-window) logs the same panel lines.
# Points come from the anchors and the frame size the player logs.
#   player_hud_panel_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
gain=25
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight" -console "later 200 gain Gems $gain"; }
grep -q '"Gems": 10, "Energy": 0, "Keys": 0,' "$template" || { echo "the template's gems and keys changed: work the amounts out again"; exit 1; }
place() { sed -e 's/"Keys": 0,/"Keys": 3,/' "$template" | put_save; }
make_save_folder

place
run 1 -frames 600 -draw-last 10 -screenshot "$work/panel.png"
size=$(sed -n 's/^orvan-player: last frame (\([0-9]*x[0-9]*\)) written to .*/\1/p' "$work/out1")
[ -n "$size" ] || { echo "run 1: no frame written"; exit 1; }
grep -q "^HUD: currency panel: Gems reads 10, at frame " "$work/out1" || { grep "HUD:" "$work/out1" | head; echo "run 1: the gems did not read the save's 10"; fail=1; }
grep -q "^HUD: currency panel: Keys reads 3, at frame " "$work/out1" || { echo "run 1: the keys did not read the save's 3"; fail=1; }
paid=$(grep -n "^Fight: event 37, Gems " "$work/out1")
echo "$paid" | grep -q ":Fight: event 37, Gems [-0-9.e+]* asked, $gain applied$" || { echo "run 1: the console's gain was not paid: $paid"; fail=1; }
# The panel's line for the gain comes with the gain's event (the HUD hears it before the fight's log does).
after=$(awk -v g="^Console: gain Gems $gain$" '$0 ~ g { seen = 1; next } seen && /^Fight: event 37, Gems / { exit } seen && /^HUD: currency panel: Gems / { print; exit }' "$work/out1")
echo "$after" | grep -q "^HUD: currency panel: Gems reads $((10 + gain)), at frame [0-9]*$" || { echo "run 1: after the gain the gems read: $after"; fail=1; }
[ "$(grep -c '^HUD: currency panel: ' "$work/out1")" -eq 3 ] || { grep '^HUD: currency panel: ' "$work/out1"; echo "run 1: not one line per counter and one for the gain"; fail=1; }
gainframe=$(echo "$after" | sed -n 's/.* at frame \([0-9]*\)$/\1/p')
last=$(sed -n 's/^orvan-player: \([0-9]*\) frames run;.*/\1/p' "$work/out1")
[ -n "$gainframe" ] && [ "$gainframe" -lt "$last" ] || { echo "run 1: the gain came after the frame was written"; fail=1; }

"$python" - "$assets" "$work" "$size" "$(dirname "$0")" <<'PY' || fail=1
import json, sys
assets, work, size = sys.argv[1], sys.argv[2], sys.argv[3]
sys.path.insert(0, sys.argv[4])
import pngframe
from prefabanchors import anchors, child, inside
W, H = (int(v) for v in size.split("x"))
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
content = child(hud, "Content")
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/HudSheet.sheet.json"))["sprites"]}
w, h, bpp, rows = pngframe.read_rows(work + "/panel.png", (W, H))
ok = True
for name, sprite in (("Gems", "gem"), ("Keys", "key")):
    panel = child(content, name)
    box = inside(anchors(content), anchors(panel))
    icon_node = child(panel, "Icon")
    image = next(c for c in icon_node["components"] if c.get("script") == "OrvanEngine.UI.Image")
    assert image["m_Sprite"] == "sprite:HudSheet/" + sprite, image["m_Sprite"]
    icon = inside(box, anchors(icon_node))
    count = inside(box, anchors(child(panel, "Count")))
    # The icon is opaque: its middle 3 x 3 pixels are the sprite's flat colour times the tint.
    colour = [round(255 * sheet[sprite]["colour"][k] * image["m_Color"]["rgb"[k]]) for k in range(3)]
    cx, cy = int((icon[0][0] + icon[1][0]) / 2 * W), int((1 - (icon[0][1] + icon[1][1]) / 2) * H)
    for yy in range(cy - 1, cy + 2):
        for xx in range(cx - 1, cx + 2):
            got = list(rows[yy][xx * bpp:xx * bpp + 3])
            if any(abs(g - e) > 3 for g, e in zip(got, colour)):
                print("%s: at %d %d %s, the %s icon is %s" % (name, xx, yy, got, sprite, colour))
                ok = False
    (mn, mx) = count
    x0, x1, y0, y1 = int(mn[0] * W), int(mx[0] * W), int((1 - mx[1]) * H), int((1 - mn[1]) * H)
    with open("%s/%s.ppm" % (work, name), "wb") as f:
        f.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for yy in range(y0, y1):
            f.write(bytes(b for xx in range(x0, x1) for b in rows[yy][xx * bpp:xx * bpp + 3]))
sys.exit(0 if ok else 1)
PY
for pair in "Gems|$((10 + gain))" "Keys|3"; do
  name=${pair%%|*} want=${pair#*|}
  tesseract "$work/$name.ppm" "$work/$name" --psm 7 -c tessedit_char_whitelist=0123456789 > /dev/null 2>&1
  grep -qx "$want" "$work/$name.txt" || { echo "OCR of the $name counter (expected $want):"; cat "$work/$name.txt"; fail=1; }
done

# Run 2: the same in a window under Xvfb (half the screen: no pixel is read): the same panel lines.
if command -v xvfb-run > /dev/null 2>&1; then
  place
  timeout 280 xvfb-run -a "$player" -bundle "$work/bundle" $half_screen_args -window -fixed-step -frames 600 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
    -console "later 200 gain Gems $gain" > "$work/out2" 2>&1 || { tail -40 "$work/out2"; echo "run 2 failed"; exit 1; }
  check_run_errors 2
  check_in_window 2
  [ "$(grep '^HUD: currency panel: ' "$work/out2" | sed 's/, at frame [0-9]*$//')" = "$(grep '^HUD: currency panel: ' "$work/out1" | sed 's/, at frame [0-9]*$//')" ] ||
    { grep '^HUD: currency panel: ' "$work/out2"; echo "run 2: the window's panel lines differ"; fail=1; }
else
  echo "no xvfb-run: the windowed run is left out"
fi
exit $fail
