#!/bin/sh
# The victory end of a floor through the real program, on a placed save whose
# player has won floor 1 before (floor index 1), on floor 1 in its fight:
# "floorend victory" has the tutorial runner play the completion sequence. The
# fight stops (phase 3), the notice opens in window 28 (tesseract reads its
# title and body in the frame) and waits for the player; a tap on its close
# button, its point worked out from the prefab's anchors, goes on: the hero's
# cheer (sound 493, UI event 26), the camera flying up (sound 178), the storm
# (the screen dimmed under it by the runner's overlay over 1.2 s) whose white fade starts once at three quarters of it as the screen curtain's
# white cover over 1 s, the white screen (its colour checked by hand from the
# curtain's cover at the shot's frame), the curtain gone before the loading window
# opens over the runner's white overlay, the loading window over
# it with the sequence's message (its line's icon the message's sprite) and a tip holding the record's highest floor, highlighted
# (tesseract reads the tip where the prefab puts it), floor 1 left and floor 2 entered behind the window, the
# menus closed, events 15 and 132 and floor 2's banner.
#   player_floor_completion_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case tesseract cipher
make_save_folder
# Each run starts on the same save: the loading window's tip follows the saved index.
place() {
  "$python" - "$assets/Resources/Config/PlayerTemplate.json" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
save["floorIndex"] = 1
# The fifth tip: one with the record's figures in it.
save["nextTipIndex"] = 4
print(json.dumps(save))
PY
}
# Each run draws only its last 10 refreshes (before its frame limit or its scenario's end): its frame is the last.
play() { n=$1; shift; place; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args -draw-last 10 "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 150 floorend victory"; }
frame_of() { sed -n "s/^Completion: $2.* at frame \([0-9]*\)$/\1/p" "$work/out$1" | head -n 1; }

# Run 1: nobody taps; the notice stays on top.
play 1 -frames 700 -console "later 420 menu state" -screenshot "$work/notice.png"
at=$(frame_of 1 'the notice "FLOOR COMPLETE" is open in window 28, top menu 28')
[ -n "$at" ] || { grep "Completion:\|Tutorial runner:" "$work/out1"; echo "run 1: the notice did not open"; exit 1; }
grep -q "^Completion: the notice is closed" "$work/out1" && { echo "run 1: the notice closed without a tap"; fail=1; }
grep -q "^Completion: the floor is in phase Skip$" "$work/out1" || { grep "^Completion:" "$work/out1"; echo "run 1: the fight was not stopped"; fail=1; }
grep -q "^Menus: top 28 content 59 busy false" "$work/out1" || { grep "^Menus:" "$work/out1" | tail -5; echo "run 1: window 28 with the notice is not on top"; fail=1; }

