#!/bin/sh
# Content 34, the player record's shown text, in window 12 through the real program.
# Run 1, on a placed save holding a text: "menu open 12 34" shows it; the back key leaves
# it on top; tesseract reads the text where the content's prefab puts its label and the
# fixed title in the window's header. Run 2, on a new player without a text: one error is
# logged and the window still shows the content. Run 3: the same back key closes window 12
# holding content 59.
#   player_text_content_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
sample_case cipher python3 tesseract
make_save_folder
text="WELCOME BACK HERO"
printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":500},
"characters":[{"prototype":"hero_knight","abilities":[],"abilityIds":[],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}],"displayedText":"'"$text"'"}' | put_save

# Pixel rectangles (x0 y0 x1 y1 from the top left) of the content's label and the header.
"$python" - "$assets" "$W" "$H" > "$work/places" <<'PY' || exit 1
import json, sys
from prefabanchors import anchors, child, inside
assets, W, H = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
load = lambda name: json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
def pixels(box):
    (x0, y0), (x1, y1) = box
    return "%d %d %d %d" % (round(x0 * W), round((1 - y1) * H), round(x1 * W), round((1 - y0) * H))
panel = child(load("Window12"), "Panel")
holder = child(load("Content34"), "Holder")
label = inside(inside(inside(anchors(panel), anchors(child(panel, "Content"))), anchors(holder)), anchors(child(holder, "Text")))
print(pixels(label))
print(pixels(inside(anchors(panel), anchors(child(panel, "Header")))))
PY
{ read lx0 ly0 lx1 ly1; read hx0 hy0 hx1 hy1; } < "$work/places"
ocr() { # frame x0 y0 x1 y1 name: the text tesseract reads there, in $work/name.txt
  "$python" - "$1" "$W" "$H" "$2" "$3" "$4" "$5" "$work/$6.ppm" <<'PY' || return 1
import sys
import pngframe
W, H = int(sys.argv[2]), int(sys.argv[3])
x0, y0, x1, y1 = (int(v) for v in sys.argv[4:8])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
with open(sys.argv[8], "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
  tesseract "$work/$6.ppm" "$work/$6" --psm 7 > /dev/null 2>&1
}

# Run 1: the placed text, then the back key, which leaves the window on top (the content hid its close control).
printf '%s\n' '{ "events": [
  { "after": "Menus: top 12 content 34", "frame": 5, "do": "key", "code": 27, "pressed": true },
  { "after": "Menus: top 12 content 34", "frame": 7, "do": "key", "code": 27, "pressed": false } ] }' > "$work/back.json"
run_on_placed_save 1 $screen_args -bundle "$work/bundle" -frames 560 -draw-last 10 -scenario "$work/back.json" \
  -console "later 300 menu open 12 34" -console "later 360 menu state" -console "later 400 menu state" -screenshot "$work/frame1.png"
got=$(grep -o 'Menus: top .*' "$work/out1" | tr '\n' '|')
[ "$got" = "Menus: top 12 content 34 busy false|Menus: top 12 content 34 busy false|" ] || { echo "run 1: menu lines before and after the back key: $got"; fail=1; }
[ "$(count 1 'Quit: asked')" -eq 0 ] || { echo "run 1: the back key asked to quit"; fail=1; }
[ "$(count 1 'Player text:')" -eq 0 ] || { echo "run 1: an error about the text"; fail=1; }
ocr "$work/frame1.png" "$lx0" "$ly0" "$lx1" "$ly1" label || { echo "run 1: no OCR of the label"; fail=1; }
grep -qxF "$text" "$work/label.txt" || { echo "run 1: OCR did not read '$text':"; cat "$work/label.txt"; fail=1; }
ocr "$work/frame1.png" "$hx0" "$hy0" "$hx1" "$hy1" header || { echo "run 1: no OCR of the header"; fail=1; }
grep -qxF "NOTICE" "$work/header.txt" || { echo "run 1: OCR did not read the title:"; cat "$work/header.txt"; fail=1; }

# Run 2: a new player has no text.
rm -rf "$work/home" && mkdir -p "$work/home"
run_checked 2 -batchmode $screen_args -bundle "$work/bundle" -frames 500 \
  -console "later 300 menu open 12 34" -console "later 360 menu state"
got=$(grep -o 'Menus: top .*' "$work/out2" | tr '\n' '|')
[ "$got" = "Menus: top 12 content 34 busy false|" ] || { echo "run 2: menu lines: $got"; fail=1; }
[ "$(count 2 'Player text: the player record has no text to show')" -eq 1 ] || { echo "run 2: not one error about the empty text"; grep 'Player text' "$work/out2"; fail=1; }

# Run 3, beside run 1: the same back key on content 59 (which leaves the close to its window) closes window 12,
# so the key does reach the window.
sed 's/content 34/content 59/' "$work/back.json" > "$work/back59.json"
rm -rf "$work/home" && mkdir -p "$work/home"
run_checked 3 -batchmode $screen_args -bundle "$work/bundle" -frames 560 -scenario "$work/back59.json" \
  -console "later 300 menu open 12 59" -console "later 360 menu state" -console "later 400 menu state"
got=$(grep -o 'Menus: top .*' "$work/out3" | tr '\n' '|')
[ "$got" = "Menus: top 12 content 59 busy false|Menus: top 0 content 0 busy false|" ] || { echo "run 3: menu lines: $got"; fail=1; }
exit $fail
