#!/bin/sh
# A floor's reward preview behind an unlock, through the real program: the sample data with the
# level entry (content 12) asking unlock 14 (the totem ability's, which the skill table opens at
# level 3) for its reward lines (a copy of the assets), and a placed save whose player has that ability's
# unlock still queued. Run 1, drawn: the main screen offers floor 1 with its lines locked: the
# list's title reads "REWARDS LOCKED" (tesseract), no amount shows, and where the coin line's
# icon stands when open the panel's colour shows, worked out from the sheet and the window.
# Run 2: on floor 1, a tap on the HUD's unlock badge claims the ability; the save holds unlock 3.
# Run 3 starts on that save: the entry shows floor 1's reward lines.
#   player_locked_preview_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
need_data_builder
need_cipher
need_python3
fresh_home
unlock=14
rm -rf "$work/assets" && cp -R "$assets" "$work/assets" || exit 2
"$python" - "$work/assets/Resources/Menus/Content12.prefab.json" "$unlock" <<'PY' || exit 2
import json, sys
prefab = json.load(open(sys.argv[1]))
entry = next(c for c in prefab["components"] if c.get("script") == "Game.LevelEntryContent")
entry["RewardsUnlock"] = int(sys.argv[2])
json.dump(prefab, open(sys.argv[1], "w"), indent=1)
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/databuild.log" 2>&1 || { cat "$work/databuild.log"; echo "the data build failed"; exit 1; }
fail=0
make_save_folder
"$python" - "$assets/Resources/Config/PlayerTemplate.json" "$unlock" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
save["pendingUnlockIds"] = [int(sys.argv[2])]
print(json.dumps(save))
PY
coins=$(awk -F'\t' '$1 == "floor_1" && $2 == "Coins" { print $3 }' "$assets/Resources/Config/FloorRewards.tsv")
gems=$(awk -F'\t' '$1 == "floor_1" && $2 == "Gems" { print $3 }' "$assets/Resources/Config/FloorRewards.tsv")

