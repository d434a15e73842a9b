#!/bin/sh
# A kill's coins fly to the HUD's coin counter, through the real program on a
# placed save fighting floor 1:
#   - the first flight leaves where the kill fell and carries the kill's coins (its
#     event-37 line) to the coin counter's icon, at the screen point worked out from
#     the prefab's anchors;
#   - in a late frame of that flight, the icon the log places is drawn over the play
#     field in the coin sprite's colour (the sheet's flat colour times the icon's
#     white tint; the icons' canvas is below the HUD's, nothing of the HUD is there),
#     and tesseract reads on the counter the coins landed so far (the flight's watch
#     line says so), fewer than the model's while some are in the air;
#   - the counter's own line comes once a batch of coins has landed, never while
#     they land; stopped in the frame of the run's last such line, the counter
#     reads what has landed of the run's coins (100 on the save plus its event-37
#     lines before it);
#   - the same fight in a window under Xvfb (-window) logs the same flight and counter.
#   player_hud_coins_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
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

# The window points of the counter's icon (where coins land) and of its digits.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
content = child(hud, "Content")
coins = inside(anchors(content), anchors(child(content, "Coins")))
icon = inside(coins, anchors(child(child(content, "Coins"), "Icon")))
count = inside(coins, anchors(child(child(content, "Coins"), "Count")))
# Screen points count y from the bottom, as the log writes them.
target = [(icon[0][k] + icon[1][k]) / 2 * (W, H)[k] for k in (0, 1)]
# The flying icon: the coin sprite, tinted white by the prefab and by the coins' preset.
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/HudSheet.sheet.json"))["sprites"]}
flying = json.load(open(assets + "/Resources/Ui/FlyingIcon.prefab.json"))
image = next(c for c in flying["components"] if c.get("script") == "OrvanEngine.UI.Image")
assert image["m_Sprite"] == "sprite:HudSheet/coin" and image["m_Color"]["a"] == 1
colour = [round(255 * sheet["coin"]["colour"][k] * image["m_Color"]["rgb"[k]]) for k in range(3)]
json.dump({"target": target, "count": count, "colour": colour, "panelBottom": coins[0][1] * H}, open(work + "/derived.json", "w"))
PY

# Run 1: the fight's first 900 frames (its log is read, not its frames: only the last is drawn).
place
run 1 -frames 900 -draw-last 1
flight=$(grep -m 1 '^HUD: coins fly from screen point' "$work/out1")
[ -n "$flight" ] || { grep "HUD:\|event 13\|event 37, Coins" "$work/out1" | head -20; echo "run 1: no coins flew"; exit 1; }
from=$(echo "$flight" | sed -n 's/.* at frame \([0-9]*\)$/\1/p')
# The flight carries the first coins the fight paid: the kill's.
carried=$(echo "$flight" | sed -n 's/.* icons carrying \([0-9.]*\), .*/\1/p')
paid=$(sed -n 's/^Fight: event 37, Coins [-0-9.e+]* asked, \([-0-9.e+]*\) applied$/\1/p' "$work/out1" | head -n 1)
"$python" -c "import sys; sys.exit(abs(float(sys.argv[1]) - float(sys.argv[2])) > 1e-3)" "$carried" "$paid" ||
  { echo "run 1: the first flight carries $carried, the first coins paid were $paid"; fail=1; }
kill=$(awk '/^Fight: event 13, / { k = $0 } /^HUD: coins fly from/ { print k; exit }' "$work/out1")
echo "$kill" | grep -q "^Fight: event 13, .* defeated by Hero 0" || { echo "run 1: the flight does not follow a kill of the hero (the last kill before it: $kill)"; fail=1; }

# The frame to stop in: the flight's last one in which icon 0 is still in the air over the play
# field, clear of the counter's panel (the combat texts stand over the fighters, lower down).
pick=$("$python" - "$work" <<'PY'
import json, re, sys
work = sys.argv[1]
d = json.load(open(work + "/derived.json"))
best = None
for m in re.finditer(r"^HUD: the first coin flight at frame (\d+), scale [0-9.]+, icons at screen points ([-0-9.]+) ([-0-9.]+)", open(work + "/out1").read(), re.M):
    if float(m.group(3)) < d["panelBottom"] - 16:
        best = int(m.group(1))
print(best or "")
PY
)
[ -n "$pick" ] && [ "$pick" -ge $((from + 3)) ] || { grep "HUD: the first coin" "$work/out1" | head -3; echo "run 1: no frame of the flight with its first icon over the play field"; exit 1; }