"$python" - "$assets" "$work" "$(dirname "$0")" "$SCREEN_W" "$SCREEN_H" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
from prefabanchors import anchors, child, inside
import pngframe
# The screen the player runs at (player_common's SCREEN_W and SCREEN_H).
W, H = int(sys.argv[4]), int(sys.argv[5])
window = json.load(open(assets + "/Resources/Menus/Window28.prefab.json"))
panel = child(window, "Panel")
close = inside(anchors(panel), anchors(child(panel, "Close")))
cx, cy = (close[0][0] + close[1][0]) / 2, (close[0][1] + close[1][1]) / 2
# Touches are window points: half the pixels, y from the top.
open(work + "/close-point", "w").write("%.2f %.2f\n" % (cx * W / 2, (1 - cy) * H / 2))
w, h, bpp, rows = pngframe.read_rows(work + "/notice.png", (W, H))
(pmin, pmax) = anchors(panel)
x0, x1, y0, y1 = int(pmin[0] * W), int(pmax[0] * W), int((1 - pmax[1]) * H), int((1 - pmin[1]) * H)
with open(work + "/notice.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
tesseract "$work/notice.ppm" "$work/ocr-notice" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
for label in "FLOOR COMPLETE" "Floor 1 is yours."; do
  grep -qF "$label" "$work/ocr-notice.txt" || { echo "run 1: OCR did not read '$label' on the notice:"; cat "$work/ocr-notice.txt"; fail=1; }
done

# Run 2: a tap on the close button once the notice is open; the sequence goes on to floor 2.
read px py < "$work/close-point"
# Steps count their frames from the notice's line: how many frames the floor's load before it
# takes is the machine's business, so a tap at a fixed frame could meet the fight instead.
notice='is open in window 28, top menu 28'
steps() { # [TERMINATE-OFFSET]
  printf '{ "events": [ { "after": "%s", "frame": 20, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "after": "%s", "frame": 22, "do": "touchEnded", "id": 1, "x": %s, "y": %s }' \
    "$notice" "$px" "$py" "$notice" "$px" "$py"
  [ $# -gt 0 ] && printf ', { "after": "%s", "frame": %s, "do": "terminate" }' "$notice" "$1"
  printf ' ] }\n'
}
steps > "$work/tap.json"
play 2 -frames $((at + 2000)) -scenario "$work/tap.json"
got=$(grep -oE '^Completion: (floor 1 is complete|the notice is closed|the hero celebrates for [0-9.]+ s|the camera flies up|the screen dims under the storm over 1.2 s|the white fade starts at storm frame [0-9]+|the storm ends at gravity [0-9.]+ and rate [0-9.]+|the loading window is open with a tip|entering floor [0-9]+ \([a-z_0-9]+\)|events 15 and 132 raised; floor [0-9]+ is in play$)' "$work/out2" |
  sed -E 's/(storm frame|gravity|rate) [0-9.]+/\1 N/g' | tr '\n' '|')
# The cheer lasts as the screens' timings asset says.
cheer=$("$python" -c 'import json, sys; print("%g" % json.load(open(sys.argv[1]))["fields"]["CelebrationSeconds"])' "$assets/Resources/Config/UiTiming.asset.json")
want='Completion: floor 1 is complete|Completion: the notice is closed|Completion: the hero celebrates for '"$cheer"' s|Completion: the camera flies up|Completion: the screen dims under the storm over 1.2 s|Completion: the white fade starts at storm frame N|Completion: the storm ends at gravity N and rate N|Completion: the loading window is open with a tip|Completion: entering floor 2 (floor_2)|Completion: events 15 and 132 raised; floor 2 is in play|'
[ "$got" = "$want" ] || { grep "Completion:" "$work/out2"; echo "run 2: $got"; echo "expected: $want"; fail=1; }
# The fade starts once, at three quarters of the 2.5 s storm; its last frame stays below the top.
"$python" - "$work/out2" <<'PY' || fail=1
import re, sys
log = open(sys.argv[1]).read()
starts = re.findall(r"^Completion: the white fade starts at storm frame (\d+)$", log, re.M)
end = re.search(r"^Completion: the storm ends at gravity ([0-9.]+) and rate ([0-9.]+) after (\d+) frames", log, re.M)
assert len(starts) == 1 and end, (starts, end)
gravity, rate, frames = float(end.group(1)), float(end.group(2)), int(end.group(3))
start = int(starts[0])
assert 0 < start < frames and abs(start / frames - 0.75) < 0.05, (start, frames)
assert 29000 < gravity < 30000 and 58.6 < rate < 60, (gravity, rate)
PY
# The white is the curtain's: its cover begins with the fade; once its timer has run out the storm's end is logged,
# the white overlay takes over and the curtain's instant reveal (three frames later) ends before the loading window
# opens. The reveal is asked in the frame the cover's timer ran out, before its routine's last step, so no "covered".
got=$(grep -oE '^(Completion: (the white fade starts|the storm ends|the loading window is open)|Screen curtain: (a cover begins at frame [0-9]+ over 1 s|covered|a reveal is asked|the reveal begins at frame [0-9]+ over 0 s|revealed))' "$work/out2" |
  sed -n '/the white fade starts/,$p' | sed -E 's/frame [0-9]+/frame N/' | tr '\n' '|')
want='Completion: the white fade starts|Screen curtain: a cover begins at frame N over 1 s|Screen curtain: a reveal is asked|Completion: the storm ends|Screen curtain: the reveal begins at frame N over 0 s|Screen curtain: revealed|Completion: the loading window is open|'
[ "$got" = "$want" ] || { echo "run 2 curtain: $got"; echo "expected: $want"; fail=1; }
tip=$(sed -n 's/^Completion: the loading window is open with a tip "\(.*\)" at frame [0-9]*$/\1/p' "$work/out2" | head -1)
# The fifth tip (the saved index is 4) with the record's figures in it: 1 is the floor this run wins
# (the template records none).
want_tip=$(fifth_tip_with_record)
[ -n "$tip" ] && [ "$tip" = "$want_tip" ] || { echo "run 2: the tip '$tip' is not the fifth tip with its figures, '$want_tip'"; fail=1; }
got=$(grep -oE '^Banner: "FLOOR [0-9]+"' "$work/out2" | tr '\n' '|')
[ "$got" = 'Banner: "FLOOR 1"|Banner: "FLOOR 2"|' ] || { echo "run 2 banners: $got"; fail=1; }

# Run 3: a frame at the end of the white fade, before the loading window opens over it.
white=$(frame_of 2 'the storm ends at gravity')
open=$(frame_of 2 'the loading window is open with a tip')
at2=$(frame_of 2 "the notice \"FLOOR COMPLETE\" $notice")
[ -n "$white" ] && [ -n "$open" ] && [ -n "$at2" ] || { echo "run 2: no notice, white screen or loading window frame"; exit 1; }
steps $((white - 6 - at2)) > "$work/white.json"
play 3 -frames $((at + 2000)) -scenario "$work/white.json" -screenshot "$work/white.png"
# Run 4: the loading window open, its tip on it.
steps $((open + 4 - at2)) > "$work/loading.json"
play 4 -frames $((at + 2000)) -scenario "$work/loading.json" -screenshot "$work/loading.png"
"$python" - "$assets" "$work" "$(dirname "$0")" "$SCREEN_W" "$SCREEN_H" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
from prefabanchors import nested_anchors
import pngframe
# The screen the player runs at (player_common's SCREEN_W and SCREEN_H).
W, H = int(sys.argv[4]), int(sys.argv[5])
import re
# The curtain is a white image over the whole screen drawn with alpha = its cover, 1 - (1 - t)^3 of the
# fade's progress t. Run 3 replays run 2 and stops 6 frames before run 2's storm end, the frame the cover's
# timer ran out: t from those two logged frames, one frame less for slack; every channel is 255 x cover + scene x (1 - cover), so at least
# 255 x cover over any scene colour (the HUD's canvases are below it and the windows are closed).
log = open(work + "/out2").read()
begin = int(re.search(r"^Screen curtain: a cover begins at frame (\d+) over 1 s$", log, re.M).group(1))
white = int(re.search(r"^Completion: the storm ends at gravity .* at frame (\d+)$", log, re.M).group(1))
t = max(0.0, min(1.0, (white - 6 - 1 - begin) / float(white - begin)))
low = int(255 * (1 - (1 - t) ** 3)) - 1
assert low >= 229, ("the shot is not in the cover's last frames", begin, white)
w, h, bpp, rows = pngframe.read_rows(work + "/white.png", (W, H))
for (x, y) in [(W // 2, H // 2), (40, 40), (W - 40, H - 40), (W // 4, 3 * H // 4)]:
    px = tuple(rows[y][x * bpp:x * bpp + 3])
    assert all(c >= low for c in px), ("the white screen at", x, y, px, "at least", low, "cover frames", begin, white)
tip = nested_anchors(json.load(open(assets + "/Resources/Menus/Window31.prefab.json")), "Tip")
assert tip, "window 31 has no Tip"
lo, hi = tip
w, h, bpp, rows = pngframe.read_rows(work + "/loading.png", (W, H))
x0, x1, y0, y1 = int(lo[0] * W), int(hi[0] * W), int((1 - hi[1]) * H), int((1 - lo[1]) * H)
with open(work + "/tip.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
# The figures are drawn in the highlight colour (253, 237, 186).
lit = sum(1 for y in range(y0, y1) for x in range(x0, x1) if max(abs(a - b) for a, b in zip(rows[y][x * bpp:x * bpp + 3], (253, 237, 186))) <= 3)
assert lit >= 20, ("the tip has %d pixels in the highlight colour" % lit)
# The message line's icon, with a message and no flag: the window's message icon sprite, its flat colour on its sheet.
window = json.load(open(assets + "/Resources/Menus/Window31.prefab.json"))
sheet_name, sprite = next(c for c in window["components"] if c.get("script") == "Game.LevelProgressBar")["MessageIconSprite"].split(":", 1)[1].split("/")
colour = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/" + sheet_name + ".sheet.json"))["sprites"]}[sprite]
lo, hi = nested_anchors(window, "Icon")
x, y = int((lo[0] + hi[0]) / 2 * W), int((1 - (lo[1] + hi[1]) / 2) * H)
got, want = tuple(rows[y][x * bpp:x * bpp + 3]), tuple(round(255 * c) for c in colour[:3])
assert all(abs(a - b) <= 3 for a, b in zip(got, want)), ("the message icon at", x, y, got, "worked out", want, sprite)
PY
tesseract "$work/tip.ppm" "$work/ocr-tip" --psm 6 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
# The tip of run 4's opening (the same save, so the same tip), its longest word read where the window puts it.
tip=$(sed -n 's/^Completion: the loading window is open with a tip "\(.*\)" at frame [0-9]*$/\1/p' "$work/out4" | head -1)
word=$(echo "$tip" | tr -c 'A-Za-z\n' ' ' | tr ' ' '\n' | awk '{ print length, $0 }' | sort -rn | head -1 | cut -d' ' -f2)
[ -n "$word" ] && grep -qiF "$word" "$work/ocr-tip.txt" || { echo "run 4: OCR did not read '$word' of the tip '$tip':"; cat "$work/ocr-tip.txt"; fail=1; }
tr '\n' ' ' < "$work/ocr-tip.txt" | grep -qF "Highest floor: 1" || { echo "run 4: OCR did not read the tip's figure 'Highest floor: 1':"; cat "$work/ocr-tip.txt"; fail=1; }
exit $fail
