#!/bin/sh
# The screen curtain through the real program, on the boot scene (a console line that is never
# reached keeps the floor's window away). It wakes covering; the launch's completion asks for a
# reveal, which begins three frames later and takes 0.3 s. Run 1 stops the frame after the ask:
# the scene's two halves, cleared to different colours, read the same dark colour. Run 3 stops
# after the reveal: the clear colours themselves, and the log's frames of the ask, the begin and
# the end.
#   player_screen_curtain_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
sample_case python3
# The boot scene's cameras clear the left half to (0.8, 0.2, 0.4) and the right to (0.2, 0.6, 1).
left="204 51 102" right="51 153 255"

stop_after() { # N TEXT FRAME: run N ends FRAME refreshes after the line holding TEXT; its last frame in frameN.png
  printf '{ "events": [ { "after": "%s", "frame": %d, "do": "terminate" } ] }\n' "$2" "$3" > "$work/stop$1.json"
  rm -rf "$work/home" && mkdir -p "$work/home"
  run_checked "$1" $screen_args -bundle "$work/bundle" -frames 400 -scenario "$work/stop$1.json" \
    -console "later 1000 menu state" -screenshot "$work/frame$1.png"
}
# pixels N SHARE: both halves' points of frame N are their clear colours times SHARE.
pixels() {
  "$python" - "$work/frame$1.png" "$W" "$H" "$2" $left $right <<'PY' || { echo "run $1: the frame is not the curtain at $2"; fail=1; }
import sys
import pngframe
frame, W, H, share = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
colours = [tuple(int(v) for v in sys.argv[5:8]), tuple(int(v) for v in sys.argv[8:11])]
w, h, bpp, rows = pngframe.read_rows(frame, (W, H))
bad = 0
for (x, y), colour in zip(((W // 4, 3 * H // 8), (3 * W // 4, 3 * H // 8)), colours):
    got = tuple(rows[y][x * bpp:x * bpp + 3])
    want = tuple(c * share for c in colour)
    if max(abs(g - e) for g, e in zip(got, want)) > 1.5:
        print("(%d, %d) reads %s, expected %s" % (x, y, got, tuple(round(v, 1) for v in want))); bad += 1
sys.exit(1 if bad else 0)
PY
}

stop_after 1 "Screen curtain: a reveal is asked" 1
asked=$(sed -n 's/^Screen curtain: a reveal is asked at frame \([0-9]*\)$/\1/p' "$work/out1")
[ -n "$asked" ] || { echo "run 1: no reveal asked"; fail=1; }
grep -B40 "Screen curtain: a reveal is asked" "$work/out1" | grep -qF "Game start-up: the launch is complete" || { echo "run 1: the reveal came before the launch's completion"; fail=1; }
# Still covered: the two halves, cleared to different colours, read the same dark colour (the
# loading view's last fade over the black curtain).
"$python" - "$work/frame1.png" "$W" "$H" <<'PY' || { echo "run 1: the curtain does not cover the scene"; fail=1; }
import sys
import pngframe
W, H = int(sys.argv[2]), int(sys.argv[3])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
a, b = (tuple(rows[3 * H // 8][x * bpp:x * bpp + 3]) for x in (W // 4, 3 * W // 4))
print("covered halves read %s and %s" % (a, b))
sys.exit(0 if a == b and max(a) < 48 else 1)
PY

stop_after 3 "Screen curtain: revealed at frame" 2
begins=$(sed -n 's/^Screen curtain: the reveal begins at frame \([0-9]*\) over 0.3 s$/\1/p' "$work/out3")
revealed=$(sed -n 's/^Screen curtain: revealed at frame \([0-9]*\)$/\1/p' "$work/out3")
[ -n "$begins" ] && [ -n "$asked" ] && [ $((begins - asked)) -eq 3 ] || { echo "run 3: the reveal began at frame '$begins', asked at '$asked': not three frames later"; fail=1; }
[ -n "$revealed" ] && [ -n "$begins" ] && [ $((revealed - begins)) -ge 18 ] && [ $((revealed - begins)) -le 19 ] ||
  { echo "run 3: revealed at frame '$revealed' after beginning at '$begins': not 0.3 s of 60 a second"; fail=1; }
[ "$(count 3 'Screen curtain: a reveal is asked')" -eq 1 ] || { echo "run 3: not one reveal"; fail=1; }
pixels 3 1
exit $fail
