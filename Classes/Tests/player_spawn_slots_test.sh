#!/bin/sh
# The spawn slot panel through the real program, on a placed save (level 5) whose goals
# are two open slots (chests and kills), one counting down (floors, two hours left) and a
# reward amount below 0; floor 1 fought, taps and drags at points worked out from the
# prefabs' anchors:
#   - the save's bad amount is repaired as it loads, named;
#   - a drag over the left half brings in the side menu, whose spawns button opens
#     window 9 on content 65 (menu state: top 9 content 65);
#   - the panel shows one cell per slot not counting down, sorted by key (chests, then
#     kills), each reward's icon and text (the chests pay gems, shown as their number; the
#     kills an offer of gems, shown as the reward ceremony labels it), the running line with the
#     countdown, and the used count against the capacity;
#   - tesseract reads each cell's name and reward text where the container's rows put them,
#     and each reward icon is drawn in its sprite's colour where the cell puts it;
#   - the slot not seen before is marked seen (event 111) and stored so in the save;
#   - the hero screen's goals button pushes the panel onto the hero screen's window.
#   player_spawn_slots_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "enter 1" -console "later 80 phase Fight"; }
place() {
  placed=$(date +%s)
  "$python" - "$template" "$placed" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
now = int(sys.argv[2])
save["level"] = 5
save["goals"] = {"mode": 1, "completedCount": 1, "goals": [
    {"objective": "stat.kills", "startValue": 0, "target": 25, "flagged": True, "rewardAmount": -5, "reward": "gems.offer3"},
    {"objective": "stat.floors", "startValue": 0, "target": 3, "flagged": True, "claimable": True, "completionTime": now, "claimWait": 7200},
    {"objective": "stat.chests", "startValue": 0, "target": 10, "flagged": False, "rewardAmount": 40}]}
print(json.dumps(save))
PY
}
make_save_folder

place
run 1 -batchmode -frames 400
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "the HUD was not shown when the floor was fought"; exit 1; }
grep -qxF "Player save: repaired on load: the goal 0 (stat.kills): rewardAmount was -5; it is now 0" "$work/out1" ||
  { grep "repaired on load" "$work/out1"; echo "run 1: the goal's amount below 0 was not repaired on load"; fail=1; }

# Points from the prefabs: the side menu's spawns button; the panel's title and its cells'
# rows (the container split in as many rows as there are cells, three) inside window 9's content.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
def load(name):
    return json.load(open(assets + "/Resources/" + name + ".prefab.json"))
def centre(r):
    return [(r[0][k] + r[1][k]) / 2 for k in range(2)]
def point(f):
    return "%.2f %.2f" % (f[0] * W / 2, (1 - f[1]) * H / 2)
