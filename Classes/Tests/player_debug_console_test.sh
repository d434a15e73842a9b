#!/bin/sh
# The typed debug console through the real program, on a placed save with floor 1
# fought and the build's console switch on ("debug console", so the HUD makes the
# console), at the default portrait screen: Backslash shows the field at the top left
# (20, 20, 900 x 40 on a 1242-pixel-high screen, scaled to the frame's height, its width
# cut to the screen's less both margins where that runs past the right edge), a tap on
# it focuses it, a line typed on the on-screen keyboard shows in it (tesseract reads it
# from the frame written before Return, whose field face is the default skin's, up to the
# right margin and not past it), and one Return runs the line once: one coin grant of 100
# (event 37). The same taps, keys and Return in a window under Xvfb run the line once too, and so
# do they at half the size, headless and in a window, with only the last refreshes drawn.
#   player_debug_console_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "debug console" -console "fight" -console "enter 1" -console "later 80 phase Fight"; }
place() { put_save < "$template"; }
make_save_folder "$work/bundle"

place
run 1 -batchmode -frames 400
grep -qF "Debug console: made" "$work/out1" || { echo "run 1: the HUD made no console under the console switch"; fail=1; }
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "the HUD was not shown when the floor was fought"; exit 1; }
# The field in pixels (y from the top), scaled by the screen's height over 1242 and cut at the
# right margin, and a tap at its middle in window points (half the pixels: the screen's scale is 2).
read fx fy fw fh tx ty <<FIELD
$("$python" -c "
s = $SCREEN_H / 1242.0
fx, fy, fw, fh = 20 * s, 20 * s, min(900 * s, $SCREEN_W - 40 * s), 40 * s
print(fx, fy, fw, fh, (fx + fw / 2) / 2, (fy + fh / 2) / 2)")
FIELD
k=$((shown + 20))
events="{ \"frame\": $k, \"do\": \"key\", \"code\": 92, \"pressed\": true }, { \"frame\": $((k + 2)), \"do\": \"key\", \"code\": 92, \"pressed\": false },
  { \"frame\": $((k + 10)), \"do\": \"touchBegan\", \"id\": 1, \"x\": $tx, \"y\": $ty }, { \"frame\": $((k + 12)), \"do\": \"touchEnded\", \"id\": 1, \"x\": $tx, \"y\": $ty },
  { \"frame\": $((k + 20)), \"do\": \"keyboardType\", \"text\": \"gain Coins 100\" }"
printf '{ "events": [ %s ] }\n' "$events" > "$work/typed.json"
printf '{ "events": [ %s,\n  { "frame": %d, "do": "key", "code": 13, "pressed": true }, { "frame": %d, "do": "key", "code": 13, "pressed": false } ] }\n' \
  "$events" $((k + 40)) $((k + 42)) > "$work/return.json"

# Run 2: the line typed, the frame written before Return.
place
run 2 -frames $((k + 34)) -draw-last 10 -scenario "$work/typed.json" -screenshot "$work/typed.png"
grep -qF "Debug console: shown" "$work/out2" || { echo "run 2: Backslash did not show the console"; fail=1; }
grep -q "Coins 100 asked" "$work/out2" && { echo "run 2: the line ran before Return"; fail=1; }
"$python" - "$work" "$(dirname "$0")" "$fx" "$fy" "$fw" "$fh" $SCREEN_W $SCREEN_H <<'PY' || fail=1
import sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
fx, fy, fw, fh = (float(v) for v in sys.argv[3:7])
import pngframe
W, H = int(sys.argv[7]), int(sys.argv[8])
w, h, bpp, rows = pngframe.read_rows(work + "/typed.png", (W, H))
right = fx + fw
if right > W - fx + 0.5:
    sys.exit("the field runs to %.1f on a %d-pixel-wide screen" % (right, W))
x0, x1, y0, y1 = int(fx) + 2, int(right) - 2, int(fy) + 2, int(fy + fh) - 2
with open(work + "/field.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
# The field's face away from its text, near its right end: the default skin's text field face
# (docs/gui.md: normal 20, 20, 20), in the focused state; its focused border (220, 180, 60) ends it
# at the cut, within a pixel, and nothing of that border lies past it on the row.
y = int(fy + fh / 2)
px = lambda x: list(rows[y][x * bpp:x * bpp + 3])
face = px(int(right - 6))
open(work + "/face", "w").write(" ".join(str(v) for v in face) + "\n")
border = lambda p: all(abs(a - b) <= 10 for a, b in zip(p, (220, 180, 60)))
ends = [x for x in range(int(right) - 3, min(W, int(right) + 2)) if border(px(x))]
beyond = [x for x in range(int(right) + 2, W) if border(px(x))]
print("the field's face at x %d: %s; its border at x %s of the cut at %.1f; beyond it %s" % (int(right - 6), face, ends, right, beyond))
if any(abs(a - 20) > 2 for a in face) or not ends or beyond:
    sys.exit("the field is not the skin's face ending at the cut")
PY
tesseract "$work/field.ppm" "$work/field" --psm 7 > /dev/null 2>&1
grep -qE "[a-z]ain Coins 100" "$work/field.txt" || { echo "OCR of the console's field:"; cat "$work/field.txt"; fail=1; }
echo "the field's face: $(cat "$work/face")"

# Run 3: the same, then one Return: the line runs once.
place
run 3 -frames $((k + 120)) -draw-last 10 -scenario "$work/return.json"
runs=$(grep -c "^Console: gain Coins 100$" "$work/out3")
[ "$runs" -eq 1 ] || { grep "Console:" "$work/out3"; echo "run 3: the line ran $runs times"; fail=1; }
grants=$(grep -c "^Fight: event 37, Coins 100 asked" "$work/out3")
[ "$grants" -eq 1 ] || { grep "event 37" "$work/out3"; echo "run 3: $grants grants of 100 coins, not one"; fail=1; }

# Run 4: run 3 in a window under Xvfb (-window) of the same size, on a display that holds it: the
# line typed and one Return run it once. No pixel is read.
if command -v xvfb-run > /dev/null 2>&1; then
  place
  in_window timeout 280 "$player" -bundle "$work/bundle" $screen_args -window -fixed-step -frames $((k + 120)) -scenario "$work/return.json" \
    -console "debug console" -console "fight" -console "enter 1" -console "later 80 phase Fight" > "$work/out4" 2>&1 || { tail -40 "$work/out4"; echo "run 4 failed"; exit 1; }
  grep -qF "Player save: the primary save is used" "$work/out4" || { echo "run 4 did not start on the placed save"; fail=1; }
  check_run_errors 4
  check_in_window 4
  grep -qF "Debug console: shown" "$work/out4" || { echo "run 4 (in a window): Backslash did not show the console"; fail=1; }
  runs=$(grep -c "^Console: gain Coins 100$" "$work/out4")
  grants=$(grep -c "^Fight: event 37, Coins 100 asked" "$work/out4")
  [ "$runs" -eq 1 ] && [ "$grants" -eq 1 ] ||
    { grep "Console:\|event 37\|^-> application" "$work/out4" | head -20; echo "run 4 (in a window): the line ran $runs times, $grants grants of 100 coins, not one"; fail=1; }
else
  echo "no xvfb-run: the windowed run is left out"
fi

# Runs 5 and 6: run 3 at half the size (320 x 568, its taps at half the points), drawing only its
# last 10 refreshes: no refresh between the typing and Return draws, and the line still runs once.
# Run 5 headless, run 6 in a window under Xvfb.
half_scenario "$work/return.json" "$work/return-half.json"
check_once() {
  runs=$(grep -c "^Console: gain Coins 100$" "$work/out$1")
  grants=$(grep -c "^Fight: event 37, Coins 100 asked" "$work/out$1")
  [ "$runs" -eq 1 ] && [ "$grants" -eq 1 ] ||
    { grep "Console:\|event 37" "$work/out$1" | head -20; echo "run $1 (half size$2): the line ran $runs times, $grants grants of 100 coins, not one"; fail=1; }
}
place
run_on_placed_save 5 -bundle "$work/bundle" $half_screen_args -frames $((k + 120)) -scenario "$work/return-half.json" \
  -console "debug console" -console "fight" -console "enter 1" -console "later 80 phase Fight"
grep -qF "Debug console: shown" "$work/out5" || { echo "run 5 (half size): Backslash did not show the console"; fail=1; }
check_once 5 ""
if command -v xvfb-run > /dev/null 2>&1; then
  place
  in_window timeout 280 "$player" -bundle "$work/bundle" $half_screen_args -window -fixed-step -frames $((k + 120)) -scenario "$work/return-half.json" \
    -console "debug console" -console "fight" -console "enter 1" -console "later 80 phase Fight" > "$work/out6" 2>&1 || { tail -40 "$work/out6"; echo "run 6 failed"; exit 1; }
  grep -qF "Player save: the primary save is used" "$work/out6" || { echo "run 6 did not start on the placed save"; fail=1; }
  check_run_errors 6
  check_in_window 6
  check_once 6 ", in a window"
fi
exit $fail
