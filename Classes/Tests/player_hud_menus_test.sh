#!/bin/sh
# Window 23 and the HUD's ability bar through the real program, fighting floor 1 on
# the template's save, the window opened and closed by the console: 23 on top hides
# the bar (one line), 23 closing brings it back (one line), and in the frame written
# after, button 0's frame is drawn in the sheet's flat colour where the prefab's
# anchors put it.
#   player_hud_menus_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
make_save_folder
put_save < "$template"
run_on_placed_save 1 -bundle "$work/bundle" $screen_args -frames 480 -draw-last 10 -screenshot "$work/menus.png" -console "fight" -console "enter 1" \
  -console "later 80 phase Fight" -console "later 150 menu open 23" -console "later 280 menu state" -console "later 300 menu close" \
  -console "later 420 menu state"
got=$(grep -o '^Menus: top [0-9]*' "$work/out1" | tr '\n' '|')
[ "$got" = "Menus: top 23|Menus: top 0|" ] || { echo "run 1: the tops: $got"; fail=1; }
order=$(grep '^Console: menu \(open 23\|close\)$\|^HUD: ability bar \(hidden\|shown again\)' "$work/out1" | sed 's/, at frame [0-9]*$//' | tr '\n' '|')
[ "$order" = "Console: menu open 23|HUD: ability bar hidden, window 23 on top|Console: menu close|HUD: ability bar shown again over window 23, window 0 coming|" ] ||
  { echo "run 1: the bar's lines: $order"; fail=1; }
size=$(sed -n 's/^orvan-player: last frame (\([0-9]*x[0-9]*\)) written to .*/\1/p' "$work/out1")
[ -n "$size" ] || { echo "run 1: no frame written"; exit 1; }
"$python" - "$assets" "$work" "$size" "$(dirname "$0")" <<'PY' || fail=1
import json, sys
assets, work, size = sys.argv[1], sys.argv[2], sys.argv[3]
sys.path.insert(0, sys.argv[4])
import pngframe
from prefabanchors import anchors, child, inside
W, H = (int(v) for v in size.split("x"))
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
content = child(hud, "Content")
bar = child(content, "AbilityBar")
button = json.load(open(assets + "/Resources/Ui/HudAbilityButton.prefab.json"))
slot = inside(inside(anchors(content), anchors(bar)), anchors(child(bar, "Slot0")))
rect = inside(slot, anchors(button))
frame = next(c for c in button["components"] if c.get("script") == "OrvanEngine.UI.Image")
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/HudSheet.sheet.json"))["sprites"]}
colour = [round(255 * sheet[frame["m_Sprite"].split("/")[-1]][k] * frame["m_Color"]["rgb"[k]]) for k in range(3)]
# Left of the icon, halfway up it (above the label): the frame alone.
icon = anchors(child(button, "Icon"))
at = [icon[0][0] / 2, (icon[0][1] + icon[1][1]) / 2]
w, h, bpp, rows = pngframe.read_rows(work + "/menus.png", (W, H))
x = int((rect[0][0] + (rect[1][0] - rect[0][0]) * at[0]) * W)
y = int((1 - (rect[0][1] + (rect[1][1] - rect[0][1]) * at[1])) * H)
ok = True
for yy in range(y - 1, y + 2):
    for xx in range(x - 1, x + 2):
        got = list(rows[yy][xx * bpp:xx * bpp + 3])
        if any(abs(g - e) > 3 for g, e in zip(got, colour)):
            print("button 0's frame at %d %d is %s, the sheet's %s" % (xx, yy, got, colour))
            ok = False
sys.exit(0 if ok else 1)
PY
exit $fail
