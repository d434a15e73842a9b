#!/bin/sh
# Every fighter speaks its own lines, on a copy of the data where each speaker's chance is 1:
#   - run 1: at the bubbles' tick the two bubbles go to the first two speakers in view, each
#     saying one of its own key's lines (Localization/en.json); every further speaker's line is
#     dropped for want of a bubble. The "speech" word lists the same two lines, by the same
#     speakers, with time left; tesseract reads the last one in its bubble, placed by hand from
#     the logged place on the layer, and the bubble's face is the prefab's flat colour;
#   - run 2: with window 9 open over the tick, nobody speaks.
#   player_fighters_speech_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
here=$(dirname "$0")
. "$here/player_common.sh"
need_data_builder
need_python3
command -v tesseract > /dev/null 2>&1 || { echo "no tesseract"; exit 77; }
fresh_home
fail=0
rm -rf "$work/loud" && cp -r "$assets" "$work/loud" || exit 2
python3 - "$work/loud/Resources/Characters" <<'PY' || exit 2
import glob, json, sys
keys = []
for path in sorted(glob.glob(sys.argv[1] + "/*.prefab.json")):
    prefab = json.load(open(path))
    sources = [c for c in prefab["components"] if c.get("script") == "Game.SpeechBubbleSource"]
    for source in sources:
        source["chance"] = 1
        keys.append(source["speakerKey"])
    if sources:
        json.dump(prefab, open(path, "w"), indent=1)
if len(keys) != 8:
    sys.exit("not every fighter speaks: %s" % keys)
PY
"$databuild" --assets "$work/loud" --out "$work/bundle" > "$work/databuild.log" 2>&1 || { cat "$work/databuild.log"; echo "the data builder failed on the loud copy"; exit 1; }
run_checked 1 -bundle "$work/bundle" $screen_args -frames 1300 -draw-last 2 -screenshot "$work/said.png" \
  -console "fight" -console "enter 1" -console "later 150 phase Fight" -console "later 1246 speech"
grep -qF -- "$(frame_line "$work/said.png")" "$work/out1" || { tail -10 "$work/out1"; echo "run 1 wrote no frame"; exit 1; }
python3 - "$work" "$here" "$assets" <<'PY' || fail=1
import json, os, re, subprocess, sys
work, here, assets = sys.argv[1], sys.argv[2], sys.argv[3]
sys.path.insert(0, here)
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
out = open(work + "/out1").read()
english = json.load(open(assets + "/Resources/Localization/en.json"))
table = json.load(open(assets + "/Resources/Config/SpeechBubbleTextData.asset.json"))["fields"]["regularEntries"]
own = {e["key"]: [english[k] for k in e["texts"]] for e in table}
said = re.findall(r'^Speech bubbles: (.+) \[(\w+)\] says "([^"]*)" at \([^)]*\), frame (\d+)$', out, re.M)
dropped = re.findall(r"^Speech bubbles: no free bubble for (.+); the line is dropped$", out, re.M)
if len(said) != 2:
    sys.exit("not two lines at the tick: %s" % said)
if said[0][3] != said[1][3]:
    sys.exit("the two lines came at different frames: %s" % said)
for who, key, line, _ in said:
    if line not in own.get(key, []):
        sys.exit("%s (%s) said %r, not one of its lines %s" % (who, key, line, own.get(key)))
if all(key == "hero" for _, key, _, _ in said):
    sys.exit("only the hero spoke")
# Every speaker in view rolled 1 and they are asked in the order they came into the fight
# (the hero, then the units by number): the first two take the bubbles, each later one in
# view is told there is none. A later tick starts the order again.
print("said %s; dropped for %s" % ([(w, l) for w, _, l, _ in said], dropped))
def spawn_order(name):
    m = re.fullmatch(r"(Hero|Unit) (\d+)", name)
    if not m:
        sys.exit("a speaker %r outside the fight's heroes and units" % name)
    return (m.group(1) != "Hero", int(m.group(2)))
