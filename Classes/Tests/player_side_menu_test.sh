#!/bin/sh
# The side menu through the real program, on a placed save (level 5), floor 1
# fought; taps and drags at window points worked out from the prefabs' anchors:
#   - a drag to the right over the left half of the play field brings in window
#     33 under the finger, which settles open on release (menu state: top 33);
#     the HUD moves aside with the panel; the screen opens the features the game has (the heroes, the
#     rankings, the shop, the spawn slots, the events' achievements; none is greyed); tesseract reads the
#     captions, and the spawns button's face is the open face's colour, not 0.45 of it;
#   - a tap on its heroes button opens window 9 with content 23 over it, and the
#     back key then closes window 9 and the side menu in turn;
#   - a tap on its settings button opens window 9 with content 47, one on its tools
#     button the item catalogue (content 45);
#   - a drag back to the left over the open menu takes it away (top 0);
#   - halfway through the drag the panel's right edge is where the finger has
#     moved it to (0.9 of the width hidden, plus the finger's way): the panel's
#     colour (read from the settled menu) left of it, none right of it; and the
#     HUD's top bar has moved right by as much as the panel's edge came in
#     (matched against a frame from just before the drag).
#   - opened and closed by the console the panel slides and sounds: groups 77 and 78 once each, their noise
#     whooshes found in the headless mix (-audio-out) from the samples their lines name.
#   player_side_menu_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "enter 1" -console "later 80 phase Fight"; }
record() { sed -e 's/"level": 1,/"level": 5,/' "$template"; }
place() { record | put_save; }
make_save_folder

place
run 1 -batchmode -frames 400
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "the HUD was not shown when the floor was fought"; exit 1; }

"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
def centre(r):
    return [(r[0][k] + r[1][k]) / 2 for k in range(2)]
def point(f):
    return "%.2f %.2f" % (f[0] * W / 2, (1 - f[1]) * H / 2)
def pixels(r):
    return [int(r[0][0] * W), int(r[1][0] * W), int((1 - r[1][1]) * H), int((1 - r[0][1]) * H)]
window = json.load(open(assets + "/Resources/Menus/Window33.prefab.json"))
panel = child(window, "Panel")
area = anchors(panel)
# A drag over the play field from a quarter of the width to 45 %: the left half.
lines = {"edge_from": point([0.25, 0.5]), "edge_to": point([0.45, 0.5])}
rects = {"panel": pixels(area)}
for name in ("Heroes", "Settings", "Spawns", "Tools"):
    node = child(panel, name)
    r = inside(area, anchors(node))
    lines[name] = point(centre(r))
    if name != "Settings":
        rects[name] = pixels(inside(r, anchors(child(node, "Face"))))
for name, value in lines.items():
    open(work + "/" + name, "w").write(value + "\n")
json.dump(rects, open(work + "/rects.json", "w"))
PY
read fx fy < "$work/edge_from"
read tx ty < "$work/edge_to"
tap() { # frame id point-file
  read px py < "$work/$3"
  printf '{ "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' \
    "$1" "$2" "$px" "$py" $(($1 + 2)) "$2" "$px" "$py"
}
drag() { # frame id x0 y x1: ten moves over ten frames
  printf '{ "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }' "$1" "$2" "$3" "$4"
  for k in 1 2 3 4 5 6 7 8 9 10; do
    printf ', { "frame": %d, "do": "touchMoved", "id": %d, "x": %s, "y": %s }' $(($1 + k)) "$2" "$("$python" -c "import sys; a, b, k = map(float, sys.argv[1:]); print('%.2f' % (a + (b - a) * k / 10))" "$3" "$5" "$k")" "$4"
  done
  printf ', { "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' $(($1 + 11)) "$2" "$5" "$4"
}
back() { # frame
  printf '{ "frame": %d, "do": "key", "code": 27, "pressed": true }, { "frame": %d, "do": "key", "code": 27, "pressed": false }' "$1" $(($1 + 2))
}
# The console's "later" counts from the console's start, 80 frames before the fight's.
at() { echo $(($1 - shown + 80)); }
d=$((shown + 20)) h=$((shown + 80)) b1=$((shown + 140)) b2=$((shown + 200))

