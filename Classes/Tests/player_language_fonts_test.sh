#!/bin/sh
# The language fonts through the real program, on a placed save over floor 1's fight:
#   - run 1, an English device: the HUD's and the side menu's texts keep the UI font;
#   - run 2, an Arabic device: both put every text in the Arabic row's font;
#   - run 3, the same Arabic run on a copy of the data whose Arabic row names the UI font:
#     the panel's kills text reads the same (the log), and in the same frame the ink of that
#     text's box is clearly heavier in run 2 (the Arabic row's font is the bold face) than here;
#   - run 4, the Arabic run in a window under Xvfb: the same changes told.
#   player_language_fonts_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
frame=400
# The side menu is loaded at its first opening: each run opens it once and closes it before the frame.
side="-console \"later 200 menu open 33\" -console \"later 260 menu close\""
run() { n=$1 bundle=$2; shift 2; eval run_on_placed_save "$n" -bundle "\"$bundle\"" $screen_args -draw-last 10 "$@" -console fight -console "\"enter 1\"" -console "\"later 80 phase Fight\"" $side; }
place() { put_save < "$template"; }
make_save_folder

# The bundles: the sample on an Arabic device, and a copy whose Arabic row names the UI font.
cp -RL "$work/bundle" "$work/bundle-ar" || exit 2
printf '{ "languages": ["ar"] }\n' > "$work/bundle-ar/Device.json"
cp -R "$assets" "$work/plain-assets" || exit 2
"$python" - "$work/plain-assets/Resources/Config/LanguageFonts.json" <<'PY' || exit 2
import json, sys
table = json.load(open(sys.argv[1]))
arabic = [r for r in table["rows"] if r["language"] == 1]
assert len(arabic) == 1 and arabic[0]["font"] != table["fallback"], table
arabic[0]["font"] = table["fallback"]
json.dump(table, open(sys.argv[1], "w"), indent=1)
PY
"$databuild" --assets "$work/plain-assets" --out "$work/bundle-plain" > "$work/databuild-plain.log" 2>&1 || { cat "$work/databuild-plain.log"; echo "the data builder failed"; exit 1; }
printf '{ "languages": ["ar"] }\n' > "$work/bundle-plain/Device.json"
fonts=$("$python" -c "
import json
t = json.load(open('$assets/Resources/Config/LanguageFonts.json'))
print(t['fallback'], [r['font'] for r in t['rows'] if r['language'] == 1][0])")
set -- $fonts
uiFont=$1 arabicFont=$2

# The kills text's box, where the prefab's anchors put it.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
content = child(hud, "Content")
progress = child(content, "Progress")
view = inside(inside(anchors(content), anchors(progress)), anchors(child(progress, "ProgressView")))
text = inside(view, anchors(child(child(progress, "ProgressView"), "Remaining")))
json.dump({"text": [int(text[0][0] * W), int((1 - text[1][1]) * H), int(text[1][0] * W), int((1 - text[0][1]) * H)]}, open(work + "/derived.json", "w"))
PY

# Run 1: English. Run 2: Arabic, its frame. Run 3: Arabic on the plain copy, the same frame.
place
run 1 "$work/bundle" -frames $frame
place
run 2 "$work/bundle-ar" -frames $frame -screenshot "\"$work/bold.png\""
place
run 3 "$work/bundle-plain" -frames $frame -screenshot "\"$work/plain.png\""
# A screen says what it changes, once: run 2 every text of the HUD and the side menu (and of the other screens and cells
# it makes) into the Arabic row's font; runs 1 and 3 nothing (their texts are in the UI font already).
grep "^Language fonts: " "$work/out2" | grep -vE "^Language fonts: [^ ]+ puts $arabicFont on [0-9]+ of its [0-9]+ texts for Arabic$" &&
  { echo "run 2: a screen put another font than $arabicFont"; fail=1; }
got=$(grep -E "^Language fonts: (Hud|Window33)\(Clone\) " "$work/out2" | sed 's/(Clone)//' | sort | sed -E 's/ [0-9]+ of its [0-9]+ texts/ N texts/' | tr '\n' '|')
want="Language fonts: Hud puts $arabicFont on N texts for Arabic|Language fonts: Window33 puts $arabicFont on N texts for Arabic|"
[ "$got" = "$want" ] || { grep "^Language fonts: " "$work/out2"; echo "run 2: expected $want"; fail=1; }
grep -qE "^Language fonts: Hud\(Clone\) puts [^ ]+ on ([0-9]+) of its \1 texts" "$work/out2" || { echo "run 2: not every HUD text changed"; fail=1; }
for r in 1 3; do
  grep -q "^Language fonts: " "$work/out$r" && { grep "^Language fonts: " "$work/out$r"; echo "run $r: a text changed its font"; fail=1; }
done
grep -q "no font row" "$work/out2" "$work/out3" && { echo "a language without a row"; fail=1; }
line2=$(grep '^HUD: progress panel reads ' "$work/out2" | tail -n 1 | sed 's/ at frame [0-9]*$//')
line3=$(grep '^HUD: progress panel reads ' "$work/out3" | tail -n 1 | sed 's/ at frame [0-9]*$//')
[ -n "$line2" ] && [ "$line2" = "$line3" ] || { echo "the panel's last lines differ: \"$line2\" and \"$line3\""; fail=1; }

# Run 4: the Arabic run in a window under Xvfb (half the screen: no pixel is read) tells the same changes.
if command -v xvfb-run > /dev/null 2>&1; then
  place
  timeout 280 xvfb-run -a "$player" -bundle "$work/bundle-ar" $half_screen_args -window -fixed-step -frames $frame -console fight -console "enter 1" \
    -console "later 80 phase Fight" -console "later 200 menu open 33" -console "later 260 menu close" > "$work/out4" 2>&1 || { tail -40 "$work/out4"; echo "run 4 failed"; exit 1; }
  check_run_errors 4
  check_in_window 4
  grep '^Language fonts: ' "$work/out2" | sort > "$work/told2"
  grep '^Language fonts: ' "$work/out4" | sort > "$work/told4"
  cmp -s "$work/told2" "$work/told4" || { diff "$work/told2" "$work/told4" | head; echo "run 4: the window tells other changes"; fail=1; }
fi

# The ink of the kills text in both frames: pixels far from the box's most common colour.
"$python" - "$work" "$(dirname "$0")" <<'PY' || fail=1
import os
import json, sys
from collections import Counter
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
x0, y0, x1, y1 = json.load(open(work + "/derived.json"))["text"]
def ink(path):
    w, h, bpp, rows = pngframe.read_rows(path, (W, H))
    pixels = [tuple(rows[y][x * bpp:x * bpp + 3]) for y in range(y0, y1) for x in range(x0, x1)]
    back = Counter(pixels).most_common(1)[0][0]
    return sum(1 for p in pixels if sum(abs(a - b) for a, b in zip(p, back)) > 150)
bold, plain = ink(work + "/bold.png"), ink(work + "/plain.png")
print("the kills text's ink: %d pixels in the Arabic row's font, %d in the UI font" % (bold, plain))
if plain < 50 or bold < 1.15 * plain:
    print("the Arabic row's font does not show in the frame")
    sys.exit(1)
PY
exit $fail
