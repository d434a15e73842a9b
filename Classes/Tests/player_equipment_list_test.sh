#!/bin/sh
# The equipment lists (contents 36 and 37, the two tabs of window 32) through the
# real program, by taps at points taken from the prefabs' anchors and the screen
# size, on a placed save: a knight wearing an iron sword of item level 1, with an
# ash bow of level 2 and an ember axe of level 5 in the bag, both unlocked.
# The window's title names the weapons (tesseract), both tabs show the weapons'
# icon in its colour from the sheet, and a tap on the second tab shows the upgrade
# list. A tap on the axe row opens the item screen over the lists (window 27,
# content 17); its info button opens the item info popup over it (window 10,
# content 38), drawn on top, which says how many axes the hero owns (tesseract reads
# the name and the count) and lists the axe's perk slots in pooled rows (its own
# perk, its rolled one, the two its level opens empty; OCR of the first, its odd-row
# colour worked out by hand). The popup's open button goes back to the item screen,
# whose equip button wears the axe (event 41) and closes: the lists are on top again
# with the worn marker on the axe's row only, in the marker's colour from the sheet,
# and the stored save has the axe in the weapon slot and the sword back in the bag,
# still unlocked. On that save the sword's item screen offers to wear it again (a
# stack taken off stays unlocked), and does. For gems the item screen catches a
# lagging stack up and rerolls a rolled one, and too few gems open the missing-
# currency content; each stored. Opened and closed 100 times, the lists leave the
# item row pool at its first size.
#   player_equipment_list_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
frames_case
# Each run draws only its last 10 refreshes: its frame, where it takes one, is the last.
run() { n=$1; shift; run_checked "$n" -bundle "$work/bundle" $screen_args -draw-last 10 "$@"; }
point() { "$python" "$(dirname "$0")/equipment_list_point.py" "$assets" "$W" "$H" "$@"; }
# Taps into the scenario file $1: each further argument "TEXT|frames|x y", a tap that
# many frames after the program first logged a line holding TEXT.
taps() {
  "$python" - "$@" <<'PY'
import json, sys
events = []
for step in sys.argv[2:]:
    after, frames, xy = step.split("|")
    x, y = (float(v) for v in xy.split())
    events += [{"frame": int(frames), "after": after, "do": "touchBegan", "id": 1, "x": x, "y": y},
               {"frame": int(frames) + 2, "after": after, "do": "touchEnded", "id": 1, "x": x, "y": y}]
json.dump({"events": events}, open(sys.argv[1], "w"))
PY
}
# The text tesseract reads in the rectangle x0 y0 x1 y1 of the frame $1.
read_label() {
  "$python" - "$1" "$work/label.ppm" "$W" "$H" $2 <<'PY' || return
import sys
import pngframe
x0, y0, x1, y1 = (int(v) for v in sys.argv[5:9])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (int(sys.argv[3]), int(sys.argv[4])))
with open(sys.argv[2], "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
  tesseract "$work/label.ppm" "$work/label" --psm 7 > /dev/null 2>&1
  cat "$work/label.txt"
}
# The stored save (or the save file $3) wears $1 in the weapon slot and carries $2 in the bag, still unlocked.
stored_slots() {
  f=${3:-$(find "$work/home" -name PlayerSave.json | head -n 1)}
  decrypt "$f" | "$python" -c '
import json, sys
hero = json.load(sys.stdin)["characters"][0]
worn = hero["equipment"][0]["stack"]
bag = [s for s in hero["items"]["stacks"] if s["itemId"] == sys.argv[2]]
if not worn or worn["itemId"] != sys.argv[1] or len(bag) != 1 or not bag[0]["equipped"]:
    sys.exit("the stored weapon slot %s and bag %s" % (worn, hero["items"]["stacks"]))
' "$1" "$2"
}
lines() { grep -o 'Menus: top .*\|Equipment list: .*\|Equipment upgrade list: .*\|Item screen: .*\|Item info: .*' "$work/out$1" | tr '\n' '|'; }

run 1 -batchmode -frames 30
find_save_folder
save_record() {
printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500,"Gems":50,"Souls":100},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],
"items":{"stacks":[{"itemId":"axe_ember","count":1,"itemLevel":5,"equipped":true},{"itemId":"bow_ash","count":1,"itemLevel":2,"equipped":true}]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}'
}
place_save() { save_record | put_save; }

