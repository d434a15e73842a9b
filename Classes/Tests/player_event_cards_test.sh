#!/bin/sh
# Units of the boss hunt's event bought in the shop, through the real program on a placed save
# (level 5, 100 gems, an active run of the catalogue's event), at the screen size of screen_size.sh;
# every tap is a window point worked out from the prefabs' anchors:
#   - a drag from the right edge brings in window 34, its event tab shows the run's event and its
#     offers button opens the purchase dialog (window 10, content 66) with one unit and all units;
#   - the one-unit row buys a unit for the catalogue's unit price (reported as a purchase): the
#     other windows close and window 26 deals the unit's card offer; a tap picks the left card,
#     continue ends the picks, the card flies to the HUD and the window closes by itself;
#   - the offer is granted once with the picked card taken; the save holds the gems left, no card
#     offer pending and one unit bought; a second run of the same taps logs the same cards (the seed replays);
#   - drawn: tesseract reads each card's value and name where the log put the cards.
#   player_event_cards_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
. "$(dirname "$0")/player_event_page.sh"
sample_case cipher python3
make_save_folder
# The catalogue's event, its cap and the unit price, as shipped.
read event cap price <<EOF
$("$python" -c 'import json, sys
c = json.load(open(sys.argv[1])); s = json.load(open(sys.argv[2]))
print(c["entries"][0]["key"], c["cap"], "%g" % s["offers"]["catalogUnitPrice"])' "$assets/Resources/Config/EventCatalog.json" "$assets/Resources/Config/ShopSettings.json")
EOF
place() { place_event_run "$event"; }
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "enter 1" -console "later 80 phase Fight"; }

# Window points (half the pixels, y from the top) from the prefabs' anchors; the cards' places
# about window 26's presenters' middle in canvas units through the scaler's match of the height.
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || exit 1
import sys
from eventpage import write_card_offer_points
work = sys.argv[2]
mx, my, unit = write_card_offer_points(sys.argv[1], work, int(sys.argv[3]), int(sys.argv[4]), "Continue")
# The cards' middles and sizes for the drawn run: the chosen card stands at 1.1, the others at 0.9.
with open(work + "/cards", "w") as out:
    for place, x, scale in (("centre", 0, 0.9), ("left", -380, 1.1), ("right", 380, 0.9)):
        out.write("%s %.2f %.2f %.2f\n" % (place, mx + x * unit, my + 50 * unit, 300 * scale * unit))
PY
read_card_offer_points
steps() { # the taps up to the free pick, and continue when asked
  printf '%s, %s, %s, %s, %s' "$(drag_after "HUD: shown at frame" 20 1 "$fx" "$fy" "$tx")" \
    "$(tap_after "Shop: a drag from the right edge brings in window 34" 30 2 "$bx" "$by")" \
    "$(tap_after "Shop: the event page shows the event $event" 20 3 "$ox" "$oy")" \
    "$(tap_after "Purchase dialog: the event $event, " 20 4 "$rx" "$ry")" \
    "$(tap_after "Cards: shuffled to centre, left, right" 20 5 "$lx" "$ly")"
  [ "${1:-}" = continue ] && printf ', %s' "$(tap_after "Cards: price buttons" 30 6 "$kx" "$ky")"
  return 0
}
printf '{ "events": [ %s ] }\n' "$(steps continue)" > "$work/taps1.json"
for n in 1 2; do
  place
  run $n -batchmode -frames 1600 -scenario "$work/taps1.json" -console "later 1400 menu state"
done
grep -E "^(Shop|Purchase dialog|Purchase report|Mode purchase|Cards|Ceremony|Menus: top)" "$work/out1"
left=$("$python" -c "import sys; print('%g' % (100 - float(sys.argv[1])))" "$price")
expect 1 "Shop: the event page shows the event $event"
expect 1 "Purchase dialog: the event $event, 1 for $price, $cap for $("$python" -c "import sys; print('%g' % (float(sys.argv[1]) * int(sys.argv[2])))" "$price" "$cap") of currency kind 2"
expect 1 "Purchase report: event_unit (event), 1 for $price of currency kind 2"
expect 1 "Purchase dialog: 1 of the event $event bought for $price; $left of currency kind 2 left, 1 pending"
expect 1 "Ceremony: closed by itself"
grep -q "^Menus: top " "$work/out1" || { echo "run 1: no menu state"; fail=1; }
grep -q "^Menus: top 26 " "$work/out1" && { echo "run 1: window 26 is still on top"; fail=1; }
[ "$(grep -c "^Purchase report: " "$work/out1")" -eq 1 ] || { echo "run 1: not one purchase reported"; fail=1; }
[ "$(grep -c "Ceremony: the shown reward granted" "$work/out1")" -eq 1 ] || { echo "run 1: the offer granted other than once"; fail=1; }
# In order (first of each): the page, the dialog, the purchase, the cards dealt at the event's count, the pick, the finish.
grep -oE "^(Shop: the event page shows the event|Purchase dialog: the event|Purchase report|Purchase dialog: 1 of the event|Cards: 3 dealt at level [0-9]+|Cards: picked|Cards: the player continues|Cards: 1 taken|Ceremony: the shown reward granted)" \
  "$work/out1" | awk '!seen[$0]++' > "$work/order"