# Run 2: stopped in that frame (the player runs 3 frames beyond -frames).
place
run 2 -frames $((pick - 3)) -draw-last 2 -screenshot "$work/flight.png"
last=$(sed -n 's/^orvan-player: \([0-9]*\) frames run;.*/\1/p' "$work/out2")
grep -qE "^HUD: the first coin flight at frame $last, scale [0-9.]+, icons at screen points [-0-9]" "$work/out2" ||
  { grep "HUD: coins fly\|HUD: the first coin" "$work/out2" | tail -3; echo "run 2 (last frame $last): the first flight's icon 0 is not in the air at the end"; exit 1; }

"$python" - "$work" "$(dirname "$0")" "$last" <<'PY' || fail=1
import os
import json, re, sys
work, last = sys.argv[1], int(sys.argv[3])
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
d = json.load(open(work + "/derived.json"))
out = {2: open(work + "/out2").read(), 1: open(work + "/out1").read()}
ok = True
for n in (1, 2):
    m = re.search(r"^HUD: coins fly from screen point ([-0-9.]+) ([-0-9.]+) to ([-0-9.]+) ([-0-9.]+), ", out[n], re.M)
    target = [float(m.group(3)), float(m.group(4))]
    if any(abs(target[k] - d["target"][k]) > 1.5 for k in (0, 1)):
        print("run %d: the coins land at %s, the counter's icon is at %s" % (n, target, d["target"]))
        ok = False
m = re.search(r"^HUD: the first coin flight at frame %d, scale ([0-9.]+), icons at screen points ([-0-9.]+) ([-0-9.]+)" % last, out[2], re.M)
x, y = float(m.group(2)), float(m.group(3))
if y > d["panelBottom"] - 8:
    print("run 2: icon 0 at %.1f %.1f is no longer over the play field" % (x, y))
    ok = False
w, h, bpp, rows = pngframe.read_rows(work + "/flight.png", (W, H))
# The icon is 96 units at half its size, about 14 pixels: its middle 3 x 3 pixels are the coin's colour.
px, py = int(x), int(H - y)
for yy in range(py - 1, py + 2):
    for xx in range(px - 1, px + 2):
        got = list(rows[yy][xx * bpp:xx * bpp + 3])
        if any(abs(g - e) > 3 for g, e in zip(got, d["colour"])):
            print("run 2: at %d %d (the icon's logged point %.1f %.1f) %s, the coin is %s" % (xx, yy, x, y, got, d["colour"]))
            ok = False
# The crop of the counter's digits in the frame, for tesseract.
for name, png in (("flight", "flight.png"),):
    w, h, bpp, rows = pngframe.read_rows(work + "/" + png, (W, H))
    (mn, mx) = d["count"]
    x0, x1, y0, y1 = int(mn[0] * W), int(mx[0] * W), int((1 - mx[1]) * H), int((1 - mn[1]) * H)
    with open(work + "/" + name + "-count.ppm", "wb") as f:
        f.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for yy in range(y0, y1):
            f.write(bytes(b for xx in range(x0, x1) for b in rows[yy][xx * bpp:xx * bpp + 3]))
sys.exit(0 if ok else 1)
PY

# The counter's own line waits until a batch has landed: none comes while coins land, and the
# first flight's landings (its watch line counting up) wrote none.
[ "$(grep -c '^HUD: the first coin flight at frame .*; coin counter reads [0-9]*, [1-9]' "$work/out1")" -gt 1 ] ||
  { echo "run 1: the first flight's watch does not follow the counter while its coins land"; fail=1; }
