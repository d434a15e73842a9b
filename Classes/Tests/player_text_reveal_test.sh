#!/bin/sh
# The looping text reveal (Assets/Scenes/TextRevealSample.scene.json): "REVEAL" shown ten
# characters a second through its character limit, whole for a tenth of a second, then again.
# Three runs stop at different frames; in each last frame OCR must read a prefix of the word, the
# glyphs counted in the pixels (runs of inked columns in the text's band) must match the prefix's
# length, at least one glyph must show, and the lengths must rise from run to run (six frames
# apart, inside one pass of the loop).
#   player_text_reveal_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
fresh_home
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/TextRevealSample.scene
command -v tesseract > /dev/null 2>&1 && "$python" -c "import PIL" 2>/dev/null || { echo "tesseract and PIL are needed"; exit 77; }
fail=0
lengths=""
for frames in 61 67 73; do
  timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames $frames -draw-last 10 -screenshot "$work/reveal-$frames.png" > "$work/out-$frames" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { cat "$work/out-$frames"; echo "run $frames: exit status $status"; fail=1; continue; }
  got=$("$python" - "$work" "$frames" <<'PY'
import subprocess, sys
from PIL import Image
work, frames = sys.argv[1], sys.argv[2]
im = Image.open("%s/reveal-%s.png" % (work, frames)).convert("RGB")
W, H = im.size
# The text's band: anchors 0.4 .. 0.6 of the height (y from the top in the image).
y0, y1 = int(H * 0.4), int(H * 0.6)
band = im.crop((0, y0, W, y1))
ink = [[sum(band.getpixel((x, y))) > 450 for y in range(band.height)] for x in range(band.width)]
columns = [any(col) for col in ink]
glyphs, inside = 0, False
for c in columns:
    if c and not inside:
        glyphs += 1
    inside = c
# Light on dark: black on white, twice the size, for tesseract.
mono = band.convert("L").point(lambda v: 0 if v > 150 else 255)
mono.resize((band.width * 2, band.height * 2)).save("%s/band-%s.png" % (work, frames))
text = subprocess.run(["tesseract", "%s/band-%s.png" % (work, frames), "-", "--psm", "7"], capture_output=True, text=True).stdout.strip()
print("%d %s" % (glyphs, text.replace(" ", "")))
PY
)
  glyphs=${got%% *} read=${got#* }
  [ "$glyphs" = "$got" ] && read=""
  echo "run $frames: $glyphs glyphs, OCR '$read'"
  case "REVEAL" in
    "$read"*) ;;
    *) echo "run $frames: '$read' is no prefix of REVEAL"; fail=1 ;;
  esac
  [ "${#read}" -eq "$glyphs" ] || { echo "run $frames: OCR read ${#read} letters, the pixels hold $glyphs glyphs"; fail=1; }
  [ "$glyphs" -ge 1 ] 2>/dev/null || { echo "run $frames: no glyph is drawn"; fail=1; }
  lengths="$lengths $glyphs"
done
set -- $lengths
[ $# -eq 3 ] && [ "$1" -lt "$2" ] && [ "$2" -lt "$3" ] || { echo "the reveal did not rise between the runs:$lengths"; fail=1; }
exit $fail
