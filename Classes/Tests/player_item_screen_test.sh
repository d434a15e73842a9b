#!/bin/sh
# The item screen through the real program, by taps in window points taken from
# the prefabs, on a placed save: a knight wearing an iron sword of item level 1,
# an ember axe of item level 5 (unlocked) and an ash bow of level 2 in the bag, and
# coins for a few upgrades.
# A tap on the axe row's name in window 23 opens the item screen over it (window
# 27, content 17), which names the axe (tesseract reads it); its equip button
# wears the axe (event 41), the screen closes and window 23 shows the axe worn and
# the sword back in the bag; the stored save then has the axe in the weapon slot.
# The bow's screen salvages it once asked and confirmed (window 20, content 5): its
# price is the line's, event 39 pays it, the row is gone and the stored save has
# neither the bow nor the old coins. Sold in a fight, the HUD's coins of the sale leave from
# the confirm button's point on the screen (where the frame draws it), not from a kill.
# The worn sword's screen refuses to salvage it and nothing changes.
# Holding the worn sword's upgrade button repeats the upgrade exactly as many
# times as the coins pay for by the balance's price (event 40 each, each after
# its payment, event 37), then stops, though the button is still held. A tap
# outside window 23's panel closes it; one on the panel does not.
#   player_item_screen_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
need_data_builder
need_cipher
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr)"; exit 77; }
fresh_home
build_sample_bundle
fail=0
run() {
  n=$1; shift
  timeout 150 "$player" -bundle "$work/bundle" $screen_args "$@" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -40 "$work/out$n"; echo "run $n: exit status $status"; fail=1; }
  check_run_errors "$n"
}
# The stored save, or the save file $1.
saved() {
  openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "${1:-$folder/PlayerSave.json}" 2>/dev/null
}
# Taps at window points into the scenario file $1: each further argument "frame x y".
taps() {
  "$python" - "$@" <<'PY'
import json, sys
events = []
for line in sys.argv[2:]:
    f, x, y = line.split()
    events += [{"frame": int(f), "do": "touchBegan", "id": 1, "x": float(x), "y": float(y)},
               {"frame": int(f) + 2, "do": "touchEnded", "id": 1, "x": float(x), "y": float(y)}]
json.dump({"events": events}, open(sys.argv[1], "w"))
PY
}
point() { "$python" "$(dirname "$0")/item_screen_point.py" "$assets" "$@"; }
row() { "$python" "$(dirname "$0")/hero_row_point.py" "$assets" "$work" "$@"; }

run 1 -batchmode -frames 30
stored=$(find "$work/home" -name GameConfig.json | head -n 1)
[ -n "$stored" ] || { echo "no persistent folder under the home folder"; exit 1; }
folder=$(dirname "$stored")
# The coins, then optional: extra fields of the axe, the bow's first marker, the player's flags.
save_record() {
printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"flags":['"${4:-}"'],"currencies":{"Coins":'"$1"',"Gems":50,"Souls":100},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],
"items":{"stacks":[{"itemId":"axe_ember","count":1,"itemLevel":5,"equipped":true'"${2:+,$2}"'},{"itemId":"bow_ash","count":1,"itemLevel":2,"equipped":'"${3:-true}"'}]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}'
}
place_save() { save_record "$@" | put_save; }
# The same as save files for the console's restart word.
save_record 500 | save_file "$work/s500.json"
save_record 200 | save_file "$work/s200.json"
save_record 500 '"flag2":true' false '"feature.upgrades"' | save_file "$work/s8.json"

lines() { grep -o 'Menus: top .*\|Equipment overview: .*\|Item screen: .*\|Item row: .*' "$work/out$1" | tr '\n' '|'; }

