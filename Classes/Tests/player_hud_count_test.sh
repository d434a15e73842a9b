#!/bin/sh
# The HUD's count banner through the real program, on a placed save fighting
# floor 1, under the developer switch ("debug 1"): the number key 5, 20 frames
# after the HUD shows, asks for a count of 5.
#   - the banner shows the count's title and tier with what the count pays on
#     this floor (nothing is paid); 60 frames later (held, fully popped in)
#     tesseract reads the title and the tier's label (from en.json) and the
#     logged amount where the prefab's anchors put them, and a corner of the tier
#     graphic is the sheet's colour times the tier's tint, over the play field;
#   - it fades 0.2 + 2 + 0.2 s (144 frames) after it showed;
#   - without the switch the key shows nothing;
#   - the same key in a window under Xvfb (-window) shows the same banner.
# Points come from the anchors and the frame size the player logs.
#   player_hud_count_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight"; }
place() { put_save < "$template"; }
make_save_folder
shown='HUD: shown at frame'
banner='Count banner: "'
# A scenario step waits for the first line holding its text: the banner's show.
after_banner='Count banner: '
# The key 20 frames after the HUD shows; the run ends a number of frames after the banner's line.
steps() { # END-AFTER-BANNER
  printf '{ "events": [ { "after": "%s", "frame": 20, "do": "key", "code": 53, "pressed": true }, { "after": "%s", "frame": 22, "do": "key", "code": 53, "pressed": false },' "$shown" "$shown"
  printf ' { "after": "%s", "frame": %d, "do": "terminate" }, { "after": "%s", "frame": 300, "do": "terminate" } ] }\n' "$after_banner" "$1" "$shown"
}
steps 60 > "$work/held.json"
steps 200 > "$work/faded.json"

place
run 1 -frames 3000 -draw-last 10 -scenario "$work/held.json" -screenshot "$work/held.png" -console "debug 1"
size=$(sed -n 's/^orvan-player: last frame (\([0-9]*x[0-9]*\)) written to .*/\1/p' "$work/out1")
[ -n "$size" ] || { echo "run 1: no frame written"; exit 1; }
grep -q "^Debug keys: count 5$" "$work/out1" || { grep "Debug keys\|HUD: shown" "$work/out1"; echo "run 1: the key did not ask for a count of 5"; fail=1; }
line=$(grep "^$banner" "$work/out1")
[ "$(echo "$line" | grep -c .)" -eq 1 ] || { echo "run 1: not one banner line: $line"; exit 1; }
title=$("$python" -c "import json, sys; print(json.load(open(sys.argv[1]))['hud.count.title'].replace('\$count\$', '5').upper())" "$assets/Resources/Localization/en.json")
echo "$line" | grep -qE "^Count banner: \"$title\" with [0-9][0-9.,]*, tier 2, at frame [0-9]+$" || { echo "run 1: the banner line: $line (title $title)"; fail=1; }
amount=$(echo "$line" | sed -n 's/.* with \([0-9][0-9.,]*\), tier .*/\1/p')
grep -q "^Kill rewards: 5 at once pay" "$work/out1" && { echo "run 1: the developer's count paid"; fail=1; }
at=$(echo "$line" | sed -n 's/.* at frame \([0-9]*\)$/\1/p')
last=$(sed -n 's/^orvan-player: \([0-9]*\) frames run;.*/\1/p' "$work/out1")
[ -n "$at" ] && [ "$last" -ge $((at + 59)) ] && [ "$last" -le $((at + 62)) ] || { echo "run 1: the frame ($last) is not 60 frames after the banner ($at)"; fail=1; }

"$python" - "$assets" "$work" "$size" "$(dirname "$0")" <<'PY' || fail=1
import json, sys
assets, work, size = sys.argv[1], sys.argv[2], sys.argv[3]
sys.path.insert(0, sys.argv[4])
import pngframe
from prefabanchors import anchors, child, inside
W, H = (int(v) for v in size.split("x"))
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
content = child(hud, "Content")
node = child(content, "CountBanner")
panel = child(node, "Panel")
box = inside(inside(anchors(content), anchors(node)), anchors(panel))
tiers = child(panel, "Tiers")
tier = child(tiers, "Tier5")
tier_box = inside(inside(box, anchors(tiers)), anchors(tier))
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/HudSheet.sheet.json"))["sprites"]}
image = next(c for c in tier["components"] if c.get("script") == "OrvanEngine.UI.Image")
sprite = image["m_Sprite"].split("/")[1]
colour = [round(255 * sheet[sprite]["colour"][k] * image["m_Color"]["rgb"[k]]) for k in range(3)]
w, h, bpp, rows = pngframe.read_rows(work + "/held.png", (W, H))
ok = True
# A corner of the tier graphic, off its centred label: the flat colour, opaque over the play field.
(mn, mx) = tier_box
for fx, fy in ((0.03, 0.12), (0.97, 0.12), (0.03, 0.88)):
    x = int((mn[0] + (mx[0] - mn[0]) * fx) * W)
    y = int((1 - (mn[1] + (mx[1] - mn[1]) * fy)) * H)
    got = list(rows[y][x * bpp:x * bpp + 3])
    if any(abs(g - e) > 3 for g, e in zip(got, colour)):
        print("the tier graphic at %d %d is %s, expected %s" % (x, y, got, colour))
        ok = False
