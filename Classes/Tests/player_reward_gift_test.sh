#!/bin/sh
# The tutorial's gift (on-demand routine ondemand.reward_gift, its reward task's value in
# Assets/Resources/Tutorial/OnDemandRoutines.json), started by a console line over floor 1's fight.
# Run 1, headless: the routine plays once, the task opens the ceremony window (26) with one cell of
# the value in coins, the window is on top and waits; a tap closes it, the routine completes, and
# the player holds exactly the value more coins than run 2, the same fight and tap with no routine
# prepared (a name that is none: every routine counts as done, nothing plays).
# Run 3, drawn: OCR reads the window's title (the localised title upper-cased), its text and the
# cell's amount off the frame, in the bands the window prefab's anchors give.
# Run 4, headless, no console word: a placed save past floor 1 with the golem warning seen; floor 2's
# fight brings the gift by itself, in the same order.
#   player_reward_gift_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=${5:-}
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
W=$SCREEN_W H=$SCREEN_H
sample_case
read value title text <<EOF2
$("$python" - "$assets" <<'PY'
import json, sys
assets = sys.argv[1]
routines = json.load(open(assets + "/Resources/Tutorial/OnDemandRoutines.json"))["routines"]
gift = next(r for r in routines if r["name"] == "ondemand.reward_gift")
task = next(t for t in gift["tasks"] if t["type"] == "Game.OpenRewardMenuTask")
value = next(e["value"] for e in task["integers"] if e["key"] == "value")
en = json.load(open(assets + "/Resources/Localization/en.json"))
# Spaces as underscores: read back word by word by the shell.
print(value, en["tutorial.reward.title"].upper().replace(" ", "_"), en["tutorial.reward.text"].replace(" ", "_"))
PY
)
EOF2
title=$(echo "$title" | tr '_' ' ') text=$(echo "$text" | tr '_' ' ')
[ -n "$value" ] && [ -n "$text" ] || { echo "no gift routine in the assets"; exit 1; }
# The middle of the screen in window points (half the pixels), tapped after the window opened.
tx=$((W / 4)) ty=$((H / 4))
printf '{ "events": [ { "frame": 400, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 402, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$tx" "$ty" "$tx" "$ty" > "$work/tap.json"
run() {
  out=$1; shift
  ORVAN_HOME="$work/home-$out" && mkdir -p "$ORVAN_HOME" && export ORVAN_HOME
  timeout 200 "$player" $screen_args -batchmode -bundle "$work/bundle" -frames 600 -scenario "$work/tap.json" -console "tutorial prepare $1" \
    -console "enter 1" -console "later 80 phase Fight" -console "later 250 menu state" -console "later 450 menu state" -console "later 450 rewards" \
    > "$work/$out" 2>&1 || { tail -30 "$work/$out"; echo "the $out run failed"; exit 1; }
}
run gift ondemand.reward_gift
run plain none
out="$work/gift"
[ "$(grep -c "^Tutorial: on-demand routine ondemand.reward_gift plays$" "$out")" = 1 ] || { echo "the gift routine did not play once"; fail=1; }
order=$(grep -E "^Tutorial: a reward of|^Ceremony: \"|^Menus: top|^Tutorial: the reward window|^Tutorial: routine ondemand.reward_gift completed" "$out" | tr '\n' '|')
want="Tutorial: a reward of $value coins opens window 26|Ceremony: \"$title\" shows 1 cells (+$value), 0 queued|Menus: top 26 content 0 busy false|"
want="${want}Tutorial: the reward window closed|Tutorial: routine ondemand.reward_gift completed|Menus: top 0 content 0 busy false|"
[ "$order" = "$want" ] || { echo "gift run: $order"; echo "expected: $want"; fail=1; }
grep -q "Exception" "$out" && { grep -B2 -A6 "Exception" "$out" | head -20; echo "gift run: an error on the way"; fail=1; }
grep -qF "Tutorial: none is no routine" "$work/plain" && ! grep -q "^Tutorial: a reward of\|^Ceremony: " "$work/plain" ||
  { echo "the plain run showed a reward or prepared a routine"; fail=1; }
coins() { grep "^Rewards: the player holds " "$1" | tail -1 | awk '{ print $5 }'; }
gift=$(coins "$work/gift") plain=$(coins "$work/plain")
[ -n "$gift" ] && [ -n "$plain" ] && [ $((gift - plain)) -eq "$value" ] ||
  { echo "the gift run holds ${gift:-no} coins, the plain one ${plain:-no}: not $value more"; fail=1; }

