#!/bin/sh
# The boot scene's overlay canvas through the data builder and the real player:
# Game.OverlayBanner (the "Overlay" object of Assets/Scenes/Boot.scene.json), asked for by
# the start line "debug overlay", builds, at start, a screen-space overlay canvas with the 4 x 4 checker texture
# of Assets/Resources/Textures sampled nearest on a 64-pixel square, and one line
# of text in the built-in font at 22 pixels (it fits the left camera's half of the
# portrait 640 x 1136 screen). The written frame is checked by
# orvan-overlaycheck, which uses nothing of the engine:
#   - the 16 texels at the centres of their 16 x 16 pixel cells, exactly;
#   - the text against glyphs FreeType rasterises itself from the same
#     Liberation Sans file, at the pen positions the sample logged, blended white
#     over the left camera's clear colour: within 4/255 a channel, at most 1 % of
#     the line's box beyond;
#   - a stored golden crop of the overlay (Classes/Tests/golden/overlay-banner.png,
#     272 x 158 at (32, 84) from the top left, recorded from a portrait frame that passed
#     the two checks above; never rewritten here).
# Without the line the banner is not built: the run logs no layout and the square's place shows the
# left camera's clear colour.
#   player_overlay_test.sh PLAYER WORKDIR DATABUILD ASSETS CHECKER GOLDEN
set -u
player=$1 work=$2 databuild=$3 assets=$4 checker=$5 golden=$6
. "$(dirname "$0")/player_common.sh"
need_data_builder
font=""
for f in /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf; do
  [ -f "$f" ] && { font=$f; break; }
done
[ -n "$font" ] || { echo "Liberation Sans (fonts-liberation2) is needed for the reference glyphs"; exit 1; }
fresh_home
. "$(dirname "$0")/screen_size.sh"
sample_bundle_or_build "$databuild" "$assets" "$work/bundle" "$work/build.log"
past_start_up_args
timeout 100 "$player" -bundle "$work/bundle" $screen_args $past_start_up -console "debug overlay" -console "later 1000 menu state" -screenshot "$work/frame.png" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
past_start_up_check "$work/out" || exit 1
grep -qF "$(frame_line "$work/frame.png")" "$work/out" || { echo "no frame written"; exit 1; }
if grep -q "OverlayBanner: no" "$work/out"; then echo "the sample could not build its canvas"; exit 1; fi
line=$(sed -n 's/.*OverlayBanner: line top \(-\{0,1\}[0-9]*\), pens \(.*\)$/\1|\2/p' "$work/out" | head -n 1)
[ -n "$line" ] || { echo "the sample did not report its layout"; exit 1; }
top=${line%%|*} pens=${line#*|}
# The square's bottom-left corner is (40, 902) from the bottom left, so its
# columns are 40..103 and its rows, counted from the top of the 1136-row frame,
# 170..233 (as they were under the landscape screen: the scene keeps the banner's
# distance from the top). Texel (column c, row r of the PNG, row 0 at the top) covers columns
# 40 + 16c .. 55 + 16c and rows 170 + 16r .. 185 + 16r; the checker alternates
# (220, 60, 40) and (240, 235, 200), red at the top left. White vertex colours and
# alpha 255 leave the texel as it is.
red=220,60,40 cream=240,235,200
expects=""
for r in 0 1 2 3; do
  for c in 0 1 2 3; do
    if [ $(( (r + c) % 2 )) -eq 0 ]; then colour=$red; else colour=$cream; fi
    expects="$expects --expect $((48 + 16 * c)),$((178 + 16 * r))=$colour"
    # and a pixel one in from the cell's top-left corner, where nearest sampling still holds
    expects="$expects --expect $((41 + 16 * c)),$((171 + 16 * r))=$colour"
  done
done
# Around the square: the left camera's clear colour (0.8, 0.2, 0.4) = (204, 51, 102).
expects="$expects --expect 39,200=204,51,102 --expect 104,200=204,51,102 --expect 70,169=204,51,102 --expect 70,234=204,51,102"
# shellcheck disable=SC2086
"$checker" --frame "$work/frame.png" $expects \
  --font "$font" --size 22 --text "Orvan canvas: 41 glyphs" --line-top "$top" --pens "$pens" --background 204,51,102 \
  --tolerance 4 --fraction 0.01 --reference "$work/text-reference.png" \
  --golden "$golden" --golden-at 32,84 --golden-tolerance 2 ||
  { echo "the overlay differs (frame: $work/frame.png, reference text: $work/text-reference.png)"; exit 1; }

rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
timeout 100 "$player" -bundle "$work/bundle" $screen_args $past_start_up -console "later 1000 menu state" -screenshot "$work/plain.png" > "$work/out-plain" 2>&1 ||
  { tail -20 "$work/out-plain"; echo "the run without the banner failed"; exit 1; }
grep -qF "$(frame_line "$work/plain.png")" "$work/out-plain" || { echo "no frame written without the banner"; exit 1; }
if grep -q "OverlayBanner: " "$work/out-plain"; then grep "OverlayBanner: " "$work/out-plain"; echo "the banner was built unasked"; exit 1; fi
"$checker" --frame "$work/plain.png" --expect 48,178=204,51,102 --expect 96,226=204,51,102 --expect 64,200=204,51,102 ||
  { echo "the banner's square is drawn unasked (frame: $work/plain.png)"; exit 1; }
exit 0
