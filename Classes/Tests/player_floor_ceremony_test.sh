#!/bin/sh
# A won floor pays its reward and shows it, through the real program on the
# sample bundle. The first floor is fought to its end ("enter 1", "phase Fight");
# when it is finished (event 6) its row of the floors' reward table is granted
# and saved, and then the ceremony window (26) opens with one cell per currency
# and waits for a tap. The amounts come from the table in the assets, not from
# the log: the log's before and after, the save a second run reads, and the
# cells' labels as tesseract reads them off the drawn frame all show them; the
# two cells spread apart (their icons and amounts found where the spread puts
# them) and their icons sway while the window waits.
#   player_floor_ceremony_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
# The screen the player runs at (screen_size.sh); the tap and the cuts below are derived from it.
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
sample_case
# What floor 1 pays, read from the table as the game reads it.
coins=$(awk -F'\t' '$1 == "floor_1" && $2 == "Coins" { print $3 }' "$assets/Resources/Config/FloorRewards.tsv")
gems=$(awk -F'\t' '$1 == "floor_1" && $2 == "Gems" { print $3 }' "$assets/Resources/Config/FloorRewards.tsv")
[ -n "$coins" ] && [ -n "$gems" ] || { echo "the table pays floor 1 no coins or no gems"; exit 1; }

# Run 1, headless: the fight, the grant and the window, then what the save holds in run 2. The
# window over the finished floor is written at refresh 4200 for the labels' check below: only the
# 10 refreshes before it and the run's last 10 are drawn, the fight runs undrawn.
printf '{ "events": [ { "frame": 4200, "do": "screenshot", "file": "%s" } ] }\n' "$work/frame.png" > "$work/shot.json"
timeout 280 "$player" $screen_args -bundle "$work/bundle" -frames 5400 -draw-last 10 -scenario "$work/shot.json" -console "rewards" -console "fight" \
  -console "enter 1" -console "later 80 phase Fight" -console "later 5300 menu state" -console "later 5300 rewards" > "$work/out1" 2>&1 ||
  { tail -40 "$work/out1"; echo "run 1 failed"; exit 1; }
if grep -qE "Exception|Assertion failed" "$work/out1"; then grep -E -B2 -A6 "Exception|Assertion failed" "$work/out1" | head -40; echo "run 1: an error on the way"; fail=1; fi
paid=$(grep "^Floor reward: " "$work/out1")
[ "$(echo "$paid" | grep -c .)" -eq 1 ] || { echo "floor rewards paid: $paid (one expected)"; fail=1; }
echo "$paid" | grep -qF "Floor reward: floor 1 pays $coins Coins, $gems Gems; " || { echo "not the table's reward: $paid"; fail=1; }
# The grant moves the holdings by the table's amounts.
echo "$paid" | awk -v c="$coins" -v g="$gems" '{ if (!($13 - $11 == c && $17 - $15 == g)) exit 1 }' ||
  { echo "the holdings did not move by $coins coins and $gems gems: $paid"; fail=1; }
after=$(echo "$paid" | awk '{ print $13 + 0, $17 + 0 }')
# Granted and saved after the floor finished, before the window opens, which waits for a tap.
finished=$(grep -n "^Floor finish: outcome 0 on floor 1$" "$work/out1" | head -1 | cut -d: -f1)
saved=$(grep -n "^Floor result: outcome 0, " "$work/out1" | head -1 | cut -d: -f1)
at=$(grep -n "^Floor reward: " "$work/out1" | head -1 | cut -d: -f1)
shown=$(grep -n "^Ceremony: \"FLOOR CLEARED\" shows 2 cells (+$coins, +$gems), 0 queued$" "$work/out1" | head -1 | cut -d: -f1)
[ -n "$finished" ] && [ -n "$at" ] && [ -n "$saved" ] && [ -n "$shown" ] && [ "$finished" -lt "$at" ] && [ "$at" -lt "$saved" ] && [ "$at" -lt "$shown" ] ||
  { echo "finished at ${finished:-never}, paid at ${at:-never}, saved at ${saved:-never}, shown at ${shown:-never}"; grep "^Ceremony" "$work/out1"; fail=1; }