# The axe's screen, its name read from the frame.
# Runs 2 and 10 (the bow's question, below) are the two parts of one start on that save (split_parts):
# each part's frame is its scenario's shot at the refresh its own run's last frame was, the 10 before drawn.
place_save 500
taps "$work/open.json" "300 $(row 1 open)"
taps "$work/ask.json" "300 $(row 2 open)" "460 $(point Buttons/Salvage)"
# Scenario $1 with a shot into $3 at refresh $4 (and a terminate at $5), written to $2.
with_shot() {
  "$python" - "$@" <<'PY' || exit 2
import json, sys
scenario = json.load(open(sys.argv[1]))
scenario["events"].append({"frame": int(sys.argv[4]), "do": "screenshot", "file": sys.argv[3]})
if len(sys.argv) > 5:
    scenario["events"].append({"frame": int(sys.argv[5]), "do": "terminate"})
json.dump(scenario, open(sys.argv[2], "w"))
PY
}
with_shot "$work/open.json" "$work/open-shot.json" "$work/item.png" 441
with_shot "$work/ask.json" "$work/ask-shot.json" "$work/ask.png" 641 642
parts_scenario "$work/shots.json" "$work/open-shot.json" "$work/ask-shot.json"
player_run 2 -bundle "$work/bundle" $screen_args -frames 20000 -draw-last 10 -scenario "$work/shots.json" \
  -console "later 60 heroes items" -console "later 380 menu state" -console "later 460 restart $work/s500.json" \
  -console "later 60 heroes items" -console "later 480 menu state"
[ "$status" -eq 0 ] || { tail -40 "$work/out2"; echo "run 2: exit status $status"; exit 1; }
split_parts 2 2 10
for n in 2 10; do check_run_errors $n; done
got=$(lines 2)
salvage=$(grep -o 'Item screen: axe_ember level 5 power 67, in the bag, salvage [0-9]*' "$work/out2" | sed 's/.* salvage //')
want="Equipment overview: tab 0, sword_iron (worn) axe_ember bow_ash|Item screen: axe_ember level 5 power 67, in the bag, salvage $salvage|Menus: top 27 content 17 busy false|"
[ -n "$salvage" ] && [ "$got" = "$want" ] || { echo "the item screen run: $got"; echo "expected:            $want"; fail=1; }
"$python" - "$work" "$(dirname "$0")" $(point Name rect) <<'PY' || fail=1
import os
import sys
sys.path.insert(0, sys.argv[2])
import pngframe
x0, y0, x1, y1 = (int(v) for v in sys.argv[3:7])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1] + "/item.png", (int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])))
with open(sys.argv[1] + "/name.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
tesseract "$work/name.ppm" "$work/name" --psm 7 > /dev/null 2>&1
grep -qF "EMBER AXE" "$work/name.txt" || { echo "OCR of the item screen's name:"; cat "$work/name.txt"; fail=1; }
# Beside the name, the axe's icon: the flat colour its item table row's sprite has in the item sheet.
"$python" - "$work" "$(dirname "$0")" "$assets" $(point Icon rect) <<'PY' || fail=1
import json
import os
import sys
sys.path.insert(0, sys.argv[2])
import pngframe
assets = sys.argv[3]
x0, y0, x1, y1 = (int(v) for v in sys.argv[4:8])
row = next(l.split("\t") for t in ("Items1", "Items2", "Items3") for l in open(assets + "/Resources/Config/%s.tsv" % t) if l.startswith("axe_ember\t"))
sprite = next(s for s in json.load(open(assets + "/Resources/Sheets/Items.sheet.json"))["sprites"] if s["name"] == row[4])
want = [round(255 * c) for c in sprite["colour"][:3]]
w, h, bpp, rows = pngframe.read_rows(sys.argv[1] + "/item.png", (int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])))
x, y = (x0 + x1) // 2, (y0 + y1) // 2
got = list(rows[y][x * bpp:x * bpp + 3])
if any(abs(g - e) > 3 for g, e in zip(got, want)):
    print("the item screen's icon at (%d, %d): %s, the axe's sprite %s" % (x, y, got, want)); sys.exit(1)
PY
# Under the name, the axe's rarity: its table definition (2) stars of the five, in the star's sheet colour.
for i in 1 2 3 4 5; do echo "$i $(point Stars/Star$i rect)"; done > "$work/stars"
"$python" - "$work" "$(dirname "$0")" "$assets" <<'PY' || fail=1
import json
import os
import sys
sys.path.insert(0, sys.argv[2])
import pngframe
assets = sys.argv[3]
row = next(l.split("\t") for t in ("Items1", "Items2", "Items3") for l in open(assets + "/Resources/Config/%s.tsv" % t) if l.startswith("axe_ember\t"))
count = max(0, min(5, int(row[6])))
star = next(s for s in json.load(open(assets + "/Resources/Sheets/Items.sheet.json"))["sprites"] if s["name"] == "star")
want = [round(255 * c) for c in star["colour"][:3]]
w, h, bpp, rows = pngframe.read_rows(sys.argv[1] + "/item.png", (int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])))
bad = []
for line in open(sys.argv[1] + "/stars"):
    i, x0, y0, x1, y1 = (int(v) for v in line.split())
    x, y = (x0 + x1) // 2, (y0 + y1) // 2
    got = list(rows[y][x * bpp:x * bpp + 3])
    lit = all(abs(g - e) <= 3 for g, e in zip(got, want))
    if lit != (i <= count):
        bad.append("star %d at (%d, %d): %s" % (i, x, y, got))
