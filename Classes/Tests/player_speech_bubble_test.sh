#!/bin/sh
# The hero speaks in the fight: floor 1 fought for 1300 frames, the bubbles' clock (every 20 s)
# ticks once and the hero, whose chance is 1, says one of its lines. The line logged is one of
# the hero's entries in the lines' table, as Localization/en.json writes it; tesseract reads it
# in the last frame inside the bubble's box, and the box sits with its bottom centre on the
# hero's bubble anchor (2 above its logged place) projected through the logged camera pose by
# hand. A second run logs the same line at the same frame; a copy whose hero never speaks
# (chance 0) logs no line and draws no bubble. The other fighters are kept quiet throughout.
#   player_speech_bubble_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
here=$(dirname "$0")
. "$here/player_common.sh"
need_data_builder
need_python3
command -v tesseract > /dev/null 2>&1 || { echo "no tesseract"; exit 77; }
fresh_home
build_sample_bundle
fail=0
# Copies of the data where only the hero speaks, and where nobody does: every fighter has a
# chance of its own, and this case follows the hero's one bubble.
copy_speakers() { # NAME HERO_CHANCE
  rm -rf "$work/$1" && cp -r "$assets" "$work/$1" || exit 2
  python3 - "$work/$1/Resources/Characters" "$2" <<'PY' || exit 2
import glob, json, sys
for path in glob.glob(sys.argv[1] + "/*.prefab.json"):
    prefab = json.load(open(path))
    sources = [c for c in prefab["components"] if c.get("script") == "Game.SpeechBubbleSource"]
    for source in sources:
        source["chance"] = float(sys.argv[2]) if source["speakerKey"] == "hero" else 0
    if sources:
        json.dump(prefab, open(path, "w"), indent=1)
PY
  "$databuild" --assets "$work/$1" --out "$work/$1-bundle" > "$work/$1.log" 2>&1 || { cat "$work/$1.log"; echo "the data builder failed on the $1 copy"; exit 1; }
}
copy_speakers hero 1
copy_speakers quiet 0
n=1
for run in spoken:hero-bundle again:hero-bundle quiet:quiet-bundle; do
  name=${run%%:*} bundle=${run#*:}
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  run_checked $n -bundle "$work/$bundle" $screen_args -frames 1300 -draw-last 2 -screenshot "$work/$name.png" \
    -console "fight" -console "enter 1" -console "later 150 phase Fight"
  cp "$work/out$n" "$work/$name.out"
  grep -qF -- "$(frame_line "$work/$name.png")" "$work/$name.out" || { tail -10 "$work/$name.out"; echo "the $name run wrote no frame"; exit 1; }
  n=$((n + 1))
done
[ "$(grep -c '^Speech bubbles: ' "$work/quiet.out")" -eq 0 ] || { grep '^Speech bubbles: ' "$work/quiet.out"; echo "the quiet hero spoke"; fail=1; }
[ "$(grep '^Speech bubbles: ' "$work/spoken.out")" = "$(grep '^Speech bubbles: ' "$work/again.out")" ] ||
  { grep '^Speech bubbles: ' "$work/spoken.out" "$work/again.out"; echo "the two runs spoke differently"; fail=1; }
python3 - "$work" "$here" "$assets" <<'PY' || fail=1
import json, os, re, subprocess, sys
work, here, assets = sys.argv[1], sys.argv[2], sys.argv[3]
sys.path.insert(0, here)
from floorscene import Floor
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
num = r"([-\d.]+)"
out = open(work + "/spoken.out").read()
lines = re.findall(r'^Speech bubbles: Hero 0 \[hero\] says "([^"]*)" at \(%s, %s, %s\), frame (\d+)$' % (num, num, num), out, re.M)
if len(re.findall(r"^Speech bubbles: ", out, re.M)) != 1 or len(lines) != 1:
    sys.exit("not one line spoken: %s" % re.findall(r"^Speech bubbles: .*$", out, re.M))
said, frame = lines[0][0], int(lines[0][4])
english = json.load(open(assets + "/Resources/Localization/en.json"))
table = json.load(open(assets + "/Resources/Config/SpeechBubbleTextData.asset.json"))["fields"]["regularEntries"]
hero = next(e for e in table if e["key"] == "hero")
if said not in [english[k] for k in hero["texts"]]:
    sys.exit("the hero said %r, none of its lines" % said)
ran = int(re.search(r"^orvan-player: (\d+) frames run", out, re.M).group(1))
# The bubble stays 3 s (180 frames at 60 a second); the launch runs 3 passes of its own.
if not frame + 180 > ran - 3:
    sys.exit("the line at frame %d is over before the last frame (%d)" % (frame, ran - 3))
tail = out[out.index("Scene views: the last frame"):]
rig = [float(v) for v in re.search(r"Scene views: \d+ views, rig \(%s, %s, %s\)" % (num, num, num), tail).groups()]
m = re.search(r"Scene views: camera rotation \(%s, %s, %s, %s\), field of view %s" % ((num,) * 5), tail)
q, fov = [float(m.group(i)) for i in (1, 2, 3, 4)], float(m.group(5))
at = [float(v) for v in re.search(r"Scene views: View knight Hero 0 shown at \(%s, %s, %s\)" % (num, num, num), tail).groups()]
ax, ay = Floor(assets, W, H, pose=(rig, q, fov)).to_pixel((at[0], at[1] + 2.0, at[2]))
# The bubble's own colour, (0.96, 0.94, 0.86) as the canvas stores it.
cream = (245, 240, 219)
def box(name):
    _, _, bpp, rows = pngframe.read_rows("%s/%s.png" % (work, name), (W, H))
    pts = [(x, y) for y in range(H) for x in range(W) if all(abs(a - b) <= 3 for a, b in zip(rows[y][x * bpp:x * bpp + 3], cream))]
    return pts, rows, bpp
pts, rows, bpp = box("spoken")
if len(pts) < 3000:
    sys.exit("only %d pixels of the bubble's colour" % len(pts))
x0, x1, y0, y1 = min(p[0] for p in pts), max(p[0] for p in pts), min(p[1] for p in pts), max(p[1] for p in pts)
# 560 x 150 on the 2208-high reference canvas, matched by height.
scale = H / 2208.0
if abs((x1 - x0 + 1) - 560 * scale) > 4 or abs((y1 - y0 + 1) - 150 * scale) > 4:
    sys.exit("the bubble is %d x %d, not %.0f x %.0f" % (x1 - x0 + 1, y1 - y0 + 1, 560 * scale, 150 * scale))
if abs((x0 + x1 + 1) / 2 - ax) > 4 or abs(y1 + 1 - ay) > 4:
    sys.exit("the bubble's bottom centre (%.1f, %d) is not at the anchor's pixel (%.1f, %.1f)" % ((x0 + x1 + 1) / 2, y1 + 1, ax, ay))
crop = pngframe.crop_rgb(rows, H, bpp, x0, H - 1 - y1, x1 - x0 + 1, y1 - y0 + 1)
pngframe.write_png(work + "/bubble.png", x1 - x0 + 1, y1 - y0 + 1, crop)
read = subprocess.run(["tesseract", work + "/bubble.png", "-", "--psm", "7"], capture_output=True, text=True).stdout.strip()
if said not in read:
    sys.exit("tesseract reads %r in the bubble, not %r" % (read, said))
quiet, _, _ = box("quiet")
if len(quiet) > 50:
    sys.exit("the quiet run shows %d pixels of the bubble's colour" % len(quiet))
print("the hero said %r at frame %d; bubble %s; read %r" % (said, frame, (x0, y0, x1, y1), read))
PY
exit $fail
