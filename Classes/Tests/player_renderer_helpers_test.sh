#!/bin/sh
# The renderer helpers' sample (Assets/Scenes/RendererHelpersSample.scene.json), three runs of one
# scenario (the back key released at refreshes 42 and 92), shot at refreshes 25, 75 and 120:
# - the sorting setter's red quad (order 5, its yellow child too) covers the nearer blue one where
#   they overlap, while the plain pair beside it, with no setter, shows the nearer blue one; the
#   sample moves the red quad's order at its frame 20 and the next frame reads 5 again;
# - the particle stream is drawn in the tint's green, then in the blue a value handed in at the
#   sample's frame 30 gives it, the tint's own colour staying green;
# - the overlay shows its localised hint upper-cased (OCR), the first back sends it to its exit
#   state (the panel at half size about its centre), the second closes it (nothing drawn there).
# Pixels come from the scene by hand: an orthographic size of 5 on 1136 rows is 113.6 pixels a
# unit, world (x, y) at (320 + 113.6 x, 568 - 113.6 y); the panel spans rows 852..1079.
#   player_renderer_helpers_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
fresh_home
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
[ "$SCREEN_W" = 640 ] && [ "$SCREEN_H" = 1136 ] || { echo "the pixels below are worked out for 640 x 1136"; exit 2; }
build_scene_bundle Assets/Scenes/RendererHelpersSample.scene
command -v tesseract > /dev/null 2>&1 && "$python" -c "import PIL" 2>/dev/null || { echo "tesseract and PIL are needed"; exit 77; }
cat > "$work/scenario.json" <<'JSON'
{ "events": [
  { "frame": 40, "do": "key", "code": 27, "pressed": true },
  { "frame": 42, "do": "key", "code": 27, "pressed": false },
  { "frame": 90, "do": "key", "code": 27, "pressed": true },
  { "frame": 92, "do": "key", "code": 27, "pressed": false } ] }
JSON
fail=0
for frames in 25 75 120; do
  timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames $frames -draw-last 10 -scenario "$work/scenario.json" -screenshot "$work/shot-$frames.png" > "$work/out-$frames" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { cat "$work/out-$frames"; echo "run $frames: exit status $status"; fail=1; continue; }
  out="$work/out-$frames"
  grep -qxF "RendererHelpersSample: frame 2, stream start colour 0.00 1.00 0.00, the tint's own 0.00 1.00 0.00" "$out" ||
    { echo "run $frames: the tint's colour was not read back from the stream"; fail=1; }
  sends=$(grep -cxF "BackDismissedOverlay: back sends Overlay to its exit state" "$out")
  closes=$(grep -cxF "BackDismissedOverlay: back closes Overlay" "$out")
  case $frames in
    25) want_sends=0 want_closes=0 ;;
    75) want_sends=1 want_closes=0 ;;
    *) want_sends=1 want_closes=1 ;;
  esac
  [ "$sends" -eq "$want_sends" ] && [ "$closes" -eq "$want_closes" ] ||
    { echo "run $frames: $sends exit-state and $closes closing lines, expected $want_sends and $want_closes"; fail=1; }
  if [ "$frames" -ge 75 ]; then
    grep -qxF "RendererHelpersSample: front order moved to -7" "$out" && grep -qxF "RendererHelpersSample: front order a frame later 5" "$out" ||
      { echo "run $frames: the sorting setter did not put its order back"; fail=1; }
    grep -qxF "RendererHelpersSample: frame 30, stream start colour 0.00 0.00 1.00, the tint's own 0.00 1.00 0.00" "$out" ||
      { echo "run $frames: the handed-in colour did not reach the stream, or changed the tint's own"; fail=1; }
  fi
  "$python" - "$work" "$frames" <<'PY' || fail=1
import subprocess, sys
from PIL import Image
work, frames = sys.argv[1], int(sys.argv[2])
im = Image.open("%s/shot-%d.png" % (work, frames)).convert("RGB")
BACKGROUND, RED, BLUE, YELLOW, GREEN, PANEL = (26, 26, 38), (255, 0, 0), (0, 0, 255), (255, 255, 0), (0, 255, 0), (217, 217, 217)
def px(x, y):
    return (round(320 + 113.6 * x), round(568 - 113.6 * y))
checks = [
    ("the sorted pair's overlap", px(0, 3), RED),
    ("the sorted quad's child over the blue one", px(-1, 3), YELLOW),
    ("the blue quad above the child", px(-1, 3.75), BLUE),
    ("the plain pair's overlap", px(0, 0.8), BLUE),
    ("the plain red quad", px(1, 0.8), RED),
    ("the stream", px(0, -1.3), GREEN if frames == 25 else BLUE),
]
# The panel: whole width at first; after the first back half of it about its centre (x 160..480,
# rows 909..1022); after the second nothing.
if frames == 25:
    checks += [("the overlay's left edge", (20, 900), PANEL)]
elif frames == 75:
    checks += [("beside the shrunk overlay", (140, 965), BACKGROUND), ("the shrunk overlay", (175, 925), PANEL)]
else:
    checks += [("where the overlay was", (20, 900), BACKGROUND), ("the overlay's middle", (320, 965), BACKGROUND)]
bad = 0
for what, at, want in checks:
    got = im.getpixel(at)
    if max(abs(a - b) for a, b in zip(got, want)) > 10:
        print("run %d: %s at %s is %s, expected %s" % (frames, what, at, got, want))
        bad = 1
if frames < 120:
    band = im.crop((0, 852, 640, 1079)).convert("L").point(lambda v: 0 if v < 100 else 255)
    band.resize((1280, 454)).save("%s/band-%d.png" % (work, frames))
    text = subprocess.run(["tesseract", "%s/band-%d.png" % (work, frames), "-", "--psm", "7"], capture_output=True, text=True).stdout.strip()
    print("run %d: OCR '%s'" % (frames, text))
    if text != "PRESS BACK TO CLOSE":
        print("run %d: the overlay's label does not read PRESS BACK TO CLOSE" % frames)
        bad = 1
sys.exit(bad)
PY
done
exit $fail
