#!/bin/sh
# The level milestone through the real program, on a placed save that reached floor 12 (the
# balance's LevelMilestoneLevel) with its milestone open:
#   - run 1: entering floor 1 makes it ready; the HUD's badge board shows badge 18 (the ticket
#     icon); a tap on it (its window point from the HUD and badge prefabs and the board's
#     column) gives the hero one ticket (counter 4), saves and opens the shop (window 34) on its
#     third tab; the badge is gone. The save holds phase 2 and the one ticket more;
#   - run 2, from that save: the milestone is not offered again (no badge 18);
#   - drawn: before the tap the badge's middle is the "value4" sprite's colour from its sheet;
#     after it tesseract reads "MODE" on the shop's third tab, the one whose fill stands out;
#   - a save below floor 12 never makes it ready.
#   player_level_milestone_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
sample_case cipher
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
make_save_folder
place() { # HIGHEST_FLOOR
  "$python" - "$template" "$1" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
save.setdefault("levelRecord", {})["highestFloor"] = int(sys.argv[2])
print(json.dumps(save))
PY
}
saved() { decrypt | "$python" -c '
import json, sys
s = json.load(sys.stdin)
hero = s["characters"][s.get("activeCharacterIndex", 0)]
values = hero.get("items", {}).get("values", [0, 0, 0, 0, 0])
print(s.get("levelMilestonePhase", 0), values[4] if len(values) > 4 else 0)'; }
run() { n=$1; shift; run_on_placed_save "$n" $screen_args -bundle "$work/bundle" "$@" -console "enter 1" -console "later 80 phase Fight"; }
# The board's column and a badge's middle (window points: half the pixels, y from the top) by index.
point() {
  "$python" - "$assets" "$W" "$H" "$1" <<'PY'
import json, sys
assets = sys.argv[1]
from prefabanchors import anchors, child, inside
W, H, i = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
badge = json.load(open(assets + "/Resources/Ui/HudBadge.prefab.json"))
unit = H / 2208.0
board = inside(anchors(child(hud, "Content")), anchors(child(child(hud, "Content"), "Badges")))
size = next(c for c in badge["components"] if c["class"] == "RectTransform")["m_SizeDelta"][1]
# A badge's top stands 280 units under the one before; its frame sits at its middle.
x = (board[0][0] + board[1][0]) / 2 * W
y = (1 - board[1][1]) * H + (280 * i + size / 2) * unit
print("%.2f %.2f" % (x / 2, y / 2))
PY
}

# Run 1, drawn: entering floor 1 makes the milestone ready and the board shows badge 18 with the
# ticket's icon: the "value4" sprite's flat colour of the reward sheet at the badge's middle.
place 12
run 1 -frames 260 -draw-last 4 -console "later 200 badges" -screenshot "$work/board.png"
grep -qF "Level milestone: ready at level 12 (from 12)" "$work/out1" || { grep "^Level milestone" "$work/out1"; echo "run 1: the milestone was not made ready"; fail=1; }
board=$(grep "^Badges: kind" "$work/out1" | tail -1)
index=$(echo "$board" | sed 's/^Badges: //' | tr ',' '\n' | grep -v hidden | grep -n "kind 18 count 1" | cut -d: -f1)
[ -n "$index" ] || { echo "run 1: no badge 18 on the board: $board"; exit 1; }
index=$((index - 1))
set -- $(point $index)
bx=$1 by=$2
"$python" - "$assets" "$work" "$W" "$H" "$bx" "$by" <<'PY' || fail=1
import json, sys
import pngframe
assets, work = sys.argv[1], sys.argv[2]
W, H, bx, by = int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Rewards.sheet.json"))["sprites"]}
want = [round(255 * v) for v in sheet["value4"][:3]]
_, _, bpp, rows = pngframe.read_rows(work + "/board.png", (W, H))
px, py = int(bx * 2), int(by * 2)
spots = [list(rows[py + dy][(px + dx) * bpp:(px + dx) * bpp + 3]) for dx in (-6, 0, 6) for dy in (-6, 0, 6)]
hits = sum(max(abs(g - e) for g, e in zip(c, want)) <= 4 for c in spots)
print("run 1: the badge's middle (%d, %d): %d of 9 spots are value4's %s: %s" % (px, py, hits, want, spots[4]))
sys.exit(0 if hits >= 8 else 1)
PY

# Run 2: the tap on badge 18 claims it: one ticket more, saved as phase 2, and the shop on tab 2.
place 12
before=$(saved)
printf '{ "events": [ { "frame": 260, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 262, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$bx" "$by" "$bx" "$by" > "$work/taps2.json"
run 2 -frames 640 -draw-last 4 -scenario "$work/taps2.json" -console "later 200 badges" -console "later 540 badges" -console "later 540 menu state" \
  -screenshot "$work/shop.png"
after=$(saved)
grep -E "^(Level milestone|Badges: |Shop: window 34|Menus: top)" "$work/out2"
echo "run 2: phase and tickets before $before, after $after"
[ "$(grep -c "^Level milestone: claimed: " "$work/out2")" = 1 ] || { echo "run 2: not one claim"; fail=1; }
grep -qF "Shop: window 34 shows main tab 2" "$work/out2" || { echo "run 2: the shop did not open on tab 2"; fail=1; }
grep -qF "Menus: top 34 " "$work/out2" || { echo "run 2: window 34 is not on top"; fail=1; }
grep "^Badges: " "$work/out2" | tail -1 | grep -qF "kind 18" && { echo "run 2: badge 18 stays after the claim"; fail=1; }
echo "$before|$after" | awk -F'|' '{ split($1, b, " "); split($2, a, " "); if (b[1] != 0 || a[1] != 2 || a[2] != b[2] + 1) exit 1 }' ||
  { echo "run 2: the save does not hold phase 2 and one ticket more ($before; $after)"; fail=1; }
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr): the shop is not read"; exit $fail; }
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || fail=1
import json, sys
import pngframe
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
shop = json.load(open(assets + "/Resources/Menus/Window34.prefab.json"))
panel = child(shop, "Panel")
tabs = inside(anchors(panel), anchors(child(panel, "MainTabs")))
_, _, bpp, rows = pngframe.read_rows(work + "/shop.png", (W, H))
fills = []
for i in range(3):
    (x0, y0), (x1, y1) = inside(tabs, anchors(child(child(panel, "MainTabs"), "Tab%d" % i)))
    x0, x1, y0, y1 = int(x0 * W), int(x1 * W), int((1 - y1) * H), int((1 - y0) * H)
    fills.append(tuple(rows[y0 + 3][(x0 + 3) * bpp:(x0 + 3) * bpp + 3]))
    if i == 2:
        with open(work + "/mode.ppm", "wb") as out:
            out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
            for y in range(y0, y1):
                out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