grep -qF "Menus: top 26 content 0 busy false" "$work/out1" || { echo "the ceremony window is not open at the end"; fail=1; }
grep -q "^Ceremony: closed" "$work/out1" && { echo "the window closed without a tap"; fail=1; }
# The two cells spread apart once shown: the first (coins) to the right, the second (gems) to the left.
# Two copies of the standard cell's prefab, each numbered by that kind's own factory.
spread=$(grep "^Ceremony: 2 cells spread to " "$work/out1")
a=$(echo "$spread" | sed -nE 's/^.*; cells Ui\/Rewards\/RewardCell-([0-9]+), Ui\/Rewards\/RewardCell-([0-9]+)$/\1/p')
b=$(echo "$spread" | sed -nE 's/^.*; cells Ui\/Rewards\/RewardCell-([0-9]+), Ui\/Rewards\/RewardCell-([0-9]+)$/\2/p')
[ -n "$a" ] && [ -n "$b" ] && [ "$a" != "$b" ] || { echo "the ceremony's cells are not two pooled copies of the standard cell: $spread"; fail=1; }
echo "$spread" | grep -qxE "Ceremony: 2 cells spread to \(225, -50 turned 0\), \(-225, -50 turned 0\); cells .*" ||
  { echo "the cells did not spread: $(grep "spread" "$work/out1")"; fail=1; }
# The two revealed cells' icons sway while the window waits, once each reveal.
[ "$(grep -c "^Sway: " "$work/out1")" = 1 ] && grep -qxF "Sway: 2 revealed icons of the ceremony" "$work/out1" ||
  { echo "the revealed icons do not sway: $(grep "^Sway: " "$work/out1" | tr '\n' '|')"; fail=1; }

timeout 100 "$player" -batchmode -bundle "$work/bundle" -frames 120 -console "rewards" > "$work/out2" 2>&1 || { tail -20 "$work/out2"; echo "run 2 failed"; exit 1; }
held=$(grep "^Rewards: the player holds " "$work/out2" | head -1)
echo "run 2: $held"
# The save a new run reads holds the gems the grant left (nothing else pays gems) and the
# coins run 1 ended with (the floor's coins lying about are picked up after the grant).
[ "$(echo "$held" | awk '{ print $7 + 0 }')" = "${after#* }" ] || { echo "the save does not hold the gems the grant left (${after#* })"; fail=1; }
[ "$(grep "^Rewards: the player holds " "$work/out1" | tail -1 | cut -d, -f1)" = "$(echo "$held" | cut -d, -f1)" ] &&
  [ "$(echo "$held" | awk '{ print $5 + 0 }')" -ge "${after% *}" ] || { echo "the save does not hold run 1's coins, at least the ${after% *} the grant left"; fail=1; }

# Run 4, headless with taps: a tap ends the floor's ceremony; then everything the floor
# dropped is claimed (granted and saved) and its list ceremony opens; a tap opens the
# first chest and the next one follows. The save a run 5 reads holds it all.
ORVAN_HOME="$work/home4"
mkdir -p "$ORVAN_HOME" || exit 2
# The middle of the screen, in window points (half the pixels).
tx=$((W / 4)) ty=$((H / 4))
tap() { printf '{ "frame": %s, "do": "touchBegan", "id": %s, "x": %s, "y": %s }, { "frame": %s, "do": "touchEnded", "id": %s, "x": %s, "y": %s }' "$1" "$2" "$tx" "$ty" "$(($1 + 2))" "$2" "$tx" "$ty"; }
printf '{ "events": [ %s, %s ] }\n' "$(tap 3500 1)" "$(tap 3900 2)" > "$work/taps.json"
timeout 280 "$player" $screen_args -batchmode -bundle "$work/bundle" -frames 4700 -scenario "$work/taps.json" -console "fight" -console "enter 1" \
  -console "later 80 phase Fight" -console "later 3450 rewards" -console "later 3450 menu state" -console "later 4300 rewards" > "$work/out4" 2>&1 ||
  { tail -40 "$work/out4"; echo "run 4 failed"; exit 1; }