if count != 2 or bad:
    print("the item screen's stars (%d of the table) against %s:" % (count, want), bad); sys.exit(1)
PY

# The bow salvaged from its screen (run 10): the salvage button asks first (window 20 on content 5,
# beside the button; nothing paid yet), its confirm button (found in the frame by the button
# sprite's colour, the screen below dimmed) pays what the screen showed, the row is gone, the
# coins are stored and both the question and the item's screen close.
grep -qF "Menus: top 20 content 5 busy false" "$work/out10" || { grep "Menus:\|Item" "$work/out10"; echo "the salvage did not ask first"; fail=1; }
grep -q "event 39" "$work/out10" && { echo "the salvage paid before it was confirmed"; fail=1; }
"$python" - "$assets" "$work" <<'PY' || fail=1
import json, os, sys
import pngframe
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/ask.png", (W, H))
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
green = [255 * sheet["button"]["colour"][k] for k in range(3)]
xs, ys = [], []
for y in range(H):
    for x in range(W):
        p = rows[y][x * bpp:x * bpp + 3]
        if all(abs(p[k] - green[k]) <= 2 for k in range(3)):
            xs.append(x); ys.append(y)
if len(xs) < 200:
    sys.exit("no confirm button of the colour %s over the dimmed screen" % [round(g) for g in green])
open(work + "/confirm-point", "w").write("%.2f %.2f\n" % ((min(xs) + max(xs)) / 4, (min(ys) + max(ys)) / 4))
# The button's centre as a screen point (pixels, y from the bottom).
open(work + "/confirm-centre", "w").write("%.2f %.2f\n" % ((min(xs) + max(xs)) / 2, H - (min(ys) + max(ys)) / 2))
PY
read sx sy < "$work/confirm-point"

# The same sale in floor 1's fight: the HUD's coins, which the kills' coins fly from where they
# fell, leave from the confirm button's point, the price exactly, once.
place_save 500
taps "$work/fightsale.json" "300 $(row 2 open)" "460 $(point Buttons/Salvage)" "560 $sx $sy"
run 11 -frames 640 -draw-last 10 -scenario "$work/fightsale.json" -console "fight" -console "enter 1" -console "later 80 phase Fight" -console "later 200 heroes items"
grep -q "^HUD: shown at frame" "$work/out11" || { echo "the fight's HUD was not shown"; fail=1; }
sold=$(grep -o 'Equipment overview: event 39, bow_ash for [0-9]*' "$work/out11" | sed 's/.* for //')
"$python" - "$work" "${sold:-0}" <<'PY' || fail=1
import re, sys
work, price = sys.argv[1], int(sys.argv[2])
cx, cy = (float(v) for v in open(work + "/confirm-centre").read().split())
lines = [l for l in open(work + "/out11").read().split("\n") if l.startswith("HUD: a sale's")]
points = [re.match(r"HUD: a sale's ([0-9.]+) coins fly from screen point ([0-9.-]+) ([0-9.-]+), at frame", l) for l in lines]
if price <= 0 or len(points) != 1 or not points[0] or abs(float(points[0].group(1)) - price) > 1e-9:
    sys.exit("the sale (price %d) flew: %s" % (price, lines))
x, y = float(points[0].group(2)), float(points[0].group(3))
if abs(x - cx) > 2 or abs(y - cy) > 2:
    sys.exit("the sale's coins leave from %.1f %.1f, the confirm button is drawn at %.1f %.1f" % (x, y, cx, cy))
PY

