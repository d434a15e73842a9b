#!/bin/sh
# A character pack through the real program, on a placed save holding one pending pack
# (reward type 15) of three parts: wisp 1, wolf 10 and wisp 2 shards. "claim all" grants
# it (the shards saved before the window opens) and opens window 26 on its closed chest;
# a tap opens it: the three cells spread, each bar fills from what its character held
# before the grant to what it holds now, and the wolf's filled level shows. A tap more
# ends the ceremony: the window closes by itself and nothing stays pending. A drawn run
# after the reveal: tesseract reads the middle cell's gain, and its bar shows the fill's
# colour and the bar's back colour (both derived by hand from the sheet) where the prefab,
# the slot and the fill of 0.6 put them. The subtitle names the one reward's display type:
# tesseract reads "Your Character pack", the name in the highlight colour (253, 237, 186),
# right of "Your" in the line's own white. The middle cell's icon is the wisp's picture from the character
# icons' sheet (its colour from the sheet). The middle cell and the subtitle match their golden crops
# (ORVAN_RECORD_REWARD_GOLDENS=DIR records them).
#   player_character_pack_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
sample_case cipher python3
make_save_folder
place() {
  "$python" - "$assets/Resources/Config/PlayerTemplate.json" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
save["rewards"] = [{"type": 15, "itemLines": [{"id": "wisp", "count": 1}, {"id": "wolf", "count": 10}, {"id": "wisp", "count": 2}]}]
print(json.dumps(save))
PY
}
tap() { printf '{ "after": "%s", "frame": %s, "do": "touchBegan", "id": %s, "x": %s, "y": %s }, { "after": "%s", "frame": %s, "do": "touchEnded", "id": %s, "x": %s, "y": %s }' \
  "$1" "$2" "$3" "$4" "$5" "$1" "$(($2 + 2))" "$3" "$4" "$5"; }
saved() { decrypt | "$python" -c 'import json,sys; s=json.load(sys.stdin); c={x["key"]: (x["level"], x["points"]) for x in s["upgradeCards"]["cards"]}; print(c["wisp"][0], c["wisp"][1], c["wolf"][0], c["wolf"][1], len(s.get("rewards", [])))'; }
# Anywhere on the window opens the chest and moves the ceremony on: its middle (touches are in points, half the pixels).
mx=$((W / 4)) my=$((H / 4))

place
printf '{ "events": [ %s, %s ] }\n' "$(tap "Ceremony: \\\"" 30 1 "$mx" "$my")" "$(tap "Pack: 3 parts" 30 2 "$mx" "$my")" > "$work/taps1.json"
run_on_placed_save 1 $screen_args -batchmode -bundle "$work/bundle" -frames 1000 -scenario "$work/taps1.json" -console "later 60 claim all" \
  -console "later 950 menu state"
after=$(saved)
grep -E "^(Pack|Ceremony|Claims|Menus: top): " "$work/out1"
echo "run 1: after $after"
grep -qF "Claims: 1 pending rewards granted, 0 left" "$work/out1" || { echo "run 1: the pack was not granted before its window"; fail=1; }
grep -qF "Pack: 3 parts: +1 level 0 bar 0.4 to 0.6, +10 level 1 bar 0 to 1 filled, +2 level 0 bar 0.2 to 0.6" "$work/out1" ||
  { echo "run 1: the parts' bars are not the characters' shards before and after the grant"; fail=1; }
grep -qF "Menus: top 0 content 0 busy false" "$work/out1" || { echo "run 1: the window did not close by itself"; fail=1; }
# The template's wolf stands at level 1 with no shards, the wisp at level 0: 3 and 10 more.
[ "$after" = "0 3 1 10 0" ] || { echo "run 1: the save holds '$after', not the wisp's 3 and the wolf's 10 shards and no pending reward"; fail=1; }

command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr): the frame is not read"; exit $fail; }
place
printf '{ "events": [ %s ] }\n' "$(tap "Ceremony: \\\"" 30 1 "$mx" "$my")" > "$work/taps2.json"
run_on_placed_save 2 $screen_args -bundle "$work/bundle" -frames 700 -draw-last 10 -scenario "$work/taps2.json" -console "later 60 claim all" \
  -console "later 650 menu state" -screenshot "$work/frame.png"
