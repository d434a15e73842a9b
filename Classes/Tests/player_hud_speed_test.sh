#!/bin/sh
# The developer's speed button and speed key on the HUD through the real program, on a placed save
# fighting floor 1:
#   - under the developer switch ("debug 1") the button stands beside the base-screen button and reads
#     "1.0x"; a tap once the HUD has shown sets the game's speed to 2 through the gameplay input, a
#     second to 4, each said by the HUD's line and the input's, in that order; in a frame after them
#     tesseract reads "4.0x" on the button, and a corner of it off its label is the sheet's colour;
#   - without the switch the same taps find no button: no speed is set;
#   - the key M under the switch sets the speed to 2, the next of the keys' table after 1.
# Points come from the prefab's anchors.
#   player_hud_speed_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
place() { put_save < "$template"; }
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight"; }
make_save_folder

# The button's window point (half the pixels, y from the top) and its label's rectangle.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os, json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
content_node = child(hud, "Content")
side = child(content_node, "SideButtons")
node = child(side, "SpeedButton")
box = inside(inside(anchors(content_node), anchors(side)), anchors(node))
open(work + "/point", "w").write("%.2f %.2f\n" % ((box[0][0] + box[1][0]) / 4 * W, (1 - (box[0][1] + box[1][1]) / 2) * H / 2))
json.dump({"button": box, "label": inside(box, anchors(child(node, "Label")))}, open(work + "/rects.json", "w"))
PY
read px py < "$work/point"
shown='HUD: shown at frame'
tap() { # frame id
  printf '{ "after": "%s", "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "after": "%s", "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' \
    "$shown" "$1" "$2" "$px" "$py" "$shown" $(($1 + 2)) "$2" "$px" "$py"
}
printf '{ "events": [ %s, %s, { "after": "%s", "frame": 160, "do": "terminate" } ] }\n' "$(tap 40 1)" "$(tap 100 2)" "$shown" > "$work/taps.json"
speeds() { grep -o '^HUD: speed button: [0-9.]*x\|^Gameplay input: speed [0-9.]*' "$work/out$1" | sed 's/, at frame.*//' | tr '\n' '|'; }

# Run 1: under the switch, two taps.
place
run 1 -frames 3000 -draw-last 10 -scenario "$work/taps.json" -screenshot "$work/frame1.png" -console "debug 1"
grep -qF "$(frame_line "$work/frame1.png")" "$work/out1" || { tail -20 "$work/out1"; echo "run 1: no frame written"; exit 1; }
got=$(speeds 1)
want="Gameplay input: speed 2|HUD: speed button: 2.0x|Gameplay input: speed 4|HUD: speed button: 4.0x|"
[ "$got" = "$want" ] || { echo "run 1 (two taps under the switch): $got"; echo "expected: $want"; fail=1; }
"$python" - "$assets" "$work" <<'PY' || fail=1
import json, os, sys
import pngframe
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
rects = json.load(open(work + "/rects.json"))
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/HudSheet.sheet.json"))["sprites"]}
w, h, bpp, rows = pngframe.read_rows(work + "/frame1.png", (W, H))
ok = True
# A corner of the face, off the label (which spans the middle three fifths): the sheet's flat colour.
(mn, mx) = rects["button"]
x, y = int((mn[0] + 0.12 * (mx[0] - mn[0])) * W), int((1 - (mn[1] + 0.1 * (mx[1] - mn[1]))) * H)
want = [round(255 * v) for v in sheet["base"]["colour"][:3]]
got = list(rows[y][x * bpp:x * bpp + 3])
if any(abs(a - b) > 3 for a, b in zip(got, want)):
    print("the speed button's face at %d %d is %s, the sheet's colour %s" % (x, y, got, want)); ok = False
# The label, enlarged and inverted (dark on light) for tesseract.
(mn, mx) = rects["label"]
x0, x1, y0, y1 = int(mn[0] * W), int(mx[0] * W), int((1 - mx[1]) * H), int((1 - mn[1]) * H)
scale = 4
with open(work + "/label.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % ((x1 - x0) * scale, (y1 - y0) * scale))
    for yy in range(y0, y1):
        line = bytes(255 - b for x in range(x0, x1) for b in rows[yy][x * bpp:x * bpp + 3] for _ in range(1))
        wide = b"".join(line[i:i + 3] * scale for i in range(0, len(line), 3))
        out.write(wide * scale)
sys.exit(0 if ok else 1)
PY
tesseract "$work/label.ppm" "$work/label" --psm 7 -c tessedit_char_whitelist=0123456789.x > /dev/null 2>&1
grep -qx "4.0x" "$work/label.txt" || { echo "OCR of the speed button's label (expected 4.0x):"; cat "$work/label.txt"; fail=1; }

# Run 2: the same taps without the switch: no button, no speed.
place
run 2 -frames 3000 -draw-last 1 -scenario "$work/taps.json"
[ -z "$(speeds 2)" ] || { echo "run 2 (no switch): $(speeds 2)"; fail=1; }
grep -q "^HUD: shown at frame" "$work/out2" || { echo "run 2: the HUD was not shown"; fail=1; }

# Run 3: the key M under the switch, 40 frames after the HUD shows.
printf '{ "events": [ { "after": "%s", "frame": 40, "do": "key", "code": 109, "pressed": true }, { "after": "%s", "frame": 42, "do": "key", "code": 109, "pressed": false }, { "after": "%s", "frame": 80, "do": "terminate" } ] }\n' \
  "$shown" "$shown" "$shown" > "$work/keys.json"
place
run 3 -frames 3000 -draw-last 1 -scenario "$work/keys.json" -console "debug 1"
got=$(grep -o '^Debug keys: speed [0-9.]*\|^Gameplay input: speed [0-9.]*\|^HUD: speed button.*' "$work/out3" | tr '\n' '|')
[ "$got" = "Debug keys: speed 2|Gameplay input: speed 2|" ] || { echo "run 3 (the key M): $got"; fail=1; }
exit $fail
