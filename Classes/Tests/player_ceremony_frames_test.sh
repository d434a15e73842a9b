#!/bin/sh
# Window 26 drawn by the real program, closed and revealed, on a placed save holding two ready
# chests (120 and 80 coins): "claim all" grants both and opens the window on the first, the other queued.
#   - closed: the frame 60 frames after the window opens; revealed: 30 frames after a tap opened the
#     chest, while the window waits (1.5 s) before the next.
#   - Tesseract reads the title ("YOUR REWARDS") in the closed frame and the chest's "80" in the revealed one.
#   - The dim worked out by hand: the same frames from a copy of the data whose dim draws nothing
#     give the backdrop; in the window's left margin, where nothing but the dim is drawn, each pixel
#     is the backdrop under black at the ceremony's 0.85 (the sheet's dim sprite is opaque black).
#   - The closed chest's centre is the rewards sheet's chest colour.
#   - The count of rewards left stands clear of the title: its box (prefab) meets no part of the
#     title's, and tesseract reads "Rewards left: 1" in it.
#   - The title, the chest and the revealed cell match their golden crops (ORVAN_RECORD_CEREMONY_GOLDENS=DIR
#     records them).
#   player_ceremony_frames_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$here/checker_python.sh"
sample_case cipher python3 tesseract
# Seeded: both bundles' runs draw the same frames but for the dim.
ORVAN_RANDOM_SEED=7; export ORVAN_RANDOM_SEED
# The copy whose dim draws nothing: its rectangle shrunk to a point.
cp -r "$assets" "$work/nodim" || exit 2
"$python" - "$work/nodim/Resources/Menus/Window26.prefab.json" <<'PY' || exit 2
import json, sys
prefab = json.load(open(sys.argv[1]))
dim = next(c for c in prefab["children"] if c["m_Name"] == "Dim")
rect = next(c for c in dim["components"] if c["class"] == "RectTransform")
rect["m_AnchorMax"] = [0, 0]
json.dump(prefab, open(sys.argv[1], "w"), indent=1)
PY
"$databuild" --assets "$work/nodim" --out "$work/nodim-bundle" > "$work/nodim.log" 2>&1 || { cat "$work/nodim.log"; echo "the data builder failed"; exit 1; }
make_save_folder
place() {
  "$python" - "$assets/Resources/Config/PlayerTemplate.json" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
save["rewards"] = [{"type": 9, "kind1Shares": [120]}, {"type": 9, "kind1Shares": [80]}]
print(json.dumps(save))
PY
}
# Anywhere on the window opens the chest: its middle (points, half the pixels). The tap that
# opens it does not also end the wait after it.
mx=$((W / 4)) my=$((H / 4))
tap() { printf '{ "after": "%s", "frame": %s, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "after": "%s", "frame": %s, "do": "touchEnded", "id": 1, "x": %s, "y": %s }' \
  "$1" "$2" "$mx" "$my" "$1" "$(($2 + 2))" "$mx" "$my"; }
end() { printf '{ "after": "%s", "frame": %s, "do": "terminate" }' "$1" "$2"; }
opened='Ceremony: \"YOUR REWARDS\" shows 1 cells (+80)'
# n, events, frame name
drawn() {
  for bundle in bundle nodim-bundle; do
    place
    printf '{ "events": [ %s ] }\n' "$2" > "$work/taps$1.json"
    run_on_placed_save "$1-$bundle" $screen_args -bundle "$work/$bundle" -frames 900 -draw-last 10 -scenario "$work/taps$1.json" \
      -console "later 60 claim all" -screenshot "$work/frame-$3-$bundle.png"
    grep -qF -- "$(frame_line "$work/frame-$3-$bundle.png")" "$work/out$1-$bundle" || { tail -10 "$work/out$1-$bundle"; echo "run $1 ($bundle) wrote no frame"; exit 1; }
    grep -qF "Ceremony: \"YOUR REWARDS\" shows 1 cells (+80), 1 queued" "$work/out$1-$bundle" || { grep "^Ceremony: " "$work/out$1-$bundle"; echo "run $1 ($bundle): window 26 did not open on the chest"; fail=1; }
  done
}
drawn 1 "$(end "$opened" 60)" closed
drawn 2 "$(tap "$opened" 30), $(end "Rewards: burst 61 at the opened reward" 30)" revealed
grep -qF "Rewards: burst 61 at the opened reward of type 9" "$work/out2-bundle" || { echo "run 2: the tap did not open the chest"; fail=1; }
grep -qF "Ceremony: the next reward" "$work/out2-bundle" && { echo "run 2: the window went on to the next chest before its revealed frame"; fail=1; }
[ "$fail" -eq 0 ] || exit 1
"$python" - "$work" "$assets" "$here/golden" "${ORVAN_RECORD_CEREMONY_GOLDENS:-}" <<'PY' || fail=1
import json, sys
import pngframe
from prefabanchors import anchors, child, inside
work, assets, goldens, record = sys.argv[1:5]
W, H = pngframe.screen()
window = json.load(open(assets + "/Resources/Menus/Window26.prefab.json"))
content = child(window, "Content")
title = inside(anchors(content), anchors(child(content, "Title")))
presenters = inside(anchors(content), anchors(child(content, "Presenters")))
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
dim = sheet["dim"]["colour"]
# Pixels from the bottom left: x, y, w, h.
box = lambda r: (int(r[0][0] * W), int(r[0][1] * H), int((r[1][0] - r[0][0]) * W), int((r[1][1] - r[0][1]) * H))
failures = []
frames = {}
for name in ("closed", "revealed"):
    frames[name] = {b: pngframe.read_rows("%s/frame-%s-%s.png" % (work, name, b), (W, H)) for b in ("bundle", "nodim-bundle")}
    _, _, bpp, lit = frames[name]["bundle"]
    _, _, bpp2, plain = frames[name]["nodim-bundle"]
    # The left margin: every child of the content starts at 5% of the width or further in.
    margin = int(0.045 * W)
    worst, count = 0, 0
    for row in range(H):
        for col in range(margin):
            p, b = lit[row][col * bpp:col * bpp + 3], plain[row][col * bpp2:col * bpp2 + 3]
            for k in range(3):
                want = b[k] * (1 - 0.85 * dim[3]) + 255 * dim[k] * 0.85 * dim[3]
                d = abs(p[k] - want)
                worst = max(worst, d)
                count += d > 3
    print("%s: the left margin (%d x %d) dims within %.1f" % (name, margin, H, worst))
    if count:
        failures.append("%s: %d channels of the left margin are not the backdrop under the 0.85 dim (worst %.1f)" % (name, count, worst))