# The list, the axe row's item screen and its info popup.
# The drawn runs 2, 9, 3 and 4 are parts of one start and the batchmode runs 5 to 8 of another
# (split_parts): the game restarted onto each run's save, the save a part leaves kept where a check
# reads it, each part's frame a screenshot step at its run's last refresh and the restart 23 refreshes
# after it (the console counts from its start, 43 refreshes into a start), or 20 frames after its
# last line. Their taps wait for their lines in their own part.
taps "$work/info.json" "Equipment list: content 36|60|$(point row 2 Open)" "Item screen: axe_ember|60|$(point item Info)"
taps "$work/tooltip.json" "Equipment list: content 36|60|$(point row 2 Open)" "Item screen: axe_ember|60|$(point item Info)" \
  "Item info: perks|60|$(point info Name)"
taps "$work/tabs.json" "Equipment list: content 36|120|$(point window Tabs/TabB)"
taps "$work/equip.json" "Equipment list: content 36|60|$(point row 2 Open)" "Item screen: axe_ember|60|$(point item Info)" \
  "Item info: axe_ember|60|$(point info Open)" "Item info: back to the item screen|60|$(point item Buttons/Equip)"
shots() { # FRAME FILE... (pairs)
  printf '{ "events": ['
  _sep=
  while [ $# -gt 0 ]; do printf '%s { "frame": %d, "do": "screenshot", "file": "%s" }' "$_sep" "$1" "$2"; _sep=,; shift 2; done
  printf ' ] }\n'
}
shots 600 "$work/info.png" > "$work/shot2.json"
shots 700 "$work/tooltip.png" > "$work/shot9.json"
shots 400 "$work/tabs.png" > "$work/shot3.json"
printf '{ "events": [ { "frame": 900, "do": "screenshot", "file": "%s" }, { "frame": 900, "do": "terminate" } ] }\n' "$work/worn.png" > "$work/shot4.json"
# A part's taps and its frame in one file.
both() { python3 -c 'import json, sys; print(json.dumps({"events": json.load(open(sys.argv[1]))["events"] + json.load(open(sys.argv[2]))["events"]}))' "$1" "$2" > "$3" || exit 2; }
both "$work/info.json" "$work/shot2.json" "$work/part2.json"
both "$work/tooltip.json" "$work/shot9.json" "$work/part9.json"
both "$work/tabs.json" "$work/shot3.json" "$work/part3.json"
both "$work/equip.json" "$work/shot4.json" "$work/part4.json"
parts_scenario "$work/drawn.json" "$work/part2.json" "$work/part9.json" "$work/part3.json" "$work/part4.json"
place_save
save_record | save_file "$work/s.json"
player_run 2 -bundle "$work/bundle" $screen_args -draw-last 10 -frames 20000 -scenario "$work/drawn.json" \
  -console "later 60 heroes list 1" -console "later 520 menu state" -console "later 580 restart $work/s.json" \
  -console "later 60 heroes list 1" -console "later 640 menu state" -console "later 680 restart $work/s.json" \
  -console "later 60 heroes list 1" -console "later 150 menu state" -console "later 330 menu state" -console "later 380 restart $work/s.json" \
  -console "later 60 heroes list 1" -console "later 820 menu state"
[ "$status" -eq 0 ] || { tail -40 "$work/out2"; echo "run 2: exit status $status"; exit 1; }
split_parts 2 2 9 3 4
for n in 2 9 3 4; do check_run_errors $n; done
for f in info tooltip tabs worn; do grep -qF "written to $work/$f.png" "$work/out2.all" || { echo "no frame $f.png"; exit 1; }; done
got=$(lines 2 | sed 's/salvage [0-9]*/salvage N/')
want="Equipment list: content 36 type 1, sword_iron (worn) bow_ash axe_ember|Item screen: axe_ember level 5 power 67, in the bag, salvage N|\
Item screen: info for axe_ember|Item info: axe_ember, 1 copy, a perk of its own|\
Item info: perks: 1. Deals 15% more damage | 2. Hits hard 8% of the time | 3. (empty) | 4. (empty)|Menus: top 10 content 38 busy false|"
[ "$got" = "$want" ] || { echo "the info run: $got"; echo "expected:     $want"; fail=1; }
label=$(read_label "$work/info.png" "$(point info Name rect)")
case "$label" in *"EMBER AXE"*) ;; *) echo "OCR of the popup's name: $label"; fail=1 ;; esac
label=$(read_label "$work/info.png" "$(point info Copies rect)")
case "$label" in *"Owned: 1"*) ;; *) echo "OCR of the popup's count: $label"; fail=1 ;; esac
# Beside those two readings: the popup's name and count against their golden crops
# (ORVAN_RECORD_HERO_GOLDENS=DIR records them).
"$python" - "$work/info.png" "$W" "$H" "$(point info Name rect)" "$(point info Copies rect)" "$(dirname "$0")/golden" "${ORVAN_RECORD_HERO_GOLDENS:-}" <<'PY' || fail=1
import sys
import pngframe
W, H = int(sys.argv[2]), int(sys.argv[3])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
crops = {}
for name, where in (("name", sys.argv[4]), ("count", sys.argv[5])):
    x0, y0, x1, y1 = (int(v) for v in where.split())
    crops[name] = (x0, H - y1, x1 - x0, y1 - y0)
