#!/bin/sh
# The view routines through the real program, on floor 1 with the timed boost
# started and stopped by its console word:
#   - run 1, headless: the boost's start plays the boss view routine beside the queue
#     (the floor paused, phase 3, the boss view preset applied over 1 s, its banner
#     stamped on the HUD, phase 4 again); its stop plays the floor view routine
#     (the floor's own preset over 1 s), in that order;
#   - run 2, drawn: the boss view's banner, read by tesseract.
#   player_tutorial_views_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
fail=0
run() {
  n=$1; shift
  rm -rf "$work/home" && mkdir -p "$work/home"
  eval timeout 280 "\"\$player\"" -bundle "\"\$work/bundle\"" $screen_args "$@" > "$work/out$n" 2>&1 || { tail -40 "$work/out$n"; echo "run $n failed"; exit 1; }
  check_run_errors "$n"
}
key() { sed -n "s/^  \"$1\": \"\\(.*\\)\",\$/\\1/p" "$assets/Resources/Localization/en.json"; }
title=$(key tutorial.bossview.title | tr '[:lower:]' '[:upper:]')
subtitle=$(key tutorial.bossview.subtitle)
views='-console "enter 1" -console "later 200 timedboost start" -console "later 600 timedboost stop"'
run 1 -batchmode -frames 800 "$views"
got=$(sed -n '/^Tutorial runner: the timed boost is started$/,$p' "$work/out1" | grep -oE "^(Tutorial runner: (the timed boost .*|(boss|floor) view routine (started|ended)|the boss view.s banner .*|the HUD.s boss-view element .*)|View presets: .*|HUD: buff row (hidden for phase Skip|shown for phase Fight))" | sed 's/, at frame .*//' | tr '\n' ';')
want="Tutorial runner: the timed boost is started;Tutorial runner: boss view routine started;HUD: buff row hidden for phase Skip;View presets: \"boss_view\" applied over 1 s;Tutorial runner: the boss view's banner shows \"$title\" and \"$subtitle\";Tutorial runner: the HUD's boss-view element is shown;HUD: buff row shown for phase Fight;Tutorial runner: boss view routine ended;Tutorial runner: the timed boost is stopped;Tutorial runner: floor view routine started;Tutorial runner: the HUD's boss-view element is hidden;View presets: \"floor_view\" applied over 1 s;Tutorial runner: floor view routine ended;"
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }
# Each preset eases the scene camera's zoom to its field of view (Prefabs/SceneCamera's preset
# table): wider for the boss view, the floor's own 60 degrees again for the floor view.
zooms=$(sed -n '/^View presets: "boss_view" applied/,$p' "$work/out1" | grep -oE '^(View presets: "[a-z_]+" applied|Camera zoom: frame [0-9]+ (asked for [0-9.]+|field of view [0-9.]+, the end))' | sed 's/frame [0-9]* //' | tr '\n' ';')
wantz='View presets: "boss_view" applied;Camera zoom: asked for 72.00000;Camera zoom: field of view 72.00000, the end;View presets: "floor_view" applied;Camera zoom: asked for 60.00000;Camera zoom: field of view 60.00000, the end;'
[ "$zooms" = "$wantz" ] || { echo "run 1 zoom: $zooms"; echo "expected: $wantz"; fail=1; }
# The banner is the HUD's own, stamped while the routine holds the view.
sed -n '/^Tutorial runner: boss view routine started$/,/^Tutorial runner: boss view routine ended$/p' "$work/out1" | grep -q "^Banner: \"$title\" and \"$(echo "$subtitle" | tr '[:lower:]' '[:upper:]')\" stamped at frame" ||
  { echo "run 1: the HUD's banner did not show the boss view's title"; fail=1; }
shown=$(sed -n "s/^Banner: \"$title\" and \".*\" stamped at frame \([0-9]*\)$/\1/p" "$work/out1" | head -n 1)

command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr): the banner is not read"; exit $fail; }
[ -n "$shown" ] || { echo "run 1: no frame of the banner"; exit 1; }
run 2 -frames $((shown + 60)) -draw-last 3 "$views" '-screenshot "$work/frame.png"'
"$python" - "$work/frame.png" "$work/banner.ppm" <<'PY' || { echo "the frame could not be cut"; exit 1; }
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("L")
w, h = im.size
# The HUD's banner band, a fifth of the screen below its top bars.
band = im.crop((0, int(0.19 * h), w, int(0.41 * h)))
band = band.resize((band.width * 2, band.height * 2))
band.point(lambda v: 0 if v > 160 else 255).save(sys.argv[2])
PY
tesseract "$work/banner.ppm" "$work/banner" --psm 6 > /dev/null 2>&1 || { echo "tesseract failed"; exit 1; }
grep -q "$title" "$work/banner.txt" || { echo "run 2: the banner reads \"$(cat "$work/banner.txt")\""; fail=1; }
exit $fail
