#!/bin/sh
# A card offer through the real program, on a placed save holding one pending reward of
# type 27 without cards and 100 gems: the console word "claim cards" deals it from the
# card table (saved at once) and opens window 26 with it. The cards drop in, turn face down
# and are shuffled; a tap on the left card picks it for free, a tap on the right card's price
# button buys it for its price, a tap on continue ends the picks. The gems paid are the price
# the log names, the reward leaves the pending list once with two cards taken, both burst and fly
# from their places to the HUD's shop button (each pick bursts too), and the window closes by itself. A drawn run stops after the free pick: tesseract reads each face-up
# card's value and name, the cards not chosen show the sheet's grey bar and the chosen one
# not (a special one its gold top mark), where the prefab's anchors and the slots put them.
#   player_card_offer_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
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
save["rewards"] = [{"type": 27}]
save.setdefault("currencies", {})["Gems"] = 100
print(json.dumps(save))
PY
}
# The tap points: the cards' places (the slots' places about the presenter's middle), the
# price buttons and continue, in canvas units through the scaler's match of the height.
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || exit 1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
from prefabanchors import anchors, child, inside
window = json.load(open(assets + "/Resources/Menus/Window26.prefab.json"))
scaler = next(c for c in window["components"] if c.get("script") == "OrvanEngine.UI.CanvasScaler")
unit = H / float(scaler["m_ReferenceResolution"][1])
content = child(window, "Content")
(x0, y0), (x1, y1) = inside(anchors(content), anchors(child(content, "Presenters")))
mx, my = (x0 + x1) / 2 * W, (1 - (y0 + y1) / 2) * H
presenter = child(child(content, "Presenters"), "Presenter")
def at(node):
    rect = next(c for c in node["components"] if c["class"] == "RectTransform")
    return rect["m_AnchoredPosition"], rect["m_SizeDelta"]
points = {"left": (mx - 380 * unit, my + 50 * unit)}
for i, name in enumerate(["Price0", "Price1", "Price2"]):
    (px, py), _ = at(child(child(presenter, "Prices"), name))
    points["price%d" % i] = (mx + px * unit, my - py * unit)
(cx, cy), _ = at(child(presenter, "Continue"))
points["continue"] = (mx + cx * unit, my - cy * unit)
with open(work + "/points", "w") as out:
    # Touches are in points, half the pixels.
    for name in ("left", "price2", "continue"):
        out.write("%.2f %.2f\n" % (points[name][0] / 2, points[name][1] / 2))
# The cards' middles and sizes for the drawn run: the chosen card stands at 1.1, the others at 0.9.
with open(work + "/cards", "w") as out:
    for place, x, scale in (("centre", 0, 0.9), ("left", -380, 1.1), ("right", 380, 0.9)):
        out.write("%s %.2f %.2f %.2f\n" % (place, mx + x * unit, my + 50 * unit, 300 * scale * unit))
PY
{ read lx ly; read px py; read cx cy; } < "$work/points"
tap() { printf '{ "after": "%s", "frame": %s, "do": "touchBegan", "id": %s, "x": %s, "y": %s }, { "after": "%s", "frame": %s, "do": "touchEnded", "id": %s, "x": %s, "y": %s }' \
  "$1" "$2" "$3" "$4" "$5" "$1" "$(($2 + 2))" "$3" "$4" "$5"; }
saved() { decrypt | "$python" -c 'import json,sys; s=json.load(sys.stdin); r=s.get("rewards", []); print(int(s["currencies"]["Gems"]), len(r))'; }

place
printf '{ "events": [ %s, %s, %s ] }\n' "$(tap "Cards: shuffled to centre, left, right" 20 1 "$lx" "$ly")" \
  "$(tap "Cards: price buttons 0 for" 20 2 "$px" "$py")" "$(tap "Cards: bought " 40 3 "$cx" "$cy")" > "$work/taps1.json"
run_on_placed_save 1 $screen_args -batchmode -bundle "$work/bundle" -frames 1100 -scenario "$work/taps1.json" -console "later 60 claim cards" \
  -console "later 1050 menu state"
after=$(saved)
grep -E "^(Cards|Ceremony|Menus: top): " "$work/out1"
echo "run 1: after $after"
grep -E "^Cards: " "$work/out1" | sed -E 's/^Cards: [A-Za-z]+_(regular|special) flies to the HUD from .*/Cards: a card flies to the HUD/' |
  sed -E 's/(dealt at level 0|shuffled to centre, left, right|picked|price buttons|bought|the player continues|[0-9] taken).*/\1/' | sed -E 's/^Cards: [0-9]+ /Cards: N /' > "$work/steps"
printf '%s\n' "Cards: N dealt at level 0" "Cards: shuffled to centre, left, right" "Cards: picked" "Cards: price buttons" "Cards: bought" "Cards: picked" \
  "Cards: price buttons" "Cards: the player continues" "Cards: a card flies to the HUD" "Cards: a card flies to the HUD" "Cards: N taken" > "$work/steps.expected"