panel33 = child(load("Menus/Window33"), "Panel")
spawns = inside(anchors(panel33), anchors(child(panel33, "Spawns")))
w9, c65, cell = load("Menus/Window9"), load("Menus/Content65"), load("Menus/SpawnSlotCell")
panel = child(w9, "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
cells = inside(area, anchors(child(c65, "Cells")))
rects = {"title": inside(area, anchors(child(c65, "Title")))}
for row in range(2):
    top, bottom = 1 - row / 3, 1 - (row + 1) / 3
    box = inside(cells, [[0, bottom], [1, top]])
    rects["name%d" % row] = inside(box, anchors(child(cell, "Name")))
    rects["icon%d" % row] = inside(box, anchors(child(cell, "RewardIcon")))
    rects["reward%d" % row] = inside(box, anchors(child(cell, "Reward")))
goals = inside(area, anchors(child(load("Menus/Content23"), "SpawnSlots")))
lines = {"edge_from": point([0.25, 0.5]), "edge_to": point([0.45, 0.5]), "spawns": point(centre(spawns)), "goals": point(centre(goals))}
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
# The console's "later" counts from the console's start, 80 frames before the fight's.
at() { echo $(($1 - shown + 80)); }
d=$((shown + 20)) e=$((shown + 80)) s=$((shown + 160))

# Run 2: the drag, the spawns button; the panel read from its frame.
printf '{ "events": [ %s, %s ] }\n' "$(drag $d 1 "$fx" "$fy" "$tx")" "$(tap $e 2 spawns)" > "$work/open.json"
place
run 2 -frames $((s - 5)) -draw-last 10 -scenario "$work/open.json" -screenshot "$work/spawns.png" -console "later $(at $((s - 10))) menu state" \
  -console "later $(at $((s - 8))) save"
done_at=$(date +%s)
expect 2 "Side menu: opening content 65"
grep -q "^Menus: top 9 content 65 " "$work/out2" || { grep "Menus:\|Side menu:" "$work/out2"; echo "run 2: the spawn slot panel is not on top"; fail=1; }
# The first refresh as the panel opens: the kills' count is whatever the fight has reached.
# The countdown: two hours from the placing, less what of the run had gone by (whatever the machine's
# speed: at most the time from the placing to the run's end, to the minute shown).
first=$(grep -m 1 "^Spawn slots: " "$work/out2")
left=$(echo "$first" | sed -n 's/.*, running line \([0-9]*\)h \([0-9]*\)m, .*/\1 \2/p')
set -- $left
if [ $# -ne 2 ] || [ $(($1 * 3600 + $2 * 60)) -gt 7200 ] || [ $(($1 * 3600 + $2 * 60 + 60)) -lt $((7200 - (done_at - placed))) ]; then
  echo "run 2: the running line of \"$first\" is not the two hours less the $((done_at - placed)) s since the placing"; fail=1
fi
# The chests pay 40 gems: the gems icon from the second sheet and the number; the kills' amount, repaired
# to 0, adds nothing to their item, an offer of 100 gems (Config/GameConfig9.json): the gems icon too, and
# the ceremony's label of the offer without its plus.
want="Spawn slots: 2 cells (TREASURE HUNTER 0/10 reward reward_alt2 40; SLAYER N/25 reward reward_alt2 100), running line T, used 1/3"
got=$(echo "$first" | sed -e 's/SLAYER [0-9]*\/25/SLAYER N\/25/' -e 's/running line [0-9]*h [0-9]*m,/running line T,/')
[ "$got" = "$want" ] || { grep "^Spawn slots: " "$work/out2"; echo "run 2: expected: $want"; fail=1; }
grep -q "Goal reward icon: no sprite source" "$work/out2" && { echo "run 2: the reward icons had no sprite source"; fail=1; }
grep -qF "orvan-player: last frame (${SCREEN_W}x${SCREEN_H}) written to $work/spawns.png" "$work/out2" || { echo "run 2: no frame written"; exit 1; }
"$python" - "$work" <<'PY' || fail=1
import os
import json, sys
work = sys.argv[1]
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/spawns.png", (W, H))
rects = json.load(open(work + "/rects.json"))
def crop(name, r, scale=2):
    (x0, y0), (x1, y1) = r
    xa, xb, ya, yb = int(x0 * W), int(x1 * W), int((1 - y1) * H), int((1 - y0) * H)
    with open(work + "/" + name, "wb") as out:
        out.write(b"P6 %d %d 255\n" % (scale * (xb - xa), scale * (yb - ya)))
        for y in range(ya, yb):
            line = bytes(b for x in range(xa, xb) for b in rows[y][x * bpp:x * bpp + 3])
            out.write(b"".join(line[i:i + 3] * scale for i in range(0, len(line), 3)) * scale)
for name in ("title", "name0", "name1", "reward0", "reward1"):
    crop(name + ".ppm", rects[name], 3 if name.startswith("reward") else 2)
# The reward icons' middles: the gems sprite's flat colour (0.38 0.85 0.74 in the second sheet) under a
# white image on both rows.
def middle(r):
    (x0, y0), (x1, y1) = r
    x, y = int((x0 + x1) / 2 * W), int((1 - (y0 + y1) / 2) * H)
    return tuple(rows[y][x * bpp:x * bpp + 3])
gem = (round(0.38 * 255), round(0.85 * 255), round(0.74 * 255))
near = lambda p: all(abs(a - b) <= 12 for a, b in zip(p, gem))
if not near(middle(rects["icon0"])) or not near(middle(rects["icon1"])):
    sys.exit("the reward icons' middles read %s and %s, not the gems icon on both rows" % (middle(rects["icon0"]), middle(rects["icon1"])))
PY
for pair in "title:GOALS" "name0:TREASURE HUNTER" "name1:SLAYER" "reward0:40" "reward1:100"; do
  crop=${pair%%:*} text=${pair#*:}
  tesseract "$work/$crop.ppm" "$work/ocr-$crop" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
  grep -qF "$text" "$work/ocr-$crop.txt" || { echo "OCR did not read \"$text\" in $crop:"; cat "$work/ocr-$crop.txt"; fail=1; }
done
# The chests' slot, not seen before, is seen now; the save the console asked for holds it.
decrypt | "$python" -c '
import json, sys
goals = json.load(sys.stdin)["goals"]["goals"]
seen = {g.get("objective"): g.get("flagged") for g in goals}
sys.exit(0 if seen.get("stat.chests") is True else "the chests slot is not stored as seen: %s" % seen)' || fail=1
[ "$fail" -eq 0 ] || tail -40 "$work/out2"

# Run 3: the hero screen's goals button pushes the panel onto the hero screen's window.
o=$((shown + 40))
printf '{ "events": [ %s ] }\n' "$(tap $((o + 60)) 3 goals)" > "$work/hero.json"
place
run 3 -frames $((o + 130)) -draw-last 10 -scenario "$work/hero.json" -console "later $(at $o) heroes open" -console "later $(at $((o + 50))) menu state" \
  -console "later $(at $((o + 120))) menu state"
grep -q "^Menus: top 9 content 23 " "$work/out3" || { grep "Menus: top" "$work/out3"; echo "run 3: the hero screen was not on top before the tap"; fail=1; }
# Its counter: none of the three goals running has reached its target (the floors' one waits, the others count).
grep -qxF "Hero screen: goals 0 /3" "$work/out3" || { grep "Hero screen: goals" "$work/out3"; echo "run 3: the hero screen's goals counter is not 0 of 3"; fail=1; }
grep -q "^Menus: top 9 content 65 " "$work/out3" || { grep "Menus: top\|Hero screen" "$work/out3"; echo "run 3: the goals button did not push the spawn slot panel"; fail=1; }
grep -q "^Spawn slots: 2 cells " "$work/out3" || { echo "run 3: the pushed panel showed no cells"; fail=1; }
exit $fail
