#!/bin/sh
# The in-game HUD through the real program, on a placed save (the template at
# level 4, below the shop's unlock level, its hero with Whirl, Cleave and Totem).
# A first run finds the frame the HUD shows itself at when floor 1 is fought, and
# the canvas it logs is 2208 units high and as wide as the screen's shape makes it;
# the runs after it tap at window points worked out from the prefabs' anchors
# and the canvas's fit of 2208 units in height:
#   - ability button 0: the hero uses its first ability (event 27), and a second
#     tap during the cool-down uses nothing; 1.5 s after the first tap the frame
#     shows the ability's upper-case name and the countdown the skill table's
#     cool-down leaves, a point of the fill's covered sector is the fill's tint
#     over the icon's colour (source-alpha blending, from the sheet's flat
#     colours), and the coin counter reads what the HUD last wrote of it, whose
#     model is the save's coins and the run's event-37 lines; the locked shop
#     button's face and icon are their sheet colours through the disabled
#     material at alpha 0.5 over the button's socket;
#   - once the cool-down runs out, the button's icon echoes once, at its frame;
#   - the shop button (locked at level 4) opens nothing, the base-screen button
#     opens window 33, which draws over the HUD and closes by its own button;
#   - F1 taps ability button 0 only while the developer switch is on;
#   - a tap while a hit on the hero holds the input is dropped;
#   - the ability taps in a window under Xvfb log the same uses.
#   player_hud_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight"; }
# The save is placed before each run: a run saves the floor it fought.
record() {
  sed -e 's/"level": 1,/"level": 4,/' -e 's/"abilities": \[{ "slot": 2, "level": 1 }\],/"abilities": [{ "slot": 2, "level": 1 }, { "slot": 1, "level": 1 }, { "slot": 14, "level": 1 }],/' \
    -e 's/"abilityIds": \[2\],/"abilityIds": [2, 1, 14],/' "$template"
}
place() { record | put_save; }

make_save_folder

place
run 1 -batchmode -frames 400
grep -qF "HUD: ability bar: WHIRL, CLEAVE, TOTEM" "$work/out1" || { grep "HUD:" "$work/out1"; echo "the bar does not hold the hero's three abilities"; fail=1; }
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "the HUD was not shown when the floor was fought"; exit 1; }
# The scaler fits the canvas to 2208 units of height: as wide as the screen's shape makes it.
canvas=$("$python" -c "import os; print('HUD: canvas of %.1f x 2208.0 units' % (2208.0 * int(os.environ['SCREEN_W']) / int(os.environ['SCREEN_H'])))")
[ "$(grep -c "^HUD: canvas of " "$work/out1")" -eq 1 ] && grep -qx "$canvas" "$work/out1" ||
  { grep "^HUD: canvas" "$work/out1"; echo "the HUD's canvas is not the fit of 2208 units ($canvas)"; fail=1; }
# Window points (half the pixels, y from the top) from the prefabs' anchors.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
button = json.load(open(assets + "/Resources/Ui/HudAbilityButton.prefab.json"))
from prefabanchors import anchors, child, inside
scaler = next(c for c in hud["components"] if c.get("script") == "OrvanEngine.UI.CanvasScaler")
# Matched to the height: 2208 units over the frame's H rows, so 2208 * W / H across its W.
assert scaler["m_MatchWidthOrHeight"] == 1 and scaler["m_ReferenceResolution"][1] == 2208
content = anchors(child(hud, "Content"))
bar = inside(content, anchors(child(child(hud, "Content"), "AbilityBar")))
slot0 = inside(bar, anchors(child(child(child(hud, "Content"), "AbilityBar"), "Slot0")))
button0 = inside(slot0, anchors(button))
def centre(r):
    return [(r[0][k] + r[1][k]) / 2 for k in range(2)]
def point(f):
    return "%.2f %.2f" % (f[0] * W / 2, (1 - f[1]) * H / 2)
lines = {"button0": point(centre(button0))}
side = child(child(hud, "Content"), "SideButtons")
for name in ("ButtonE", "ButtonC"):
    lines[name] = point(centre(inside(inside(content, anchors(side)), anchors(child(side, name)))))