grep -qF "Menus: top 26 content 0 busy false" "$work/out2" || { echo "run 2: window 26 is not on top"; exit 1; }
grep -qF "Pack: 3 parts" "$work/out2" || { echo "run 2: the pack was not revealed"; exit 1; }
"$python" - "$assets" "$work" "$W" "$H" "$(dirname "$0")/golden" "${ORVAN_RECORD_REWARD_GOLDENS:-}" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
import pngframe
from prefabanchors import anchors, child, inside
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Rewards.sheet.json"))["sprites"]}
window = json.load(open(assets + "/Resources/Menus/Window26.prefab.json"))
scaler = next(c for c in window["components"] if c.get("script") == "OrvanEngine.UI.CanvasScaler")
unit = H / float(scaler["m_ReferenceResolution"][1])
content = child(window, "Content")
(x0, y0), (x1, y1) = inside(anchors(content), anchors(child(content, "Presenters")))
# The middle cell: its slot at (0, 50) about the presenter's middle, 300 units square.
cx, cy, size = (x0 + x1) / 2 * W, (1 - (y0 + y1) / 2) * H - 50 * unit, 300 * unit
cell = json.load(open(assets + "/Resources/Ui/Rewards/RewardCell.prefab.json"))
(a0, a1) = anchors(child(cell, "Amount"))
left, top = cx - size / 2, cy - size / 2
with open(work + "/gain.ppm", "wb") as out:
    X0, X1, Y0, Y1 = int(left), int(left + size), int(top + (1 - a1[1]) * size), int(top + (1 - a0[1]) * size)
    out.write(b"P6 %d %d 255\n" % (X1 - X0, Y1 - Y0))
    for y in range(Y0, Y1):
        out.write(bytes(b for x in range(X0, X1) for b in rows[y][x * bpp:x * bpp + 3]))
(b0, b1) = anchors(child(cell, "Progress"))
by = top + (1 - (b0[1] + b1[1]) / 2) * size
bar0, bar1 = left + b0[0] * size, left + b1[0] * size
bad = 0
fill = [round(c * 255) for c in sheet["value1"][:3]]
back = [round(c * k * 255) for c, k in zip(sheet["cell"][:3], (0.05, 0.05, 0.08))]
for name, at, want in (("fill", 0.3, fill), ("back", 0.85, back)):
    x = int(bar0 + (bar1 - bar0) * at)
    got = tuple(rows[int(by)][x * bpp:x * bpp + 3])
    if max(abs(a - b) for a, b in zip(got, want)) > 3:
        print("the middle bar's %s at (%d, %d) reads %s, not %s" % (name, x, int(by), got, want)); bad = 1
# The middle cell's icon: the wisp's picture of the companion table, a sprite of the character icons' sheet,
# which nothing loads before this window (white-tinted, so the sprite's own flat colour) at the icon's middle.
companions = [l.rstrip("\n").split("\t") for l in open(assets + "/Resources/Config/Companions.tsv") if l.startswith("wisp\t")]
icons = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/CharacterIcons.sheet.json"))["sprites"]}
(i0, i1) = anchors(child(cell, "Icon"))
ix, iy = int(left + (i0[0] + i1[0]) / 2 * size), int(top + (1 - (i0[1] + i1[1]) / 2) * size)
want = [round(c * 255) for c in icons[companions[0][6]][:3]]
got = tuple(rows[iy][ix * bpp:ix * bpp + 3])
if max(abs(a - b) for a, b in zip(got, want)) > 3:
    print("the middle cell's icon at (%d, %d) reads %s, not the wisp's %s %s" % (ix, iy, got, companions[0][6], want)); bad = 1
# The subtitle: the first text line, white, the display type's name highlighted.
(l0, l1) = inside(anchors(child(content, "Texts")), anchors(child(child(content, "Texts"), "Line0")))
X0, X1, Y0, Y1 = int(l0[0] * W), int(l1[0] * W), int((1 - l1[1]) * H), int((1 - l0[1]) * H)
with open(work + "/subtitle.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (X1 - X0, Y1 - Y0))
    for y in range(Y0, Y1):
        out.write(bytes(b for x in range(X0, X1) for b in rows[y][x * bpp:x * bpp + 3]))
def columns(want):
    return [x for y in range(Y0, Y1) for x in range(X0, X1) if max(abs(a - b) for a, b in zip(rows[y][x * bpp:x * bpp + 3], want)) <= 3]
white, highlight = columns((255, 255, 255)), columns((253, 237, 186))
if len(white) < 50 or len(highlight) < 200:
    print("the subtitle has %d white and %d highlighted text pixels" % (len(white), len(highlight))); bad = 1
elif max(white) >= min(highlight):
    print("the subtitle's white text (up to x %d) is not left of its highlighted name (from x %d)" % (max(white), min(highlight))); bad = 1
# Beside the OCR of the gain and the subtitle and the bar's colours worked out by hand: the middle cell and the subtitle.
crops = {"middle-cell": (int(left), int(H - top - size), int(size), int(size)), "subtitle": (X0, H - Y1, X1 - X0, Y1 - Y0)}
ok = pngframe.golden_crops(rows, H, bpp, crops, "character-pack", sys.argv[5], sys.argv[6])
sys.exit(1 if bad or not ok else 0)
PY
tesseract "$work/subtitle.ppm" "$work/subtitle" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qxF "Your Character pack" "$work/subtitle.txt" || { echo "run 2: OCR did not read the subtitle 'Your Character pack':"; cat "$work/subtitle.txt"; fail=1; }
tesseract "$work/gain.ppm" "$work/gain" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qxF -- "+1" "$work/gain.txt" || { echo "run 2: OCR did not read '+1' on the middle cell:"; cat "$work/gain.txt"; fail=1; }
exit $fail