# Run 1, drawn: the entry as the main screen offers it.
run_on_placed_save 1 $screen_args -bundle "$work/bundle" -frames 360 -draw-last 10 -screenshot "$work/entry.png"
grep -qF "Main screen: offering floor 1 in window 28 with content 12" "$work/out1" || { echo "run 1: the main screen offered no floor"; fail=1; }
grep -qxF "Level entry: floor 1 keeps its reward lines locked behind unlock $unlock" "$work/out1" || { echo "run 1: $(grep "Level entry" "$work/out1")"; fail=1; }
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
from prefabanchors import anchors, child, inside
import pngframe
window = json.load(open(assets + "/Resources/Menus/Window28.prefab.json"))
content = json.load(open(assets + "/Resources/Menus/Content12.prefab.json"))
cell = json.load(open(assets + "/Resources/Ui/Rewards/RewardCell.prefab.json"))
main = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
rewards = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Rewards.sheet.json"))["sprites"]}
scaler = next(c for c in window["components"] if c.get("script") == "OrvanEngine.UI.CanvasScaler")
unit = H / scaler["m_ReferenceResolution"][1]
panel = child(window, "Panel")
root = inside(anchors(panel), anchors(child(panel, "Content")))
w, h, bpp, rows = pngframe.read_rows(work + "/entry.png", (W, H))
(pmin, pmax) = anchors(panel)
x0, x1 = int(pmin[0] * W), int(pmax[0] * W)
y0, y1 = int((1 - pmax[1]) * H), int((1 - pmin[1]) * H)
with open(work + "/entry.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
# Where the coin line's icon stands when the lines show (the main screen case's place): the
# panel's sprite colour times its image's colour, opaque, with nothing over it.
lines = child(content, "Rewards")
items = inside(inside(root, anchors(lines)), anchors(child(lines, "Items")))
mx, my = (items[0][0] + items[1][0]) / 2 * W, (1 - (items[0][1] + items[1][1]) / 2) * H
ilo, ihi = anchors(child(cell, "Icon"))
dy = ((ilo[1] + ihi[1]) / 2 - 0.5) * 180
tint = next(c for c in panel["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
want = [round(255 * main["panel"][k] * tint[c]) for k, c in enumerate("rgb")]
coin = [round(255 * c) for c in rewards["coin"][:3]]
x, y = round(mx - 100 * unit), round(my - dy * unit)
bad = 0
for px, py in ((x, y), (x - 4, y), (x + 4, y), (x, y - 4), (x, y + 4)):
    got = list(rows[py][px * bpp:px * bpp + 3])
    if max(abs(a - b) for a, b in zip(got, want)) > 3:
        print("the coin line's place (%d, %d) shows %s, not the panel's %s (the coin is %s)" % (px, py, got, want, coin)); bad = 1
sys.exit(bad)
PY
if command -v tesseract > /dev/null; then
  tesseract "$work/entry.ppm" "$work/ocr" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
  locked=$(sed -n 's/.*"rewards.preview.locked": "\([^"]*\)".*/\1/p' "$assets/Resources/Localization/en.json" | tr '[:lower:]' '[:upper:]')
  tr '\n' ' ' < "$work/ocr.txt" | grep -qF "$locked" || { echo "run 1: OCR did not read '$locked' on the entry:"; cat "$work/ocr.txt"; fail=1; }
  tr '\n' ' ' < "$work/ocr.txt" | grep -qF "FLOOR 1" || { echo "run 1: OCR did not read the floor's number on the entry:"; cat "$work/ocr.txt"; fail=1; }
  for label in "FLOOR REWARDS" "+$coins" "+$gems"; do
    tr '\n' ' ' < "$work/ocr.txt" | grep -qF -- "$label" && { echo "run 1: OCR read '$label' on the locked entry"; fail=1; }
  done
else
  echo "no tesseract (Debian tesseract-ocr): the locked title is not read"
fi

# Run 2: the unlock claimed by a tap on its badge, the board's first, on floor 1.
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || exit 1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
from prefabanchors import anchors, child, inside
W, H = int(sys.argv[3]), int(sys.argv[4])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
badge = json.load(open(assets + "/Resources/Ui/HudBadge.prefab.json"))
unit = H / 2208.0
board = inside(anchors(child(hud, "Content")), anchors(child(child(hud, "Content"), "Badges")))
size = next(c for c in badge["components"] if c["class"] == "RectTransform")["m_SizeDelta"][1]
x = (board[0][0] + board[1][0]) / 2 * W
y = (1 - board[1][1]) * H + size / 2 * unit
open(work + "/badge", "w").write("%.2f %.2f\n" % (x / 2, y / 2))
PY
read bx by < "$work/badge"
printf '{ "events": [ { "frame": 260, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 262, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$bx" "$by" "$bx" "$by" > "$work/taps2.json"
run_on_placed_save 2 $screen_args -batchmode -bundle "$work/bundle" -frames 500 -scenario "$work/taps2.json" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 200 badges"
grep -F "Badges: kind" "$work/out2" | head -1 | grep -qE "^Badges: kind 4 count 1$" || { echo "run 2: the board did not show the unlock's badge alone: $(grep -F "Badges: kind" "$work/out2" | head -1)"; fail=1; }
grep -qF "Badges: the ability $unlock (Totem) is unlocked" "$work/out2" || { echo "run 2: the tap on the badge did not unlock the totem"; fail=1; }
decrypt | "$python" -c '
import json, sys
s = json.load(sys.stdin)
u = int(sys.argv[1])
if u not in s.get("unlockIds", []) or u in s.get("pendingUnlockIds", []):
    print("run 2 save: unlockIds %s, pending %s" % (s.get("unlockIds"), s.get("pendingUnlockIds"))); sys.exit(1)' "$unlock" || fail=1

# Run 3: the next start on that save offers the entry with its lines.
run_on_placed_save 3 $screen_args -batchmode -bundle "$work/bundle" -frames 360
grep -qxF "Level entry: floor 1 shows 3 reward lines (+$coins, +$gems)" "$work/out3" || { echo "run 3: $(grep "Level entry" "$work/out3")"; fail=1; }
exit $fail