grep '^HUD: coin counter reads ' "$work/out1" | grep -vE ", 0\.0000 in the air, " && { echo "run 1: a counter line with coins in the air"; fail=1; }
# Mid-flight the counter's reading is on the flight's watch line of that frame.
mid=$(sed -n "s/^HUD: the first coin flight at frame $last, .*; \(coin counter reads .*\)$/HUD: \1/p" "$work/out2")
# Run 4 stops in the frame of run 1's last counter line, every coin of its batch landed.
settled=$(grep '^HUD: coin counter reads ' "$work/out1" | tail -n 1 | sed -n 's/.* at frame \([0-9]*\)$/\1/p')
[ -n "$settled" ] && [ "$settled" -gt "$last" ] || { echo "run 1: no counter line after the first flight"; exit 1; }
place
run 4 -frames $((settled - 3)) -draw-last 2 -screenshot "$work/end.png"
end=$(grep "^HUD: coin counter reads .* at frame $settled$" "$work/out4" | tail -n 1)
"$python" - "$work" "$(dirname "$0")" <<'PY' || fail=1
import os
import sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
import json
d = json.load(open(work + "/derived.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/end.png", (W, H))
(mn, mx) = d["count"]
x0, x1, y0, y1 = int(mn[0] * W), int(mx[0] * W), int((1 - mx[1]) * H), int((1 - mn[1]) * H)
with open(work + "/end-count.ppm", "wb") as f:
    f.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for yy in range(y0, y1):
        f.write(bytes(b for xx in range(x0, x1) for b in rows[yy][xx * bpp:xx * bpp + 3]))
PY
for pair in "flight|$mid" "end|$end"; do
  name=${pair%%|*} line=${pair#*|}
  reads=$(echo "$line" | sed -n 's/^HUD: coin counter reads \([0-9]*\), .*/\1/p')
  tesseract "$work/$name-count.ppm" "$work/$name-count" --psm 7 -c tessedit_char_whitelist=0123456789 > /dev/null 2>&1
  [ -n "$reads" ] && grep -qx "$reads" "$work/$name-count.txt" || { echo "OCR of the counter in the $name frame (the HUD wrote: $line):"; cat "$work/$name-count.txt"; fail=1; }
done
# Mid-flight the counter is short of the model by what is in the air; at the end it holds the run's coins.
echo "$mid" | grep -qE ', [1-9][0-9.]* in the air, ' || { echo "run 2: no coins in the air when the frame was written: $mid"; fail=1; }
# The save's 100 and the coins paid before the counter's last line (later ones are still to land).
paid_before_last() { # run
  awk '/^HUD: coin counter reads / { upto = NR } { line[NR] = $0 } END { for (i = 1; i < upto; i++) print line[i] }' "$work/out$1" |
    sed -n 's/^Fight: event 37, Coins [-0-9.e+]* asked, \([-0-9.e+]*\) applied$/\1/p' | "$python" -c "import sys; print('%.4f' % (100 + sum(float(l) for l in sys.stdin)))"
}
total=$(paid_before_last 4)
echo "$end" | grep -qF " 0.0000 in the air, $total in all, " || { echo "run 4: the counter's model is not the save's 100 and the run's coins ($total): $end"; fail=1; }
"$python" -c "
import math, re, sys
m = re.match(r'HUD: coin counter reads (\d+), ([0-9.]+) in the air, ([0-9.]+) in all', sys.argv[1])
sys.exit(int(m.group(1)) != math.floor(float(m.group(3)) - float(m.group(2))))" "$end" || { echo "run 4: the counter is not the model less what is in the air: $end"; fail=1; }

# Run 3: the same fight in a window under Xvfb: its first flight leaves on a kill with that kill's
# coins and lands on the counter's icon, and its counter holds what landed of the run's coins. It
# ends, as run 4 does, in the frame of run 1's last counter line: nothing it reads comes later.
if command -v xvfb-run > /dev/null 2>&1; then
  place
  timeout 280 xvfb-run -a "$player" -bundle "$work/bundle" $screen_args -window -fixed-step -frames $((settled - 3)) -console "fight" -console "enter 1" -console "later 80 phase Fight" > "$work/out3" 2>&1 ||
    { tail -40 "$work/out3"; echo "run 3 failed"; exit 1; }
  check_run_errors 3
  check_in_window 3
  w=$(grep -m 1 '^HUD: coins fly from screen point' "$work/out3")
  [ -n "$w" ] || { echo "run 3: no coins flew in the window"; fail=1; }
  wpaid=$(sed -n 's/^Fight: event 37, Coins [-0-9.e+]* asked, \([-0-9.e+]*\) applied$/\1/p' "$work/out3" | head -n 1)
  echo "$w" | grep -qF "to $(echo "$flight" | sed -n 's/.* to \([-0-9.]* [-0-9.]*\), .*/\1/p'), " || { echo "run 3: the coins land elsewhere: $w"; fail=1; }
  "$python" -c "import sys; sys.exit(abs(float(sys.argv[1]) - float(sys.argv[2])) > 1e-3)" "$(echo "$w" | sed -n 's/.* icons carrying \([0-9.]*\), .*/\1/p')" "$wpaid" ||
    { echo "run 3: the first flight does not carry the first coins paid ($wpaid): $w"; fail=1; }
  wtotal=$(paid_before_last 3)
  grep '^HUD: coin counter reads ' "$work/out3" | tail -n 1 | grep -qF " in the air, $wtotal in all, " || { echo "run 3: the counter's model is not the run's coins ($wtotal)"; fail=1; }
else
  echo "no xvfb-run: the windowed run is left out"
fi
exit $fail