# The batchmode runs 3 to 9 are parts of one start (split_parts): the game restarted onto each run's
# save, the save each part leaves kept where a check reads it, each part ending 20 frames after its
# last line (or, with a hold, well after the button's release). Their taps:
taps "$work/equip.json" "300 $(row 1 open)" "460 $(point Buttons/Equip)"
taps "$work/salvage.json" "300 $(row 2 open)" "460 $(point Buttons/Salvage)" "560 $sx $sy"
taps "$work/refuse.json" "300 $(row 0 open)" "460 $(point Buttons/Salvage)"
read hx hy <<POINT
$(row 0)
POINT
printf '{ "events": [ { "frame": 300, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 500, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$hx" "$hy" "$hx" "$hy" > "$work/hold.json"
taps "$work/outside.json" "300 $("$python" -c "print('%.2f %.2f' % (0.11 * $SCREEN_W / 2, $SCREEN_H / 4))")" "400 $("$python" -c "print('%.2f %.2f' % (0.05 * $SCREEN_W / 2, $SCREEN_H / 4))")"
sort=$("$python" - "$assets" <<'PY'
import os
import json, sys
from prefabanchors import anchors, child, inside
window = json.load(open(sys.argv[1] + "/Resources/Menus/Window23.prefab.json"))
panel = child(window, "Panel")
(smin, smax) = inside(anchors(panel), anchors(child(panel, "Sort")))
print("%.2f %.2f" % ((smin[0] + smax[0]) / 2 * int(os.environ["SCREEN_W"]) / 2, (1 - (smin[1] + smax[1]) / 2) * int(os.environ["SCREEN_H"]) / 2))
PY
)
taps "$work/sort.json" "300 $sort"
echo '{ "events": [ { "frame": 200, "do": "terminate" } ] }' > "$work/end200.json"
parts_scenario "$work/parts.json" "$work/equip.json" "$work/salvage.json" "$work/refuse.json" "$work/hold.json" "$work/outside.json" "$work/sort.json" "$work/end200.json"
place_save 500
player_run 3 -bundle "$work/bundle" $screen_args -batchmode -frames 20000 -scenario "$work/parts.json" \
  -console "later 60 heroes items" -console "later 600 menu state" -console "later 620 restart $work/s500.json $work/kept3.json" \
  -console "later 60 heroes items" -console "later 700 menu state" -console "later 720 restart $work/s500.json $work/kept4.json" \
  -console "later 60 heroes items" -console "later 600 menu state" -console "later 620 restart $work/s200.json" \
  -console "later 60 heroes items" -console "later 640 restart $work/s500.json" \
  -console "later 60 heroes items" -console "later 340 menu state" -console "later 520 menu state" -console "later 540 restart $work/s8.json" \
  -console "later 60 heroes items" -console "later 440 restart - $work/kept8.json" \
  -console "later 60 heroes items"
[ "$status" -eq 0 ] || { tail -40 "$work/out3"; echo "run 3: exit status $status"; exit 1; }
split_parts 3 3 4 5 6 7 8 9
for n in 3 4 5 6 7 8 9; do check_run_errors $n; done

# Its equip button: the axe worn, the sword back at the bag's end, and the save says so.
got=$(lines 3)
want="Equipment overview: tab 0, sword_iron (worn) axe_ember bow_ash|Item screen: axe_ember level 5 power 67, in the bag, salvage $salvage|\
Item screen: axe_ember level 5 power 67, in the bag, salvage $salvage|Item screen: equip axe_ember|\
Equipment overview: event 41, axe_ember worn in place of sword_iron|Equipment overview: tab 0, axe_ember (worn) bow_ash sword_iron|Menus: top 23 content 0 busy false|"
[ "$got" = "$want" ] || { echo "the equip run: $got"; echo "expected:      $want"; fail=1; }
saved "$work/kept3.json" | grep -q '"equipment":\[{"slot":0,"stack":{[^}]*"itemId":"axe_ember"' || { echo "the stored save after the equip:"; saved "$work/kept3.json"; fail=1; }


# The bow salvaged, confirmed (run 4).
got=$(lines 4; grep -o 'Item sale: .*' "$work/out4" | tr '\n' '|')
price=$(grep -o 'Item screen: bow_ash level 2 power [0-9]*, in the bag, salvage [0-9]*' "$work/out4" | head -n 1 | sed 's/.* salvage //')
want="Equipment overview: tab 0, sword_iron (worn) axe_ember bow_ash|Item screen: bow_ash level 2 power 21, in the bag, salvage $price|Item screen: salvage bow_ash asked|\
Equipment overview: event 37, coins $price to $((500 + ${price:-0}))|Equipment overview: event 39, bow_ash for $price|\
Equipment overview: tab 0, sword_iron (worn) axe_ember|Menus: top 23 content 0 busy false|Item sale: the row of bow_ash reads ASH BOW, 2/10|\
Item sale: salvaged bow_ash for $price coins|"
[ -n "$price" ] && [ "$price" -gt 0 ] && [ "$got" = "$want" ] || { echo "the salvage run: $got"; echo "expected:        $want"; fail=1; }
saved "$work/kept4.json" | grep -q '"bow_ash"' && { echo "the stored save still holds the bow"; fail=1; }
saved "$work/kept4.json" | grep -qF "\"Coins\":$((500 + ${price:-0}))" || { echo "the stored save's coins:"; saved "$work/kept4.json" | grep -o '"currencies":{[^}]*}'; fail=1; }

