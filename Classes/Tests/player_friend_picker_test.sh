#!/bin/sh
# The friend picker through the real program, on a placed save. The social kit's stand-in
# is given five friends and connected (console), then window 27 opens on content 70
# without a caller: every friend may be picked, one to three. Checked: the log lines,
# the frame (one grey check square (191, 191, 191) a row, worked out by hand; each friend's
# picture from the social kit's fixture files in its row, the one of 49 pixels not drawn; OCR of the
# header; the same run in a window under Xvfb logs the same lines), then taps on the first
# three rows' squares: each turns green (0.4, 1.0, 0.2), the other two rows' cells grey out
# (frame (93, 103, 113)), and a tap on send logs the ids it would return and closes the window.
#   player_friend_picker_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
run() { n=$1; shift; run_checked "$n" -bundle "$work/bundle" $screen_args "$@"; }

run 1 -batchmode -frames 30
find_save_folder
place_save() {
printf '%s' '{"version":9,"chosenIdentifier":"local","level":12,"activeCharacterIndex":0,"currencies":{"Coins":500},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' |
  put_save
}

# The header's and the send button's rectangles inside window 27's content area, from the prefabs.
"$python" - "$assets" "$work" <<'PY' || exit 1
import json, sys, os
assets, work = sys.argv[1], sys.argv[2]
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
load = lambda name: json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
w27, c70 = load("Window27"), load("Content70")
panel = child(w27, "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
json.dump({"header": inside(area, anchors(child(c70, "Header"))), "scroll": inside(area, anchors(child(c70, "Scroll")))}, open(work + "/rects.json", "w"))
(a, b) = inside(area, anchors(child(c70, "Send")))
open(work + "/send-point", "w").write("%.2f %.2f\n" % ((a[0] + b[0]) / 2 * W / 2, (1 - (a[1] + b[1]) / 2) * H / 2))
PY

# Run 2: the five friends and their pictures come from the social kit's fixture file (-social-fixture): each
# picture a PNG file beside it of one colour, 64 pixels a side but Cy's, 49 (under the 50 an avatar needs:
# her row keeps the default sprite). The run ends 250 frames after they came, past the menu state at 300.
"$python" - "$work" "$(dirname "$0")" <<'PY' || exit 2
import json, sys
work, here = sys.argv[1], sys.argv[2]
sys.path.insert(0, here)
from game_server_fixture import solid_png
friends = [("friend-1", "Ada", "e63c3c", 64), ("friend-2", "Bo", "3cc85a", 64), ("friend-3", "Cy", "aa3cc8", 49),
           ("friend-4", "Dee", "3c5ae6", 64), ("friend-5", "Eve", "f09628", 64)]
for fid, _, colour, size in friends:
    open("%s/%s.png" % (work, fid), "wb").write(solid_png(bytes.fromhex(colour), size))
json.dump({"graph": {"me/friends": {"data": [{"id": fid, "name": name, "picture": {"data": {"is_silhouette": False}}}
                                             for fid, name, _, _ in friends]}},
           "pictures": {fid: fid + ".png" for fid, _, _, _ in friends}}, open(work + "/social.json", "w"))
PY
printf '{ "events": [ { "after": "Social: 5 pictures fetched", "frame": 250, "do": "terminate" } ] }\n' > "$work/end2.json"
place_save
run 2 -frames 3000 -draw-last 10 -scenario "$work/end2.json" -social-fixture "$work/social.json" -console "later 40 social connect" \
  -console "later 60 menu open 27 70" -console "later 300 menu state" -screenshot "$work/picker.png"
got=$(grep -o '^Friend picker: .*\|^Menus: top .*\|^Social: .*pictures.*' "$work/out2" | tr '\n' '|')
want="Social: 5 friends' pictures asked for|Friend picker: 5 friends to pick from, 0 greyed, 1 to 3|Social: 5 pictures fetched, 0 failed|Menus: top 27 content 70 busy false|"
[ "$got" = "$want" ] || { echo "run 2: $got"; echo "expected: $want"; fail=1; }
# Each picture asked of the kit once, in the friends' order.
kit=$(grep -o '^Social kit: graph friend-[0-9]*/picture' "$work/out2" | tr '\n' '|')
[ "$kit" = "$(printf 'Social kit: graph friend-%s/picture|' 1 2 3 4 5)" ] || { echo "run 2: the kit's pictures: $kit"; fail=1; }
# Run 5: the same in a window under Xvfb (where xvfb-run is installed) logs the same lines.
if command -v xvfb-run > /dev/null 2>&1; then
  place_save
  run_n=5
  timeout 280 xvfb-run -a "$player" -bundle "$work/bundle" $screen_args -window -fixed-step -frames 3000 -scenario "$work/end2.json" \
    -social-fixture "$work/social.json" -console "later 40 social connect" -console "later 60 menu open 27 70" \
    -console "later 300 menu state" > "$work/out5" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -40 "$work/out5"; echo "run 5: exit status $status"; fail=1; }
  check_run_errors 5
  got=$(grep -o '^Friend picker: .*\|^Menus: top .*\|^Social: .*pictures.*' "$work/out5" | tr '\n' '|')
  [ "$got" = "$want" ] || { echo "run 5 (window): $got"; echo "expected:         $want"; fail=1; }