# Run 2: the drag, the menu read from its frame.
printf '{ "events": [ %s ] }\n' "$(drag $d 1 "$fx" "$fy" "$tx")" > "$work/drag.json"
place
run 2 -frames $((h - 5)) -draw-last 10 -scenario "$work/drag.json" -screenshot "$work/menu.png" -console "later $(at $((h - 10))) menu state"
# The drag starts at its first move, a step right of the touch (pixels are twice the points).
sx=$(sed -n 's/^Slide panel: a drag from the left half at x \([0-9]*\) brings in window 33$/\1/p' "$work/out2")
[ -n "$sx" ] && [ "$sx" -gt "$("$python" -c "print(int(float('$fx') * 2))")" ] && [ "$sx" -le $((SCREEN_W / 2)) ] ||
  { grep "Slide panel:\|Input:" "$work/out2"; echo "run 2: the drag did not bring in window 33 from the left half"; fail=1; }
grep -qF "Slide panel: released, window 33 settles open" "$work/out2" || { grep "Slide panel:" "$work/out2"; echo "run 2: the menu did not settle open"; fail=1; }
grep -qF "Side menu: open content 23, content 29, window 34, content 65, content 24, content 45; greyed none" "$work/out2" ||
  { grep "Side menu:" "$work/out2"; echo "run 2: the menu's open and greyed buttons are not the features the game has"; fail=1; }
