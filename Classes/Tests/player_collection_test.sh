#!/bin/sh
# The player's collection through the real program.
#   - run 1, a new game: the template's two starting entries come seen, so "collection" finds
#     none new and the HUD's board shows no collection badge (kind 14);
#   - run 2, a placed save owning all three entries with one seen: entering floor 1 the board
#     shows badge 14 counting 2; a tap on it (its window point from the HUD and badge prefabs
#     and the board's column) marks every entry seen and saves before the ceremony window (26)
#     opens with the collection's reward (the 2 new entries, no chest to open); the badge goes;
#   - run 3, from that save: nothing new, no badge 14;
#   - drawn (run 4, before any tap): tesseract reads "2" in badge 14's bubble, whose colour beside
#     the digit is the counter sprite's under its tint, worked out by hand.
#   player_collection_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
sample_case cipher
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
run() { n=$1; shift; run_on_placed_save "$n" $screen_args -bundle "$work/bundle" "$@" -console "enter 1" -console "later 80 phase Fight"; }

# Run 1: a new game (no save placed).
run_checked 1 -batchmode -bundle "$work/bundle" -frames 260 -console "collection" -console "enter 1" -console "later 80 phase Fight" -console "later 200 badges"
grep -qxF "Collection: 0 of 3 entries new, 2 seen" "$work/out1" || { echo "run 1: a new game has new entries:"; grep "^Collection: " "$work/out1"; fail=1; }
grep "^Badges: " "$work/out1" | grep -qF "kind 14" && { echo "run 1: a new game shows the collection badge"; fail=1; }

make_save_folder
place() {
  "$python" - "$template" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
save["collectionState"] = {"seen": [1], "unlocked": [0, 1, 2]}
print(json.dumps(save))
PY
}
seen() { decrypt | "$python" -c 'import json, sys; print(sorted(json.load(sys.stdin)["collectionState"]["seen"]))'; }
# The board's column and a badge's middle (window points: half the pixels, y from the top) by index.
point() {
  "$python" - "$assets" "$W" "$H" "$1" <<'PY'
import json, sys
assets = sys.argv[1]
from prefabanchors import anchors, child, inside
W, H, i = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
badge = json.load(open(assets + "/Resources/Ui/HudBadge.prefab.json"))
unit = H / 2208.0
board = inside(anchors(child(hud, "Content")), anchors(child(child(hud, "Content"), "Badges")))
size = next(c for c in badge["components"] if c["class"] == "RectTransform")["m_SizeDelta"][1]
x = (board[0][0] + board[1][0]) / 2 * W
y = (1 - board[1][1]) * H + (280 * i + size / 2) * unit
print("%.2f %.2f" % (x / 2, y / 2))
PY
}

# Run 2: the board shows badge 14 counting the two new entries; the tap claims them.
place
set -- $(point 0)
bx=$1 by=$2
tap() { printf '{ "frame": %s, "do": "touchBegan", "id": %s, "x": %s, "y": %s }, { "frame": %s, "do": "touchEnded", "id": %s, "x": %s, "y": %s }' \
  "$1" "$2" "$3" "$4" "$(($1 + 2))" "$2" "$3" "$4"; }
printf '{ "events": [ %s ] }\n' "$(tap 260 1 "$bx" "$by")" > "$work/taps2.json"
run 2 -batchmode -frames 500 -scenario "$work/taps2.json" -console "later 200 badges" -console "later 290 menu state" -console "later 360 menu state" \
  -console "later 360 badges" -console "later 360 collection"
grep -E "^(Badges|Collection|Ceremony|Menus: top)" "$work/out2"
order=$(grep -E "^(Badges|Collection|Ceremony|Menus: top)" "$work/out2" | tr '\n' '|')
case "$order" in
  "Badges: kind 14 count 2|Badges: 2 new collection entries seen|"*"Ceremony: \"\" shows 1 cells (+2), 0 queued|"*"Menus: top 26 content 0 busy false|"*"Ceremony: closed by itself|Menus: top 0 content 0 busy false|Badges: none|Collection: 0 of 3 entries new, 3 seen|") ;;
  *) echo "run 2: the badge, its claim and its ceremony: $order"; fail=1 ;;
