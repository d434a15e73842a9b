#!/bin/sh
# The game played through taps alone, as a person plays it: once the launch is
# complete the main screen offers the player's next floor (the level entry in
# its window; OCR reads its title, what the floor pays and its play button from
# the frame, and the reward lines' icons are where the list puts them), and a
# tap on the play button, its point worked out from the prefabs' anchors, opens
# the loading window with a tip and enters floor 1, which the run then fights;
# the floor banner shows over the play field with its chime (tesseract reads it) and goes.
#   player_main_screen_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
need_data_builder
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr)"; exit 77; }
fresh_home
build_sample_bundle
fail=0

# Run 1: no console lines, no taps; the entry is offered and stays on screen.
timeout 150 "$player" -bundle "$work/bundle" $screen_args -frames 360 -draw-last 10 -screenshot "$work/entry.png" > "$work/out1" 2>&1 ||
  { tail -40 "$work/out1"; echo "run 1 failed"; exit 1; }
check_run_errors 1
grep -qF "Main screen: offering floor 1 in window 28 with content 12" "$work/out1" || { tail -30 "$work/out1"; echo "run 1: the main screen offered no floor"; fail=1; }
grep -q "Main screen: entering" "$work/out1" && { echo "run 1: a floor was entered without a tap"; fail=1; }

"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
window = json.load(open(assets + "/Resources/Menus/Window28.prefab.json"))
content = json.load(open(assets + "/Resources/Menus/Content12.prefab.json"))
panel = child(window, "Panel")
root = inside(anchors(panel), anchors(child(panel, "Content")))
play = inside(root, anchors(child(content, "Play")))
cx, cy = (play[0][0] + play[1][0]) / 2, (play[0][1] + play[1][1]) / 2
# Touches are window points: half the pixels, y from the top.
open(work + "/play-point", "w").write("%.2f %.2f\n" % (cx * W / 2, (1 - cy) * H / 2))
import pngframe
w, h, bpp, rows = pngframe.read_rows(work + "/entry.png", (W, H))
(pmin, pmax) = anchors(panel)
x0, x1 = int(pmin[0] * W), int(pmax[0] * W)
y0, y1 = int((1 - pmax[1]) * H), int((1 - pmin[1]) * H)
def cut(name, x0, x1, y0, y1):
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
cut("entry", x0, x1, y0, y1)
# The button alone: one line of text on its own colour.
cut("play", int(play[0][0] * W), int(play[1][0] * W), int((1 - play[1][1]) * H), int((1 - play[0][1]) * H))
PY
tesseract "$work/entry.ppm" "$work/ocr" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
for label in "NEXT FLOOR" "FLOOR 1" "Crypt Gate" "FLOOR REWARDS"; do
  grep -qF "$label" "$work/ocr.txt" || { echo "OCR did not read '$label' on the level entry:"; cat "$work/ocr.txt"; fail=1; }
done
# What floor 1 pays, from the table as the game reads it: one counted line a currency on the entry.
coins=$(awk -F'\t' '$1 == "floor_1" && $2 == "Coins" { print $3 }' "$assets/Resources/Config/FloorRewards.tsv")
gems=$(awk -F'\t' '$1 == "floor_1" && $2 == "Gems" { print $3 }' "$assets/Resources/Config/FloorRewards.tsv")
grep -qxF "Level entry: floor 1 shows 3 reward lines (+$coins, +$gems)" "$work/out1" || { echo "run 1: not floor 1's reward lines: $(grep "Level entry" "$work/out1")"; fail=1; }
for amount in "+$coins" "+$gems"; do
  tr -s ' \t' '\n\n' < "$work/ocr.txt" | grep -qxF -- "$amount" || { echo "OCR did not read '$amount' on the level entry:"; cat "$work/ocr.txt"; fail=1; }
done
# The lines' icons where the list puts them, derived by hand: the item lines 180 units square,
# 20 apart and centred in their parent, the coins first; each icon in its sheet entry's colour.
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
import pngframe
window = json.load(open(assets + "/Resources/Menus/Window28.prefab.json"))
content = json.load(open(assets + "/Resources/Menus/Content12.prefab.json"))
cell = json.load(open(assets + "/Resources/Ui/Rewards/RewardCell.prefab.json"))
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Rewards.sheet.json"))["sprites"]}
scaler = next(c for c in window["components"] if c.get("script") == "OrvanEngine.UI.CanvasScaler")
assert scaler["m_MatchWidthOrHeight"] == 1
unit = H / scaler["m_ReferenceResolution"][1]
panel = child(window, "Panel")
root = inside(anchors(panel), anchors(child(panel, "Content")))
lines = child(content, "Rewards")
items = inside(inside(root, anchors(lines)), anchors(child(lines, "Items")))
mx, my = (items[0][0] + items[1][0]) / 2 * W, (1 - (items[0][1] + items[1][1]) / 2) * H
ilo, ihi = anchors(child(cell, "Icon"))
dy = ((ilo[1] + ihi[1]) / 2 - 0.5) * 180
w, h, bpp, rows = pngframe.read_rows(work + "/entry.png", (W, H))
ok = True
for name, x_units in (("coin", -100), ("gem", 100)):
    x, y = round(mx + x_units * unit), round(my - dy * unit)
    want = [round(c * 255) for c in sheet[name][:3]]
    for px, py in ((x, y), (x - 4, y), (x + 4, y), (x, y - 4), (x, y + 4)):
        got = list(rows[py][px * bpp:px * bpp + 3])
        if max(abs(a - b) for a, b in zip(got, want)) > 8:
            print("the %s line's icon is not at (%d, %d): %s there, %s expected" % (name, px, py, got, want))
            ok = False