pending=$(grep "^Rewards: the player holds " "$work/out4" | head -1 | awk '{ print $(NF - 1) }')
grep -qF "Menus: top 26 content 0 busy false" "$work/out4" || { echo "run 4: the floor's ceremony was not open before the tap"; fail=1; }
[ "${pending:-0}" -gt 1 ] || { echo "run 4: the floor left ${pending:-no} pending rewards, not several"; fail=1; }
order=$(grep -E "^Ceremony: closed|^Claims: |^Ceremony: \"YOUR REWARDS\" shows|^Ceremony: the next reward" "$work/out4" | sed -E 's/[0-9]+/N/g' | uniq | tr '\n' '|')
[ "$order" = "Ceremony: closed by itself|Claims: N pending rewards granted, N left|Ceremony: \"YOUR REWARDS\" shows N cells (+N), N queued|Ceremony: the next reward has N cells, N queued|" ] ||
  { echo "run 4: $order"; fail=1; }
# The floor's reward flies into the HUD as it ends: an icon a currency share.
grep -qxF "Ceremony: the reward flies to the HUD as 2 icons: $coins to element 0, $gems to element 2" "$work/out4" ||
  { echo "run 4: the floor's reward did not fly as its two icons: $(grep "flies to the HUD" "$work/out4")"; fail=1; }
grep -qF "Claims: $pending pending rewards granted, 0 left" "$work/out4" || { echo "run 4: not the $pending pending rewards claimed"; fail=1; }
grep -qF "Ceremony: \"YOUR REWARDS\" shows 1 cells" "$work/out4" && grep -qF "), $((pending - 1)) queued" "$work/out4" || { echo "run 4: the list ceremony does not hold them"; fail=1; }
end=$(grep "^Rewards: the player holds " "$work/out4" | tail -1)
case "$end" in *" and 0 pending") ;; *) echo "run 4: $end"; fail=1 ;; esac
timeout 100 "$player" -batchmode -bundle "$work/bundle" -frames 120 -console "rewards" > "$work/out5" 2>&1 || { tail -20 "$work/out5"; echo "run 5 failed"; exit 1; }
[ "$(grep "^Rewards: the player holds " "$work/out5" | head -1)" = "$end" ] || { echo "run 5 reads another save: $(grep "^Rewards: " "$work/out5")"; fail=1; }

# The frame run 1 wrote: the window over the finished floor, its labels read by OCR.
grep -qxF "orvan-player: -draw-last 10: 20 of the display refreshes drew" "$work/out1" || { echo "run 1 did not draw only the 10 refreshes before its shot and its last 10"; fail=1; }
grep -qF "$(shot_line "$work/frame.png" 4200)" "$work/out1" || { grep "^orvan-player: " "$work/out1"; echo "no ${W}x${H} frame written at refresh 4200"; exit 1; }
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr): the frame is not read"; exit $fail; }
# The cells' row, cut out of the frame from the prefab's anchors, as a PPM tesseract reads.
"$python" - "$assets" "$work" "$(dirname "$0")" "$W" "$H" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
W, H = int(sys.argv[4]), int(sys.argv[5])
window = json.load(open(assets + "/Resources/Menus/Window26.prefab.json"))
def child(node, name):
    return next(c for c in node["children"] if c["m_Name"] == name)
def anchors(node):
    rect = next(c for c in node["components"] if c["class"] == "RectTransform")
    return rect["m_AnchorMin"], rect["m_AnchorMax"]
