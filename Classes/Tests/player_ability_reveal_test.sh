#!/bin/sh
# Window 16 through the real program, on a placed save: a knight with the whirl in
# its first ability slot. In window 1 ("heroes slots") a tap on the first slot
# reveals the whirl over it: the window names it by its kind ("WHIRL", tesseract
# reads it) and its panel is the prefab's colour where no part covers it; a tap on
# the close control closes it and window 1 is on top again. A tap on the empty
# second slot reveals nothing.
#   player_ability_reveal_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
run() { n=$1; shift; run_checked "$n" -bundle "$work/bundle" $screen_args "$@"; }
run 1 -batchmode -frames 30
find_save_folder
printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500,"Gems":50,"Souls":100},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],
"items":{"stacks":[]},"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save

# The first and second slots, the close control, the name's pixel rectangle and a pixel of the bare panel.
"$python" - "$assets" "$work" <<'PY' || exit 1
import json, os, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
slots = json.load(open(assets + "/Resources/Menus/Window1.prefab.json"))
panel = child(slots, "Panel")
def centre(r):
    return (r[0][0] + r[1][0]) / 2 * W / 2, (1 - (r[0][1] + r[1][1]) / 2) * H / 2
# Slot n as the window places its slot items: a third of the row each, 0.01 in from each side.
def slot(n):
    return centre(inside(inside(anchors(panel), anchors(child(panel, "Slots"))), ([n / 3 + 0.01, 0], [(n + 1) / 3 - 0.01, 1])))
reveal = json.load(open(assets + "/Resources/Menus/Window16.prefab.json"))
content = child(reveal, "Content")
area = anchors(content)
close = centre(inside(area, anchors(child(content, "Close"))))
(nmin, nmax) = inside(area, anchors(child(content, "Name")))
with open(work + "/points", "w") as out:
    out.write("%.2f %.2f %.2f %.2f %.2f %.2f\n" % (slot(0) + slot(1) + close))
    out.write("%d %d %d %d\n" % (nmin[0] * W, (1 - nmax[1]) * H, nmax[0] * W, (1 - nmin[1]) * H))
    # Between the marker and the icon's square, near the panel's left edge: only the panel.
    out.write("%d %d\n" % ((area[0][0] + 0.03 * (area[1][0] - area[0][0])) * W, (1 - (area[0][1] + 0.6 * (area[1][1] - area[0][1]))) * H))
    face = next(c for c in content["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
    out.write("%d %d %d\n" % tuple(round(face[k] * 255) for k in "rgb"))
PY
{ read s0x s0y s1x s1y cx cy; read nx0 ny0 nx1 ny1; read px py; read pr pg pb; } < "$work/points"
opened="Ability slots: WHIRL, -, -; cells WHIRL 1, CLEAVE 1, TOTEM 1; toggled 0|Ability slots: details WHIRL, Level 1/10, upgrade 25 affordable"
cat > "$work/reveal.json" <<JSON
{ "events": [
  { "after": "Ability slots: WHIRL", "frame": 20, "do": "touchBegan", "id": 1, "x": $s0x, "y": $s0y },
  { "after": "Ability slots: WHIRL", "frame": 22, "do": "touchEnded", "id": 1, "x": $s0x, "y": $s0y },
  { "after": "Ability reveal: revealed", "frame": 30, "do": "terminate" } ] }
JSON
run 2 -frames 900 -draw-last 10 -scenario "$work/reveal.json" -console "later 60 heroes slots" -screenshot "$work/reveal.png"
got=$(grep -o 'Ability slots: .*\|Ability reveal: .*' "$work/out2" | tr '\n' '|')
want="$opened|Ability slots: slot 0 reveals WHIRL|Ability reveal: WHIRL|Ability reveal: revealed|"
[ "$got" = "$want" ] || { echo "the reveal run: $got"; echo "expected:       $want"; fail=1; }
"$python" - "$work" "$nx0" "$ny0" "$nx1" "$ny1" "$px" "$py" "$pr" "$pg" "$pb" <<'PY' || fail=1
import os, sys
import pngframe
work = sys.argv[1]
x0, y0, x1, y1, px, py, r, g, b = (int(v) for v in sys.argv[2:11])
w, h, bpp, rows = pngframe.read_rows(work + "/reveal.png", (int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])))
with open(work + "/name.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(v for x in range(x0, x1) for v in rows[y][x * bpp:x * bpp + 3]))
got = tuple(rows[py][px * bpp:px * bpp + 3])
if any(abs(a - e) > 2 for a, e in zip(got, (r, g, b))):
    sys.exit("the reveal's panel at (%d, %d) is %s, the prefab's colour %s" % (px, py, got, (r, g, b)))
PY
tesseract "$work/name.ppm" "$work/name" --psm 7 > /dev/null 2>&1
grep -qF "WHIRL" "$work/name.txt" || { echo "OCR of the reveal's name:"; cat "$work/name.txt"; fail=1; }

# The close control closes the reveal; the empty second slot reveals nothing.
cat > "$work/close.json" <<JSON
{ "events": [
  { "after": "Ability reveal: revealed", "frame": 10, "do": "touchBegan", "id": 1, "x": $cx, "y": $cy },
  { "after": "Ability reveal: revealed", "frame": 12, "do": "touchEnded", "id": 1, "x": $cx, "y": $cy },
  { "after": "Ability reveal: revealed", "frame": 60, "do": "touchBegan", "id": 1, "x": $s1x, "y": $s1y },
  { "after": "Ability reveal: revealed", "frame": 62, "do": "touchEnded", "id": 1, "x": $s1x, "y": $s1y },
  { "after": "Ability slots: WHIRL", "frame": 20, "do": "touchBegan", "id": 1, "x": $s0x, "y": $s0y },
  { "after": "Ability slots: WHIRL", "frame": 22, "do": "touchEnded", "id": 1, "x": $s0x, "y": $s0y } ] }
JSON
run 3 -batchmode -frames 900 -scenario "$work/close.json" -console "later 60 heroes slots" -console "later 800 menu state"
got=$(grep -o 'Ability slots: .*\|Ability reveal: .*\|Menus: top .*' "$work/out3" | tr '\n' '|')
want="$opened|Ability slots: slot 0 reveals WHIRL|Ability reveal: WHIRL|Ability reveal: revealed|Ability reveal: closed|Menus: top 1 content 0 busy false|"
[ "$got" = "$want" ] || { echo "the close run: $got"; echo "expected:      $want"; fail=1; }

# Run 4: the console reveals or offers only an ability the skill table defines (the refusals are its only errors).
player_run 4 -bundle "$work/bundle" $screen_args -batchmode -frames 200 -console "later 100 heroes reveal ability 999" -console "later 101 heroes equip 0"
[ "$status" -eq 0 ] || { tail -20 "$work/out4"; echo "run 4 ended with $status"; fail=1; }
for word in "reveal ability 999" "equip 0"; do
  grep -qxF "Console: heroes $word was refused: Heroes: no ability ${word##* }" "$work/out4" || { grep "heroes" "$work/out4"; echo "heroes $word was not refused"; fail=1; }
done
grep -q "^Ability reveal: \|^Ability equip: " "$work/out4" && { grep "^Ability" "$work/out4"; echo "an unknown ability was shown"; fail=1; }
exit $fail