# The worn sword is not salvaged: the screen stays and nothing is paid.
got=$(lines 5)
want="Equipment overview: tab 0, sword_iron (worn) axe_ember bow_ash|Item screen: sword_iron level 1 power 10, worn, salvage \
$(grep -o 'Item screen: sword_iron level 1 power 10, worn, salvage [0-9]*' "$work/out5" | head -n 1 | sed 's/.* salvage //')|\
Item screen: sword_iron is worn and is not salvaged|Menus: top 27 content 17 busy false|"
[ "$got" = "$want" ] || { echo "the refused salvage: $got"; echo "expected:            $want"; fail=1; }
grep -q "event 39\|event 37" "$work/out5" && { echo "the refused salvage paid or sold"; fail=1; }

# The worn sword's upgrade button held for more than three seconds: the upgrades
# stop when the coins do, though the button is still held.
grep -o 'Equipment overview: event.*\|Item row: .*' "$work/out6" > "$work/hold.txt"
"$python" - "$work/hold.txt" 200 <<'PY' || fail=1
import math, sys
lines = open(sys.argv[1]).read().split("\n")[:-1]
coins = int(sys.argv[2])
# The balance's upgrade price of a weapon (growth key 1) with n bonus levels:
# floor(1.1^(n + 1) x 1.1), at least 1; a hair is added against the power's rounding.
def price(n):
    return max(math.floor(1.1 ** (n + 1) * 1.1 + 1e-9), 1)
want, n = [], 0
while price(n) <= coins:
    coins -= price(n)
    n += 1
    want += ["Item row: upgrade sword_iron for %d coins" % price(n - 1),
             "Equipment overview: event 37, coins -%d to %d" % (price(n - 1), coins),
             "Equipment overview: event 40, sword_iron at level %d" % (1 + n)]
assert n > 6, "the coins pay for a hold's worth of repeats (%d)" % n
if lines != want:
    sys.exit("the held button: %d upgrades logged, %d affordable\n%s" % (sum("event 40" in l for l in lines), n, "\n".join(lines[-6:])))
PY

# Window 23 closes on a tap outside its panel, not on one on the panel's own edge.
got=$(lines 7)
want="Equipment overview: tab 0, sword_iron (worn) axe_ember bow_ash|Menus: top 23 content 0 busy false|Equipment overview: a tap outside closes it|Menus: top 0 content 0 busy false|"
[ "$got" = "$want" ] || { echo "the taps by the panel: $got"; echo "expected:             $want"; fail=1; }

# The sort button: the seen axe after the unseen bow, then by rarity the axe first;
# the mode is stored in the save and the next opening keeps it. The weapons tab's
# upgrade badge is on (the sword can be upgraded, upgrades being open to this
# player), its unlock badge on for the bow, which is not unlocked yet.
got=$(grep -o 'Equipment overview: .*\|Equipment badges: .*' "$work/out8" | tr '\n' '|')
want="Equipment overview: tab 0, sword_iron (worn) bow_ash axe_ember|Equipment badges: UN -- -- -|Equipment overview: sort mode 1|\
Equipment overview: tab 0, sword_iron (worn) axe_ember bow_ash|"
[ "$got" = "$want" ] || { echo "the sort run: $got"; echo "expected:     $want"; fail=1; }
saved "$work/kept8.json" | grep -qF '"storedInts":{"equipment.sort":1}' || { echo "the stored sort mode:"; saved | grep -o '"storedInts":{[^}]*}'; fail=1; }
grep -qF "Equipment overview: tab 0, sword_iron (worn) axe_ember bow_ash" "$work/out9" || { grep "Equipment overview" "$work/out9"; echo "the stored mode was not kept"; fail=1; }
exit $fail
