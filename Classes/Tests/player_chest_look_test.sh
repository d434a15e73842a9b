#!/bin/sh
# A chest dressed by its reward's look (Config/RewardLooks.json), through the real program: a placed
# save holding one pending reward of type 12, whose look has its own picture, an overlay and a size
# factor; "claim all" opens window 26 on it (on top, its title read by tesseract).
#   - closed: the picture's centre is the sheet's gilded colour and its width along that row is the
#     prefab's size times the look's factor on the canvas scale; in the overlay over the picture, the
#     glow at its alpha over the gilded colour (both worked out by hand); the chest matches its golden crop.
#   - opening (12 passes after the clip started): the picture is the open one and the overlay has grown
#     by the clip's scale for one of the frames since the clip started (width measured).
#   - after the clip the chest is gone and the reward's "+60" is read by tesseract.
#   player_chest_look_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$here/checker_python.sh"
sample_case cipher python3 tesseract
ORVAN_RANDOM_SEED=7; export ORVAN_RANDOM_SEED
make_save_folder
place() {
  "$python" - "$assets/Resources/Config/PlayerTemplate.json" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
save["rewards"] = [{"type": 12, "kind1Shares": [60]}]
print(json.dumps(save))
PY
}
mx=$((W / 4)) my=$((H / 4))
opened='Ceremony: \"'
opening='Chest look: display type 12 opens on chest_gilded_open for 0.40 s'
tap() { printf '{ "after": "%s", "frame": 30, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "after": "%s", "frame": 32, "do": "touchEnded", "id": 1, "x": %s, "y": %s }' \
  "$opened" "$mx" "$my" "$opened" "$mx" "$my"; }
end() { printf '{ "after": "%s", "frame": %s, "do": "terminate" }' "$1" "$2"; }
# n, events, frame name
drawn() {
  place
  printf '{ "events": [ %s ] }\n' "$2" > "$work/taps$1.json"
  run_on_placed_save "$1" $screen_args -bundle "$work/bundle" -frames 900 -draw-last 10 -scenario "$work/taps$1.json" \
    -console "later 60 claim all" -console "later 130 menu state" -screenshot "$work/frame-$3.png"
  grep -qF -- "$(frame_line "$work/frame-$3.png")" "$work/out$1" || { tail -10 "$work/out$1"; echo "run $1 wrote no frame"; exit 1; }
}
drawn 1 "$(end "$opened" 60)" closed
expect 1 "Menus: top 26 "
expect 1 "Chest look: display type 12: picture chest_gilded, overlay chest_glow, size x1.25"
drawn 2 "$(tap), $(end "$opening" 12)" opening
expect 2 "$opening"
drawn 3 "$(tap), $(end "$opening" 60)" revealed
expect 3 "Rewards: burst 63 at the opened reward of type 12"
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
chest = child(child(child(content, "Presenters"), "Presenter"), "Chest")
def rect_of(node):
    return next(c for c in node["components"] if c["class"] == "RectTransform")
picture, lid = rect_of(child(chest, "Alt"))["m_SizeDelta"], rect_of(child(chest, "Lid"))
looks = json.load(open(assets + "/Resources/Config/RewardLooks.json"))["looks"]
look = next(l for l in looks if l["displayType"] == 12)
clip = json.load(open(assets + "/Resources/Animations/Ui/ChestOpen.anim.json"))["curves"][0]["keys"]
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Rewards.sheet.json"))["sprites"]}
# The canvas scales the 2208 reference units to the screen's height.
unit = H / 2208.0
box = lambda r: (int(r[0][0] * W), int(r[0][1] * H), int((r[1][0] - r[0][0]) * W), int((r[1][1] - r[0][1]) * H))
px, py, pw, ph = box(presenters)
# The chest is centred in the presenter, which fills the presenters' area.
cx, cy = px + pw / 2.0, py + ph / 2.0
failures = []
def frame(name):
    return pngframe.read_rows("%s/frame-%s.png" % (work, name), (W, H))
def at(rows, bpp, x, y):
    r = H - 1 - int(y)
    return tuple(rows[r][int(x) * bpp:int(x) * bpp + 3])
def near(a, b, tol=3):
    return max(abs(p - q) for p, q in zip(a, b)) <= tol
def flat(name):
    return tuple(round(255 * c) for c in sheet[name][:3])
def over(top, under):
    a = sheet[top][3]
    return tuple(round(255 * (a * sheet[top][k] + (1 - a) * sheet[under][k])) for k in range(3))
def run_width(rows, bpp, y, colour):
    # The run of that colour through the centre column, in pixels.
    x0 = x1 = int(cx)
    while x0 > 0 and near(at(rows, bpp, x0 - 1, y), colour):
        x0 -= 1
    while x1 < W - 1 and near(at(rows, bpp, x1 + 1, y), colour):
        x1 += 1
    return x1 - x0 + 1
def extent(rows, bpp, y0, y1, colour):
    # From the first to the last pixel of that colour over the rows (sparks of a burst may cover some).
    xs = [x for y in range(int(y0), int(y1)) for x in range(W) if near(at(rows, bpp, x, y), colour)]
    return max(xs) - min(xs) + 1 if xs else 0