# What tesseract reads: the title in the closed frame, the amount in the revealed one.
# The title alone: its yellow as black ink on white, so the dimmed backdrop's own label and the
# count of rewards left beside it are not read with it.
def ppm(name, rect, path, ink=None):
    _, _, bpp, rows = frames[name]["bundle"]
    x, y, w, h = box(rect)
    with open(path, "wb") as out:
        out.write(b"P6 %d %d 255\n" % (w, h))
        for r in range(H - y - h, H - y):
            for c in range(x, x + w):
                p = rows[r][c * bpp:c * bpp + 3]
                out.write(p if ink is None else (b"\0\0\0" if ink(p) else b"\xff\xff\xff"))
# The closed chest, centred in the presenters, is the rewards sheet's flat chest colour (its image is white-tinted).
rewards = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/Rewards.sheet.json"))["sprites"]}
px, py, pw, ph = box(presenters)
_, _, bpp, rows = frames["closed"]["bundle"]
got = tuple(rows[H - 1 - (py + ph // 2)][(px + pw // 2) * bpp:(px + pw // 2) * bpp + 3])
want = tuple(round(255 * c) for c in rewards["chest"]["colour"][:3])
if max(abs(a - b) for a, b in zip(got, want)) > 3:
    failures.append("closed: the chest's centre is %s, the sheet's chest %s" % (got, want))
ppm("closed", title, work + "/title.ppm", lambda p: p[0] > 180 and p[1] > 160 and p[2] < 170)
ppm("revealed", presenters, work + "/cell.ppm")
remaining = inside(anchors(content), anchors(child(content, "Remaining")))
if remaining[0][0] < title[1][0] and title[0][0] < remaining[1][0] and remaining[0][1] < title[1][1] and title[0][1] < remaining[1][1]:
    failures.append("the count of rewards left %s lies over the title %s" % (remaining, title))
ppm("closed", remaining, work + "/remaining.ppm")
crops = {}
for name, rect in (("closed", presenters), ("revealed", presenters)):
    crops[name] = box(rect)
_, _, bpp, rows = frames["closed"]["bundle"]
ok = pngframe.golden_crops(rows, H, bpp, {"title": box(title), "closed": crops["closed"]}, "ceremony", goldens, record)
_, _, bpp, rows = frames["revealed"]["bundle"]
ok = pngframe.golden_crops(rows, H, bpp, {"revealed": crops["revealed"]}, "ceremony", goldens, record) and ok
for f in failures:
    print(f)
sys.exit(0 if ok and not failures else 1)
PY
tesseract "$work/title.ppm" "$work/title" --psm 7 > /dev/null 2>&1
grep -qF "YOUR REWARDS" "$work/title.txt" || { echo "OCR of the closed window's title:"; cat "$work/title.txt"; fail=1; }
tesseract "$work/remaining.ppm" "$work/remaining" --psm 7 > /dev/null 2>&1
left=$("$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["ceremony.remaining"])' "$assets/Resources/Localization/en.json")
grep -qF "$left 1" "$work/remaining.txt" || { echo "OCR of the count of rewards left (expected $left 1):"; cat "$work/remaining.txt"; fail=1; }
tesseract "$work/cell.ppm" "$work/cell" --psm 6 > /dev/null 2>&1
grep -qF "80" "$work/cell.txt" || { echo "OCR of the revealed chest:"; cat "$work/cell.txt"; fail=1; }
exit $fail
