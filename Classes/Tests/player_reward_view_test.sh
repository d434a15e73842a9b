#!/bin/sh
# The rewards of a won floor presented through the real program. A placed save on floor 1
# (won before) holds three converted rewards of a run (type 6): 40 coins, 5 gems and 30 of
# kind 4. "floorend victory" plays the completion sequence; after its notice, closed by a tap,
# content 77 opens in window 27 with one cell per reward. Taps on the screen (their point from
# the prefabs' anchors) go through the intro, reveal each cell in turn, arrange the three (the
# panels slide by the third slide factor of the prefab) and collect them: the rewards are
# granted once, the window closes and the sequence goes on to floor 2. Tesseract reads the
# title and the prompt on the screen; the header bar's colour comes from the prefab. A second
# run is killed while the view is open: its save still holds all three rewards, none paid.
#   player_reward_view_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case tesseract cipher
make_save_folder
place() {
  "$python" - "$assets/Resources/Config/PlayerTemplate.json" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
save["floorIndex"] = 1
save.setdefault("currencies", {})
save["rewards"] = [{"type": 6, "kind1Shares": [40]}, {"type": 6, "kind2Shares": [5]}, {"type": 6, "kind4Shares": [30]}]
print(json.dumps(save))
PY
}
field() { decrypt | "$python" -c "import json,sys; r=json.load(sys.stdin); print($1)"; }
# Each run draws only its last 10 refreshes (before its frame limit or its scenario's end): its frame is the last.
play() { n=$1; shift; place; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args -draw-last 10 "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 150 floorend victory"; }

# The taps: the notice's close button, then the middle of window 27's content.
"$python" - "$assets" "$work" "$(dirname "$0")" "$SCREEN_W" "$SCREEN_H" <<'PY' || exit 1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
from prefabanchors import anchors, child, inside
W, H = int(sys.argv[4]), int(sys.argv[5])
# Touches are window points: half the pixels, y from the top.
def point(rect):
    cx, cy = (rect[0][0] + rect[1][0]) / 2, (rect[0][1] + rect[1][1]) / 2
    return "%.2f %.2f" % (cx * W / 2, (1 - cy) * H / 2)
notice = json.load(open(assets + "/Resources/Menus/Window28.prefab.json"))
panel = child(notice, "Panel")
close = inside(anchors(panel), anchors(child(panel, "Close")))
frame = json.load(open(assets + "/Resources/Menus/Window27.prefab.json"))
panel27 = child(frame, "Panel")
content = inside(anchors(panel27), anchors(child(panel27, "Content")))
view = json.load(open(assets + "/Resources/Menus/Content77.prefab.json"))
# The content's preview area: inside the tap target, clear of the cells.
preview = inside(content, anchors(child(view, "Preview")))
title = inside(content, anchors(child(view, "Title")))
prompt = inside(content, anchors(child(view, "Prompt")))
header = inside(content, anchors(child(view, "HeaderA")))
colour = [c for c in child(view, "HeaderA")["components"] if c.get("script") == "OrvanEngine.UI.Image"][0]["m_Color"]
with open(work + "/points", "w") as out:
    out.write(point(close) + "\n" + point(preview) + "\n")
def box(rect):
    return "%d %d %d %d" % (rect[0][0] * W, (1 - rect[1][1]) * H, rect[1][0] * W, (1 - rect[0][1]) * H)
with open(work + "/boxes", "w") as out:
    out.write(box(title) + "\n" + box(prompt) + "\n" + box(header) + "\n")
    out.write("%d %d %d\n" % tuple(round(colour[k] * 255) for k in "rgb"))
