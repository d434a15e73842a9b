#!/bin/sh
# The survival mode's results on screen: a run entered with "mode on" fails to
# the console's hits after its first section (the debug switch's jump takes it to
# the chapter's boss stage), and window 27 shows content 81 over the floor. OCR reads
# the stage reached and the new best on the window's frame; a tap on the close
# button closes it (the log's close line, no window on top after), and no
# window is refused on the way.
#   player_mode_notice_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case tesseract

# The close button's point and the reached and mode lines' pixels, from the prefabs' anchors.
"$python" - "$assets" "$work" <<'PY' || exit 1
import json, os, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
window = load("Window27")
panel = child(window, "Panel")
root = inside(anchors(panel), anchors(child(panel, "Content")))
notice = load("Content81")
def centre(r):
    return (r[0][0] + r[1][0]) / 2, (r[0][1] + r[1][1]) / 2
bx, by = centre(inside(root, anchors(child(notice, "Close"))))
with open(work + "/points", "w") as out:
    # Window points are half the pixels; y runs down.
    out.write("%.2f %.2f\n" % (bx * W / 2, (1 - by) * H / 2))
    for name in ("FirstCount", "Mode"):
        (lo, hi) = inside(root, anchors(child(notice, name)))
        out.write("%d %d %d %d\n" % (lo[0] * W, (1 - hi[1]) * H, hi[0] * W, (1 - lo[1]) * H))
PY
{ read bx by; read fx0 fy0 fx1 fy1; read mx0 my0 mx1 my1; } < "$work/points"

mode_run() { # n scenario [more]
  n=$1 scenario=$2; shift 2
  run_checked "$n" -bundle "$work/bundle" $screen_args -frames 1500 -draw-last 10 -scenario "$scenario" -console "debug 1" -console "later 5 mode on" \
    -console "later 20 enter 1" -console "later 90 phase Fight" -console "later 160 defeatall" -console "later 300 defeatall" \
    -console "later 340 modejump 1 1 2 2" -console "later 370 defeatall" -console "later 430 damage 1000000" \
    -console "later 440 damage 1000000" -console "later 450 damage 1000000" "$@"
}

# Run 1: the results on screen, read by OCR once the window has settled.
cat > "$work/shown.json" <<JSON
{ "events": [ { "after": "Mode results: reached", "frame": 60, "do": "terminate" } ] }
JSON
mode_run 1 "$work/shown.json" -screenshot "$work/notice.png"
got=$(grep -oE "^Menus: menu 27 .*content 81.*|^Mode results: .*" "$work/out1" | tr '\n' '|')
want="Menus: menu 27 opened with content 81|Mode results: reached 2, no best before, a new best, nothing unclaimed|"
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }
"$python" - "$work" "$fx0" "$fy0" "$fx1" "$fy1" "$mx0" "$my0" "$mx1" "$my1" <<'PY' || fail=1
import os, sys
import pngframe
work = sys.argv[1]
boxes = {"reached": [int(v) for v in sys.argv[2:6]], "mode": [int(v) for v in sys.argv[6:10]]}
w, h, bpp, rows = pngframe.read_rows(work + "/notice.png", (int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])))
for name, (x0, y0, x1, y1) in boxes.items():
    # Three times larger: the labels are small for tesseract at this screen size.
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
        for yy in range(y0, y1):
            line = bytes(v for x in range(x0, x1) for v in rows[yy][x * bpp:x * bpp + 3] * 3)
            out.write(line * 3)
PY
for name in reached mode; do
  tesseract "$work/$name.ppm" "$work/$name" --psm 7 > /dev/null 2>&1
done
grep -qiF "Stage 2 reached" "$work/reached.txt" || { echo "OCR of the reached line:"; cat "$work/reached.txt"; fail=1; }
{ grep -qiF "a new best" "$work/mode.txt" && ! grep -qiF "not" "$work/mode.txt"; } || { echo "OCR of the best line:"; cat "$work/mode.txt"; fail=1; }

# Run 2: a tap on the close button closes the window: the frame after it shows the
# floor where the button was (not the button's face).
cat > "$work/close.json" <<JSON
{ "events": [
  { "after": "Mode results: reached", "frame": 60, "do": "touchBegan", "id": 1, "x": $bx, "y": $by },
  { "after": "Mode results: reached", "frame": 62, "do": "touchEnded", "id": 1, "x": $bx, "y": $by },
  { "after": "Menus: menu 27 closed (content 81)", "frame": 60, "do": "terminate" } ] }
JSON
mode_run 2 "$work/close.json" -screenshot "$work/closed.png"
got=$(grep -oE "^Menus: menu 27 .*content 81.*|^Mode results: .*" "$work/out2" | tr '\n' '|')
# The first run's best is stored: the same stage is no new best now.
want="Menus: menu 27 opened with content 81|Mode results: reached 2, best 2, not a new best, nothing unclaimed|Menus: menu 27 closed (content 81)|"
[ "$got" = "$want" ] || { echo "run 2: $got"; echo "expected: $want"; fail=1; }
"$python" - "$work" "$assets" "$bx" "$by" <<'PY' || fail=1
import json, os, sys
import pngframe
from prefabanchors import child
work, assets = sys.argv[1], sys.argv[2]
x, y = int(float(sys.argv[3]) * 2), int(float(sys.argv[4]) * 2)
button = child(json.load(open(assets + "/Resources/Menus/Content81.prefab.json")), "Close")
c = next(c for c in button["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
face = tuple(round(c[k] * 255) for k in "rgb")
for name, shown in (("notice", True), ("closed", False)):
    w, h, bpp, rows = pngframe.read_rows(work + "/" + name + ".png", (int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])))
    got = tuple(rows[y][x * bpp:x * bpp + 3])
    # The button's face is its tint over the button sprite: near its colour, not exact.
    near = all(abs(a - b) <= 60 for a, b in zip(got, face))
    if near != shown:
        sys.exit("%s: the close button's centre (%d, %d) is %s, its face %s" % (name, x, y, got, face))
PY
exit $fail
