#!/bin/sh
# What the HUD shows over a fight, through the real program on floor 1:
#   - the hits' combat texts: the first one is the first hit the hero deals or
#     takes, its amount rounded up, and tesseract reads it where the log puts it;
#   - a stamped notice ("notice stamp"): its chime (sound 10) and the banner's two
#     thuds (sound 80, pitches 0.9 and 0.8) play in that order, and in a frame of
#     the banner's hold tesseract reads its title and subtitle, upper-cased, on the
#     banner's panel over the play field.
#   player_hud_feedback_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case tesseract
fight() { n=$1; shift; timeout 250 "$player" -bundle "$work/bundle" $screen_args "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight" > "$work/out$n" 2>&1 ||
  { tail -40 "$work/out$n"; echo "run $n failed"; exit 1; }; check_run_errors "$n"; }

# Run 1: a stamped notice during the fight, and a frame in its banner's hold.
fight 1 -frames 560 -draw-last 1 -console "later 200 notice stamp Boss Bone King"
expect 1 'Notice: "Boss" and "Bone King"'
# The fight's first combat text: the first hit the hero deals or takes, rounded up.
shown=$(sed -n 's/^HUD: combat texts over the fight, the first "\([0-9]*\)" at frame .*/\1/p' "$work/out1" | head -n 1)
hit=$(grep -m 1 -E '^Fight: event 16, (Hero 0 hits .* for [0-9.e+]+|.* hits Hero 0 for [0-9.e+]+)' "$work/out1" | sed -n 's/.* for \([0-9.e+]*\).*/\1/p')
[ -n "$shown" ] && [ -n "$hit" ] && [ "$shown" = "$("$python" -c "import math,sys; print(math.ceil(float(sys.argv[1])))" "$hit")" ] ||
  { grep -m 3 "HUD: combat\|event 16" "$work/out1"; echo "run 1: the first combat text '$shown' is not the first hit's $hit rounded up"; fail=1; }