# Window 33 draws over the HUD: its own close button closes it.
menu = json.load(open(assets + "/Resources/Menus/Window33.prefab.json"))
lines["close33"] = point(centre(inside(anchors(child(menu, "Panel")), anchors(child(child(menu, "Panel"), "Close")))))
for name, value in lines.items():
    open(work + "/" + name, "w").write(value + "\n")
shop = inside(inside(content, anchors(side)), anchors(child(side, "ButtonE")))
json.dump({"button0": button0, "icon": inside(button0, anchors(child(button, "Icon"))), "label": inside(button0, anchors(child(button, "Label"))),
           "shop": shop, "shopIcon": inside(shop, anchors(child(child(side, "ButtonE"), "Icon"))),
           "coins": inside(inside(content, anchors(child(child(hud, "Content"), "Coins"))), anchors(child(child(child(hud, "Content"), "Coins"), "Count")))},
          open(work + "/rects.json", "w"))
PY
read bx by < "$work/button0"
read ex ey < "$work/ButtonE"
read cx cy < "$work/ButtonC"
read qx qy < "$work/close33"

# The ability taps. The hero's level of Whirl is 1: one use goes free, the next
# restarts its cool-down. The first tap 40 frames after the HUD shows, once the
# buttons have slid into the bar; one 30 frames later, while that use runs, uses
# nothing; a tap after the use has ended starts the cool-down, and one 30 frames
# into it uses nothing. The frame is written 1.5 s after the cool-down began.
first=$((shown + 40)) second=$((shown + 40 + 330))
ready=$(ability_buttons_in "$work/out1")
[ -n "$ready" ] && [ "$first" -ge "$ready" ] || { grep "^HUD: the ability buttons" "$work/out1"; echo "the first tap ($first) comes before the buttons stand in the bar (${ready:-no slide})"; exit 1; }
printf '{ "events": [ %s, %s, %s, %s ] }\n' "$(tap $first 1 "$bx" "$by")" "$(tap $((first + 30)) 2 "$bx" "$by")" \
  "$(tap $second 3 "$bx" "$by")" "$(tap $((second + 30)) 4 "$bx" "$by")" > "$work/abilities.json"
# Run 7 below (the same taps, on past the cool-down) writes this frame at a screenshot step; what it
# logged up to it is run 2's.
place
shot=$((second + 2 + 90))
sed 's/ ] }$//' "$work/abilities.json" > "$work/abilities7.json"
printf ', { "frame": %d, "do": "screenshot", "file": "%s" } ] }\n' "$shot" "$work/frame.png" >> "$work/abilities7.json"
run 7 -frames $((second + 2 + 330)) -draw-last 10 -scenario "$work/abilities7.json"
grep -qF "$(shot_line "$work/frame.png" "$shot")" "$work/out7" || { grep "^orvan-player: " "$work/out7"; echo "no frame written"; exit 1; }
sed -n "1,/^orvan-player: the frame at refresh $shot /p" "$work/out7" > "$work/out2"
[ "$(grep -c "^Fight: event 27, Hero 0 uses Whirl$" "$work/out2")" -eq 2 ] || { grep "event 27\|HUD:" "$work/out2"; echo "the taps did not make the hero use Whirl twice"; fail=1; }
[ "$(grep -c "^HUD: ability button tapped: WHIRL$" "$work/out2")" -eq 2 ] || { grep "HUD:" "$work/out2"; echo "not two uses through the HUD"; fail=1; }
grep -qF "HUD: an ability is still waiting" "$work/out2" && { echo "a refused tap warned"; fail=1; }
grep -q "^Fight: event 27, Hero 0 uses" "$work/out1" && { echo "the hero used an ability in the run without taps"; fail=1; }