asked = re.findall(r'^Speech bubbles: (?:(.+) \[\w+\] says "[^"]*" at \([^)]*\), frame \d+|no free bubble for (.+); the line is dropped)$', out, re.M)
asked = [a or b for a, b in asked]
tick = asked[:1]
for name in asked[1:]:
    if spawn_order(name) <= spawn_order(tick[-1]):
        break
    tick.append(name)
if tick[:2] != [w for w, _, _, _ in said]:
    sys.exit("the tick asked %s in turn, but the bubbles went to %s" % (tick, [w for w, _, _, _ in said]))
if len(tick) < 3 or tick[2:] != dropped[:len(tick) - 2]:
    sys.exit("after the two bubbles the tick asked %s, yet dropped %s" % (tick[2:], dropped))
state = re.findall(r"^Speech bubbles: frame \d+, 2 bubbles; (.*)$", out, re.M)
if not state:
    sys.exit("the speech word logged nothing")
shown = re.findall(r'bubble \d "([^"]*)" by (.+?) at \(([-\d.]+), ([-\d.]+)\) size \((\d+), (\d+)\) on \(([\d.]+), ([\d.]+)\), ([\d.]+) s left', state[-1])
if sorted((s[0], s[1]) for s in shown) != sorted((l, w) for w, _, l, _ in said):
    sys.exit("the bubbles show %s, not the lines said" % state[-1])
for s in shown:
    if not 0 < float(s[8]) <= 3:
        sys.exit("a bubble has %s s left of its 3" % s[8])
text, who = shown[-1][0], shown[-1][1]
x, y, w, h, lw, lh = (float(v) for v in shown[-1][2:8])
# The layer is the whole screen, its origin at the centre; the body stands on the bubble's place.
px = lambda u: (u / lw + 0.5) * W
py = lambda v: (0.5 - v / lh) * H
x0, x1, y0, y1 = int(px(x - w / 2)), int(px(x + w / 2)), int(py(y + h)), int(py(y))
if not (0 <= x0 < x1 <= W and 0 <= y0 < y1 <= H):
    sys.exit("the bubble (%d..%d, %d..%d) is off the screen" % (x0, x1, y0, y1))
_, _, bpp, rows = pngframe.read_rows(work + "/said.png", (W, H))
cream = (round(0.96 * 255), round(0.94 * 255), round(0.86 * 255))
face = [rows[yy][xx * bpp:xx * bpp + 3] for xx in (x0 + 4, x1 - 5) for yy in (y0 + 4, (y0 + y1) // 2, y1 - 5)]
if sum(all(abs(a - b) <= 4 for a, b in zip(c, cream)) for c in face) < len(face) - 1:
    sys.exit("the bubble's face is not drawn at %d..%d x %d..%d: %s" % (x0, x1, y0, y1, [list(c) for c in face]))
crop = pngframe.crop_rgb(rows, H, bpp, x0, H - 1 - (y1 - 1), x1 - x0, y1 - y0)
pngframe.write_png(work + "/bubble.png", x1 - x0, y1 - y0, crop)
read = subprocess.run(["tesseract", work + "/bubble.png", "-", "--psm", "7"], capture_output=True, text=True).stdout.strip()
word = re.sub(r"[^A-Z ]", "", text).split()[0]
if word not in read.upper():
    sys.exit("tesseract reads %r in %s's bubble, not %r" % (read, who, text))
print("%s's bubble at %d..%d x %d..%d reads %r" % (who, x0, x1, y0, y1, read))
PY
# Run 2: window 9 open from before the tick until after it.
run_checked 2 -bundle "$work/bundle" $screen_args -frames 1300 -draw-last 1 \
  -console "fight" -console "enter 1" -console "later 150 phase Fight" -console "later 1100 menu open 9 47" -console "later 1200 menu state"
grep -q "^Menus: top 9 content 47" "$work/out2" || { grep "^Menus:" "$work/out2" | tail -3; echo "run 2: window 9 was not on top"; fail=1; }
grep '^Speech bubbles: .* says ' "$work/out2" && { echo "run 2: a fighter spoke under an open menu"; fail=1; }
exit $fail