# The open tab stands out: the other two share a fill, the third's differs.
print("run 2: the tabs' fills %s" % fills)
sys.exit(0 if fills[0] == fills[1] and fills[2] != fills[0] else 1)
PY
tesseract "$work/mode.ppm" "$work/mode" --psm 7 > /dev/null 2>&1
grep -qF "MODE" "$work/mode.txt" || { echo "run 2: tab 2 does not read MODE:"; cat "$work/mode.txt"; fail=1; }

# Run 3, from run 2's save: claimed, so no badge 18 and nothing more paid.
run 3 -frames 260 -draw-last 1 -console "later 200 badges"
grep "^Badges: " "$work/out3" | grep -qF "kind 18" && { echo "run 3: the claimed milestone is offered again"; fail=1; }
[ "$(saved)" = "$after" ] || { echo "run 3: the save moved: $(saved), not $after"; fail=1; }
grep -q "^Level milestone: ready" "$work/out3" && { echo "run 3: the claimed milestone became ready again"; fail=1; }

# Run 4: below the level, nothing.
place 11
run 4 -frames 260 -draw-last 1 -console "later 200 badges"
grep -q "^Level milestone: ready" "$work/out4" && { echo "run 4: ready below floor 12"; fail=1; }
grep "^Badges: " "$work/out4" | grep -qF "kind 18" && { echo "run 4: badge 18 below floor 12"; fail=1; }
exit $fail