sys.exit(0 if pngframe.golden_crops(rows, H, bpp, crops, "item-info", sys.argv[6], sys.argv[7]) else 1)
PY
# On top: the popup's open button is drawn where its prefab puts it, in the sheet's button colour.
"$python" - "$work/info.png" "$W" "$H" "$assets" $(point info Open rect) <<'PY' || fail=1
import json, sys
import pngframe
W, H = int(sys.argv[2]), int(sys.argv[3])
x0, y0, x1, y1 = (int(v) for v in sys.argv[5:9])
sheet = json.load(open(sys.argv[4] + "/Resources/Sheets/MainSheet.sheet.json"))
want = tuple(round(c * 255) for c in next(s for s in sheet["sprites"] if s["name"] == "button")["colour"][:3])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
# Off the label's letters: an eighth in from the button's left.
x, y = x0 + (x1 - x0) // 8, (y0 + y1) // 2
got = tuple(rows[y][x * bpp:x * bpp + 3])
if max(abs(a - b) for a, b in zip(got, want)) > 3:
    sys.exit("the popup's open button at %d,%d: %s, the sheet's button %s" % (x, y, got, want))
PY

# The perk rows under the popup's button: the first one's description (tesseract), and its odd
# row colour (53, 57, 98) at alpha 0.2 over the panel's (the sheet's panel colour times the
# panel's tint), worked out by hand, right of its number; rows of the popup's layout, 56 units each.
perk_rect=$("$python" - "$assets" "$W" "$H" $(point info Perks rect) <<'PY'
import sys
x0, y0, x1, y1 = (int(v) for v in sys.argv[4:8])
row = 56 * int(sys.argv[3]) / 2208.0
print("%d %d %d %d" % (x0 + 0.19 * (x1 - x0), y0, x1, y0 + row))
PY
)
label=$(read_label "$work/info.png" "$perk_rect")
case "$label" in *"Deals 15% more damage"*) ;; *) echo "OCR of the first perk row: $label"; fail=1 ;; esac
"$python" - "$work/info.png" "$W" "$H" "$assets" $(point info Perks rect) <<'PY' || fail=1
import json, sys
import pngframe
W, H = int(sys.argv[2]), int(sys.argv[3])
x0, y0, x1, y1 = (int(v) for v in sys.argv[5:9])
assets = sys.argv[4]
sheet = json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))
panel = next(s for s in sheet["sprites"] if s["name"] == "panel")["colour"][:3]
window = json.load(open(assets + "/Resources/Menus/Window10.prefab.json"))
tint = next(c for c in next(n for n in window["children"] if n["m_Name"] == "Panel")["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
under = [255 * panel[k] * tint[c] for k, c in enumerate("rgb")]
want = tuple(round(0.2 * odd + 0.8 * u) for odd, u in zip((53, 57, 98), under))
row = 56 * H / 2208.0
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
# Between the row's number and its icon, at half the row's height.
x, y = int(x0 + 0.095 * (x1 - x0)), int(y0 + row / 2)
got = tuple(rows[y][x * bpp:x * bpp + 3])
if max(abs(a - b) for a, b in zip(got, want)) > 3:
    sys.exit("the first perk row at %d,%d: %s, worked out %s" % (x, y, got, want))
PY

# A tap on the popup's name shows the item's tooltip (window 20, content 71) over it: its stars, its
# name read by tesseract inside window 20's opaque panel, which hides the popup's own name.
# The tooltip run (run 9, above).
got=$(grep -o 'Item info: the tooltip.*\|Item tooltip: .*\|Menus: top .*' "$work/out9" | tr '\n' '|')
want="Item info: the tooltip of axe_ember|Item tooltip: axe_ember, 2 stars|Menus: top 20 content 71 busy false|"
[ "$got" = "$want" ] || { echo "the tooltip run: $got"; echo "expected:         $want"; fail=1; }
tooltip_rect=$("$python" - "$assets" "$W" "$H" <<'PY'
import json, sys
from prefabanchors import anchors, child, inside
assets, W, H = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
panel = child(json.load(open(assets + "/Resources/Menus/Window20.prefab.json")), "Panel")
(amin, amax) = inside(anchors(panel), anchors(child(panel, "Content")))
print("%d %d %d %d" % (amin[0] * W, (1 - amax[1]) * H, amax[0] * W, (1 - amin[1]) * H))
PY
)
# Beside the OCR: the tooltip's backdrop colour worked out from the content's prefab and sheet,
# and the box of the window's content area drawn in it (the tooltip stands beside its anchor)
# against its golden frame (golden/screen-content71.png, ORVAN_RECORD_SCREEN_GOLDENS=DIR records it).
"$python" - "$work/tooltip.png" "$work/tooltip.ppm" "$W" "$H" $tooltip_rect "$assets" "$(dirname "$0")/golden" "${ORVAN_RECORD_SCREEN_GOLDENS:-}" <<'PY' || fail=1
import json, sys
import pngframe
x0, y0, x1, y1 = (int(v) for v in sys.argv[5:9])
assets, goldens, record = sys.argv[9:12]
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (int(sys.argv[3]), int(sys.argv[4])))
with open(sys.argv[2], "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
content = json.load(open(assets + "/Resources/Menus/Content71.prefab.json"))
image = next(c for c in content["components"] if c.get("script") == "OrvanEngine.UI.Image")
sheet, name = image["m_Sprite"][len("sprite:"):].split("/")
sprite = next(s for s in json.load(open(assets + "/Resources/Sheets/" + sheet + ".sheet.json"))["sprites"] if s["name"] == name)
want = [round(255 * sprite["colour"][k] * image["m_Color"][c]) for k, c in enumerate("rgb")]
hits = [(x, y) for y in range(y0, y1) for x in range(x0, x1) if all(abs(rows[y][x * bpp + k] - want[k]) <= 3 for k in range(3))]
if len(hits) < 5000:
    sys.exit("%d pixels of the tooltip's backdrop %s in the content area" % (len(hits), want))
bx0, bx1 = min(x for x, _ in hits), max(x for x, _ in hits) + 1
by0, by1 = min(y for _, y in hits), max(y for _, y in hits) + 1
sys.exit(0 if pngframe.golden_crops(rows, h, bpp, {"content71": (bx0, h - by1, bx1 - bx0, by1 - by0)}, "screen", goldens, record) else 1)
PY
tesseract "$work/tooltip.ppm" "$work/tooltip" --psm 6 > /dev/null 2>&1
grep -qF "EMBER AXE" "$work/tooltip.txt" || { echo "OCR of the tooltip:"; cat "$work/tooltip.txt"; fail=1; }

# The window's title and tabs: the weapons' icon on both, the upgrade list on the second.
# The tabs run (run 3, above).
got=$(lines 3)
want="Equipment list: content 36 type 1, sword_iron (worn) bow_ash axe_ember|Menus: top 32 content 36 busy false|\
Equipment upgrade list: content 37 type 1, sword_iron (worn) bow_ash axe_ember|Menus: top 32 content 37 busy false|"
[ "$got" = "$want" ] || { echo "the tabs run: $got"; echo "expected:     $want"; fail=1; }
label=$(read_label "$work/tabs.png" "$(point window Header rect)")
case "$label" in *"WEAPONS LIST"*) ;; *) echo "OCR of the lists' title: $label"; fail=1 ;; esac
"$python" - "$work/tabs.png" "$W" "$H" "$assets" $(point window Tabs/TabA/Icon rect) $(point window Tabs/TabB/Icon rect) <<'PY' || fail=1
import json, sys
import pngframe
W, H = int(sys.argv[2]), int(sys.argv[3])
sheet = json.load(open(sys.argv[4] + "/Resources/Sheets/MainSheet.sheet.json"))
want = tuple(round(c * 255) for c in next(s for s in sheet["sprites"] if s["name"] == "tab_weapons")["colour"][:3])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
# Both tabs list weapons: each draws the weapons' icon at its centre.
for tab, (x, y) in zip("AB", [(int(sys.argv[5]), int(sys.argv[6])), (int(sys.argv[9]), int(sys.argv[10]))]):
    got = tuple(rows[y][x * bpp:x * bpp + 3])
    if max(abs(a - b) for a, b in zip(got, want)) > 3:
        sys.exit("tab %s's icon at %d,%d: %s, the sheet's weapons icon %s" % (tab, x, y, got, want))