grep -q "^Menus: top 33 " "$work/out2" || { grep "Menus:" "$work/out2"; echo "run 2: window 33 is not on top after the drag"; fail=1; }
grep -qF "orvan-player: last frame (${SCREEN_W}x${SCREEN_H}) written to $work/menu.png" "$work/out2" || { echo "run 2: no frame written"; exit 1; }
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/menu.png", (W, H))
rects = json.load(open(work + "/rects.json"))
x0, x1, y0, y1 = rects["panel"]
with open(work + "/menu.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
# The faces show their colour alone (no press tint): an open face is its prefab's colour, the same for
# every button; a greyed one would be 0.45 of it.
def sample(name):
    # Near the face's left edge, above its caption (which fills a narrow face's width).
    fx0, fx1, fy0, fy1 = rects[name]
    x, y = fx0 + (fx1 - fx0) // 10, fy0 + (fy1 - fy0) // 8
    return list(rows[y][x * bpp:x * bpp + 3])
open_face, spawns = sample("Heroes"), sample("Spawns")
greyed = [round(c * 0.45) for c in open_face]
ok = max(open_face) > 60 and all(abs(a - b) <= 3 for a, b in zip(spawns, open_face)) and not all(abs(a - b) <= 3 for a, b in zip(spawns, greyed))
if not ok:
    print("the spawns face is %s, not the open face %s (greyed it would be %s)" % (spawns, open_face, greyed))
sys.exit(0 if ok else 1)
PY
tesseract "$work/menu.ppm" "$work/ocr" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
for label in HEROES RANKING SHOP SETTINGS SPAWNS; do
  grep -qF "$label" "$work/ocr.txt" || { echo "run 2: OCR did not read '$label' on the side menu:"; cat "$work/ocr.txt"; fail=1; }
done

# Runs 3, 4, 9 and 6 differ only by their taps on the placed save: the parts of one start (split_parts), each
# restarted onto that save where the run before ended, the last ended by its scenario where its own run would.
# Run 3: the drag, the heroes, then the back key twice.
printf '{ "events": [ %s, %s, %s, %s ] }\n' "$(drag $d 1 "$fx" "$fy" "$tx")" "$(tap $h 2 Heroes)" "$(back $b1)" "$(back $b2)" > "$work/heroes.json"
# Run 4: the drag, then the settings.
printf '{ "events": [ %s, %s ] }\n' "$(drag $d 1 "$fx" "$fy" "$tx")" "$(tap $h 2 Settings)" > "$work/settings.json"
# Run 9: the drag, then the tools.
printf '{ "events": [ %s, %s ] }\n' "$(drag $d 1 "$fx" "$fy" "$tx")" "$(tap $h 2 Tools)" > "$work/tools.json"
# Run 6: the drag in, then one back to the left over the open menu.
printf '{ "events": [ %s, %s, { "frame": %d, "do": "terminate" } ] }\n' "$(drag $d 1 "$fx" "$fy" "$tx")" "$(drag $h 2 "$tx" "$fy" "$fx")" \
  $((b1 + 20)) > "$work/back.json"
parts_scenario "$work/parts.json" "$work/heroes.json" "$work/settings.json" "$work/tools.json" "$work/back.json"
place
record | save_file "$work/placed.json"
player_run 3 -bundle "$work/bundle" $screen_args -frames 20000 -draw-last 1 -scenario "$work/parts.json" \
  -console "enter 1" -console "later 80 phase Fight" -console "later $(at $((b1 - 10))) menu state" -console "later $(at $((b2 - 10))) menu state" \
  -console "later $(at $((b2 + 50))) menu state" -console "later $(at $((b2 + 60))) restart $work/placed.json" \
  -console "enter 1" -console "later 80 phase Fight" -console "later $(at $((b1 + 10))) menu state" -console "later $(at $((b1 + 20))) restart $work/placed.json" \
  -console "enter 1" -console "later 80 phase Fight" -console "later $(at $((b1 + 10))) menu state" -console "later $(at $((b1 + 20))) restart $work/placed.json" \
  -console "enter 1" -console "later 80 phase Fight" -console "later $(at $((h - 5))) menu state" -console "later $(at $((b1 + 10))) menu state"
split_placed_parts 3 3 4 9 6
grep -qF "Side menu: opening content 23" "$work/out3" || { grep "Side menu:" "$work/out3"; echo "run 3: the heroes button was not tapped"; fail=1; }
got=$(grep -oE "^Menus: top [0-9]+( content [0-9]+)?" "$work/out3" | tr '\n' '|')
want="Menus: top 9 content 23|Menus: top 33 content 0|Menus: top 0 content 0|"
[ "$got" = "$want" ] || { echo "run 3: $got"; echo "expected: $want"; fail=1; }
grep -q "^Menus: top 9 content 47" "$work/out4" || { grep "Menus:" "$work/out4"; echo "run 4: the settings are not in front"; fail=1; }
grep -q "^Menus: top 9 content 45" "$work/out9" || { grep "Menus:" "$work/out9"; echo "run 9: the item catalogue is not in front"; fail=1; }
grep -qF "Slide panel: released toward the edge, window 33 closes" "$work/out6" || { grep "Slide panel:" "$work/out6"; echo "run 6: the drag back did not close the menu"; fail=1; }
got=$(grep -oE "^Menus: top [0-9]+" "$work/out6" | tr '\n' '|')
[ "$got" = "Menus: top 33|Menus: top 0|" ] || { echo "run 6: $got"; echo "expected: Menus: top 33|Menus: top 0|"; fail=1; }

# Run 5: the frame six moves into the drag: the finger 0.12 of the width on, so is the panel's right edge.
printf '{ "events": [ %s ] }\n' "$(drag $d 1 "$fx" "$fy" "$tx")" > "$work/half.json"
place
run 7 -frames $d -draw-last 1 -screenshot "$work/before.png"
place
run 5 -frames $((d + 6)) -draw-last 1 -scenario "$work/half.json" -screenshot "$work/half.png"
"$python" - "$work" "$(dirname "$0")" <<'PY' || fail=1
import os, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
_, _, bpp, settled = pngframe.read_rows(work + "/menu.png", (W, H))
_, _, _, half = pngframe.read_rows(work + "/half.png", (W, H))
def at(rows, fx, fy):
    x, y = int(fx * W), int(fy * H)
    return list(rows[y][x * bpp:x * bpp + 3])
# Below the buttons, on the panel's own face: at 0.12 of the width settled, 0.04 and 0.20 mid-drag.
face = at(settled, 0.12, 0.73)
left, right = at(half, 0.04, 0.73), at(half, 0.20, 0.73)
ok = all(abs(a - b) <= 3 for a, b in zip(left, face)) and max(abs(a - b) for a, b in zip(right, face)) > 12
if not ok:
    print("mid-drag: %s left of the edge, %s right of it; the panel's face is %s" % (left, right, face))
if not ok:
    sys.exit(1)
# The panel's right edge on the row: the first pixel off its face.
edge = next(x for x in range(W) if max(abs(a - b) for a, b in zip(half[int(0.73 * H)][x * bpp:x * bpp + 3], face)) > 12)
# The HUD's top bar (the coins' row) under the dim: its shift from the frame before the drag,
# by the best normalised correlation of the two rows (the dim scales and offsets the colours).
_, _, _, before = pngframe.read_rows(work + "/before.png", (W, H))
y = int(0.07 * H)
def row(rows):
    return [sum(rows[y][x * bpp:x * bpp + 3]) for x in range(W)]
a, b = row(before), row(half)
def ncc(s):
    xs = range(int(0.05 * W), int(0.6 * W))
    p, q = [a[x] for x in xs], [b[x + s] for x in xs]
    mp, mq = sum(p) / len(p), sum(q) / len(q)
    num = sum((u - mp) * (v - mq) for u, v in zip(p, q))
    den = (sum((u - mp) ** 2 for u in p) * sum((v - mq) ** 2 for v in q)) ** 0.5
    return num / den if den else -1
shift = max(range(0, int(0.35 * W)), key=ncc)
ok = abs(shift - edge) <= 2
if not ok:
    print("mid-drag: the HUD moved %d pixels, the panel's edge is at %d" % (shift, edge))
sys.exit(0 if ok else 1)
PY
# Run 8: opened and closed by the console, not a finger, the menu slides and sounds: group 77's whoosh as it comes in,
# 78's as it goes, one play of each ("audio state"), each in the headless mix from the sample its line names. The
# reference is the clip worked out from its description (the noise generator, its envelope, 16-bit samples, the
# output's linear resampling to 48 kHz); above 1 kHz the mix there must follow it (correlation) at a level well above silence.
place
run 8 -frames $((b2 + 20)) -draw-last 1 -console "later $(at $h) menu open 33" -console "later $(at $b1) menu close" \
  -console "later $(at $b2) audio state" -audio-out "$work/mix.wav"
"$python" - "$work" "$assets" <<'PY' || fail=1
import json, re, sys
import numpy as np
work, assets = sys.argv[1], sys.argv[2]
lines = open(work + "/out8").read().splitlines()
import soundtables
table = soundtables.load(assets)
clip_of = {s["id"]: (s["clip"], s.get("volume", 1)) for s in table["sounds"]}
members = {g["id"]: g["sounds"] for g in table["groups"]}
ok = True
played = next((l for l in lines if l.startswith("Audio: groups played: ")), "")
for group in (77, 78):
    if not re.search(r"\b%d x1\b" % group, played):
        print("run 8: group %d not played once: %r" % (group, played)); ok = False

def read_wav(path):
    data = open(path, "rb").read()
    at = data.find(b"data")
    return np.frombuffer(data[at + 8:at + 8 + int.from_bytes(data[at + 4:at + 8], "little")], dtype="<f4")

def reference(d):
    rate, duration, amp = d["rate"], d["duration"], d["amplitude"]
    env = d.get("envelope", {})
    attack, release = env.get("attack", 0), env.get("release", 0)
    n = int(round(duration * rate))
    out, noise = np.zeros(n), 0x12345678
    for i in range(n):
        noise = (noise * 1664525 + 1013904223) & 0xFFFFFFFF
        t = i / rate
        gain = amp
        if attack > 0 and t < attack:
            gain *= t / attack
        if release > 0 and duration - t < release:
            gain *= (duration - t) / release
        out[i] = round(max(-1.0, min(1.0, ((noise >> 8) / float(1 << 23) - 1.0) * gain)) * 32767) / 32767
    at = np.arange(int(n * 48000 / rate)) * rate / 48000.0
    return np.interp(at, np.arange(n), out)

def above(x, hz_from):
    # The floor's music and ambience are low tones; the noise reaches far above them.
    spectrum = np.fft.rfft(x)
    spectrum[np.fft.rfftfreq(len(x), 1.0 / 48000) < hz_from] = 0
    return np.fft.irfft(spectrum, len(x))

mix = read_wav(work + "/mix.wav").reshape(-1, 2)[:, 0].astype(np.float64)
for group in (77, 78):
    if members.get(group) is None or len(members[group]) != 1:
        print("run 8: group %d is not one sound: %s" % (group, members.get(group))); ok = False; continue
    sound = members[group][0]
    m = [re.match(r"Sounds: sound %d of group %d at sample (\d+), pitch" % (sound, group), l) for l in lines]
    m = [x for x in m if x]
    if len(m) != 1:
        print("run 8: %d lines of sound %d of group %d" % (len(m), sound, group)); ok = False; continue
    start = int(m[0].group(1))
    clip, volume = clip_of[sound]
    d = json.load(open("%s/Resources/%s.json" % (assets, clip)))
    if d.get("waveform") != "noise":
        print("run 8: %s is not the noise this check works out" % clip); ok = False; continue
    ref = above(reference(d), 1000)
    best = (-2.0, 0, 0.0)
    for lag in range(0, 2):
        seg = mix[start + lag:start + lag + len(ref)]
        if len(seg) < len(ref):
            continue
        seg = above(seg, 1000)
        c = float(np.dot(seg, ref) / (np.linalg.norm(seg) * np.linalg.norm(ref) + 1e-12))
        best = max(best, (c, lag, float(np.dot(seg, ref) / np.dot(ref, ref))))
    c, lag, gain = best
    print("run 8: group %d at sample %d (+%d): correlation %.3f, gain %.3f" % (group, start, lag, c, gain))
    if c < 0.9 or gain < 0.25 * volume:
        print("run 8: the mix from sample %d does not carry %s" % (start, clip)); ok = False
sys.exit(0 if ok else 1)
PY
exit $fail