fi
# The check squares: the tint's grey over the cell is opaque, so its pixels are the colour itself.
"$python" - "$work" <<'PY' || fail=1
import os, json, sys
work = sys.argv[1]
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/picker.png", (W, H))
px = lambda x, y: list(rows[y][x * bpp:x * bpp + 3])
near = lambda p, c, tol=3: all(abs(p[k] - c[k]) <= tol for k in range(3))
grey = [191, 191, 191]
hits = [(x, y) for y in range(H) for x in range(W) if near(px(x, y), grey)]
# Rows of squares: runs of lines holding the grey.
lines = sorted(set(y for _, y in hits))
bands = []
for y in lines:
    if bands and y - bands[-1][1] <= 1:
        bands[-1][1] = y
    else:
        bands.append([y, y])
bands = [b for b in bands if b[1] - b[0] >= 10]
if len(bands) != 5:
    sys.exit("%d check squares of the grey %s, not 5: %s" % (len(bands), grey, bands))
points = []
for y0, y1 in bands:
    xs = [x for x, y in hits if y0 <= y <= y1]
    points.append(((min(xs) + max(xs)) / 2, (y0 + y1) / 2))
json.dump(points, open(work + "/squares.json", "w"))
# The avatars: each 64-pixel one's colour fills a square in its own row, in the friends' order; Cy's 49-pixel
# colour is drawn nowhere.
colours = {1: (0xe6, 0x3c, 0x3c), 2: (0x3c, 0xc8, 0x5a), 4: (0x3c, 0x5a, 0xe6), 5: (0xf0, 0x96, 0x28)}
for row, colour in colours.items():
    pts = [(x, y) for y in range(H) for x in range(W) if near(px(x, y), colour, 6)]
    if len(pts) < 400:
        sys.exit("friend %d's picture is not drawn (%d pixels of %s)" % (row, len(pts), list(colour)))
    ys = [y for _, y in pts]
    side, tall = max(x for x, _ in pts) - min(x for x, _ in pts) + 1, max(ys) - min(ys) + 1
    y0, y1 = bands[row - 1]
    if abs(side - tall) > 2 or not min(ys) <= (y0 + y1) / 2 <= max(ys):
        sys.exit("friend %d's picture is %d x %d at rows %d..%d, not a square level with its check square %s" % (row, side, tall, min(ys), max(ys), bands[row - 1]))
cy = sum(1 for y in range(H) for x in range(W) if near(px(x, y), (0xaa, 0x3c, 0xc8), 6))
if cy > 20:
    sys.exit("Cy's 49-pixel picture is drawn (%d pixels)" % cy)