PY

# Back from the popup to the item screen, and the axe worn from there.
# The equip run (run 4, above; the drawn start's last part, so the save is the one it left).
got=$(lines 4 | sed 's/salvage [0-9]*/salvage N/g')
want="Equipment list: content 36 type 1, sword_iron (worn) bow_ash axe_ember|Item screen: axe_ember level 5 power 67, in the bag, salvage N|\
Item screen: info for axe_ember|Item info: axe_ember, 1 copy, a perk of its own|\
Item info: perks: 1. Deals 15% more damage | 2. Hits hard 8% of the time | 3. (empty) | 4. (empty)|Item info: back to the item screen for axe_ember|\
Item screen: axe_ember level 5 power 67, in the bag, salvage N|Item screen: equip axe_ember|\
Equipment list: event 41, axe_ember worn in place of sword_iron|Menus: top 32 content 36 busy false|"
[ "$got" = "$want" ] || { echo "the equip run: $got"; echo "expected:      $want"; fail=1; }
stored_slots axe_ember sword_iron || fail=1
# After the first equip the lists showed the worn marker on the axe's row (the third) only,
# in the sheet's tab colour (0.35, 0.4, 0.5) times the marker's tint (1, 0.85, 0.3).
"$python" - "$work/worn.png" "$W" "$H" "$(point row 0 Worn rect)" "$(point row 1 Worn rect)" "$(point row 2 Worn rect)" <<'PY' || fail=1
import sys
import pngframe
W, H = int(sys.argv[2]), int(sys.argv[3])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
want = tuple(round(a * b * 255) for a, b in zip((0.35, 0.4, 0.5), (1, 0.85, 0.3)))
def centre(rect):
    x0, y0, x1, y1 = (int(v) for v in rect.split())
    x, y = (x0 + x1) // 2, (y0 + y1) // 2
    return tuple(rows[y][x * bpp:x * bpp + 3])