# Run 4: no console word asks for it. A placed save of a player past floor 1 who has seen the golem
# warning: floor 2's fight brings the gift by itself, in the same order, and the tap takes it.
need_cipher
rm -rf "$work/home" && mkdir -p "$work/home" && ORVAN_HOME="$work/home" && export ORVAN_HOME || exit 2
make_save_folder
printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":0},"floorIndex":1,"flags":["tutorial.completed"],
"completedRoutines":["intro.first_floor","ondemand.golem_warning","ondemand.armour_tab","ondemand.equip_axe","ondemand.upgrade_sword"],
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
timeout 200 "$player" $screen_args -batchmode -bundle "$work/bundle" -frames 600 -scenario "$work/tap.json" -console "enter 2" -console "later 80 phase Fight" \
  -console "later 250 menu state" -console "later 450 menu state" > "$work/met" 2>&1 || { tail -30 "$work/met"; echo "the met run failed"; exit 1; }
grep -qF "Player save: the primary save is used" "$work/met" || { echo "met run: not on the placed save"; fail=1; }
grep -qF "tutorial prepare" "$work/met" && { echo "met run: asked for the routine"; fail=1; }
[ "$(grep -c "^Tutorial: on-demand routine ondemand.reward_gift plays$" "$work/met")" = 1 ] || { echo "met run: the gift did not play once"; fail=1; }
order=$(grep -E "^Tutorial: a reward of|^Ceremony: \"|^Menus: top|^Tutorial: the reward window|^Tutorial: routine ondemand.reward_gift completed" "$work/met" | tr '\n' '|')
[ "$order" = "$want" ] || { echo "met run: $order"; echo "expected: $want"; fail=1; }
grep -q "Exception" "$work/met" && { grep -B2 -A6 "Exception" "$work/met" | head -20; echo "met run: an error on the way"; fail=1; }

# Run 3: the window drawn while it waits, its texts read off the frame.
command -v tesseract > /dev/null || { echo "no tesseract: the frame is not read"; exit $fail; }
ORVAN_HOME="$work/home-drawn" && mkdir -p "$ORVAN_HOME"
timeout 200 "$player" $screen_args -bundle "$work/bundle" -frames 360 -draw-last 10 -console "tutorial prepare ondemand.reward_gift" -console "enter 1" \
  -console "later 80 phase Fight" -console "later 250 menu state" -screenshot "$work/frame.png" > "$work/drawn" 2>&1 || { tail -30 "$work/drawn"; echo "the drawn run failed"; exit 1; }
grep -qF "Menus: top 26 content 0 busy false" "$work/drawn" || { echo "drawn run: the window is not on top"; fail=1; }
"$python" - "$assets" "$work" "$(dirname "$0")" "$W" "$H" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
W, H = int(sys.argv[4]), int(sys.argv[5])
window = json.load(open(assets + "/Resources/Menus/Window26.prefab.json"))
def child(node, name):
    return next(c for c in node["children"] if c["m_Name"] == name)
def anchors(node):
    rect = next(c for c in node["components"] if c["class"] == "RectTransform")
    return rect["m_AnchorMin"], rect["m_AnchorMax"]
content = child(window, "Content")
(tlo, thi), (plo, phi) = anchors(child(content, "Title")), anchors(child(content, "Presenters"))
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
def cut(x0, x1, lo, hi, name, ink=False):
    x0, x1 = int(x0 * W), int(x1 * W)
    y0, y1 = int((1 - hi) * H), int((1 - lo) * H)
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            px = [rows[y][x * bpp:x * bpp + 3] for x in range(x0, x1)]
            # The cell's white amount as black on white, the dimmed floor behind it gone.
            if ink:
                px = [b"\0\0\0" if min(p) > 200 else b"\xff\xff\xff" for p in px]
            out.write(b"".join(bytes(p) for p in px))
cut(tlo[0], thi[0], tlo[1], thi[1], "title")
# The text stands between the presenters' top and the title's bottom.
cut(0, 1, phi[1], tlo[1], "text")
cut(plo[0], phi[0], plo[1], phi[1], "cells", True)
PY
for band in title text; do
  tesseract "$work/$band.ppm" "$work/$band" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
done
tesseract "$work/cells.ppm" "$work/cells" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
[ "$(tr -s ' \n' ' ' < "$work/title.txt" | sed 's/ *$//')" = "$title" ] || { echo "OCR read the title as '$(cat "$work/title.txt")', not '$title'"; fail=1; }
[ "$(tr -s ' \n' ' ' < "$work/text.txt" | sed 's/ *$//')" = "$text" ] || { echo "OCR read the text as '$(cat "$work/text.txt")', not '$text'"; fail=1; }
tr -s ' \t' '\n\n' < "$work/cells.txt" | grep -qxF -- "+$value" || { echo "OCR did not read '+$value' on the cell:"; cat "$work/cells.txt"; fail=1; }
exit $fail