def crop(name, r, white_text=False):
    (mn, mx) = r
    x0, x1, y0, y1 = int(mn[0] * W), int(mx[0] * W), int((1 - mx[1]) * H), int((1 - mn[1]) * H)
    # The title stands on the play field (ground, fighters, the backdrop's light edges): only
    # its white glyphs are kept, dark on light, so nothing behind them reads as a letter.
    keep = (lambda p: bytes([0, 0, 0]) if min(p) > 200 else bytes([255, 255, 255])) if white_text else bytes
    with open("%s/%s.ppm" % (work, name), "wb") as f:
        f.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for yy in range(y0, y1):
            f.write(b"".join(keep(rows[yy][xx * bpp:xx * bpp + 3]) for xx in range(x0, x1)))
crop("title", inside(box, anchors(child(panel, "Title"))), white_text=True)
crop("label", inside(tier_box, anchors(child(tier, "Label"))))
crop("amount", inside(box, anchors(child(panel, "Amount"))))
sys.exit(0 if ok else 1)
PY
label=$("$python" -c "import json, sys; print(json.load(open(sys.argv[1]))['hud.count.tier.5'])" "$assets/Resources/Localization/en.json")
for pair in "title|$title" "label|$label" "amount|$amount"; do
  name=${pair%%|*} want=${pair#*|}
  case $name in amount) only="-c tessedit_char_whitelist=0123456789.,KMB" ;; *) only="" ;; esac
  tesseract "$work/$name.ppm" "$work/$name" --psm 7 $only > /dev/null 2>&1
  # A light speck of the play field left beside the title's glyphs reads as a trailing stop.
  [ $name = title ] && sed -i -E 's/[[:space:].,]+$//' "$work/$name.txt"
  grep -qxF "$want" "$work/$name.txt" || { echo "OCR of the banner's $name (expected $want):"; cat "$work/$name.txt"; fail=1; }
done

# Run 2: the banner fades 0.2 s of pop-in, 2 s of hold and 0.2 s of fade after it showed.
place
run 2 -frames 3000 -draw-last 1 -scenario "$work/faded.json" -console "debug 1"
showed=$(sed -n "s/^$banner.* at frame \([0-9]*\)$/\1/p" "$work/out2")
faded=$(sed -n 's/^Count banner: faded at frame \([0-9]*\)$/\1/p' "$work/out2")
[ -n "$showed" ] && [ -n "$faded" ] && [ $((faded - showed)) -ge 142 ] && [ $((faded - showed)) -le 147 ] ||
  { grep "Count banner" "$work/out2"; echo "run 2: the banner did not fade 144 frames after it showed"; fail=1; }

# Run 3: without the developer switch the key shows nothing.
place
run 3 -frames 3000 -draw-last 1 -scenario "$work/held.json"
grep -q "^HUD: shown at frame" "$work/out3" || { echo "run 3: the HUD did not show"; fail=1; }
grep -q "^Count banner\|^Debug keys" "$work/out3" && { grep "Count banner\|Debug keys" "$work/out3"; echo "run 3: the key acted without the switch"; fail=1; }

# Run 4: the same key in a window under Xvfb (half the screen: no pixel is read) shows the same banner.
if command -v xvfb-run > /dev/null 2>&1; then
  place
  timeout 280 xvfb-run -a "$player" -bundle "$work/bundle" $half_screen_args -window -fixed-step -frames 3000 -scenario "$work/held.json" -console "debug 1" -console "fight" -console "enter 1" \
    -console "later 80 phase Fight" > "$work/out4" 2>&1 || { tail -40 "$work/out4"; echo "run 4 failed"; exit 1; }
  check_run_errors 4
  check_in_window 4
  [ "$(grep "^$banner" "$work/out4" | sed 's/, at frame [0-9]*$//')" = "$(echo "$line" | sed 's/, at frame [0-9]*$//')" ] ||
    { grep "Count banner" "$work/out4"; echo "run 4: the window's banner differs from: $line"; fail=1; }
else
  echo "no xvfb-run: the windowed run is left out"
fi
exit $fail
