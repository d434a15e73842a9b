#!/bin/sh
# The reward opening window (18) run alone through the real program: the console word
# "claim preview" makes the window outside the menus, filmed by a camera of its own (depth 5,
# orthographic size 1100, 50 units before it, read back from the engine), and opens a sample
# reward of one item on the reel; "claim restart" starts the opening over. The spin and stop
# controls are tapped where the prefab puts them; the reel stops on its cell, and the preview
# grants and saves nothing (the placed save's coins, pending rewards and bag are as they were)
# and ends by itself: the menus never had it on top, and a later restart finds no preview. A
# drawn run shows the window: tesseract reads its title.
#   player_reward_preview_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
sample_case cipher python3
make_save_folder
. "$(dirname "$0")/reward_reel_setup.sh"
# What a claim would change: coins, pending rewards and the bag's stacks.
saved() { decrypt | "$python" -c 'import json,sys; s=json.load(sys.stdin); print(json.dumps([s.get("currencies"), s.get("rewards"), [c.get("items") for c in s.get("characters", [])], s.get("items")], sort_keys=True))'; }

# Run 1: the preview, restarted once it shows, then spun and stopped.
place
before=$(saved)
printf '{ "events": [ %s, %s ] }\n' "$(tap "Reward opening: the opening starts over" 40 1 "$sx" "$sy")" "$(tap "Reward opening: the reel turns" 60 2 "$tx" "$ty")" > "$work/taps1.json"
run_on_placed_save 1 $screen_args -batchmode -bundle "$work/bundle" -frames 900 -scenario "$work/taps1.json" \
  -console "later 60 claim preview" -console "later 130 claim restart" -console "later 700 menu state" -console "later 720 claim restart"
after=$(saved)
grep -E "^(Reward opening|Menus: top|Claims): " "$work/out1"
order=$(grep -E "^(Reward opening|Claims): " "$work/out1" | sed -E 's/ReelCell[0-9]/ReelCellN/g' | tr '\n' '|')
case "$order" in
  "Reward opening: a preview filmed by RewardPreviewCamera (depth 5.0, size 1100.0, at (0.0, 0.0, -50.0), on)|Reward opening: a reward of type 8 () on the reel|Reward opening: shown|Reward opening: the opening starts over|Reward opening: a reward of type 8 () on the reel|Reward opening: shown|Reward opening: the reel turns|Reward opening: stop asked for|Reward opening: the reel slows for ReelCellN|Reward opening: the reel stopped with ReelCellN at x 0|Reward opening: a preview grants nothing|Reward opening: the preview ends|Claims: no reward opening preview runs|") ;;
  *) echo "run 1: the preview's order: $order"; fail=1 ;;
esac
slowed=$(grep -F "Reward opening: the reel slows for" "$work/out1" | sed -E 's/.* for //')
grep -qF "Reward opening: the reel stopped with $slowed at x 0" "$work/out1" || { echo "run 1: not the chosen cell ($slowed) at rest in the middle"; fail=1; }
grep -qF "Menus: top 0 content 0 busy false" "$work/out1" || { echo "run 1: the menus did not stay empty"; fail=1; }
grep -q "^Menus: top 18" "$work/out1" && { echo "run 1: the preview went on the menus' stack"; fail=1; }
[ "$before" = "$after" ] || { echo "run 1: the preview changed the save: $before / $after"; fail=1; }

# Run 2, drawn: the preview shown.
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr): the frame is not read"; exit $fail; }
place
run_on_placed_save 2 $screen_args -bundle "$work/bundle" -frames 300 -draw-last 10 -console "later 60 claim preview" -screenshot "$work/frame.png"
grep -qF "Reward opening: shown" "$work/out2" || { echo "run 2: the preview did not show"; exit 1; }
grep -qF "orvan-player: last frame (${W}x${H}) written to $work/frame.png" "$work/out2" || { echo "run 2: no ${W}x${H} frame written"; exit 1; }
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
import pngframe
from prefabanchors import anchors, child, inside
reel = json.load(open(assets + "/Resources/Menus/Window18.prefab.json"))
node = child(reel, "Content")
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
(x0, y0), (x1, y1) = inside(anchors(node), anchors(child(node, "Title")))
x0, x1, y0, y1 = int(x0 * W), int(x1 * W), int((1 - y1) * H), int((1 - y0) * H)
with open(work + "/title.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
tesseract "$work/title.ppm" "$work/title" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "YOUR REWARD" "$work/title.txt" || { echo "run 2: OCR did not read the title:"; cat "$work/title.txt"; fail=1; }
exit $fail
