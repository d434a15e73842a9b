#!/bin/sh
# A kill's coins rise as a gain label over where the kill fell, through the real
# program fighting floor 1 on the template's save:
#   - the floor's first label reads the prefix and the first coins the fight paid (its
#     event-37 line, rounded to whole coins), in the coins' gold, at the screen point
#     its coins fly from (the first flight's line);
#   - stopped two frames after it (the label still holds where it rose from), tesseract
#     reads that text from the frame's pixels of the label's own colour around the
#     logged point (the flying coins are another gold, left out).
#   player_hud_gain_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight"; }
make_save_folder

put_save < "$template"
# Run 1 also writes the frame two refreshes after its first label (a screenshot step; only the 4
# refreshes before it and the run's last are drawn).
printf '{ "events": [ { "after": "^HUD: gain labels over the fight, the first ", "frame": 3, "do": "screenshot", "file": "%s" } ] }\n' "$work/gain.png" > "$work/shot.json"
run 1 -frames 900 -draw-last 4 -scenario "$work/shot.json"
label=$(grep -m 1 '^HUD: gain labels over the fight, the first ' "$work/out1")
[ -n "$label" ] || { grep "HUD:\|event 37, Coins" "$work/out1" | head -20; echo "run 1: no gain label"; exit 1; }
flight=$(grep -m 1 '^HUD: coins fly from screen point' "$work/out1")
paid=$(sed -n 's/^Fight: event 37, Coins [-0-9.e+]* asked, \([-0-9.e+]*\) applied$/\1/p' "$work/out1" | head -n 1)
frame=$(echo "$label" | sed -n 's/.* at frame \([0-9]*\)$/\1/p')
[ -n "$frame" ] && [ -n "$flight" ] && [ -n "$paid" ] || { echo "run 1: $label / $flight / $paid"; exit 1; }
"$python" - "$label" "$flight" "$paid" "$work" <<'PY' || fail=1
import re, sys, os
label, flight, paid, work = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4]
H = int(os.environ["SCREEN_H"])
m = re.match(r'HUD: gain labels over the fight, the first "([^"]*)" for Coins at canvas point ([-0-9.]+) ([-0-9.]+), colour ([0-9.]+) ([0-9.]+) ([0-9.]+), at frame \d+$', label)
assert m, label
text, cx, cy = m.group(1), float(m.group(2)), float(m.group(3))
colour = [float(m.group(k)) for k in (4, 5, 6)]
f = re.match(r"HUD: coins fly from screen point ([-0-9.]+) ([-0-9.]+) to", flight)
sx, sy = float(f.group(1)), float(f.group(2))
ok = True
if text != "+%d" % round(paid):
    print("the label reads %s, the first coins paid were %s" % (text, paid)); ok = False
if [round(c, 3) for c in colour] != [1.0, 0.761, 0.102]:
    print("the label's colour is %s, not the coins' gold" % colour); ok = False
# The canvas is 2208 units high: the label stands at the flight's screen point.
if abs(cx * H / 2208 - sx) > 0.5 or abs(cy * H / 2208 - sy) > 0.5:
    print("the label at canvas %s %s is not at the flight's screen point %s %s" % (cx, cy, sx, sy)); ok = False
open(work + "/label", "w").write("%s %f %f\n" % (text, sx, sy))
sys.exit(0 if ok else 1)
PY
[ -s "$work/label" ] || exit 1

size=$(sed -n 's/^orvan-player: the frame at refresh [0-9]* (\([0-9]*x[0-9]*\)) written to .*gain.png$/\1/p' "$work/out1")
[ -n "$size" ] || { grep "^orvan-player: " "$work/out1"; echo "run 1: no frame written after the label"; exit 1; }
"$python" - "$work" "$size" "$(dirname "$0")" <<'PY' || fail=1
import sys
work, size = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
W, H = (int(v) for v in size.split("x"))
text, sx, sy = open(work + "/label").read().split()
sx, sy = float(sx), float(sy)
w, h, bpp, rows = pngframe.read_rows(work + "/gain.png", (W, H))
gold = (255, 194, 26)
# The label's box is 900 x 240 canvas units round its point; its glyphs, in its colour, go black on white.
hw, hh = int(450 * H / 2208), int(120 * H / 2208)
x0, x1 = max(0, int(sx) - hw), min(W, int(sx) + hw)
y0, y1 = max(0, H - int(sy) - hh), min(H, H - int(sy) + hh)
kept = 0
out = bytearray()
for yy in range(y0, y1):
    for xx in range(x0, x1):
        p = rows[yy][xx * bpp:xx * bpp + 3]
        on = all(abs(p[k] - gold[k]) <= 12 for k in range(3))
        kept += on
        out += b"\x00\x00\x00" if on else b"\xff\xff\xff"
with open(work + "/label.ppm", "wb") as f:
    f.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    f.write(bytes(out))
if kept < 50:
    print("only %d pixels of the label's gold round %s %s" % (kept, sx, sy)); sys.exit(1)
PY
tesseract "$work/label.ppm" "$work/label" --psm 7 -c tessedit_char_whitelist=+0123456789 > /dev/null 2>&1
want=$(cut -d' ' -f1 "$work/label")
grep -qxF -- "$want" "$work/label.txt" || { echo "OCR of the gain label (expected $want):"; cat "$work/label.txt"; fail=1; }
exit $fail
