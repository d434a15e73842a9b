#!/bin/sh
# The defeat screens' two notices through the real program, each opened in the
# scrolling list window (20) by "menu open 20 C" and drawn: content 8 shows its
# default title, content 10 its first mode's title and detail. Tesseract reads
# them on the frame; a pixel of the window's panel beside them is the panel
# sprite's sheet colour times the panel's tint (derived from the data, not the frame).
#   player_tutorial_notices_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case tesseract
. "$(dirname "$0")/checker_python.sh"
fail=0
key() { sed -n "s/^  \"$1\": \"\(.*\)\",\$/\1/p" "$assets/Resources/Localization/en.json"; }
upper() { echo "$1" | tr '[:lower:]' '[:upper:]'; }
for content in 8 10; do
  rm -rf "$work/home" && mkdir -p "$work/home"
  timeout 250 "$player" -bundle "$work/bundle" $screen_args -frames 200 -draw-last 10 -console "later 100 menu open 20 $content" -screenshot "$work/frame$content.png" > "$work/out$content" 2>&1 ||
    { tail -40 "$work/out$content"; echo "content $content: the run failed"; exit 1; }
  check_run_errors "$content"
done
title8=$(upper "$(key notice.title.default)")
title10=$(upper "$(key notice.mode0.title)")
expect 8 "Notice content: content 8 shows \"$title8\""
expect 10 "Notice content: content 10 shows mode 0: \"$title10\""
"$python" - "$assets" "$work" <<'PY' || fail=1
import json, sys
from PIL import Image
from prefabanchors import anchors, child
assets, work = sys.argv[1], sys.argv[2]
window = json.load(open(assets + "/Resources/Menus/Window20.prefab.json"))
panel = child(window, "Panel")
(x0, y0), (x1, y1) = anchors(panel)
image = next(c for c in panel["components"] if c.get("script") == "OrvanEngine.UI.Image")
sheet, name = image["m_Sprite"][len("sprite:"):].split("/")
sprite = next(s for s in json.load(open(assets + "/Resources/Sheets/" + sheet + ".sheet.json"))["sprites"] if s["name"] == name)
want = [round(255 * sprite["colour"][k] * image["m_Color"][c]) for k, c in enumerate("rgb")]
ok = True
for content in (8, 10):
    im = Image.open("%s/frame%d.png" % (work, content)).convert("RGB")
    w, h = im.size
    # A tenth into the panel from its lower left corner, clear of the texts and the close control.
    px, py = int((x0 + 0.1 * (x1 - x0)) * w), int((1 - (y0 + 0.1 * (y1 - y0))) * h)
    got = im.getpixel((px, py))
    if max(abs(got[k] - want[k]) for k in range(3)) > 2:
        print("content", content, "panel pixel", got, "is not", want); ok = False
    # The panel below its close control, white text made black on white for tesseract.
    band = im.convert("L").crop((int(x0 * w), int((1 - (y1 - 0.12 * (y1 - y0))) * h), int(x1 * w), int((1 - y0) * h)))
    band.point(lambda v: 0 if v > 160 else 255).save("%s/text%d.ppm" % (work, content))
sys.exit(0 if ok else 1)
PY
for content in 8 10; do
  tesseract "$work/text$content.ppm" "$work/text$content" --psm 6 > /dev/null 2>&1 || { echo "tesseract failed"; exit 1; }
done
grep -qF "$title8" "$work/text8.txt" || { echo "content 8 reads \"$(cat "$work/text8.txt")\""; fail=1; }
grep -qF "$title10" "$work/text10.txt" || { echo "content 10's title reads \"$(cat "$work/text10.txt")\""; fail=1; }
grep -qF "$(key notice.mode0.detail | cut -d' ' -f1-4)" "$work/text10.txt" || { echo "content 10's detail reads \"$(cat "$work/text10.txt")\""; fail=1; }
exit $fail