count=$("$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["entries"][0]["count"])' "$assets/Resources/Config/EventCatalog.json")
printf '%s\n' "Shop: the event page shows the event" "Purchase dialog: the event" "Purchase report" "Purchase dialog: 1 of the event" \
  "Cards: 3 dealt at level $count" "Cards: picked" "Cards: the player continues" "Cards: 1 taken" "Ceremony: the shown reward granted" > "$work/order.expected"
cmp -s "$work/order" "$work/order.expected" || { echo "run 1: the steps:"; diff "$work/order.expected" "$work/order"; fail=1; }
grep -E "^Cards: " "$work/out1" > "$work/cards1"
grep -E "^Cards: " "$work/out2" > "$work/cards2"
cmp -s "$work/cards1" "$work/cards2" || { echo "run 2 did not replay run 1's cards:"; diff "$work/cards1" "$work/cards2"; fail=1; }
picked=$(sed -n 's/^Cards: picked \([A-Za-z]*\)_\(regular\|special\).*/\1/p' "$work/out1" | head -n 1)
[ -n "$picked" ] || { echo "run 1: no card picked"; fail=1; }
grep -qE "^Cards: 1 taken: ${picked}_(regular|special)$" "$work/out1" || { echo "run 1: the picked card is not the one taken"; fail=1; }
decrypt > "$work/save.json"
"$python" - "$work/save.json" "$event" "$left" <<'PY' || { echo "the save does not hold the purchase"; fail=1; }
import json, sys
d = json.load(open(sys.argv[1]))
key, left = sys.argv[2], float(sys.argv[3])
run = d["modeState"]["runs"][key]
offers = [r for r in d.get("rewards", []) if r.get("type") == 27]
ok = abs(d["currencies"]["Gems"] - left) < 1e-9 and not offers and run.get("purchasedUnits") == 1
if not ok:
    print("gems", d["currencies"]["Gems"], "card offers pending", offers, "bought", run.get("purchasedUnits"))
sys.exit(0 if ok else 1)
PY

# Run 3, drawn: the free pick made; the cards' labels read where the log put them.
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr): the frame is not read"; exit $fail; }
printf '{ "events": [ %s ] }\n' "$(steps)" > "$work/taps3.json"
place
run 3 -frames 1200 -draw-last 10 -scenario "$work/taps3.json" -console "later 1050 menu state" -screenshot "$work/frame.png"
grep -qF "Menus: top 26 content 0 busy false" "$work/out3" || { grep "Menus:" "$work/out3"; echo "run 3: window 26 is not on top"; exit 1; }
grep -qF "Cards: price buttons " "$work/out3" || { echo "run 3: the free pick did not end"; exit 1; }
grep -F "Cards: shuffled to centre, left, right: " "$work/out3" | sed -E 's/.*right: //; s/, /\n/g' > "$work/placed"
"$python" - "$work" "$W" "$H" <<'PY' || exit 1
import sys
work, W, H = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
import pngframe
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
placed = open(work + "/placed").read().split("\n")
for (place, x, y, size), text in zip([l.split() for l in open(work + "/cards").read().strip().split("\n")], placed):
    x, y, size = float(x), float(y), float(size)
    # The amount line of the card (its label's anchors 0.16 to 0.44 of the height) at three times its size.
    x0, y0, x1, y1 = int(x - size / 2), int(y + size / 2 - 0.44 * size), int(x + size / 2), int(y + size / 2 - 0.16 * size)
    with open(work + "/card_" + place + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % ((x1 - x0) * 3, (y1 - y0) * 3))
        for yy in range(y0, y1):
            out.write(bytes(b for xx in range(x0, x1) for b in rows[yy][xx * bpp:xx * bpp + 3] * 3) * 3)
    open(work + "/expect_" + place, "w").write(text)
PY
for place in centre left right; do
  tesseract "$work/card_$place.ppm" "$work/card_$place" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
  want=$(cat "$work/expect_$place")
  got=$(tr -d '\n' < "$work/card_$place.txt" | sed -E 's/ +$//')
  [ "$got" = "$want" ] || { echo "run 3: OCR read '$got' on the $place card, the log put '$want' there"; fail=1; }
done
exit $fail