got = [centre(r) for r in sys.argv[4:7]]
near = [max(abs(a - b) for a, b in zip(g, want)) <= 3 for g in got]
if near != [False, False, True]:
    sys.exit("the worn markers: %s, the marker's colour %s" % (got, want))
PY

# On that save: the sword's screen offers to wear it again, and does (the batchmode start's first part).
gems_record() {
printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500,"Gems":50,"Souls":100},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],
"items":{"stacks":[{"itemId":"axe_ember","count":8,"itemLevel":5,"equipped":true,"modifiers":[{"id":1,"value":0.5}]}]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}'
}
gems_record | save_file "$work/g.json"
taps "$work/again.json" "Equipment list: content 36|60|$(point row 0 Open)" "Item screen: sword_iron|60|$(point item Buttons/Equip)"
taps "$work/catchup.json" "Equipment list: content 36|60|$(point row 0 Open)" "Item screen: sword_iron|60|$(point item CatchUp/Button)"
taps "$work/reroll.json" "Equipment list: content 36|60|$(point row 1 Open)" "Item screen: axe_ember|60|$(point item Reroll)" \
  "Item screen: reroll axe_ember|60|$(point item Reroll)"
echo '{ "events": [ { "frame": 5300, "do": "terminate" } ] }' > "$work/end8.json"
parts_scenario "$work/batch.json" "$work/again.json" "$work/catchup.json" "$work/reroll.json" "$work/end8.json"
set -- -console "later 60 heroes list 1" -console "later 520 menu state" -console "later 540 restart $work/g.json $work/k5.json" \
  -console "later 60 heroes list 1" -console "later 520 menu state" -console "later 540 restart $work/g.json $work/k6.json" \
  -console "later 60 heroes list 1" -console "later 620 menu state" -console "later 640 restart $work/s.json $work/k7.json" \
  -console "later 60 heroes list 1" -console "later 100 menu close" -console "later 140 heroes pools"
k=1
while [ "$k" -lt 100 ]; do
  set -- "$@" -console "later $((140 + 50 * k)) heroes list 1" -console "later $((165 + 50 * k)) menu close"
  k=$((k + 1))
done
player_run 5 -bundle "$work/bundle" $screen_args -batchmode -frames 20000 -scenario "$work/batch.json" "$@" \
  -console "later 5200 heroes pools" -console "later 5220 menu state"
