#!/bin/sh
# The reward opening window (18) through the real program, on a placed save holding
# one pending chest: the console word "claim reel" opens it with the newest pending
# reward, every reel cell showing it. The spin and stop controls are tapped where
# the prefab puts them; the next cell from the right comes to rest in the middle,
# the chest's coins are paid and saved, it leaves the pending list and the window
# closes by itself. A drawn run shows the reel: tesseract reads the title and the
# cells' amount.
#   player_reward_reel_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
# The screen the player runs at (screen_size.sh); every point and cut below is derived from it and the prefabs.
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
sample_case cipher python3
make_save_folder
. "$(dirname "$0")/reward_reel_setup.sh"
saved() { decrypt | "$python" -c 'import json,sys; s=json.load(sys.stdin); print(int(s["currencies"]["Coins"]), len(s.get("rewards", [])))'; }

place
before=$(saved)
printf '{ "events": [ %s, %s ] }\n' "$(tap "Reward opening: shown" 10 1 "$sx" "$sy")" "$(tap "Reward opening: the reel turns" 60 2 "$tx" "$ty")" > "$work/taps1.json"
run_on_placed_save 1 $screen_args -batchmode -bundle "$work/bundle" -frames 900 -scenario "$work/taps1.json" -console "later 60 claim reel" -console "later 850 menu state"
after=$(saved)
grep -E "^(Reward opening|Menus: top): " "$work/out1"
echo "run 1: before $before, after $after"
order=$(grep -E "^Reward opening: " "$work/out1" | sed -E 's/ReelCell[0-9]/ReelCellN/g' | tr '\n' '|')
case "$order" in
  "Reward opening: a reward of type 6 (+999) on the reel|Reward opening: shown|Reward opening: the reel turns|Reward opening: stop asked for|Reward opening: the reel slows for ReelCellN|Reward opening: the reel stopped with ReelCellN at x 0|Reward opening: granted (+999), 0 pending|Reward opening: closed|") ;;
  *) echo "run 1: the reel's order: $order"; fail=1 ;;
esac
slowed=$(grep -F "Reward opening: the reel slows for" "$work/out1" | sed -E 's/.* for //')
grep -qF "Reward opening: the reel stopped with $slowed at x 0" "$work/out1" || { echo "run 1: not the chosen cell ($slowed) at rest in the middle"; fail=1; }
grep -qF "Menus: top 0 content 0 busy false" "$work/out1" || { echo "run 1: the window did not close by itself"; fail=1; }
echo "$before|$after" | awk -F'|' '{ split($1, b, " "); split($2, a, " "); if (a[1] - b[1] != 999 || a[2] != 0 || b[2] != 1) exit 1 }' ||
  { echo "run 1: the save did not gain the chest's 999 coins once and lose the chest ($before; $after)"; fail=1; }

# Run 2, drawn: the reel shown, not yet spun.
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr): the frame is not read"; exit $fail; }
place
run_on_placed_save 2 $screen_args -bundle "$work/bundle" -frames 700 -draw-last 10 -console "later 60 claim reel" -console "later 400 menu state" -screenshot "$work/frame.png"
grep -qF "Menus: top 18 content 0 busy false" "$work/out2" || { echo "run 2: window 18 is not on top"; exit 1; }
grep -qF "orvan-player: last frame (${W}x${H}) written to $work/frame.png" "$work/out2" || { echo "run 2: no ${W}x${H} frame written"; exit 1; }
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
import pngframe
from prefabanchors import anchors, child, inside
reel = json.load(open(assets + "/Resources/Menus/Window18.prefab.json"))
node = child(reel, "Content")
content = anchors(node)
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
def cut(box, name):
    (x0, y0), (x1, y1) = box
    x0, x1, y0, y1 = int(x0 * W), int(x1 * W), int((1 - y1) * H), int((1 - y0) * H)
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
cut(inside(content, anchors(child(node, "Title"))), "title")
# The reel: a fixed size in canvas units (the scaler matches the height) around its anchor point.
scaler = next(c for c in reel["components"] if c.get("script") == "OrvanEngine.UI.CanvasScaler")
unit = H / float(scaler["m_ReferenceResolution"][1])
(p0, p1) = inside(content, anchors(child(node, "Reel")))
size = next(c for c in child(node, "Reel")["components"] if c["class"] == "RectTransform")["m_SizeDelta"]
half = (size[0] * unit / 2 / W, size[1] * unit / 2 / H)
cut(((p0[0] - half[0], p0[1] - half[1]), (p0[0] + half[0], p0[1] + half[1])), "reel")
PY
tesseract "$work/title.ppm" "$work/title" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
tesseract "$work/reel.ppm" "$work/reel" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "YOUR REWARD" "$work/title.txt" || { echo "run 2: OCR did not read the title:"; cat "$work/title.txt"; fail=1; }
grep -qxF -- "+999" "$work/reel.txt" || { echo "run 2: OCR did not read '+999' on the reel's cells:"; cat "$work/reel.txt"; fail=1; }
exit $fail