def share(rows, bpp, x0, x1, y0, y1, colour):
    cells = [(x, y) for y in range(int(y0), int(y1)) for x in range(int(x0), int(x1))]
    return sum(near(at(rows, bpp, x, y), colour) for x, y in cells) / float(len(cells))
factor = look["sizeFactor"]
# Closed: the gilded picture, its width, the glow over it where the overlay covers the picture.
_, _, bpp, rows = frame("closed")
got = at(rows, bpp, cx, cy)
if not near(got, flat(look["chest"])):
    failures.append("closed: the chest's centre is %s, the sheet's %s %s" % (got, look["chest"], flat(look["chest"])))
want_w = picture[0] * factor * unit
got_w = run_width(rows, bpp, cy, flat(look["chest"]))
print("closed: the picture is %d pixels wide, worked out %.1f" % (got_w, want_w))
if abs(got_w - want_w) > 2:
    failures.append("closed: the picture is %d pixels wide, not %.1f" % (got_w, want_w))
# The overlay lies inside the picture: the glow at its alpha over the gilded colour, as wide as its size.
lid_y, lid_w, lid_h = lid["m_AnchoredPosition"][1], lid["m_SizeDelta"][0] * factor, lid["m_SizeDelta"][1] * factor
band = (cy + (lid_y - lid_h / 4) * unit, cy + (lid_y + lid_h / 4) * unit)
blend = over(look["overlay"], look["chest"])
got = at(rows, bpp, cx, cy + lid_y * unit)
if not near(got, blend):
    failures.append("closed: the overlay over the picture is %s, worked out %s" % (got, blend))
closed_lid = extent(rows, bpp, band[0], band[1], blend)
print("closed: the overlay is %d pixels wide, worked out %.1f" % (closed_lid, lid_w * unit))
if abs(closed_lid - lid_w * unit) > 2:
    failures.append("closed: the overlay is %d pixels wide, not %.1f" % (closed_lid, lid_w * unit))
ok = pngframe.golden_crops(rows, H, bpp, {"closed": box(presenters)}, "chest-look", goldens, record)
# The title alone for tesseract: its yellow as black ink on white.
x, y, w, h = box(title)
with open(work + "/title.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (w, h))
    for r in range(H - y - h, H - y):
        for c in range(x, x + w):
            p = rows[r][c * bpp:c * bpp + 3]
            out.write(b"\0\0\0" if p[0] > 180 and p[1] > 160 and p[2] < 170 else b"\xff\xff\xff")
# Opening: the open picture, the overlay grown by the clip's scale for a pass 8 to 12 after the play.
_, _, bpp, rows = frame("opening")
# The picture's bottom band, under the overlay and the burst's flash: mostly the open picture (sparks fly over some).
half = picture[0] * factor / 2 * unit
part = share(rows, bpp, cx - half * 0.8, cx + half * 0.8, cy - half * 0.95, cy - half * 0.7, flat(look["openChest"]))
if part < 0.6:
    failures.append("opening: %.0f%% of the picture's bottom band is the open picture %s" % (100 * part, flat(look["openChest"])))
(k0, k1) = clip[0], clip[1]
def scale(t):
    u = min(max((t - k0["time"]) / (k1["time"] - k0["time"]), 0), 1)
    return k0["value"][0] + (k1["value"][0] - k0["value"][0]) * u
grown = extent(rows, bpp, band[0], band[1], over(look["overlay"], look["openChest"]))
# The clip runs on the engine's clock, a 60th of a second a pass of the player loop: the frame is
# drawn 12 passes after the line that started it.
fits = [n for n in range(8, 13) if abs(grown - lid_w * unit * scale(n / 60.0)) <= 2]
print("opening: %.0f%% open picture; the overlay is %d pixels wide (closed %d); frames since the play that fit: %s" % (100 * part, grown, closed_lid, fits))
if not fits or grown <= closed_lid:
    failures.append("opening: the overlay is %d pixels wide, closed %d; no frame since the play fits" % (grown, closed_lid))
# Revealed: no chest colour left at the centre; the cell for tesseract.
_, _, bpp, rows = frame("revealed")
got = at(rows, bpp, cx, cy)
if any(near(got, flat(n)) for n in (look["chest"], look["openChest"])):
    failures.append("revealed: the chest is still drawn (%s)" % (got,))
x, y, w, h = box(presenters)
with open(work + "/cell.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (w, h))
    for r in range(H - y - h, H - y):
        out.write(bytes(rows[r][x * bpp:(x + w) * bpp][i] for c in range(w) for i in range(c * bpp, c * bpp + 3)))
for f in failures:
    print(f)
sys.exit(0 if ok and not failures else 1)
PY
tesseract "$work/title.ppm" "$work/title" --psm 7 > /dev/null 2>&1
grep -qF "YOUR REWARDS" "$work/title.txt" || { echo "OCR of the closed window's title:"; cat "$work/title.txt"; fail=1; }
tesseract "$work/cell.ppm" "$work/cell" --psm 6 > /dev/null 2>&1
grep -qF "60" "$work/cell.txt" || { echo "OCR of the revealed reward:"; cat "$work/cell.txt"; fail=1; }
exit $fail