(x0, y0), (x1, y1) = json.load(open(work + "/rects.json"))["header"]
xa, xb, ya, yb = int(x0 * W), int(x1 * W), int((1 - y1) * H), int((1 - y0) * H)
with open(work + "/header.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (3 * (xb - xa), 3 * (yb - ya)))
    for y in range(ya, yb):
        line = bytes(b for x in range(xa, xb) for b in rows[y][x * bpp:x * bpp + 3])
        out.write(b"".join(line[i:i + 3] * 3 for i in range(0, len(line), 3)) * 3)
print("squares at", points)
PY
tesseract "$work/header.ppm" "$work/ocr-header" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qiF "pick your friends" "$work/ocr-header.txt" || { echo "OCR did not read the header:"; cat "$work/ocr-header.txt"; fail=1; }

# Taps on the first three squares, a shot, then send.
if [ -s "$work/squares.json" ]; then
  "$python" - "$work" <<'PY'
import json, sys
work = sys.argv[1]
points = json.load(open(work + "/squares.json"))
sx, sy = [float(v) for v in open(work + "/send-point").read().split()]
events = []
for k, (x, y) in enumerate(points[:3]):
    f = 320 + 20 * k
    events += [{"frame": f, "do": "touchBegan", "id": 1, "x": x / 2, "y": y / 2}, {"frame": f + 2, "do": "touchEnded", "id": 1, "x": x / 2, "y": y / 2}]
json.dump({"events": events}, open(work + "/pick.json", "w"))
events += [{"frame": 440, "do": "touchBegan", "id": 1, "x": sx, "y": sy}, {"frame": 442, "do": "touchEnded", "id": 1, "x": sx, "y": sy}]
json.dump({"events": events}, open(work + "/send.json", "w"))
PY
  place_save
  run 3 -frames 420 -draw-last 10 -scenario "$work/pick.json" -console "later 30 social friends Ada Bo Cy Dee Eve" -console "later 40 social connect" \
    -console "later 60 menu open 27 70" -screenshot "$work/picked.png"
  got=$(grep -o '^Friend picker: [0-9] selected' "$work/out3" | tr '\n' '|')
  [ "$got" = "Friend picker: 1 selected|Friend picker: 2 selected|Friend picker: 3 selected|" ] || { echo "run 3: $got"; fail=1; }
  "$python" - "$work" <<'PY' || fail=1
import os, json, sys
work = sys.argv[1]
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/picked.png", (W, H))
px = lambda x, y: list(rows[y][x * bpp:x * bpp + 3])
near = lambda p, c, tol=3: all(abs(p[k] - c[k]) <= tol for k in range(3))
points = json.load(open(work + "/squares.json"))
green, grey, frame = [102, 255, 51], [191, 191, 191], [93, 103, 113]
for k, (x, y) in enumerate(points):
    got = px(int(x), int(y))
    want = green if k < 3 else grey
    if not near(got, want):
        sys.exit("row %d's square is %s, not %s" % (k + 1, got, want))
    # The greyed rows' cells: the frame (white sprite) takes the state's colour, around the square.
    ring = [px(int(x) + dx, int(y)) for dx in range(-120, 121)]
    greyed = any(near(p, frame) for p in ring)
    if greyed != (k >= 3):
        sys.exit("row %d's cell is%s greyed" % (k + 1, "" if greyed else " not"))
PY
  place_save
  run 4 -batchmode -frames 600 -scenario "$work/send.json" -console "later 30 social friends Ada Bo Cy Dee Eve" -console "later 40 social connect" \
    -console "later 60 menu open 27 70" -console "later 520 menu state"
  got=$(grep -o '^Friend picker: would.*\|^Menus: top .*' "$work/out4" | tr '\n' '|')
  want="Friend picker: would return friend-1, friend-2, friend-3|Menus: top 0 content 0 busy false|"
  [ "$got" = "$want" ] || { echo "run 4: $got"; echo "expected: $want"; fail=1; }
fi
[ "$fail" -eq 0 ] || tail -30 "$work/out2"
exit $fail
