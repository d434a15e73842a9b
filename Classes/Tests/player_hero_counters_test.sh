#!/bin/sh
# The hero's counters through the real program, on a placed save: a knight with
# one revive, two keys, two charges and no ticket, and the counters feature open.
# On the fighting floor the HUD's special button opens window 23; a tap on its
# counters tab shows four counter cells (charges, keys, tickets, revives). A tap on
# the keys' button spends one (event 113) and triggers the gameplay state service;
# one on the charges' button spends one and starts a run of the balance's three
# floors. The frame then shows the charges' button still usable (one left) and
# the keys' plain, since a run is under way (colours from the prefab and the cell),
# and tesseract reads the first cell's title.
# Content 61 in window 10 (console "heroes confirm 61") spends a charge by its
# button and starts the run; with no charge left its button is not usable and a
# tap spends nothing and starts nothing.
#   player_hero_counters_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
run() { n=$1; shift; run_checked "$n" -bundle "$work/bundle" $screen_args "$@"; }

# A first run finds the persistent folder the saves live in.
run 1 -batchmode -frames 30
find_save_folder
# The counters of kinds 0-4, as the save lists them.
place_save() {
printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"flags":["feature.counters"],"currencies":{"Coins":500,"Gems":50,"Souls":100},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],
"items":{"stacks":[{"itemId":"axe_ember","count":1,"itemLevel":5}],"values":['"$1"']},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' |
  put_save
}
hud_run() {
  n=$1; shift
  timeout 200 "$player" -bundle "$work/bundle" $screen_args "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight" > "$work/out$n" 2>&1 ||
    { tail -40 "$work/out$n"; echo "run $n failed"; fail=1; }
  check_run_errors "$n"
}
point() { "$python" "$(dirname "$0")/hero_counter_point.py" "$assets" "$@"; }
read sx sy <<POINT
$("$python" "$(dirname "$0")/hero_special_point.py" "$assets" 3)
POINT
read tx ty <<POINT
$(point tab)
POINT
read kx ky <<POINT
$(point spend 1)
POINT
read cx cy <<POINT
$(point spend 0)
POINT
# Each tap counts from a line the step before it logged, so a slow floor load moves nothing;
# the first waits 40 frames, as the bar's buttons slide in one after another after it.
cat > "$work/counters.json" <<JSON
{ "events": [
  { "after": "HUD: shown at frame", "frame": 40, "do": "touchBegan", "id": 1, "x": $sx, "y": $sy },
  { "after": "HUD: shown at frame", "frame": 42, "do": "touchEnded", "id": 1, "x": $sx, "y": $sy },
  { "after": "Equipment overview: tab 0,", "frame": 20, "do": "touchBegan", "id": 1, "x": $tx, "y": $ty },
  { "after": "Equipment overview: tab 0,", "frame": 22, "do": "touchEnded", "id": 1, "x": $tx, "y": $ty },
  { "after": "Equipment overview: tab 3,", "frame": 20, "do": "touchBegan", "id": 1, "x": $kx, "y": $ky },
  { "after": "Equipment overview: tab 3,", "frame": 22, "do": "touchEnded", "id": 1, "x": $kx, "y": $ky },
  { "after": "Counter cell: kind 1 spent", "frame": 20, "do": "touchBegan", "id": 1, "x": $cx, "y": $cy },
  { "after": "Counter cell: kind 1 spent", "frame": 22, "do": "touchEnded", "id": 1, "x": $cx, "y": $cy },
  { "after": "Counter cell: kind 3 spent", "frame": 10, "do": "terminate" } ] }
JSON
place_save 1,2,0,2,0
hud_run 2 -frames 3000 -draw-last 10 -scenario "$work/counters.json" -screenshot "$work/counters.png"
got=$(grep -o 'Equipment overview: .*\|Counter cell: .*\|State service: .*' "$work/out2" | tr '\n' '|')
want="Equipment overview: tab 0, sword_iron (worn) axe_ember|Equipment overview: tab 3, the counters|\
Equipment overview: event 113, counter 1 by -1|Counter cell: kind 1 spent, 1 left|State service: triggered (1)|\
Equipment overview: event 113, counter 3 by -1|Counter cell: kind 3 spent, 1 left; a run of 3 floors starts|"
[ "$got" = "$want" ] || { echo "the counters run: $got"; echo "expected:          $want"; fail=1; }
[ "$(grep -c 'Equipment overview: tab 3,' "$work/out2")" = 1 ] || { echo "the counters tab was built more than once"; fail=1; }

