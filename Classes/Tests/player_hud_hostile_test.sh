#!/bin/sh
# The HUD on hostile saved values, through the real program on a placed save fighting floor 1:
#   - coins of 1.7976931348623157e308 (the largest double) read as the unlimited text, in the
#     HUD's line and, by OCR, on the coin counter where the prefab's anchors put it;
#   - a hero whose ability list is empty: the bar holds three locked buttons and a tap on each
#     (at the points where the HUD case's taps use Whirl) uses nothing;
#   - a hero naming an ability the skill table lacks: its button warns once however long the
#     fight runs, stays locked, and a tap on it uses nothing;
#   - no exception or error on the way.
#   player_hud_hostile_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
unlimited=$("$python" -c "import json,sys; print(json.load(open(sys.argv[1]))['hud.unlimited'])" "$assets/Resources/Localization/en.json")
# place ABILITIES IDS: the template with the largest coin amount and the hero's abilities replaced.
place() {
  sed -e 's/"Coins": 100,/"Coins": 1.7976931348623157e308,/' -e "s/\"abilities\": \[{ \"slot\": 2, \"level\": 1 }\],/\"abilities\": $1,/" \
    -e "s/\"abilityIds\": \[2\],/\"abilityIds\": $2,/" "$template" | put_save
}
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight"; }
make_save_folder

# Window points of ability buttons 0 to 2, and the coin count's rectangle, from the prefabs' anchors.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os, json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
button = json.load(open(assets + "/Resources/Ui/HudAbilityButton.prefab.json"))
content_node = child(hud, "Content")
content = anchors(content_node)
bar_node = child(content_node, "AbilityBar")
bar = inside(content, anchors(bar_node))
with open(work + "/buttons", "w") as out:
    for i in range(3):
        r = inside(inside(bar, anchors(child(bar_node, "Slot%d" % i))), anchors(button))
        out.write("%.2f %.2f\n" % ((r[0][0] + r[1][0]) / 4 * W, (1 - (r[0][1] + r[1][1]) / 2) * H / 2))
coins_node = child(content_node, "Coins")
json.dump(inside(inside(content, anchors(coins_node)), anchors(child(coins_node, "Count"))), open(work + "/coins.json", "w"))
PY

# Run 1: no abilities at all; taps on the three buttons once the HUD has shown itself.
taps=$(awk '{ f = 40 + NR * 20; printf "%s{ \"after\": \"HUD: shown at frame\", \"frame\": %d, \"do\": \"touchBegan\", \"id\": %d, \"x\": %s, \"y\": %s }, { \"after\": \"HUD: shown at frame\", \"frame\": %d, \"do\": \"touchEnded\", \"id\": %d, \"x\": %s, \"y\": %s }", (NR > 1 ? ", " : ""), f, NR, $1, $2, f + 2, NR, $1, $2 }' "$work/buttons")
printf '{ "events": [ %s ] }\n' "$taps" > "$work/taps.json"
place '[]' '[]'
run 1 -frames 600 -draw-last 10 -scenario "$work/taps.json" -screenshot "$work/frame1.png"
grep -qE "^HUD: shown at frame [0-9]+, coins $unlimited, " "$work/out1" || { grep "^HUD: shown" "$work/out1"; echo "run 1: the coins do not read as '$unlimited'"; fail=1; }
grep -qx "HUD: ability bar: -, -, -" "$work/out1" || { grep "^HUD: ability bar" "$work/out1"; echo "run 1: the bar is not three empty buttons"; fail=1; }
grep -q "^HUD: ability button tapped\|^Fight: event 27, Hero 0 uses" "$work/out1" && { echo "run 1: a tap on an empty button used something"; fail=1; }
"$python" - "$work" "$(dirname "$0")" <<'PY' || fail=1
import os, json, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
(mn, mx) = json.load(open(work + "/coins.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/frame1.png", (W, H))
x0, x1, y0, y1 = int(mn[0] * W), int(mx[0] * W), int((1 - mx[1]) * H), int((1 - mn[1]) * H)
with open(work + "/coins.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
tesseract "$work/coins.ppm" "$work/coins" --psm 7 > /dev/null 2>&1
grep -qix "$unlimited" "$work/coins.txt" || { echo "run 1: OCR of the coin counter (expected $unlimited):"; cat "$work/coins.txt"; fail=1; }

# Run 2: the hero's one ability is a kind the skill table lacks.
place '[{ "slot": 9999, "level": 1 }]' '[9999]'
run 2 -frames 600 -draw-last 1 -scenario "$work/taps.json"
grep -qx "HUD: ability bar: -, -, -" "$work/out2" || { grep "^HUD: ability bar" "$work/out2"; echo "run 2: the unknown ability is not a locked button"; fail=1; }
[ "$(grep -c "HUD: the ability 9999 has no definition" "$work/out2")" -eq 1 ] ||
  { grep "HUD: the ability 9999" "$work/out2" | head -3; echo "run 2: not one warning for the unknown ability"; fail=1; }
grep -q "^HUD: ability button tapped\|^Fight: event 27, Hero 0 uses" "$work/out2" && { echo "run 2: a tap on the unknown ability used something"; fail=1; }
exit $fail