sys.exit(0 if ok else 1)
PY
tesseract "$work/play.ppm" "$work/ocr-play" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "PLAY" "$work/ocr-play.txt" || { echo "OCR did not read the play button's caption:"; cat "$work/ocr-play.txt"; fail=1; }

# Run 2: one tap on the play button, then the floor is fought.
read px py < "$work/play-point"
printf '{ "events": [ { "frame": 300, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 302, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$px" "$py" "$px" "$py" > "$work/taps.json"
timeout 200 "$player" -bundle "$work/bundle" $screen_args -frames 900 -draw-last 1 -scenario "$work/taps.json" > "$work/out2" 2>&1 ||
  { tail -40 "$work/out2"; echo "run 2 failed"; exit 1; }
check_run_errors 2
# In this order: the offer, the entry with the loading window and its tip, the floor in play with the menus closed.
got=$(grep -oE "Main screen: (offering floor [0-9]+|entering floor [0-9]+ \([a-z_0-9]+\)|loading window open with a tip|floor [0-9]+ is in play|the menus are closed, top menu [0-9]+)" "$work/out2" | tr '\n' '|')
want="Main screen: offering floor 1|Main screen: entering floor 1 (floor_1)|Main screen: loading window open with a tip|Main screen: floor 1 is in play|Main screen: the menus are closed, top menu 0|"
[ "$got" = "$want" ] || { echo "run 2: $got"; echo "expected: $want"; fail=1; }
# The tip is one of the data's, in the player's language.
tip=$(sed -n 's/.*Main screen: loading window open with a tip "\(.*\)"$/\1/p' "$work/out2" | head -1)
[ -n "$tip" ] && grep -qF "\"$tip\"" "$assets/Resources/Localization/en.json" || { echo "run 2: the tip '$tip' is not a text of the data"; fail=1; }
grep -q "Floor spawner: group 1 of" "$work/out2" || { echo "run 2: the floor's first group did not spawn"; fail=1; }
# The floor banner over the play field, then gone.
got=$(grep -oE "^Banner: (\"[^\"]*\" and \"[^\"]*\"|hidden)" "$work/out2" | tr '\n' '|')
[ "$got" = 'Banner: "FLOOR 1" and "CRYPT GATE"|Banner: hidden|' ] || { echo "run 2 banner: $got"; fail=1; }
# Its chime (sound 10) comes with it, once: the main screen asks for it as it shows the banner.
got=$(grep -oE "^(Main screen: the floor banner shows|Sounds: sound 10 of group 0)" "$work/out2" | tr '\n' '|')
[ "$got" = 'Main screen: the floor banner shows|Sounds: sound 10 of group 0|' ] || { echo "run 2 banner chime: $got"; fail=1; }

# Run 3: the same taps to a frame in the banner's hold; tesseract reads it.
at=$(sed -n 's/^Banner: ".*" at frame \([0-9]*\)$/\1/p' "$work/out2" | head -n 1)
if [ -n "$at" ]; then
  timeout 200 "$player" -bundle "$work/bundle" $screen_args -frames $((at + 64)) -draw-last 10 -scenario "$work/taps.json" -screenshot "$work/banner.png" > "$work/out3" 2>&1 ||
    { tail -40 "$work/out3"; echo "run 3 failed"; exit 1; }
  check_run_errors 3
  "$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
from prefabanchors import anchors, child
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
banner = json.load(open(assets + "/Resources/Ui/Banner.prefab.json"))
(pmin, pmax) = anchors(child(banner, "Panel"))
w, h, bpp, rows = pngframe.read_rows(work + "/banner.png", (W, H))
x0, x1, y0, y1 = 0, W, int((1 - pmax[1]) * H), int((1 - pmin[1]) * H)
with open(work + "/banner.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
  tesseract "$work/banner.ppm" "$work/ocr-banner" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
  for label in "FLOOR 1" "CRYPT GATE"; do
    grep -qF "$label" "$work/ocr-banner.txt" || { echo "run 3: OCR did not read '$label' on the banner:"; cat "$work/ocr-banner.txt"; fail=1; }
  done
fi
exit $fail
