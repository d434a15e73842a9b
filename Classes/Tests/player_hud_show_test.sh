#!/bin/sh
# The HUD's show through the real program, on a placed save fighting floor 1, portrait:
#   - when the fight shows the HUD, its main panel (the ability bar) slides in from just
#     below the screen and then the two top bars (the coins and the floor line) from just
#     above it, 0.21 s each with easing 14 on unscaled time: at 60 frames a second the
#     first slide ends k frames after the show (k the first whole number of frames not
#     short of 0.21 s) and the second k frames later, and the line of their end says so;
#   - the ability buttons wait below the screen while the bar comes, then slide up into it
#     from the frame the bar's slide ends, over 0.21 s with easing 14, buttons 1 and 2 after
#     0.04 s and the outer two after 0.12 s (a frame's time left over from a delay goes to
#     the slide), and the line of their start says so;
#   - in a frame written 5 frames into the first slide, no ability icon is in sight and
#     the coins bar is out of sight, not waiting in its place;
#   - in a frame 6 frames into the second slide, the Whirl button is still out of sight,
#     button 1 (locked) stands where its anchors and the curve put it, and the coin icon
#     where the anchors and the curve at 6/60 s put it;
#   - in a frame 5 frames after the slides of the bars, the Whirl icon stands where the
#     curve puts it (past its place: the curve overshoots), and the coin counter reads the
#     save's coins by OCR and its icon's middle is the coin sprite's colour, both where
#     the anchors put them;
#   - in a window under Xvfb (-window), whose frames follow the clock: the slides begin in
#     the show's frame and take at least the two slides' unscaled time, and in a frame written
#     after every slide both icons are in their places and the coin count reads the save's by OCR.
#   player_hud_show_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
coins=$(sed -n 's/.*"currencies": {[^}]*"Coins": \([0-9]*\),.*/\1/p' "$template")
[ -n "$coins" ] || { echo "no coins in the template"; exit 1; }
fail=0
place() { put_save < "$template"; }
make_save_folder
# Frames a slide of 0.21 s takes at 60 a second: the first count of 1/60 s steps (summed in
# single precision, as the tween does) that is not short of it.
k=$("$python" -c "
import struct
f = lambda v: struct.unpack('f', struct.pack('f', v))[0]
t, n = 0.0, 0
while t < f(0.21):
    t, n = f(t + f(1 / 60)), n + 1
print(n)")
# Frames from the bar's end until the last button (after 0.12 s) is in, summed as the tween does.
n_in=$("$python" -c "
import struct
f = lambda v: struct.unpack('f', struct.pack('f', v))[0]
delay, elapsed, n = f(0.12), 0.0, 0
while elapsed < f(0.21):
    advance, n = f(1 / 60), n + 1
    if delay > 0:
        delay = f(delay - advance)
        if delay > 0:
            continue
        advance, delay = -delay, 0.0
    elapsed = min(f(elapsed + advance), f(0.21))
print(n)")

place
run_on_placed_save 1 -bundle "$work/bundle" $screen_args -frames 300 -draw-last 1 -console "fight" -console "enter 1" -console "later 80 phase Fight"
grep -qF "HUD: ability bar: WHIRL, " "$work/out1" || { grep "^HUD: ability bar" "$work/out1"; echo "run 1: Whirl is not the first ability button"; exit 1; }
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -1)
line=$(grep "^HUD: the panels slid in from frame " "$work/out1" | head -1)
want="HUD: the panels slid in from frame $shown to frame $((shown + 2 * k)), $("$python" -c "print('%.3f' % (2 * $k / 60))") s"
[ -n "$shown" ] && [ "$line" = "$want" ] || { grep "^HUD: " "$work/out1" | head; echo "run 1: the slides' line: '$line'"; echo "expected: '$want'"; exit 1; }
[ "$(grep -c "^HUD: the panels slid" "$work/out1")" -eq 1 ] || { grep "^HUD: the panels slid" "$work/out1"; echo "run 1: more than one slide"; fail=1; }
want="HUD: the ability buttons slide in over 0.21 s after 0.12, 0.04, 0.04 and 0.12 s, from frame $((shown + k))"
[ "$(grep -c "^HUD: the ability buttons slide" "$work/out1")" -eq 1 ] && grep -qxF "$want" "$work/out1" ||
  { grep "^HUD: the ability buttons" "$work/out1"; echo "run 1: not one slide of the buttons, as expected: '$want'"; fail=1; }
# Passes the launch runs before the first display refresh: a run of -frames N ends on frame N + launch.
run_frames=$(sed -n 's/^orvan-player: \([0-9]*\) frames run;.*/\1/p' "$work/out1")
refreshes=$(sed -n 's/^orvan-player: a frame is a pass of the player loop: \([0-9]*\) display refreshes ran.*/\1/p' "$work/out1")
launch=$((run_frames - refreshes))

# A frame of run N written at frame $2 into $work/frameN.png.
frame_at() {
  n=$1 at=$2; shift 2
  place
  run_on_placed_save "$n" -bundle "$work/bundle" $screen_args -frames $((at - launch)) -draw-last 10 -screenshot "$work/frame$n.png" -console "fight" -console "enter 1" -console "later 80 phase Fight" "$@"
  grep -q "^orvan-player: $at frames run;" "$work/out$n" || { grep "frames run" "$work/out$n"; echo "run $n: did not end on frame $at"; exit 1; }
  grep -qF "$(frame_line "$work/frame$n.png")" "$work/out$n" || { echo "run $n: no frame written"; exit 1; }
}
frame_at 2 $((shown + 5))
frame_at 3 $((shown + k + 6))
frame_at 4 $((shown + 2 * k + 5))

# The places from the prefab's anchors: Content fills the screen, the ability bar slides down by its
# top's height and the coins bar up by the height above its bottom (just past the screen's edge); at
# a slide's time t its offset is (1 - curve(t)) of that.
"$python" - "$assets" "$work" "$k" <<'PY' || fail=1
import json, os, struct, sys
import pngframe
from prefabanchors import anchors, child, inside
assets, work, k = sys.argv[1], sys.argv[2], int(sys.argv[3])
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
f = lambda v: struct.unpack('f', struct.pack('f', v))[0]
def back_out(t):
    # Easing 14 with its default overshoot.
    s, u = 1.70158, min(t, 1.0) - 1.0
    return u * u * ((s + 1) * u + s) + 1
def share(delay, advances):
    """How far a button's slide of 0.21 s after its delay is after so many frames of 1/60 s."""
    delay, elapsed = f(delay), 0.0
    for _ in range(advances):
        advance = f(1 / 60)
        if delay > 0:
            delay = f(delay - advance)
            if delay > 0:
                continue
            advance, delay = -delay, 0.0
        elapsed = min(f(elapsed + advance), f(0.21))
    return elapsed / f(0.21)
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
button = json.load(open(assets + "/Resources/Ui/HudAbilityButton.prefab.json"))
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/HudSheet.sheet.json"))["sprites"]}
content_node = child(hud, "Content")
assert anchors(content_node) == ([0, 0], [1, 1])
content = anchors(content_node)
bar_node, coins_node = child(content_node, "AbilityBar"), child(content_node, "Coins")
bar = inside(content, anchors(bar_node))
def button_at(slot):
    box = inside(inside(bar, anchors(child(bar_node, "Slot%d" % slot))), anchors(button))
    return box, inside(box, anchors(child(button, "Icon")))
button0, ability_icon = button_at(0)
button1, locked_icon = button_at(1)
coins_box = inside(content, anchors(coins_node))
coin_icon = inside(coins_box, anchors(child(coins_node, "Icon")))
coin_image = next(c for c in child(coins_node, "Icon")["components"] if c.get("script") == "OrvanEngine.UI.Image")
coin = [round(255 * sheet["coin"]["colour"][i] * coin_image["m_Color"]["rgb"[i]]) for i in range(3)]
whirl = [round(255 * v) for v in sheet["whirl"]["colour"][:3]]
locked = [round(255 * v) for v in sheet["locked"]["colour"][:3]]
# Slid out, a button's top stands at its slot's bottom, which is the screen's.
assert bar[0][1] == 0 and anchors(child(bar_node, "Slot0"))[0][1] == 0
drop0, drop1 = button0[1][1] * H, button1[1][1] * H
coins_rise = (1 - coins_box[0][1]) * H  # rows up to just above it
ok = True
def same(p, c): return all(abs(a - b) <= 3 for a, b in zip(p, c))
def top_edge(rows, bpp, rect, colour, want):
    """The first row from the top near the one wanted, in the rectangle's middle column, drawn in the colour."""
    x = int((rect[0][0] + rect[1][0]) / 2 * W)
    return next((y for y in range(max(0, int(want) - 60), min(H, int(want) + 60)) if same(rows[y][x * bpp:x * bpp + 3], colour)), None)
def check_top(name, frame, rect, colour, offset):
    global ok
    w, h, bpp, rows = pngframe.read_rows(work + "/" + frame, (W, H))
    want = (1 - rect[1][1]) * H + offset
    got = top_edge(rows, bpp, rect, colour, want)
    if got is None or abs(got - want) > 1.5:
        print("%s: the top edge is at row %s, the anchors and the curve put it at %.1f" % (name, got, want)); ok = False
    return rows, bpp
def out_of_sight(name, rows, bpp, rect, colour):
    """No pixel of the colour in the icon's columns from the bar's top row down to the screen's bottom."""
    global ok
    (x0, x1) = int(rect[0][0] * W), int(rect[1][0] * W)
    seen = sum(same(rows[y][x * bpp:x * bpp + 3], colour) for y in range(int((1 - bar[1][1]) * H), H) for x in range(x0, x1))
    if seen:
        print("%s: %d pixels of its colour in its columns: the button is not out of sight" % (name, seen)); ok = False
step = f(1 / 60)
slide = f(0.21)
# Frame 2: 5 frames into the main panel's slide; the buttons and the coins bar out of sight.
w, h, bpp, rows = pngframe.read_rows(work + "/frame2.png", (W, H))
out_of_sight("frame 2, the Whirl button", rows, bpp, ability_icon, whirl)
out_of_sight("frame 2, button 1", rows, bpp, locked_icon, locked)
(x0, x1) = int(coin_icon[0][0] * W), int(coin_icon[1][0] * W)
(y0, y1) = int((1 - coin_icon[1][1]) * H), int((1 - coin_icon[0][1]) * H)
seen = sum(same(rows[y][x * bpp:x * bpp + 3], coin) for y in range(0, y1 + 1) for x in range(x0, x1))
if seen:
    print("frame 2: %d pixels of the coin colour above the coin icon's bottom: the coins bar is not out of sight" % seen); ok = False
# Frame 3: 6 frames into the top bars' slide and the buttons' delays: button 1 on its way, the Whirl button still waiting.
e = back_out(6 * step / slide)
check_top("frame 3, the coin icon", "frame3.png", coin_icon, coin, -(1 - e) * coins_rise)
assert 0 < share(0.04, 6) < 1 and share(0.12, 6) == 0, "the check wants button 1 on its way and button 0 waiting"
rows, bpp = check_top("frame 3, button 1's icon", "frame3.png", locked_icon, locked, (1 - back_out(share(0.04, 6))) * drop1)
out_of_sight("frame 3, the Whirl button", rows, bpp, ability_icon, whirl)
# Frame 4: k + 5 frames into the buttons' slides: the Whirl button past its place, the coin bar in place; the coin count cut out for OCR.
e = back_out(share(0.12, k + 5))
assert e > 1, "the check wants a frame where the Whirl button's curve overshoots"
check_top("frame 4, the ability icon", "frame4.png", ability_icon, whirl, (1 - e) * drop0)
check_top("frame 4, button 1's icon", "frame4.png", locked_icon, locked, 0)
check_top("frame 4, the coin icon", "frame4.png", coin_icon, coin, 0)
count = inside(coins_box, anchors(child(coins_node, "Count")))
json.dump(count, open(work + "/count.json", "w"))
json.dump({"ability": [ability_icon, whirl], "coin": [coin_icon, coin]}, open(work + "/icons.json", "w"))
sys.exit(0 if ok else 1)
PY

# Frame N has the ability icon and the coin icon in their laid-out places (their top edges).
in_place() {
  "$python" - "$work" "$1" <<'PY'
import json, os, sys
import pngframe
work, n = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/frame%s.png" % n, (W, H))
ok = True
for name, (rect, colour) in json.load(open(work + "/icons.json")).items():
    x, want = int((rect[0][0] + rect[1][0]) / 2 * W), (1 - rect[1][1]) * H
    got = next((y for y in range(max(0, int(want) - 60), min(H, int(want) + 60)) if all(abs(a - b) <= 3 for a, b in zip(rows[y][x * bpp:x * bpp + 3], colour))), None)
    if got is None or abs(got - want) > 1.5:
        print("frame %s: the %s icon's top edge is at row %s, laid out at %.1f" % (n, name, got, want)); ok = False
sys.exit(0 if ok else 1)
PY
}

# OCR of the coin counter in frame N.
read_coins() {
  "$python" - "$work" "$1" <<'PY' || return 1
import json, os, sys
import pngframe
work, n = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
(mn, mx) = json.load(open(work + "/count.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/frame%s.png" % n, (W, H))
x0, x1, y0, y1 = int(mn[0] * W), int(mx[0] * W), int((1 - mx[1]) * H), int((1 - mn[1]) * H)
with open(work + "/coins%s.ppm" % n, "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
  tesseract "$work/coins$1.ppm" "$work/coins$1" --psm 7 -c tessedit_char_whitelist=0123456789 > /dev/null 2>&1
  grep -qx "$coins" "$work/coins$1.txt" || { echo "frame $1: OCR of the coin counter (expected $coins):"; cat "$work/coins$1.txt"; return 1; }
}
[ -f "$work/count.json" ] && read_coins 4 || fail=1

if command -v xvfb-run > /dev/null 2>&1; then
  # On the virtual clock a window's frame is 1/60 s of the game's time too: k + n_in + 5 frames after the show are past every slide.
  place
  timeout 280 xvfb-run -a "$player" -bundle "$work/bundle" $screen_args -window -fixed-step -frames $((shown + k + n_in + 5 - launch)) -screenshot "$work/frame5.png" \
    -console "fight" -console "enter 1" -console "later 80 phase Fight" > "$work/out5" 2>&1 || { tail -40 "$work/out5"; echo "run 5 failed"; exit 1; }
  check_run_errors 5
  check_in_window 5
  wshown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out5" | head -1)
  wline=$(grep "^HUD: the panels slid in from frame " "$work/out5" | head -1)
  # Each slide ends in the first frame its unscaled time reaches 0.21 s: two of them take at least 0.42 s
  # and two frames, whatever the clock gave each frame.
  echo "$wline" | awk -v shown="$wshown" '
    { ok = ($8 == shown && $11 + 0 >= $8 + 2 && $12 + 0 >= 0.419) }
    END { exit !(NR == 1 && ok) }' FS='[ ,]+' ||
    { grep "^HUD: " "$work/out5" | head; echo "run 5 (window): the slides' line '$wline' after the show at frame $wshown"; fail=1; }
  if grep -qF "$(frame_line "$work/frame5.png")" "$work/out5"; then
    [ -f "$work/icons.json" ] && in_place 5 || fail=1
    # The save's coins, unless the clock let the fight pay some before the frame.
    if grep -q "^Fight: event 37, Coins " "$work/out5"; then
      echo "run 5 (window): the fight paid coins before the frame; its count is not read"
    else
      [ -f "$work/count.json" ] && read_coins 5 || fail=1
    fi
  else
    echo "run 5 (window): no frame written"; fail=1
  fi
else
  echo "no xvfb-run: the windowed run is left out"
fi
exit $fail