at=$(sed -n 's/^Banner: "BOSS" and "BONE KING" stamped at frame \([0-9]*\)$/\1/p' "$work/out1" | head -n 1)
[ -n "$at" ] || { grep "Banner:\|Notice:" "$work/out1"; echo "run 1: no stamped banner"; exit 1; }
got=$(grep -oE '^Sounds: sound (10|80) of group 0 at sample [0-9]+, pitch [0-9.]+' "$work/out1" | sed 's/ at sample [0-9]*//' | tr '\n' '|')
# The floor banner's chime at the fight's start comes first.
want='Sounds: sound 10 of group 0, pitch 1.0000|Sounds: sound 10 of group 0, pitch 1.0000|Sounds: sound 80 of group 0, pitch 0.9000|Sounds: sound 80 of group 0, pitch 0.8000|'
[ "$got" = "$want" ] || { echo "run 1 sounds: $got"; echo "expected: $want"; fail=1; }
got=$(grep -oE '^Banner: ("BOSS".* stamped|hidden)' "$work/out1" | tail -n 2 | tr '\n' '|')
[ "$got" = 'Banner: "BOSS" and "BONE KING" stamped|Banner: hidden|' ] || { echo "run 1: the stamped banner did not end: $got"; fail=1; }
fight 2 -frames $((at + 100)) -draw-last 10 -console "later 200 notice stamp Boss Bone King" -screenshot "$work/banner.png"
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
from prefabanchors import anchors, child
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
banner = json.load(open(assets + "/Resources/Ui/Banner.prefab.json"))
panel = child(banner, "Panel")
(pmin, pmax) = anchors(panel)
w, h, bpp, rows = pngframe.read_rows(work + "/banner.png", (W, H))
x0, x1, y0, y1 = 0, W, int((1 - pmax[1]) * H), int((1 - pmin[1]) * H)
with open(work + "/banner.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
# Over the play field: at its left edge, where no text is, the panel's sprite colour (the sheet's
# flat colour, opaque) times the image's tint.
image = next(c for c in panel["components"] if c.get("script") == "OrvanEngine.UI.Image")
sheet, name = image["m_Sprite"].split(":")[1].split("/")
flat = next(s for s in json.load(open(assets + "/Resources/Sheets/" + sheet + ".sheet.json"))["sprites"] if s["name"] == name)["colour"]
assert flat[3] == 1 and image["m_Color"]["a"] == 1, "the check wants an opaque panel"
expect = [round(255 * flat[k] * image["m_Color"]["rgb"[k]]) for k in range(3)]
got = list(rows[(y0 + y1) // 2][4 * bpp:4 * bpp + 3])
if any(abs(g - e) > 2 for g, e in zip(got, expect)):
    print("the banner's panel at its left edge: %s, worked out %s" % (got, expect))
    sys.exit(1)
PY
tesseract "$work/banner.ppm" "$work/ocr-banner" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
for label in "BOSS" "BONE KING"; do
  grep -qF "$label" "$work/ocr-banner.txt" || { echo "run 2: OCR did not read '$label' on the banner:"; cat "$work/ocr-banner.txt"; fail=1; }
done

# Run 3: when the first combat text of a fight without a notice shows; run 4, the same fight,
# writes its frame 6 frames later (a text holds 0.35 s), and tesseract reads the number that
# run's log gives at the canvas point it gives (the pixels of the text's colour, black on white).
fight 3 -frames 600 -draw-last 1
frame=$(sed -n 's/^HUD: combat texts over the fight, the first "[0-9]*" at frame \([0-9]*\),.*/\1/p' "$work/out3" | head -n 1)
[ -n "$frame" ] || { grep "HUD:" "$work/out3"; echo "run 3: no combat text over the fight"; exit 1; }
fight 4 -frames $((frame + 6)) -draw-last 10 -screenshot "$work/hit.png"
grep -m 1 '^HUD: combat texts over the fight, the first ' "$work/out4" > "$work/first-text"
grep -q " at frame $frame," "$work/first-text" || { cat "$work/first-text"; echo "run 4: the first text came at another frame than run 3's $frame"; fail=1; }
text=$(sed -n 's/.*the first "\([0-9]*\)" at frame.*/\1/p' "$work/first-text")
"$python" - "$work" "$(dirname "$0")" <<'PY' || fail=1
import os
import re, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
line = open(work + "/first-text").read()
m = re.search(r'canvas point ([-0-9.]+) ([-0-9.]+), colour ([0-9.]+) ([0-9.]+) ([0-9.]+), size (\d+)', line)
cx, cy = float(m.group(1)), float(m.group(2))
colour = [float(m.group(k)) * 255 for k in (3, 4, 5)]
w, h, bpp, rows = pngframe.read_rows(work + "/hit.png", (W, H))
# The canvas is 2208 units high over the frame's H rows; the text's box is 900 x 240 units
# about its point, and it has risen at most a tenth of a second's 160 units.
k = H / 2208.0
# Only the text's own colour counts, within 8 a channel: the glyphs' cores have it, while a
# kill's coins, the hit's sparks (additive over the ground, far bluer) and the struck look's
# flash (242, 204, 51 beneath the text on the tall screen's framing) stand off it by more.
x0, x1 = max(0, int((cx - 450) * k)), min(W, int((cx + 450) * k))
y0, y1 = max(0, int(H - (cy + 120 + 16) * k)), min(H, int(H - (cy - 120) * k))
hits = 0
with open(work + "/hit.pgm", "wb") as out:
    out.write(b"P5 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        row = bytearray()
        for x in range(x0, x1):
            p = rows[y][x * bpp:x * bpp + 3]
            near = all(abs(p[i] - colour[i]) < 8 for i in range(3))
            hits += near
            row.append(0 if near else 255)
        out.write(bytes(row))
if hits < 20:
    print("no pixels of the text's colour %s around canvas point %.0f %.0f" % (colour, cx, cy))
    sys.exit(1)
PY
tesseract "$work/hit.pgm" "$work/ocr-hit" --psm 7 -c tessedit_char_whitelist=0123456789 > /dev/null 2>&1
grep -qx "$text" "$work/ocr-hit.txt" || { echo "run 4: OCR of the first combat text (expected $text):"; cat "$work/ocr-hit.txt"; fail=1; }
exit $fail
