#!/bin/sh
# The HUD's level bar through the real program, on a placed save (level 1 with 10
# experience) fighting floor 1, portrait:
#   - the bar reads the save's level and share when the HUD shows; each kill's
#     experience (its "Kill rewards" line) fills it in a step, and where a step
#     crosses a level's price (from the balance of GameConfig9.json) the level rises
#     with its own line; every line follows that model of the kills before it;
#   - each level-up plays sound group 56 ("audio state" counts the plays);
#   - in a frame written after a step has settled, tesseract reads "LEVEL N" where
#     the prefab's anchors put the level text, and the bar's fill is the
#     `experience` sprite's colour (sheet x tint) inside the logged share of the
#     bar's width and the back's `frame` colour beyond it;
#   - the same fight in a window under Xvfb (-window): its lines follow its own kills.
# Points come from the anchors and the frame size the player logs.
#   player_hud_level_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
frames=900
grep -q '"Energy": 0,' "$template" || { echo "the template's experience changed: work the amounts out again"; exit 1; }
place() { sed -e 's/"Energy": 0,/"Energy": 10,/' "$template" | put_save; }
make_save_folder

# The model: every "level bar" line against the kills' experience before it.
check_lines() {
  "$python" - "$assets" "$1" "$2" <<'PY'
import json, re, sys
assets, out, label = sys.argv[1], sys.argv[2], sys.argv[3]
balance = json.load(open(assets + "/Resources/Config/GameConfig9.json"))["Balance"]
base, growth = balance["ExponentialBase"], balance["ExponentialGrowth"]
import struct, math
f32 = lambda v: struct.unpack("f", struct.pack("f", v))[0]
need = lambda n: math.floor(f32(f32(base) * f32(growth ** n)))
level, xp, ups, ok = 1, 10.0, 0, True
lines = [l.rstrip("\n") for l in open(out)]
first = next((l for l in lines if l.startswith("HUD: level bar reads ")), None)
want = 'HUD: level bar reads "LEVEL 1", %.3f full, at once, at frame ' % (xp / need(1))
if not first or not first.startswith(want):
    print("%s: the first bar line %r, not %r" % (label, first, want)); ok = False
pending, reads, levels = 0.0, 0, 0
heard = None
for l in lines:
    if l.startswith("Audio: groups played: "):
        heard = (levels, l)
    m = re.match(r"Kill rewards: a kill on floor \d+ pays ([0-9.]+) experience", l)
    if m:
        pending += float(m.group(1))
        continue
    m = re.match(r'HUD: level bar: level (\d+) reached, at frame \d+$', l)
    if m:
        xp += pending; pending = 0.0
        if xp < need(level):
            print("%s: %r with %g of %g" % (label, l, xp, need(level))); ok = False
        xp -= need(level); level += 1; levels += 1
        if int(m.group(1)) != level:
            print("%s: %r, the model's level %d" % (label, l, level)); ok = False
        continue
    m = re.match(r'HUD: level bar reads "LEVEL (\d+)", ([0-9.]+) full, at frame \d+$', l)
    if m:
        xp += pending; pending = 0.0
        while xp >= need(level):
            print("%s: %r though %g reaches level %d's price" % (label, l, xp, level)); ok = False; xp -= need(level); level += 1
        reads += 1
        if int(m.group(1)) != level or abs(float(m.group(2)) - xp / need(level)) > 0.0006:
            print("%s: %r, the model's level %d with %.3f" % (label, l, level, xp / need(level))); ok = False
# The plays counted by the time the console asked, against the level-ups before it.
before, played = heard if heard else (levels, "no audio state line")
m = re.search(r"\b56 x(\d+)", played)
if (int(m.group(1)) if m else 0) != before:
    print("%s: %d level-ups, the sound group 56 in %r" % (label, before, played)); ok = False
if levels < 1 or reads < 2:
    print("%s: %d level-ups and %d steps: the fight gave too little to check" % (label, levels, reads)); ok = False
print("%s: %d steps, %d level-ups, level %d with %g" % (label, reads, levels, level, xp))
sys.exit(0 if ok else 1)
PY
}

# The headless runs draw only their last 10 refreshes: run 2's frame is its last.
place
run_on_placed_save 1 -bundle "$work/bundle" $screen_args -frames $frames -draw-last 10 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
  -console "later $((frames - 100)) audio state"
check_lines "$work/out1" "run 1" || fail=1