cmp -s "$work/steps" "$work/steps.expected" || { echo "run 1: the card steps:"; diff "$work/steps.expected" "$work/steps"; fail=1; }
grep -qE "^Cards: 3 dealt at level 0: " "$work/out1" || { echo "run 1: three cards were not dealt from the table"; fail=1; }
price=$(grep -F "Cards: bought " "$work/out1" | sed -E 's/.* for ([0-9]+) gems.*/\1/')
case "$price" in 20|50) ;; *) echo "run 1: the bought card's price is '$price', neither the regular 20 nor the special 50"; fail=1 ;; esac
grep -qE "^Cards: 2 taken: " "$work/out1" || { echo "run 1: not two cards taken"; fail=1; }
grep -qF "Ceremony: the shown reward granted, 0 pending" "$work/out1" || { echo "run 1: the offer was not granted off the pending list"; fail=1; }
[ "$(grep -c "Ceremony: the shown reward granted" "$work/out1")" -eq 1 ] || { echo "run 1: the offer granted more than once"; fail=1; }
grep -qF "Menus: top 0 content 0 busy false" "$work/out1" || { echo "run 1: the window did not close by itself"; fail=1; }
[ "$after" = "$((100 - ${price:-0})) 0" ] || { echo "run 1: the save holds '$after', not $((100 - ${price:-0})) gems and no pending reward"; fail=1; }
# The two cards taken flew from their places into the HUD's shop button and landed there.
grep -E "^Cards: [A-Za-z]+_(regular|special) flies to the HUD from " "$work/out1" | sed -E 's/.* from //' > "$work/from1"
[ "$(sort -u "$work/from1" | wc -l)" -eq 2 ] || { echo "run 1: the taken cards did not fly from two places"; cat "$work/from1"; fail=1; }
while read -r x y; do
  grep -qF "HUD: 1 icon of element 7 flies from $x $y to the shop button at " "$work/out1" || { echo "run 1: the HUD flew no card from $x $y"; fail=1; }
done < "$work/from1"
[ "$(grep -c "HUD: an icon of element 7 landed on the shop button" "$work/out1")" -eq 2 ] || { echo "run 1: not two cards landed on the shop button"; fail=1; }
# Each card picked and each card taken bursts where it stands: the taken ones where they fly from.
[ "$(grep -c "^Rewards: burst 61 at the picked card " "$work/out1")" -eq 2 ] || { echo "run 1: not a burst at each of the two picks"; fail=1; }
grep -E "^Cards: [A-Za-z]+_(regular|special) flies to the HUD from " "$work/out1" | sed -E 's/^Cards: ([A-Za-z_]+) flies to the HUD from (.*)/\1 \2/' |
  while read -r card x y; do
    grep -qF "Rewards: burst 61 at the taken card $card, screen point ($x, $y), " "$work/out1" || { echo "run 1: no burst where $card flies from ($x, $y)"; exit 1; }
  done || fail=1

# Run 2, drawn: the free pick made, the paid picks open.
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr): the frame is not read"; exit $fail; }
place
printf '{ "events": [ %s ] }\n' "$(tap "Cards: shuffled to centre, left, right" 20 1 "$lx" "$ly")" > "$work/taps2.json"
run_on_placed_save 2 $screen_args -bundle "$work/bundle" -frames 700 -draw-last 10 -scenario "$work/taps2.json" -console "later 60 claim cards" \
  -console "later 650 menu state" -screenshot "$work/frame.png"
grep -qF "Menus: top 26 content 0 busy false" "$work/out2" || { echo "run 2: window 26 is not on top"; exit 1; }
grep -qF "Cards: price buttons " "$work/out2" || { echo "run 2: the free pick did not end"; exit 1; }
grep -F "Cards: shuffled to centre, left, right: " "$work/out2" | sed -E 's/.*right: //; s/, /\n/g' > "$work/placed"
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
import pngframe
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Rewards.sheet.json"))["sprites"]}
placed = open(work + "/placed").read().split("\n")
cards = [line.split() for line in open(work + "/cards").read().strip().split("\n")]
picked = [l for l in open(work + "/out2") if l.startswith("Cards: picked ")][0]
bad = 0
def cut(name, x0, y0, x1, y1, k=3):
    # Three times the size, pixel by pixel: the cards' small text reads better so.
    x0, y0, x1, y1 = int(x0), int(y0), int(x1), int(y1)
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % ((x1 - x0) * k, (y1 - y0) * k))
        for y in range(y0, y1):
            line = bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3] * k)
            out.write(line * k)
grey = [round(c * 255) for c in sheet["cardgrey"][:3]]
mark = [round(c * 255) for c in sheet["cardmark"][:3]]
def near(got, want):
    return max(abs(a - b) for a, b in zip(got, want)) <= 3
for (place, x, y, size), text in zip(cards, placed):
    x, y, size = float(x), float(y), float(size)
    left, bottom = x - size / 2, y + size / 2
    # The amount line of the card (its label's anchors 0.16 to 0.44 of the height), read alone.
    cut("card_" + place, left, bottom - 0.44 * size, x + size / 2, bottom - 0.16 * size)
    # The not-chosen bar (anchors 0.3 to 0.7 across, 0.02 to 0.1 up) shows the sheet's grey on the
    # cards not chosen and not on the chosen one; a special chosen card shows its top mark.
    bx, by = int(x), int(bottom - 0.06 * size)
    got = tuple(rows[by][bx * bpp:bx * bpp + 3])
    chosen = place == "left"
    if near(got, grey) == chosen:
        print("the %s card's not-chosen bar at (%d, %d) reads %s (grey %s)%s" % (place, bx, by, got, grey, " on the chosen card" if chosen else "")); bad = 1
    if chosen and "_special" in picked:
        mx, my = int(x), int(bottom - 0.97 * size)
        got = tuple(rows[my][mx * bpp:mx * bpp + 3])
        if not near(got, mark):
            print("the chosen special card's top mark at (%d, %d) reads %s, not %s" % (mx, my, got, mark)); bad = 1
    with open(work + "/expect_" + place, "w") as out:
        out.write(text)
sys.exit(bad)
PY
for place in centre left right; do
  tesseract "$work/card_$place.ppm" "$work/card_$place" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
  want=$(cat "$work/expect_$place")
  got=$(tr -d '\n' < "$work/card_$place.txt" | sed -E 's/ +$//')
  [ "$got" = "$want" ] || { echo "run 2: OCR read '$got' on the $place card, the log put '$want' there"; fail=1; }
done
exit $fail