factors = [c for c in view["components"] if c.get("script") == "Game.PlayerInfoMenu"][0]["SlideFactors"]
open(work + "/slide", "w").write("%d\n" % int(factors[3] * 300))
PY
{ read cx cy; read vx vy; } < "$work/points"
notice='is open in window 28, top menu 28'
opened='the reward view is open with 3 rewards'
# After the notice's close, taps 60 frames apart once the view is open: the intro, one after
# each of the three cells, the collect. The screenshot falls after the third reveal.
steps() { # [TERMINATE-OFFSET]
  printf '{ "events": [ { "after": "%s", "frame": 20, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "after": "%s", "frame": 22, "do": "touchEnded", "id": 1, "x": %s, "y": %s }' \
    "$notice" "$cx" "$cy" "$notice" "$cx" "$cy"
  taps="60 120 180 240 300"
  [ $# -gt 0 ] && taps="60 120 180"
  for f in $taps; do
    printf ', { "after": "%s", "frame": %s, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "after": "%s", "frame": %s, "do": "touchEnded", "id": 1, "x": %s, "y": %s }' \
      "$opened" "$f" "$vx" "$vy" "$opened" $((f + 2)) "$vx" "$vy"
  done
  [ $# -gt 0 ] && printf ', { "after": "%s", "frame": %s, "do": "terminate" }' "$opened" "$1"
  printf ' ] }\n'
}
steps > "$work/taps.json"
play 1 -frames 2600 -scenario "$work/taps.json" -console "later 1 menu state"
grep -q "^Completion: $opened, top menu 27" "$work/out1" || { grep "Completion:\|Rewards view:" "$work/out1"; echo "run 1: the reward view did not open on top"; exit 1; }
slide=$(cat "$work/slide")
got=$(grep -oE '^(Rewards view: .*|Completion: (the reward view is closed|the hero celebrates|entering floor [0-9]+)|Sounds: sound 15 of group 0)' "$work/out1" | sed -E 's/ at frame [0-9]+$//; s/ for [0-9.]+ s$//' | tr '\n' '|')
want='Rewards view: "FLOOR REWARDS" with 3 cells for 3 rewards|Sounds: sound 15 of group 0|Rewards view: cell 1 of 3 revealed: "+40"|Rewards view: cell 2 of 3 revealed: "+5"|Rewards view: cell 3 of 3 revealed: "+30"|Rewards view: 3 cells arranged, the panels slid by '"$slide"'|Rewards view: 3 rewards handed over at the end|Completion: the reward view is closed|Completion: the hero celebrates|Completion: entering floor 2|'
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }
# The player holds every reward once: the save has no type-6 reward left and the grants added.
[ "$(field 'len([x for x in r.get("rewards", []) if x.get("type") == 6])')" = 0 ] || { echo "run 1: a run reward is still saved: $(field 'r.get("rewards")')"; fail=1; }
start=$("$python" -c 'import json, sys; c = json.load(open(sys.argv[1])).get("currencies", {}); print("%g %g %g" % (c.get("Coins", 0), c.get("Gems", 0), c.get("Keys", 0)))' "$assets/Resources/Config/PlayerTemplate.json")
set -- $start
want="$(($1 + 40)) $(($2 + 5)) $(($3 + 30))"
got=$(field '"%g %g %g" % tuple(r["currencies"].get(k, 0) for k in ("Coins", "Gems", "Keys"))')
[ "$got" = "$want" ] || { echo "run 1: coins, gems and keys saved $got, expected $want"; fail=1; }

# Run 2: killed after the third reveal while the view waits for its tap; the frame is read.
steps 230 > "$work/kill.json"
play 2 -frames 2600 -scenario "$work/kill.json" -screenshot "$work/view.png"
grep -q "^Rewards view: cell 3 of 3 revealed" "$work/out2" || { grep "Rewards view:" "$work/out2"; echo "run 2: the third cell was not revealed before the kill"; fail=1; }
grep -q "^Rewards view: .* handed over" "$work/out2" && { echo "run 2: rewards were handed over before the kill"; fail=1; }
[ "$(field 'len([x for x in r.get("rewards", []) if x.get("type") == 6])')" = 3 ] || { echo "run 2: the killed run's save does not hold the three rewards: $(field 'r.get("rewards")')"; fail=1; }
"$python" - "$work" "$(dirname "$0")" "$SCREEN_W" "$SCREEN_H" "${ORVAN_RECORD_SCREEN_GOLDENS:-}" "$assets" <<'PY' || fail=1
import sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(sys.argv[3]), int(sys.argv[4])
w, h, bpp, rows = pngframe.read_rows(work + "/view.png", (W, H))
lines = open(work + "/boxes").read().split("\n")
def crop(name, box):
    x0, y0, x1, y1 = map(int, box.split())
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
crop("title", lines[0])
crop("prompt", lines[1])
# The header bar is an opaque image of the prefab's colour, fully popped in by the third reveal.
x0, y0, x1, y1 = map(int, lines[2].split())
want = tuple(map(int, lines[3].split()))
px = tuple(rows[(y0 + y1) // 2][((x0 + x1) // 2) * bpp:((x0 + x1) // 2) * bpp + 3])
assert all(abs(a - b) <= 2 for a, b in zip(px, want)), ("the header bar", px, "expected", want)
# Window 27's panel with content 77 after the third reveal against its golden (golden/screen-content77.png;
# ORVAN_RECORD_SCREEN_GOLDENS=DIR records it), beside the OCR below and the bar's colour above. Only the
# opaque panel: the HUD behind the dim counts days on the real clock.
import json, os
from prefabanchors import anchors, child
assets = sys.argv[6]
(a0, a1) = anchors(child(json.load(open(os.path.join(assets, "Resources/Menus/Window27.prefab.json"))), "Panel"))
x0, x1, y0, y1 = int(a0[0] * W), int(a1[0] * W), int(a0[1] * H), int(a1[1] * H)
assert pngframe.golden_crops(rows, H, bpp, {"content77": (x0, y0, x1 - x0, y1 - y0)}, "screen", sys.argv[2] + "/golden", sys.argv[5]), "the golden frame"
PY
for part in title:FLOOR prompt:revealed; do
  name=${part%%:*} word=${part#*:}
  tesseract "$work/$name.ppm" "$work/ocr-$name" --psm 6 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
  grep -qiF "$word" "$work/ocr-$name.txt" || { echo "run 2: OCR did not read '$word' in the $name:"; cat "$work/ocr-$name.txt"; fail=1; }
done
exit $fail