# Run 2 stops 30 frames after the second step's line (the step settled): the same fight replays.
settled=$(sed -n 's/^HUD: level bar reads .*, at frame \([0-9]*\)$/\1/p' "$work/out1" | grep -v once | sed -n 2p)
[ -n "$settled" ] || { grep "level bar" "$work/out1"; echo "run 1: no second step"; exit 1; }
line=$(grep "^HUD: level bar reads .*, at frame $settled$" "$work/out1")
place
run_on_placed_save 2 -bundle "$work/bundle" $screen_args -frames $((settled + 30)) -draw-last 10 -screenshot "$work/level.png" -console "fight" -console "enter 1" -console "later 80 phase Fight"
grep -qxF "$line" "$work/out2" || { echo "run 2 did not replay: $line"; fail=1; }
size=$(sed -n 's/^orvan-player: last frame (\([0-9]*x[0-9]*\)) written to .*/\1/p' "$work/out2")
[ -n "$size" ] || { echo "run 2: no frame written"; exit 1; }
level=$(echo "$line" | sed -n 's/.*"LEVEL \([0-9]*\)".*/\1/p')
share=$(echo "$line" | sed -n 's/.*", \([0-9.]*\) full.*/\1/p')

"$python" - "$assets" "$work" "$size" "$share" "$(dirname "$0")" <<'PY' || fail=1
import json, sys
assets, work, size, share = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
sys.path.insert(0, sys.argv[5])
import pngframe
from prefabanchors import anchors, child, inside
W, H = (int(v) for v in size.split("x"))
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
content = child(hud, "Content")
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/HudSheet.sheet.json"))["sprites"]}
w, h, bpp, rows = pngframe.read_rows(work + "/level.png", (W, H))
node = child(content, "LevelBar")
box = inside(anchors(content), anchors(node))
bar_node = child(node, "Bar")
bar = inside(box, anchors(bar_node))
image = lambda n: next(c for c in n["components"] if c.get("script") == "OrvanEngine.UI.Image")
fill_node = child(child(bar_node, "Area"), "Fill")
back_node = child(bar_node, "Back")
colour = lambda n: [round(255 * sheet[image(n)["m_Sprite"].split("/")[-1]]["colour"][k] * image(n)["m_Color"]["rgb"[k]]) for k in range(3)]
ok = True
y = int((1 - (bar[0][1] + bar[1][1]) / 2) * H)
x0, x1 = bar[0][0] * W, bar[1][0] * W
for name, x, want in (("fill", x0 + (x1 - x0) * share / 2, colour(fill_node)), ("back", x0 + (x1 - x0) * (1 + share) / 2, colour(back_node))):
    for yy in (y - 1, y, y + 1):
        got = list(rows[yy][int(x) * bpp:int(x) * bpp + 3])
        if any(abs(g - e) > 3 for g, e in zip(got, want)):
            print("the bar's %s at %d %d is %s, not %s" % (name, int(x), yy, got, want))
            ok = False
(mn, mx) = inside(box, anchors(child(node, "Level")))
x0, x1, y0, y1 = int(mn[0] * W), int(mx[0] * W), int((1 - mx[1]) * H), int((1 - mn[1]) * H)
with open(work + "/level.ppm", "wb") as f:
    f.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for yy in range(y0, y1):
        f.write(bytes(b for xx in range(x0, x1) for b in rows[yy][xx * bpp:xx * bpp + 3]))
sys.exit(0 if ok else 1)
PY
tesseract "$work/level.ppm" "$work/level" --psm 7 -c tessedit_char_whitelist=LEV0123456789 > /dev/null 2>&1
[ "$(tr -d ' \n' < "$work/level.txt")" = "LEVEL$level" ] || { echo "OCR of the level text (expected LEVEL $level):"; cat "$work/level.txt"; fail=1; }

# Run 3: the same fight in a window under Xvfb (half the screen: no pixel is read), checked against its own kills.
if command -v xvfb-run > /dev/null 2>&1; then
  place
  timeout 280 xvfb-run -a "$player" -bundle "$work/bundle" $half_screen_args -window -fixed-step -frames $frames -console "fight" -console "enter 1" \
    -console "later 80 phase Fight" -console "later $((frames - 100)) audio state" > "$work/out3" 2>&1 ||
    { tail -40 "$work/out3"; echo "run 3 failed"; exit 1; }
  check_run_errors 3
  check_in_window 3
  check_lines "$work/out3" "run 3 (window)" || fail=1
else
  echo "no xvfb-run: the windowed run is left out"
fi
exit $fail
