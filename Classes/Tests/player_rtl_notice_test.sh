#!/bin/sh
# The server's notice on an Arabic device: its body is too long for one line, so the
# menus' text fitter wraps it in reading order and draws each line right to left.
#   - run 1: the notice as the main screen opens it; the log tells the fitter started on the
#     menu manager and that the body reads in two lines or more. In the frame each line's
#     rightmost ink lies within 3 px of the body's right edge (worked out from the prefabs'
#     anchors): the left alignment became right;
#   - run 2: the same with the body cut to its first three words, which fit one line and so are
#     drawn as the localiser shaped them. Their ink, column by column, is the right end of run 1's
#     top line (where an Arabic text starts), not the right end of its bottom line: the first
#     words are on top, compared as pixels; and tesseract's Arabic reads the first words in the top line's crop,
#     the last words in the bottom line's.
#   player_rtl_notice_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
W=$SCREEN_W H=$SCREEN_H
need_data_builder
need_python3
fresh_home
start_game_server "$work/fixture.log" --seconds 200
build_game_server_bundle
printf '{ "languages": ["ar"] }\n' > "$work/bundle/Device.json"
fail=0
shown='Main screen: the server'"'"'s notice'
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || exit 2
import json, sys
assets, work, W, H = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
from prefabanchors import anchors, child, inside
window = json.load(open(assets + "/Resources/Menus/Window28.prefab.json"))
content = json.load(open(assets + "/Resources/Menus/Content59.prefab.json"))
panel = child(window, "Panel")
body = inside(inside(inside(anchors(panel), anchors(child(panel, "Content"))), anchors(content)), anchors(child(content, "Body")))
json.dump([int(round(body[0][0] * W)), int(round(body[1][0] * W)), int(round((1 - body[1][1]) * H)), int(round((1 - body[0][1]) * H))], open(work + "/body.json", "w"))
json.dump({"events": [{"after": "Main screen: the server's notice", "frame": 30, "do": "terminate"}]}, open(work + "/shown.json", "w"))
PY

# Run 1: the wrapped notice.
run_checked 1 -bundle "$work/bundle" $screen_args -frames 6000 -draw-last 5 -scenario "$work/shown.json" -screenshot "$work/wrapped.png"
expect 1 "$shown"
expect 1 "Right-to-left texts: the text fitter starts on Game.MenuManager"
grep -qE "^Right-to-left texts: [1-9][0-9]* windows under Game.MenuManager are served$" "$work/out1" || { echo "run 1: the fitter served no window"; fail=1; }
lines=$(sed -n 's/^Right-to-left texts: Body reads in \([0-9]*\) lines$/\1/p' "$work/out1" | tail -n 1)
[ -n "$lines" ] && [ "$lines" -ge 2 ] || { grep "^Right-to-left" "$work/out1"; echo "run 1: the body was not wrapped"; fail=1; lines=2; }

# Run 2: the body cut to its first three words, on a fresh home again.
"$python" - "$work/assets/Resources/Localization/ar.json" <<'PY' || exit 2
import json, sys
texts = json.load(open(sys.argv[1]))
texts["notice.server.body"] = " ".join(texts["notice.server.body"].split()[:3])
json.dump(texts, open(sys.argv[1], "w"), ensure_ascii=False, indent=1)
PY
"$databuild" --assets "$work/assets" --out "$work/bundle-short" > "$work/databuild-short.log" 2>&1 || { cat "$work/databuild-short.log"; exit 1; }
printf '{ "languages": ["ar"] }\n' > "$work/bundle-short/Device.json"
rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
run_checked 2 -bundle "$work/bundle-short" $screen_args -frames 6000 -draw-last 5 -scenario "$work/shown.json" -screenshot "$work/short.png"
expect 2 "$shown"
grep -q "^Right-to-left texts: Body reads in" "$work/out2" && { echo "run 2: the three words were wrapped"; fail=1; }

"$python" - "$work" "$(dirname "$0")" "$lines" <<'PY' || fail=1
import json, os, sys
from collections import Counter
work, lines = sys.argv[1], int(sys.argv[3])
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
x0, x1, y0, y1 = json.load(open(work + "/body.json"))
def ink(path):
    w, h, bpp, rows = pngframe.read_rows(path, (W, H))
    px = lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])
    back = Counter(px(x, y) for y in range(y0, y1) for x in range(x0, x1)).most_common(1)[0][0]
    return [[sum(abs(a - b) for a, b in zip(px(x, y), back)) > 40 for x in range(x0, x1)] for y in range(y0, y1)]