# The countdown 1.5 s into Whirl's cool-down: the skill table's, a third shorter on
# floor 1, whose Armour modifier (perk 7) cuts the active hero's cool-downs. And
# the coins the run's changes add to the save's.
countdown=$(awk -F '\t' '$1 == "Whirl" { print $3 }' "$assets/Resources/Config/Skills.tsv")
grep -q "^floor_1	.*	Armour=" "$assets/Resources/Config/Floors.tsv" || { echo "floor 1 no longer has its Armour modifier: work the countdown out again"; exit 1; }
expect_digit=$("$python" -c "import math,sys; print(math.ceil(float(sys.argv[1]) * (1 - 0.33) - 1.5))" "$countdown")
# The counter writes its reading once a batch of coins has landed; the frame comes after the run's last
# batch (else the run's coins below are more than its last line counted).
coins=$(sed -n 's/^HUD: coin counter reads \([0-9]*\), .*/\1/p' "$work/out2" | tail -n 1)
total=$(sed -n 's/^Fight: event 37, Coins [-0-9.e+]* asked, \([-0-9.e+]*\) applied$/\1/p' "$work/out2" | "$python" -c "import sys; print('%.4f' % (100 + sum(float(l) for l in sys.stdin)))")
grep '^HUD: coin counter reads ' "$work/out2" | tail -n 1 | grep -qF " in the air, $total in all, " ||
  { grep '^HUD: coin counter reads ' "$work/out2" | tail -n 1; echo "the counter's model is not the save's 100 and the run's coins ($total)"; fail=1; }

