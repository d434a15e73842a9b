#!/bin/sh
# The developer's model viewer (Assets/Scenes/ModelViewerSample.scene.json): of its eight
# categories only Effects (HitSparks, DeathPuff) and Scenery (HillsTree) hold prefabs, so every
# step passes over the empty ones. It starts on the first filled category (Effects 1 / 2); the
# arrows, each acting when released: up to Scenery (past the empty Props), right wraps its one
# model to 1 / 1, down back to Effects (past Props), left wraps to its last model, DeathPuff.
# The last frame's selection window (250 x 80 at the screen's right edge, 5 from the top) reads
# "Effects 2 / 2" and the model's name by OCR.
#   player_model_viewer_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
fresh_home
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/ModelViewerSample.scene
cat > "$work/scenario.json" <<'JSON'
{ "events": [
  { "frame": 30, "do": "key", "code": 273, "pressed": true },
  { "frame": 32, "do": "key", "code": 273, "pressed": false },
  { "frame": 50, "do": "key", "code": 275, "pressed": true },
  { "frame": 52, "do": "key", "code": 275, "pressed": false },
  { "frame": 70, "do": "key", "code": 274, "pressed": true },
  { "frame": 72, "do": "key", "code": 274, "pressed": false },
  { "frame": 90, "do": "key", "code": 276, "pressed": true },
  { "frame": 92, "do": "key", "code": 276, "pressed": false }
] }
JSON
fail=0
timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 120 -draw-last 10 -scenario "$work/scenario.json" -screenshot "$work/viewer.png" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/out"; echo "exit status $status"; fail=1; }
got=$(grep -o 'ModelViewer: .*' "$work/out" | tr '\n' '|')
want="ModelViewer: Effects 1 / 2 HitSparks|ModelViewer: Scenery 1 / 1 HillsTree|ModelViewer: Scenery 1 / 1 HillsTree|\
ModelViewer: Effects 1 / 2 HitSparks|ModelViewer: Effects 2 / 2 DeathPuff|"
[ "$got" = "$want" ] || { echo "lines:    $got"; echo "expected: $want"; fail=1; }
if [ -f "$work/viewer.png" ] && "$python" -c "import PIL" 2>/dev/null && command -v tesseract > /dev/null; then
  "$python" - "$work" <<'PY' || fail=1
import sys
from PIL import Image
work = sys.argv[1]
im = Image.open(work + "/viewer.png").convert("RGB")
W, H = im.size
win = im.crop((W - 260, 5, W - 10, 85))
win.resize((250 * 3, 80 * 3)).save(work + "/window.png")
PY
  tesseract "$work/window.png" "$work/ocr" > /dev/null 2>&1
  grep -q "Effects 2 */ *2" "$work/ocr.txt" || { echo "OCR did not read the selection:"; cat "$work/ocr.txt"; fail=1; }
  grep -q "DeathPuff" "$work/ocr.txt" || { echo "OCR did not read the model's name:"; cat "$work/ocr.txt"; fail=1; }
elif [ ! -f "$work/viewer.png" ]; then
  echo "no last frame"; fail=1
fi
exit $fail
