#!/bin/sh
# Window 8, the character preview, through the real program: the on-demand tutorial
# routine ondemand.golem_warning, prepared by a console word, starts in the fight of
# floor 1; its message task opens window 8 with the localised warning and the golem
# boss's prototype. "menu state" reads top 8; tesseract reads the window's title (its
# literal from the language table, upper-cased) and the warning where the prefab puts
# them (the warning on the first panel, slid in); the preview's picture (its rectangle
# from the prefab) shows the preview camera's clear colour in its corners and the
# golem's material colour, every channel darkened alike, at its middle (drawn with the menu
# copy of its material: the manager's template, its own colour kept). A tap on the
# second panel's control (a point from the prefab, once both panels are in) closes the
# window: top 0, the message's step refreshes the HUD's side buttons and the task ends. The routine's next step marks the enemy nearest the
# hero: the marker stands on it and turns 40 degrees a second of game time (its log),
# and the frame holds its unlit colour mixed with the floor's fog colour, one fog share
# for every channel (the material's and the scene's colours). Seeded, the closing run
# played twice at once prints the same log both times. Last, the routine's animator step
# plays the active hero's Hit state through once (its two log lines, after the hold).
#   player_character_preview_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
sample_case cipher python3 tesseract
text() { "$python" -c 'import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$assets/Resources/Localization/en.json" "$1" 2>/dev/null; }
title=$(text character.preview.title | tr '[:lower:]' '[:upper:]')
warning=$(text tutorial.golem.warning)
[ -n "$title" ] && [ -n "$warning" ] || { echo "no English title or warning"; exit 1; }

# Rectangles in pixels (x0 y0 x1 y1 from the top left) of the picture, the title and the
# warning, and the window point (half the pixels) of the second panel's control.
"$python" - "$assets" "$W" "$H" > "$work/places" <<'PY' || exit 1
import json, sys
from prefabanchors import anchors, child, inside
assets, W, H = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
window = json.load(open(assets + "/Resources/Menus/Window8.prefab.json"))
content = child(window, "Content")
box = lambda *names: inside(anchors(content), anchors(child(content, names[0]))) if len(names) == 1 else \
    inside(inside(anchors(content), anchors(child(content, names[0]))), anchors(child(child(content, names[0]), names[1])))
def pixels(b):
    (x0, y0), (x1, y1) = b
    return "%d %d %d %d" % (round(x0 * W), round((1 - y1) * H), round(x1 * W), round((1 - y0) * H))
(x0, y0), (x1, y1) = box("SecondPanel")
print(pixels(box("Picture")))
print(pixels(box("Title")))
print(pixels(box("FirstPanel", "Name")))
print("%.2f %.2f" % ((x0 + x1) / 2 * W / 2, (1 - (y0 + y1) / 2) * H / 2))
PY
{ read px0 py0 px1 py1; read tx0 ty0 tx1 ty1; read nx0 ny0 nx1 ny1; read cx cy; } < "$work/places"
crop() {
  "$python" - "$1" "$W" "$H" "$2" "$3" "$4" "$5" "$6" <<'PY'
import sys
import pngframe
W, H = int(sys.argv[2]), int(sys.argv[3])
x0, y0, x1, y1 = (int(v) for v in sys.argv[4:8])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
with open(sys.argv[8], "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
}
# Each run draws only its last 10 refreshes (before its frame limit or its scenario's end): its frame, where it takes one, is the last.
run() {
  n=$1; shift
  timeout 250 "$player" -bundle "$work/bundle" $screen_args -draw-last 10 "$@" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -40 "$work/out$n"; echo "run $n: exit status $status"; exit 1; }
  check_run_errors "$n"
}

# Run 1: the window on top, named and drawn, both panels in.
run 1 -frames 900 -console "tutorial prepare ondemand.golem_warning" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 700 menu state" -screenshot "$work/frame1.png"
grep -E "^(Character preview|Tutorial: (the message|on-demand routine)|Menus: top)" "$work/out1"
grep -qF "Tutorial: on-demand routine ondemand.golem_warning plays" "$work/out1" || { echo "run 1: the routine did not start"; fail=1; }
golem=$(text character.golem_boss.name | tr '[:lower:]' '[:upper:]')
grep -qF "Character preview: $golem, \"$warning\"" "$work/out1" || { echo "run 1: the window did not preview the golem ($golem) with \"$warning\""; fail=1; }
grep -qF "Character preview: both panels in" "$work/out1" || { echo "run 1: the panels did not come in"; fail=1; }
grep -qE "^Menus: the CharacterPreviewView draws [0-9]+ menu materials?$" "$work/out1" || { echo "run 1: the preview's model kept the shared materials"; fail=1; }
grep -qF "Menus: top 8 content 0 busy false" "$work/out1" || { echo "run 1: window 8 is not on top"; fail=1; }
"$python" - "$assets" "$work/frame1.png" "$W" "$H" "$px0" "$py0" "$px1" "$py1" <<'PY' || fail=1
import json, sys
import pngframe
assets, frame, W, H = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
x0, y0, x1, y1 = (int(v) for v in sys.argv[5:9])
clear = [round(255 * c) for c in (0.16, 0.18, 0.24)]
golem = json.load(open(assets + "/Resources/Materials/Golem.material"))["properties"]["_Color"][:3]
w, h, bpp, rows = pngframe.read_rows(frame, (W, H))
px = lambda x, y: list(rows[y][x * bpp:x * bpp + 3])
bad = False
for (x, y) in ((x0 + 3, y0 + 3), (x1 - 4, y0 + 3), (x0 + 3, y1 - 4), (x1 - 4, y1 - 4)):
    if any(abs(g - e) > 2 for g, e in zip(px(x, y), clear)):
        print("the picture's corner (%d, %d) is %s, the clear colour %s" % (x, y, px(x, y), clear)); bad = True
mid = px((x0 + x1) // 2, (y0 + y1) // 2)
factors = [mid[k] / (255 * golem[k]) for k in range(3)]
if not (0.05 < min(factors) and max(factors) < 1.01) or max(factors) - min(factors) > 0.02:
    print("the picture's middle %s is not the golem's %s darkened alike (%s)" % (mid, golem, factors)); bad = True
else:
    print("the picture's middle %s: the golem's colour times %.3f" % (mid, sum(factors) / 3))
sys.exit(1 if bad else 0)
PY
crop "$work/frame1.png" "$tx0" "$ty0" "$tx1" "$ty1" "$work/title.ppm" || fail=1
crop "$work/frame1.png" "$nx0" "$ny0" "$nx1" "$ny1" "$work/warning.ppm" || fail=1
tesseract "$work/title.ppm" "$work/title" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
tesseract "$work/warning.ppm" "$work/warning" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qxF "$title" "$work/title.txt" || { echo "run 1: OCR did not read the title '$title':"; cat "$work/title.txt"; fail=1; }
grep -qxF "$warning" "$work/warning.txt" || { echo "run 1: OCR did not read the warning '$warning':"; cat "$work/warning.txt"; fail=1; }

# Run 2: the second panel's control closes the window and the task ends. Run 2b, the same
# at once on a home of its own, must print the same log (wall-clock figures aside): which
# enemy the marker takes and how long it holds follow from the seed alone.
rm -rf "$work/home" "$work/home2b" && mkdir -p "$work/home" "$work/home2b" || exit 2
printf '{ "events": [ { "after": "Character preview: both panels in", "frame": 20, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "after": "Character preview: both panels in", "frame": 22, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$cx" "$cy" "$cx" "$cy" > "$work/tap.json"
set -- -frames 900 -scenario "$work/tap.json" -console "tutorial prepare ondemand.golem_warning" -console "enter 1" -console "later 80 phase Fight" -console "later 800 menu state"
ORVAN_HOME="$work/home2b" timeout 250 "$player" -bundle "$work/bundle" $screen_args -draw-last 10 "$@" > "$work/out2b" 2>&1 &
again=$!
run 2 "$@"
wait "$again"; status=$?
[ "$status" -eq 0 ] || { tail -40 "$work/out2b"; echo "run 2b: exit status $status"; exit 1; }
for r in 2 2b; do
  sed -E -e "s#$work/home2b#HOME#g" -e "s#$work/home#HOME#g" -e 's/[0-9]+(\.[0-9]+)? ms/N ms/g' -e 's/0x[0-9a-f]+/ADDRESS/g' -e 's/handle -?[0-9]+/handle N/g' \
    -e 's/(^|[^0-9.])1[0-9]{9}([^0-9]|$)/\1SECONDS\2/g' "$work/out$r" > "$work/log$r"
done
cmp -s "$work/log2" "$work/log2b" || { echo "runs 2 and 2b differ:"; diff "$work/log2" "$work/log2b" | head -20; fail=1; }
grep -qF "Tutorial: the message closed" "$work/out2" || { echo "run 2: the message task did not end"; fail=1; }
# Once window 8 has gone, the message's step refreshes the HUD's side buttons, once, before the task ends.
got=$(sed -n '/^Tutorial: the message .* opens window 8$/,/^Tutorial: the message closed$/p' "$work/out2" | grep -c "^HUD: the message's step refreshes the side buttons$")
[ "$got" -eq 1 ] && [ "$(count 2 "HUD: the message's step refreshes the side buttons")" -eq 1 ] ||
  { grep -n "opens window 8\|message's step\|message closed" "$work/out2" | head; echo "run 2: the message's refresh step ran $got times in the message"; fail=1; }
grep -qF "Menus: top 0 content 0 busy false" "$work/out2" || { echo "run 2: the control did not close window 8"; grep "Menus: top" "$work/out2"; fail=1; }

# Run 3: as run 2, stopped three frames into the marker's hold (its enemy may fall soon), its frame taken.
rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
printf '{ "events": [ { "after": "Character preview: both panels in", "frame": 20, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "after": "Character preview: both panels in", "frame": 22, "do": "touchEnded", "id": 1, "x": %s, "y": %s }, { "after": "Tutorial: a marker follows", "frame": 3, "do": "terminate" } ] }\n' \
  "$cx" "$cy" "$cx" "$cy" > "$work/mark.json"
run 3 -frames 900 -scenario "$work/mark.json" -console "tutorial prepare ondemand.golem_warning" -console "enter 1" -console "later 80 phase Fight" \
  -screenshot "$work/frame3.png"
grep -E "^Tutorial: (a marker|the marker|no enemy)" "$work/out3"
grep -qE "^Tutorial: a marker follows [a-z_]+ for 4.00 s" "$work/out3" || { echo "run 3: no enemy was marked"; fail=1; }
"$python" - "$assets" "$work/frame3.png" "$W" "$H" <<'PY' || fail=1
import json, re, sys
import pngframe
assets, frame, W, H = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
marker = json.load(open(assets + "/Resources/Materials/TutorialMarker.material"))["properties"]["_Color"][:3]
scene = open(assets + "/Scenes/Floor1.scene.json").read()
fog = [float(v) for v in re.search(r'"m_FogColor": \{ "r": ([0-9.]+), "g": ([0-9.]+), "b": ([0-9.]+)', scene).groups()]
w, h, bpp, rows = pngframe.read_rows(frame, (W, H))
# Fogged: fog + f (marker - fog), one f in (0, 1] for every channel (red and blue, where the two
# differ most, tell f). Pixels under the translucent bars, shadows and sparks are not counted.
found, near = 0, 0
for y in range(H):
    row = rows[y]
    for x in range(W):
        p = [row[x * bpp + k] / 255.0 for k in range(3)]
        if not (p[0] > 0.4 and p[2] > 0.4 and p[1] < 0.1):
            continue
        near += 1
        f = sum((p[k] - fog[k]) / (marker[k] - fog[k]) for k in (0, 2)) / 2
        if 0 < f <= 1.0 and all(abs(p[k] - (fog[k] + f * (marker[k] - fog[k]))) <= 2.5 / 255 for k in range(3)):
            found += 1
print("pixels of the fogged marker colour: %d (of %d magenta ones)" % (found, near))
sys.exit(0 if found >= 200 else 1)
PY
"$python" - "$work/out3" <<'PY' || fail=1
import re, sys
line = next((l for l in open(sys.argv[1]) if l.startswith("Tutorial: the marker turned")), None)
if line is None:
    sys.exit(0)  # stopped while it held: the hold's end is not in this run
m = re.match(r"Tutorial: the marker turned ([-0-9.]+) degrees in ([0-9.]+) s of game time, at \(([-0-9.]+), ([-0-9.]+)\) on \S+ at \(([-0-9.]+), ([-0-9.]+)\)", line)
turned, seconds = float(m.group(1)), float(m.group(2))
if abs((turned - 40 * seconds + 180) % 360 - 180) > 0.1 or m.group(3, 4) != m.group(5, 6):
    print("run 3: " + line.strip()); sys.exit(1)
PY
# Run 2 ran the hold to its end: the marker stood on its enemy and turned at 40 degrees a second.
"$python" - "$work/out2" <<'PY' || fail=1
import re, sys
line = next((l for l in open(sys.argv[1]) if l.startswith("Tutorial: the marker turned")), "")
m = re.match(r"Tutorial: the marker turned ([-0-9.]+) degrees in ([0-9.]+) s of game time, at \(([-0-9.]+), ([-0-9.]+)\) on \S+ at \(([-0-9.]+), ([-0-9.]+)\)", line)
if not m:
    print("run 2: the marker's hold did not end: " + line.strip()); sys.exit(1)
turned, seconds = float(m.group(1)), float(m.group(2))
print("run 2: turned %.2f in %.2f s against %.2f; at (%s, %s), its enemy at (%s, %s)" % ((turned, seconds, 40 * seconds) + m.group(3, 4, 5, 6)))
if not 0 < seconds <= 4.0 or abs((turned - 40 * seconds + 180) % 360 - 180) > 0.1 or m.group(3, 4) != m.group(5, 6):
    sys.exit(1)
PY
# After the hold, the routine's animator step plays the active hero's Hit through once (its clip's end reached).
got=$(grep -E "^(Tutorial: the marker turned|Animator step: )" "$work/out2" | sed -E -e 's/^Tutorial: the marker turned.*/MARKER/' | tr '\n' ';')
echo "run 2: $got"
echo "$got" | grep -qE "^MARKER;Animator step: View [a-z_]+ Hero 0 plays 'Base.Hit' on layer 0;Animator step: View [a-z_]+ Hero 0 played 'Base.Hit' through once;$" \
  || { echo "run 2: the hero's Hit was not played through after the marker"; fail=1; }
exit $fail
