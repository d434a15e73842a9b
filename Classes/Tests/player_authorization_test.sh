#!/bin/sh
# The engine's user-authorization dialog through the real player: Game.AuthorizationSample
# (Assets/Scenes/AuthorizationSample.scene.json) asks for the webcam at start, and the engine
# shows its dialog: a window of 440 x 170 pixels in the middle of the 640 x 1136 screen, at
# (100, 483) = ((640 - 440) / 2, (1136 - 170) / 2), with the question, Allow at window
# (16, 116, 196, 38) and Deny at (228, 116, 196, 38). Taps are in points, half the pixels:
# Allow's middle (100 + 16 + 98, 483 + 116 + 19) = (214, 618) pixels is (107, 309), Deny's
# (426, 618) is (213, 309).
#   - run 1 taps nothing: the question is drawn (tesseract reads it) in a window with the
#     skin's documented colours (docs/gui.md), the button faces (64, 64, 64);
#   - run 2 taps Allow: the engine logs the grant, the sample's waiting coroutine sees it
#     once, and the last frame shows the clear colour where the dialog was;
#   - run 3 taps Deny: the refusal, logged the same way, and no dialog either.
#   player_authorization_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
need_tesseract
fresh_home
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/AuthorizationSample.scene
fail=0
tap() {
  cat > "$work/scenario$1.json" <<JSON
{ "events": [
  { "frame": 30, "do": "touchBegan", "id": 1, "x": $2, "y": 309 },
  { "frame": 32, "do": "touchEnded", "id": 1, "x": $2, "y": 309 } ] }
JSON
}
run() {
  n=$1; shift
  export ORVAN_HOME="$work/home$n"
  player_run "$n" -bundle "$work/bundle" $screen_args -frames 50 -draw-last 10 -screenshot "$work/frame$n.png" "$@"
  cat "$work/out$n"
  [ "$status" -eq 0 ] || { echo "run $n: exit status $status, expected 0"; exit 1; }
  grep -qF "$(frame_line "$work/frame$n.png")" "$work/out$n" || { echo "run $n: no frame written"; exit 1; }
  check_run_errors "$n"
  grep -qxF "AuthorizationSample: asking for mode 1" "$work/out$n" || { echo "run $n: the sample did not ask"; fail=1; }
}
# Exactly these lines of the engine and the sample, in this order.
answers() {
  grep -E "^(User authorization|AuthorizationSample: mode)" "$work/out$1" > "$work/answers$1"
  printf '%s\n' "$2" "$3" | cmp -s - "$work/answers$1" || { echo "run $1: the answers differ:"; cat "$work/answers$1"; fail=1; }
}
mkdir -p "$work/home1" "$work/home2" "$work/home3"
run 1
[ -z "$(grep -E '^(User authorization|AuthorizationSample: mode)' "$work/out1")" ] || { echo "run 1: answered without a tap"; fail=1; }
tap 2 107
run 2 -scenario "$work/scenario2.json"
answers 2 "User authorization: webcam granted" "AuthorizationSample: mode 1 granted"
tap 3 213
run 3 -scenario "$work/scenario3.json"
answers 3 "User authorization: webcam denied" "AuthorizationSample: mode 1 refused"
"$python" - "$(dirname "$0")" "$work" <<'PY' || fail=1
import subprocess, sys, zlib, struct
sys.path.insert(0, sys.argv[1])
import pngframe
work = sys.argv[2]
W, H = pngframe.screen()
def frame(n):
    width, height, bpp, rows = pngframe.read_rows("%s/frame%d.png" % (work, n), (W, H))
    return lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])   # y from the top
wx, wy = (W - 440) // 2, (H - 170) // 2
bad = []
def expect(at, x, y, colours, what):
    if at(x, y) not in colours:
        bad.append("%s: pixel (%d, %d) is %s, expected one of %s" % (what, x, y, at(x, y), colours))
at = frame(1)
clear = at(5, 5)
# Nothing pressed it: the window's normal face and border; the clear colour 0.1 is 26 (25.5 rounded).
expect(at, wx + 6, wy + 110, [(48, 48, 52)], "the dialog's face")
expect(at, wx, wy + 110, [(16, 16, 16)], "the dialog's border")
expect(at, 5, 5, [(26, 26, 26)], "the clear colour")
expect(at, wx + 20, wy + 120, [(64, 64, 64)], "Allow's face")
expect(at, wx + 232, wy + 120, [(64, 64, 64)], "Deny's face")
expect(at, wx + 16, wy + 135, [(24, 24, 24)], "Allow's border")
expect(at, wx - 4, wy + 110, [clear], "the screen left of the dialog")
# The question (window (16, 30, 408, 70)) cut out as a grey PNG for the reader.
x0, y0, x1, y1 = wx + 16, wy + 30, wx + 424, wy + 100
raw = b"".join(b"\0" + bytes(255 - at(x, y)[0] for x in range(x0, x1)) for y in range(y0, y1))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", x1 - x0, y1 - y0, 8, 0, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open(work + "/question.png", "wb").write(png)
text = subprocess.run(["tesseract", work + "/question.png", "-", "--psm", "7"], capture_output=True, text=True).stdout.strip()
if text != "Allow this game to use your webcam?":
    bad.append("tesseract read %r from the question" % text)
else:
    print("the question reads %r" % text)
# After either answer the dialog is gone: its place shows the clear colour.
for n in (2, 3):
    at = frame(n)
    for x, y in ((wx + 6, wy + 110), (wx + 20, wy + 120), (wx + 232, wy + 120), (wx + 200, wy + 60)):
        expect(at, x, y, [clear], "run %d, where the dialog was" % n)
if bad:
    sys.exit("\n".join(bad))
PY
exit $fail