esac
[ "$(seen)" = "[0, 1, 2]" ] || { echo "run 2: the save's seen entries: $(seen)"; fail=1; }

# Run 3, from run 2's save: nothing new, no badge 14, nothing claimed.
run 3 -batchmode -frames 300 -console "later 200 badges" -console "later 200 collection"
grep -qxF "Collection: 0 of 3 entries new, 3 seen" "$work/out3" || { echo "run 3: the save did not keep the seen entries:"; grep "^Collection: " "$work/out3"; fail=1; }
grep "^Badges: " "$work/out3" | grep -qF "kind 14" && { echo "run 3: the seen collection shows its badge again"; fail=1; }

# Run 4, drawn, before any tap: tesseract reads "2" in badge 14's bubble, cut out where the HUD,
# the board's column and the badge prefab put it; beside the digit the bubble is the counter
# sprite's colour under its tint, worked out by hand.
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr): the frame is not read"; exit $fail; }
place
run 4 -frames 300 -draw-last 10 -console "later 200 badges" -screenshot "$work/board.png"
grep -F "Badges: kind" "$work/out4" | tail -1 | grep -qxF "Badges: kind 14 count 2" || { echo "run 4: the board: $(grep -F "Badges: " "$work/out4" | tail -1)"; fail=1; }
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
import pngframe
from prefabanchors import anchors, child, inside
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
badge = json.load(open(assets + "/Resources/Ui/HudBadge.prefab.json"))
unit = H / 2208.0
board = inside(anchors(child(hud, "Content")), anchors(child(child(hud, "Content"), "Badges")))
frame = child(child(badge, "Visual"), "Frame")
root = next(c for c in badge["components"] if c["class"] == "RectTransform")["m_SizeDelta"][1]
# Kind 14's style sizes its frame 200 units square, centred in the badge.
size = 200
(b0, b1) = anchors(child(frame, "Bubble"))
# Badge 14 is the column's first: its middle half a badge under the column's top.
cx = (board[0][0] + board[1][0]) / 2 * W
cy = (1 - board[1][1]) * H + (root / 2) * unit
x0, x1 = cx + (b0[0] - 0.5) * size * unit, cx + (b1[0] - 0.5) * size * unit
y0, y1 = cy - (b1[1] - 0.5) * size * unit, cy - (b0[1] - 0.5) * size * unit
w, h, bpp, rows = pngframe.read_rows(work + "/board.png", (W, H))
x0, x1, y0, y1 = max(0, int(x0)), min(W, int(x1)), max(0, int(y0)), min(H, int(y1))
with open(work + "/bubble.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
bubble = next(c for c in child(frame, "Bubble")["components"] if c.get("script") == "OrvanEngine.UI.Image")
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/HudSheet.sheet.json"))["sprites"]}
tint = [bubble["m_Color"][k] for k in "rgb"]
want = [round(255 * sheet[bubble["m_Sprite"].split("/")[-1]][k] * tint[k]) for k in range(3)]
px, py = int(x0 + (x1 - x0) * 0.12), int((y0 + y1) / 2)
got = list(rows[py][px * bpp:px * bpp + 3])
print("run 4: badge 14's bubble at (%d, %d) is %s, worked out %s" % (px, py, got, want))
sys.exit(1 if max(abs(g - e) for g, e in zip(got, want)) > 3 else 0)
PY
tesseract "$work/bubble.ppm" "$work/bubble" --psm 10 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qx "2" "$work/bubble.txt" || { echo "run 4: OCR did not read '2' in badge 14's bubble:"; cat "$work/bubble.txt"; fail=1; }
exit $fail