def bands(mask, n):
    inked = [y for y, row in enumerate(mask) if any(row)]
    if not inked:
        return []
    top, bottom = inked[0], inked[-1] + 1
    step = (bottom - top) / n
    return [mask[int(top + k * step):int(top + (k + 1) * step)] for k in range(n)]
def columns(band):
    return [sum(row[x] for row in band) for x in range(len(band[0]))]
def right_end(profile):
    return max(x for x, v in enumerate(profile) if v)
wrapped = bands(ink(work + "/wrapped.png"), lines)
short = bands(ink(work + "/short.png"), 1)
if len(wrapped) != lines or not short:
    print("no ink in the body's rectangle"); sys.exit(1)
bad = 0
for k, band in enumerate(wrapped):
    gap = (x1 - x0) - 1 - right_end(columns(band))
    print("line %d: rightmost ink %d px from the body's right edge" % (k + 1, gap))
    if gap > 3:
        bad = 1
ref = columns(short[0])
first = min(x for x, v in enumerate(ref) if v)
ref = ref[first:right_end(ref) + 1]
def distance(band):
    prof = columns(band)
    end = right_end(prof) + 1
    seg = prof[max(0, end - len(ref)):end]
    seg = [0] * (len(ref) - len(seg)) + seg
    return sum(abs(a - b) for a, b in zip(seg, ref)) / max(1, sum(ref))
top, bottom = distance(wrapped[0]), distance(wrapped[-1])
print("the three words against the top line's right end: %.3f; against the bottom line's: %.3f" % (top, bottom))
if not (top < 0.25 and top * 2 < bottom):
    print("the text's first words are not at the right of its top line"); bad = 1
sys.exit(bad)
PY

# Tesseract's Arabic (tesseract-ocr-ara, which ./orvan installs) reads the top line's crop and the bottom
# line's: one of the body's first three words is read on top and not at the bottom, one of its last two at
# the bottom and not on top. The crops are the body's width between equal steps of its inked rows, white
# text made black on white, four times larger.
if tesseract --list-langs 2>/dev/null | grep -qx ara; then
  "$python" - "$work" "$(dirname "$0")" "$lines" "$assets" <<'PY' || fail=1
import json, os, subprocess, sys
work, lines, assets = sys.argv[1], int(sys.argv[3]), sys.argv[4]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
x0, x1, y0, y1 = json.load(open(work + "/body.json"))
_, _, bpp, rows = pngframe.read_rows(work + "/wrapped.png", (W, H))
white = lambda x, y: min(rows[y][x * bpp:x * bpp + 3]) > 160
inked = [y for y in range(y0, y1) if any(white(x, y) for x in range(x0, x1))]
top, bottom = inked[0], inked[-1] + 1
step = (bottom - top) / lines
def read(k):
    a, b, scale, pad = max(y0, int(top + k * step) - 3), min(y1, int(top + (k + 1) * step) + 3), 4, 20
    width = scale * (x1 - x0) + 2 * pad
    path = "%s/line%d.pgm" % (work, k)
    with open(path, "wb") as out:
        out.write(b"P5 %d %d 255\n" % (width, scale * (b - a) + 2 * pad))
        out.write(bytes([255]) * width * pad)
        for y in range(a, b):
            line = bytes([255]) * pad + bytes(v for x in range(x0, x1) for v in [0 if white(x, y) else 255] * scale) + bytes([255]) * pad
            out.write(line * scale)
        out.write(bytes([255]) * width * pad)
    return subprocess.run(["tesseract", path, "-", "-l", "ara", "--psm", "7"], capture_output=True, text=True).stdout
# The whole body, as the sample's table has it (run 2 cut the work copy's).
words = [w.strip(".,") for w in json.load(open(assets + "/Resources/Localization/ar.json"))["notice.server.body"].split()]
first, last = read(0), read(lines - 1)
print("top line read: %s; bottom line read: %s" % (first.strip(), last.strip()))
ok_first = any(w in first and w not in last for w in words[:3])
ok_last = any(w in last and w not in first for w in words[-2:])
if not (ok_first and ok_last):
    sys.exit("the body's first words are not read on its top line, or its last words not on its bottom line")
PY
else
  echo "no Arabic for tesseract (Debian tesseract-ocr-ara): the lines are not read"
fi
exit $fail