[ "$status" -eq 0 ] || { tail -40 "$work/out5"; echo "run 5: exit status $status"; exit 1; }
split_parts 5 5 6 7 8
for n in 5 6 7 8; do check_run_errors $n; done
got=$(lines 5 | sed 's/salvage [0-9]*/salvage N/g')
want="Equipment list: content 36 type 1, sword_iron bow_ash axe_ember (worn)|Item screen: sword_iron level 1 power 10, in the bag, salvage N|\
Item screen: sword_iron level 1 power 10, in the bag, salvage N|Item screen: equip sword_iron|\
Equipment list: event 41, sword_iron worn in place of axe_ember|Menus: top 32 content 36 busy false|"
[ "$got" = "$want" ] || { echo "the second equip: $got"; echo "expected:         $want"; fail=1; }
stored_slots sword_iron axe_ember "$work/k5.json" || fail=1

# Catch-up and reroll for gems, on a save where the axe is far ahead (count 8) and
# carries a rolled perk. The sword lags 7 levels: its screen offers the catch-up,
# which takes it to the axe's level for the balance's 3 gems (event 40 redraws the
# screen), stored in the save.
# The catch-up run (run 6, below).
got=$(grep -o 'Menus: top .*\|Item offers: .*\|Item screen: catch up .*\|Item screen: sword_iron level [0-9]*' "$work/out6" | tr '\n' '|')
want="Item screen: sword_iron level 1|Item offers: sword_iron catch-up 7 offered, reroll none|Item screen: catch up sword_iron by 7 levels for 3 gems|\
Item screen: sword_iron level 8|Item offers: sword_iron catch-up 0, reroll none|Menus: top 27 content 17 busy false|"
[ "$got" = "$want" ] || { echo "the catch-up run: $got"; echo "expected:          $want"; fail=1; }
f=$work/k6.json
decrypt "$f" | "$python" -c '
import json, sys
save = json.load(sys.stdin)
sword = save["characters"][0]["equipment"][0]["stack"]
if save["currencies"]["Gems"] != 47 or sword["count"] + sword["bonusCount"] != 8:
    sys.exit("the stored catch-up: gems %s, sword %s" % (save["currencies"]["Gems"], sword))
' || fail=1

# The axe's reroll: the balance's price for its level (40 gems at level 5, then 8
# more for each reroll done), paid and counted (event 45); the next one costs more
# than the 10 gems left, and its tap opens the missing-currency content instead.
# The reroll run (run 7, below).
got=$(grep -o 'Menus: top .*\|Item offers: .*\|Item screen: reroll .*\|Item screen: a reroll .*' "$work/out7" | tr '\n' '|')
want="Item offers: axe_ember catch-up 0, reroll 40|Item screen: reroll axe_ember for 40 gems|Item offers: axe_ember catch-up 0, reroll 48|\
Item screen: a reroll costs 48 gems, there are 10|Menus: top 10 content 4 busy false|"
[ "$got" = "$want" ] || { echo "the reroll run: $got"; echo "expected:        $want"; fail=1; }
f=$work/k7.json
decrypt "$f" | "$python" -c '
import json, sys
save = json.load(sys.stdin)
axe = [s for s in save["characters"][0]["items"]["stacks"] if s["itemId"] == "axe_ember"][0]
if save["currencies"]["Gems"] != 10 or axe["upgradeLevel"] != 1:
    sys.exit("the stored reroll: gems %s, axe %s" % (save["currencies"]["Gems"], axe))
' || fail=1
# The lists opened and closed 100 times: each opening lists the three weapons, and
# the item row pool is at the size it had after the first opening, every row back.
# The lists' hundred openings (run 8, below).
opened=$(grep -c "Equipment list: content 36 type 1, sword_iron (worn) bow_ash axe_ember" "$work/out8")
pools=$(grep -o "Heroes: the item row pool made .*" "$work/out8" | tr '\n' '|')
[ "$opened" -eq 100 ] || { echo "the lists opened $opened times of 100"; fail=1; }
case "$pools" in
  "Heroes: the item row pool made "*" free|"*) first=${pools%%|*} ;;
  *) first= ;;
esac
[ -n "$first" ] && [ "$pools" = "$first|$first|" ] || { echo "the item row pool after the first and the 100th closing: $pools"; fail=1; }
expect 8 "Menus: top 0 content 0 busy false"
exit $fail