"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
rects = json.load(open(work + "/rects.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
def crop(name, r, scale=1):
    (mn, mx) = r
    x0, x1 = int(mn[0] * W), int(mx[0] * W)
    y0, y1 = int((1 - mx[1]) * H), int((1 - mn[1]) * H)
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
for name in ("label", "icon", "coins"):
    crop(name, rects[name])
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/HudSheet.sheet.json"))["sprites"]}
button = json.load(open(assets + "/Resources/Ui/HudAbilityButton.prefab.json"))
fill = next(c for c in button["children"] if c["m_Name"] == "Fill")
tint = next(c for c in fill["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
icon = sheet["whirl"]["colour"]
a = tint["a"]
# The fill draws the ability's sprite tinted, over the icon drawn with the same sprite.
expect = [round(255 * (a * icon[k] * tint["rgb"[k]] + (1 - a) * icon[k])) for k in range(3)]
(mn, mx) = rects["icon"]
# Below the icon's centre, under the countdown's digit: covered once the fill is past half.
fx, fy = (mn[0] + mx[0]) / 2, mn[1] + (mx[1] - mn[1]) * 0.08
x, y = int(fx * W), int((1 - fy) * H)
got = list(rows[y][x * bpp:x * bpp + 3])
ok = True
if any(abs(g - e) > 3 for g, e in zip(got, expect)):
    print("the covered sector: %s, worked out %s" % (got, expect))
    ok = False
# The shop button, locked at level 4: its image and its icon drawn through the disabled material (a grey
# tint) at the group's alpha 0.5, the image over its socket, the icon over both.
side = next(c for c in next(c for c in json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))["children"] if c["m_Name"] == "Content")["children"]
            if c["m_Name"] == "SideButtons")
def sprite_of(node):
    image = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
    return sheet[image["m_Sprite"].split("/")[-1]]["colour"]
socket = sprite_of(next(c for c in side["children"] if c["m_Name"] == "ShopSocket"))
shopNode = next(c for c in side["children"] if c["m_Name"] == "ButtonE")
face, mark = sprite_of(shopNode), sprite_of(next(c for c in shopNode["children"] if c["m_Name"] == "Icon"))
grey = json.load(open(assets + "/Resources/Materials/UiDisabled.material"))["properties"]["_Color"]
alpha = 0.5
under = [alpha * grey[k] * face[k] + (1 - alpha) * socket[k] for k in range(3)]
for name, rect, want in (("the shop button's icon", rects["shopIcon"], [alpha * grey[k] * mark[k] + (1 - alpha) * under[k] for k in range(3)]),
                         ("the shop button's face", rects["shop"], under)):
    (mn, mx) = rect
    # The icon at its centre; the face a tenth in from its left edge, outside the icon.
    fx = (mn[0] + mx[0]) / 2 if rect is rects["shopIcon"] else mn[0] + (mx[0] - mn[0]) * 0.1
    fy = (mn[1] + mx[1]) / 2
    x, y = int(fx * W), int((1 - fy) * H)
    got = list(rows[y][x * bpp:x * bpp + 3])
    expect = [round(255 * v) for v in want]
    if any(abs(g - e) > 3 for g, e in zip(got, expect)):
        print("%s at %d %d: %s, worked out %s" % (name, x, y, got, expect))
        ok = False
sys.exit(0 if ok else 1)
PY
tesseract "$work/label.ppm" "$work/label" --psm 7 > /dev/null 2>&1
tesseract "$work/icon.ppm" "$work/icon" --psm 10 -c tessedit_char_whitelist=0123456789 > /dev/null 2>&1
tesseract "$work/coins.ppm" "$work/coins" --psm 7 -c tessedit_char_whitelist=0123456789 > /dev/null 2>&1
grep -qx "WHIRL" "$work/label.txt" || { echo "OCR of the button's name:"; cat "$work/label.txt"; fail=1; }
grep -qx "$expect_digit" "$work/icon.txt" || { echo "OCR of the countdown (expected $expect_digit):"; cat "$work/icon.txt"; fail=1; }
grep -qx "$coins" "$work/coins.txt" || { echo "OCR of the coin counter (expected $coins):"; cat "$work/coins.txt"; fail=1; }

# The same ability taps in a window under Xvfb (-window) log the same: two uses of Whirl through the
# HUD, no warning for the refused taps. No pixel is read: the window is half the screen, its taps at half the points.
if command -v xvfb-run > /dev/null 2>&1; then
  place
  half_scenario "$work/abilities.json" "$work/abilities-half.json"
  timeout 280 xvfb-run -a "$player" -bundle "$work/bundle" $half_screen_args -window -fixed-step -frames $((second + 2 + 90)) -scenario "$work/abilities-half.json" \
    -console "fight" -console "enter 1" -console "later 80 phase Fight" > "$work/out6" 2>&1 || { tail -40 "$work/out6"; echo "run 6 failed"; exit 1; }
  check_run_errors 6
  check_in_window 6
  [ "$(grep -c "^Fight: event 27, Hero 0 uses Whirl$" "$work/out6")" -eq 2 ] && [ "$(grep -c "^HUD: ability button tapped: WHIRL$" "$work/out6")" -eq 2 ] ||
    { grep "event 27\|HUD: ability\|^-> application" "$work/out6" | head -20
      echo "run 6 (in a window): the taps did not make two uses of Whirl through the HUD (the application lines show any pause a focus change of the window system made)"; fail=1; }
  grep -qF "HUD: an ability is still waiting" "$work/out6" && { echo "run 6: a refused tap warned"; fail=1; }
else
  echo "no xvfb-run: the windowed run is left out"
fi

# Run 7 (above): the same taps, on past the cool-down: the moment Whirl is ready again (event 59) its button's icon echoes,
# once, the cool-down's length after it began (the HUD logs the start), and that length is the one worked out above.
cool=$("$python" -c "import sys; print(float(sys.argv[1]) * (1 - 0.33))" "$countdown")
pulses=$(grep '^HUD: ability button [0-9]* pulses' "$work/out7")
pulse=$(echo "$pulses" | sed -n 's/^HUD: ability button 0 pulses, WHIRL ready, at frame \([0-9]*\)$/\1/p')
start=$(grep "^HUD: ability button 0's cool-down: " "$work/out7" | tail -n 1)
[ "$(echo "$pulses" | grep -c .)" -eq 1 ] && [ -n "$pulse" ] && [ -n "$start" ] || { echo "run 7: the ready pulses: $pulses; the start: $start"; fail=1; }
[ -n "$pulse" ] && [ -n "$start" ] && "$python" - "$start" "$pulse" "$cool" <<'PY' || fail=1
import re, sys
m = re.match(r"HUD: ability button 0's cool-down: ([0-9.]+) s, at frame ([0-9]+)$", sys.argv[1])
seconds, began, pulse, cool = float(m.group(1)), int(m.group(2)), int(sys.argv[2]), float(sys.argv[3])
ok = True
# The first frame's step is already off what the HUD read.
if abs(seconds - cool) > 1.0 / 60 + 1e-3:
    print("run 7: a cool-down of %.3f s, the table and floor give %.3f" % (seconds, cool)); ok = False
if abs((pulse - began) - seconds * 60) > 1:
    print("run 7: the pulse %d frames after the cool-down began, %.1f expected" % (pulse - began, seconds * 60)); ok = False
sys.exit(0 if ok else 1)
PY

# A hit on the hero locks the player's input for 0.1 s (the fighter controller's data): a tap
# released two refreshes after the lock's line is dropped with a line and uses nothing; one ten
# refreshes after the release's line uses Whirl.
after_tap() { # text frame id x y
  printf '{ "after": "%s", "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "after": "%s", "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' \
    "$1" "$2" "$3" "$4" "$5" "$1" $(($2 + 2)) "$3" "$4" "$5"
}
printf '{ "events": [ %s, %s ] }\n' "$(after_tap "gameplay input locked" 0 1 "$bx" "$by")" "$(after_tap "gameplay input released" 10 2 "$bx" "$by")" > "$work/locked.json"
place
run 8 -batchmode -frames 900 -scenario "$work/locked.json"
got=$(grep -o "^Animation: gameplay input [a-z]* .*\|^HUD: the hero's animation holds the input; the tap is dropped\|^HUD: ability button tapped: .*\|^Fight: event 27, .*" "$work/out8" |
  sed 's/ from frame [0-9]*$//' | head -n 5 | tr '\n' '|')
want="Animation: gameplay input locked at 1.00 for 0.10 s|HUD: the hero's animation holds the input; the tap is dropped|\
Animation: gameplay input released after 0.10 s|HUD: ability button tapped: WHIRL|Fight: event 27, Hero 0 uses Whirl|"
[ "$got" = "$want" ] || { echo "run 8 (a tap in the lock of a hit on the hero, one after it): $got"; echo "expected: $want"; fail=1; }

# Runs 3 and 4 differ only by their taps on the placed save: the parts of one start (split_parts), restarted
# onto that save where run 3 ended, run 4 ended by its scenario. Run 5 starts alone: a start-up "debug N" line
# holds for the whole process, whatever part it stands in.
# The side buttons: the locked shop, then the base screen opened by its button and closed by its own.
e=$((shown + 20))
printf '{ "events": [ %s, %s, %s ] }\n' "$(tap $e 1 "$ex" "$ey")" "$(tap $((e + 60)) 2 "$cx" "$cy")" "$(tap $((e + 140)) 3 "$qx" "$qy")" > "$work/side.json"
# F1 taps ability button 0, but only under the developer switch ("debug 1", run 5's only difference from run 4).
k=$((shown + 20))
printf '{ "events": [ { "frame": %d, "do": "key", "code": 282, "pressed": true }, { "frame": %d, "do": "key", "code": 282, "pressed": false } ] }\n' \
  "$k" $((k + 2)) > "$work/keys.json"
printf '{ "events": [ { "frame": %d, "do": "key", "code": 282, "pressed": true }, { "frame": %d, "do": "key", "code": 282, "pressed": false }, { "frame": %d, "do": "terminate" } ] }\n' \
  "$k" $((k + 2)) $((k + 30)) > "$work/keys-end.json"
parts_scenario "$work/parts3.json" "$work/side.json" "$work/keys-end.json"
place
record | save_file "$work/placed.json"
# The console's "later" counts from the console's start, 80 frames before the fight's.
at() { echo $(($1 - shown + 80)); }
player_run 3 -bundle "$work/bundle" $screen_args -batchmode -frames 20000 -scenario "$work/parts3.json" \
  -console "fight" -console "enter 1" -console "later 80 phase Fight" -console "later $(at $((e + 40))) menu state" \
  -console "later $(at $((e + 120))) menu state" -console "later $(at $((e + 200))) menu state" -console "later $(at $((e + 220))) restart $work/placed.json" \
  -console "fight" -console "enter 1" -console "later 80 phase Fight"
split_placed_parts 3 3 4
got=$(grep -o 'Menus: top [0-9]*' "$work/out3" | tr '\n' '|')
want="Menus: top 0|Menus: top 33|Menus: top 0|"
[ "$got" = "$want" ] || { echo "after the shop, the first and the second base-screen tap: $got"; echo "expected: $want"; fail=1; }
place
run 5 -batchmode -frames $((k + 30)) -scenario "$work/keys.json" -console "debug 1"
for n in 4 5; do
  uses=$(grep -c "^Fight: event 27, Hero 0 uses Whirl$" "$work/out$n")
  [ "$n $uses" = "4 0" ] || [ "$n $uses" = "5 1" ] || { echo "run $n: F1 made $uses uses (the developer switch is on only in run 5)"; fail=1; }
done
exit $fail