# The buttons' faces: usable (the cell's highlight colour) only for the charges, one being left;
# the keys' plain (the prefab's colour) once the run is under way, and so are the tickets' and revives'.
"$python" - "$work" "$assets" $(point spendpx 0) $(point spendpx 1) $(point spendpx 2) $(point spendpx 3) <<'PY' || fail=1
import json, os, sys
import pngframe
from prefabanchors import child
work, assets = sys.argv[1], sys.argv[2]
points = [(int(sys.argv[3 + 2 * i]), int(sys.argv[4 + 2 * i])) for i in range(4)]
w, h, bpp, rows = pngframe.read_rows(work + "/counters.png", (int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])))
cell = child(child(json.load(open(assets + "/Resources/Menus/Window23.prefab.json")), "Storage"), "CounterCell")
face = next(c for c in child(cell, "Spend")["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
plain = tuple(round(face[k] * 255) for k in "rgb")
# The highlight colour of CharacterCounterCell (0.35, 0.85, 0.45), opaque over the panel.
usable = tuple(round(v * 255) for v in (0.35, 0.85, 0.45))
want = [usable, plain, plain, plain]
bad = []
for i, ((x, y), colour) in enumerate(zip(points, want)):
    got = tuple(rows[y][x * bpp:x * bpp + 3])
    if any(abs(a - b) > 2 for a, b in zip(got, colour)):
        bad.append("cell %d at (%d, %d): %s, expected %s" % (i, x, y, got, colour))
if bad:
    sys.exit("the spend buttons' colours:\n" + "\n".join(bad))
PY
read x0 y0 x1 y1 <<RECT
$(point title 0)
RECT
"$python" - "$work" "$x0" "$y0" "$x1" "$y1" <<'PY' || fail=1
import os, sys
import pngframe
x0, y0, x1, y1 = (int(v) for v in sys.argv[2:6])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1] + "/counters.png", (int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])))
with open(sys.argv[1] + "/title.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
tesseract "$work/title.ppm" "$work/title" --psm 7 > /dev/null 2>&1
grep -qF "CHARGES" "$work/title.txt" || { echo "OCR of the first counter cell's title:"; cat "$work/title.txt"; fail=1; }

# Content 61: its button spends a charge and starts the run; with none left, a tap does nothing.
"$python" - "$assets" "$work" <<'PY'
import json, os, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
popup = json.load(open(assets + "/Resources/Menus/Window10.prefab.json"))
r = inside(anchors(child(popup, "Panel")), anchors(child(child(popup, "Panel"), "Button")))
x, y = (r[0][0] + r[1][0]) / 4 * W, (1 - (r[0][1] + r[1][1]) / 2) * H / 2
events = [{"after": "Counter confirmation 61: ", "frame": 20, "do": "touchBegan", "id": 1, "x": x, "y": y},
          {"after": "Counter confirmation 61: ", "frame": 22, "do": "touchEnded", "id": 1, "x": x, "y": y},
          {"after": "Counter confirmation 61: ", "frame": 170, "do": "terminate"}]
json.dump({"events": events}, open(work + "/confirm.json", "w"))
PY
for charges in 2 0; do
  n=$((3 + (charges == 0)))
  place_save 0,0,0,$charges,0
  hud_run $n -frames 3000 -draw-last 1 -scenario "$work/confirm.json" -console "later 200 heroes confirm 61" -console "later 320 menu state"
  got=$(grep -o 'Counter confirmation .*\|Menus: top .*' "$work/out$n" | tr '\n' '|')
  if [ "$charges" = 2 ]; then
    want="Counter confirmation 61: can spend one of 2|Counter confirmation 61: spent one, 1 left|Counter confirmation 61: a run of 3 floors starts|Menus: top 0 content 0 busy false|"
  else
    want="Counter confirmation 61: cannot spend one of 0|Menus: top 10 content 61 busy false|"
  fi
  [ "$got" = "$want" ] || { echo "content 61 with $charges charges: $got"; echo "expected:                   $want"; fail=1; }
done
exit $fail