(lo, hi) = anchors(child(child(window, "Content"), "Presenters"))
(tlo, thi) = anchors(child(child(window, "Content"), "Title"))
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
def cut(lo, hi, name):
    x0, x1 = int(lo[0] * W), int(hi[0] * W)
    y0, y1 = int((1 - hi[1]) * H), int((1 - lo[1]) * H)
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
cut(lo, hi, "cells")
cut(tlo, thi, "title")
PY
tesseract "$work/cells.ppm" "$work/cells" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
tesseract "$work/cells.ppm" "$work/cells" --psm 11 tsv > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
tesseract "$work/title.ppm" "$work/title" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
# Each amount a word of its own (the cells side by side may come as one line).
for amount in "+$coins" "+$gems"; do
  tr -s ' \t' '\n\n' < "$work/cells.txt" | grep -qxF -- "$amount" || { echo "OCR did not read '$amount' on the cells:"; cat "$work/cells.txt"; fail=1; }
done
grep -qF "FLOOR CLEARED" "$work/title.txt" || { echo "OCR did not read the title:"; cat "$work/title.txt"; fail=1; }
# Where the spread put the cells, derived by hand: the presenter fills its container (the
# prefab's anchors), its slots stand at its middle, the first cell's slot moved to (225, -50)
# and the second's to (-225, -50) canvas units, a cell is 300 units square, and the canvas
# matches the screen's height to its reference. Each icon's colour is its sheet entry's,
# and tesseract finds each amount over its own cell.
"$python" - "$assets" "$work" "$(dirname "$0")" "$W" "$H" "+$coins" "+$gems" <<'PY' || fail=1
import csv, json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
W, H = int(sys.argv[4]), int(sys.argv[5])
amounts = sys.argv[6:8]
window = json.load(open(assets + "/Resources/Menus/Window26.prefab.json"))
cell = json.load(open(assets + "/Resources/Ui/Rewards/RewardCell.prefab.json"))
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Rewards.sheet.json"))["sprites"]}
def child(node, name):
    return next(c for c in node["children"] if c["m_Name"] == name)
def anchors(node):
    rect = next(c for c in node["components"] if c["class"] == "RectTransform")
    return rect["m_AnchorMin"], rect["m_AnchorMax"]
scaler = next(c for c in window["components"] if c.get("script") == "OrvanEngine.UI.CanvasScaler")
assert scaler["m_MatchWidthOrHeight"] == 1
scale = H / scaler["m_ReferenceResolution"][1]
lo, hi = anchors(child(child(window, "Content"), "Presenters"))
mx, my = (lo[0] + hi[0]) / 2 * W, (1 - (lo[1] + hi[1]) / 2) * H
ilo, ihi = anchors(child(cell, "Icon"))
icon_dx, icon_dy = ((ilo[0] + ihi[0]) / 2 - 0.5) * 300, ((ilo[1] + ihi[1]) / 2 - 0.5) * 300
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
ok = True
places = {"coin": (225, -50), "gem": (-225, -50)}
for name, (sx, sy) in places.items():
    x, y = round(mx + (sx + icon_dx) * scale), round(my - (sy + icon_dy) * scale)
    want = [round(c * 255) for c in sheet[name][:3]]
    for px, py in ((x, y), (x - 4, y), (x + 4, y), (x, y - 4), (x, y + 4)):
        got = list(rows[py][px * bpp:px * bpp + 3])
        if max(abs(a - b) for a, b in zip(got, want)) > 8:
            print("the %s icon is not at (%d, %d): %s there, %s expected" % (name, px, py, got, want))
            ok = False
# The amounts' words, in frame pixels (the cut began at the container's left edge).
x0 = int(lo[0] * W)
words = {}
for row in csv.DictReader(open(work + "/cells.tsv"), delimiter="\t", quoting=csv.QUOTE_NONE):
    if row.get("text", "").strip() in amounts:
        words[row["text"].strip()] = x0 + int(row["left"]) + int(row["width"]) / 2
for text, (sx, _) in zip(amounts, places.values()):
    want = mx + sx * scale
    if text not in words or abs(words[text] - want) > 30:
        print("OCR found '%s' at x %s, not over its cell at %.0f" % (text, words.get(text), want))
        ok = False
sys.exit(0 if ok else 1)
PY
exit $fail
