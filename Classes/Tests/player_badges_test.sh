#!/bin/sh
# The HUD's badge board through the real program, on a placed save holding two
# ready chests of a listed type (120 and 80 coins) and a queued ability unlock.
# When floor 1 is fought the HUD shows badge 4 (the unlock) and badge 1 (the
# chests, its count 2). A tap on badge 1 (its window point from the
# prefabs' anchors and the board's column) grants both chests and saves before
# the ceremony window (26) opens with them as its queue; a tap opens each chest,
# the window closes by itself after the last and badge 1 is gone. A tap on
# badge 4 unlocks the ability and shows its ceremony; the save then holds it.
# A run killed while window 26 is open restarts with each chest granted or still
# pending, never lost, and holds exactly what the killed run held.
# Runs 6 and 7: the skill list shows the cleave unlocked after run 1, locked before it.
# Run 4, drawn: the board's bubble of the chest badge reads "2" (OCR). Run 5: run 1 in a window
# under Xvfb logs the same.
#   player_badges_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
# The screen the player runs at (screen_size.sh); the taps below are derived from it and the prefabs.
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
sample_case cipher
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
make_save_folder
record() {
  "$python" - "$template" <<'PY'
import json, sys
save = json.load(open(sys.argv[1]))
save["rewards"] = [{"type": 9, "kind1Shares": [120]}, {"type": 9, "kind1Shares": [80]}]
save["pendingUnlockIds"] = [1]
print(json.dumps(save))
PY
}
place() { record | put_save; }
coins0=$("$python" -c 'import json,sys; print(int(json.load(open(sys.argv[1]))["currencies"]["Coins"]))' "$template")
# Window points (half the pixels, y from the top) of the board's first two badges.
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || exit 1
import sys
from hudbadges import badge_points
with open(sys.argv[2] + "/points", "w") as out:
    for x, y in badge_points(sys.argv[1], int(sys.argv[3]), int(sys.argv[4]), 2):
        out.write("%.2f %.2f\n" % (x, y))
PY
{ read ux uy; read cx cy; } < "$work/points"
tap() { printf '{ "frame": %s, "do": "touchBegan", "id": %s, "x": %s, "y": %s }, { "frame": %s, "do": "touchEnded", "id": %s, "x": %s, "y": %s }' \
  "$1" "$2" "$3" "$4" "$(($1 + 2))" "$2" "$3" "$4"; }
run() { n=$1; shift; run_on_placed_save "$n" $screen_args -bundle "$work/bundle" "$@" -console "enter 1" -console "later 80 phase Fight"; }

# Run 1: the board, the chests' claim and ceremony, then the unlock.
place
# Console lines count their frames from the start; the floor's own from its entry.
printf '{ "events": [ %s, %s, %s, %s ] }\n' "$(tap 260 1 "$cx" "$cy")" "$(tap 420 2 284 160)" "$(tap 580 3 284 160)" "$(tap 950 4 "$ux" "$uy")" > "$work/taps1.json"
run 1 -batchmode -frames 1300 -scenario "$work/taps1.json" -console "later 200 badges" -console "later 200 rewards" -console "later 260 rewards" \
  -console "later 360 menu state" -console "later 880 menu state" -console "later 880 badges" -console "later 1200 menu state" -console "later 1200 badges"
grep -F -e "Badges: " -e "Claims: " -e "Ceremony: " -e "Menus: top" -e "Rewards: " "$work/out1"
grep -F "Badges: kind" "$work/out1" | head -1 | grep -qE "^Badges: kind 4 count [0-9]+, kind 1 count 2$" || { echo "run 1: the board did not show badges 4 and 1 (2 chests)"; fail=1; }
before=$(grep "^Rewards: the player holds " "$work/out1" | sed -n 1p)
after=$(grep "^Rewards: the player holds " "$work/out1" | sed -n 2p)
# The counter after the tap is exactly the chests' 200 over the count before, plus what the floor paid at
# once between the two lines; a drop lying between them (priced only when picked up) would make the sum
# unknowable, so the window must hold none. A doubled or a lost chest fails.
between=$(awk '/^Rewards: the player holds /{ n++; next } n == 1' "$work/out1")
paid=$(echo "$between" | sed -nE 's/^Kill rewards: [0-9]+ at once pay ([0-9.]+) coins$/\1/p' | awk '{ s += $1 } END { printf "%d", s }')
echo "$between" | grep -E "^Kill rewards: ([0-9]+ coins? of .* dropped at |the kill table drops )" && { echo "run 1: a drop between the two counts"; fail=1; }
[ "$(echo "$after" | awk '{ print $5 + 0 }')" -eq "$(echo "$before" | awk -v p="$paid" '{ print $5 + 200 + p }')" ] ||
  { echo "run 1: the tap did not pay exactly the chests' 200 coins (+$paid paid by the floor meanwhile): $before; $after"; fail=1; }
case "$before" in *" and 2 pending") ;; *) echo "run 1: not the two chests pending before the tap: $before"; fail=1 ;; esac
grep -qF "Claims: 2 pending rewards granted, " "$work/out1" || { echo "run 1: not the two chests claimed"; fail=1; }
order=$(grep -E "^Claims: |^Ceremony: |^Menus: top" "$work/out1" | sed -E 's/granted, [0-9]+ left/granted/' | tr '\n' '|')
case "$order" in
  "Claims: 2 pending rewards granted|Ceremony: \"YOUR REWARDS\" shows 1 cells (+80), 1 queued|Menus: top 26 content 0 busy false|Ceremony: the next reward has 1 cells, 0 queued|Ceremony: the 2 rewards fly to the HUD as 2 icons: 80 to element 0, 120 to element 0|Ceremony: closed by itself|Menus: top 0 content 0 busy false|"*) ;;
  *) echo "run 1: the claim and its ceremony: $order"; fail=1 ;;
esac
# Each chest tapped grows under the finger, shrinks back as it lifts and opens with the chest's sound
# (sound 13 of the audio table), once for each of the two.
[ "$(grep -c '^Sounds: sound 13 of group 0' "$work/out1")" = 2 ] || { grep "^Sounds: sound 13 " "$work/out1"; echo "run 1: not one chest sound for each of the two chests opened"; fail=1; }
press=$(grep -E '^(Chest press: |Sounds: sound 13 )' "$work/out1" | sed -E 's/^(Sounds: sound 13) .*/\1/' | tr '\n' '|')
[ "$press" = 'Chest press: pressed|Chest press: released|Sounds: sound 13|Chest press: pressed|Chest press: released|Sounds: sound 13|' ] || { echo "run 1: the chests' press looks and sounds: $press"; fail=1; }
grep -F "Badges: " "$work/out1" | grep -qE "^Badges: (none|kind 4 count [0-9]+)$" || { echo "run 1: badge 1 did not go once the chests were claimed"; fail=1; }
grep -F "Badges: kind 1 " "$work/out1" && { echo "run 1: badge 1 stands first after the claim"; fail=1; }
grep -qF "Badges: the ability 1 (" "$work/out1" || { echo "run 1: the tap on badge 4 unlocked nothing"; fail=1; }
grep -qF "Ceremony: \"NEW ABILITY\" shows 0 cells (), 0 queued" "$work/out1" || { echo "run 1: no unlock ceremony"; fail=1; }
saved=$(decrypt)
echo "$saved" | "$python" -c '
import json, sys
s = json.load(sys.stdin)
hero = s["characters"][s["activeCharacterIndex"]]
problems = []
if 1 not in s.get("unlockIds", []): problems.append("unlockIds %s" % s.get("unlockIds"))
if 1 in s.get("pendingUnlockIds", []): problems.append("still queued %s" % s["pendingUnlockIds"])
if not any(a["slot"] == 1 for a in hero["abilities"]): problems.append("the hero has no ability in slot 1")
if any(r.get("type") == 9 for r in s.get("rewards", [])): problems.append("a chest still pending")
if problems: print("run 1 save: " + "; ".join(problems)); sys.exit(1)' || fail=1

# Run 6, on run 1's save: the hero screen, then a tap on its skills button (its point from the prefabs)
# pushes the skill list; a tap on the cleave (ability 1, unlocked by run 1) uses it, and its details
# show its first cell in use, not locked.
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || exit 1
import sys
from prefabanchors import skills_button_point
assets, work, W, H = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
open(work + "/skills-point", "w").write("%.2f %.2f\n" % skills_button_point(assets, W, H))
PY
read sx sy < "$work/skills-point"
read kx ky <<POINT
$("$python" - "$assets" "$W" "$H" <<'PY'
import json, sys
from prefabanchors import anchors, child, inside
W, H = int(sys.argv[2]), int(sys.argv[3])
load = lambda name: json.load(open(sys.argv[1] + "/Resources/Menus/" + name + ".prefab.json"))
w9 = child(load("Window9"), "Panel")
area = inside(anchors(w9), anchors(child(w9, "Content")))
(rmin, rmax) = inside(area, anchors(child(load("Content25"), "Rows")))
(cmin, cmax) = anchors(child(load("Heroes/SkillRow"), "Second"))
# Rows hang from the list's top, 160 reference units each.
x = (rmin[0] + (rmax[0] - rmin[0]) * (cmin[0] + cmax[0]) / 2) * W
y = (1 - rmax[1]) * H + 160 * H / 2208.0 * (1 - (cmin[1] + cmax[1]) / 2)
print("%.2f %.2f" % (x / 2, y / 2))
PY
)
POINT
# Runs 6 and 7 differ only by save: the parts of one start (split_parts), restarted onto the placed save
# after run 6's last frame, run 7 ended by its scenario where its own run would.
printf '{ "events": [ %s, %s ] }\n' "$(tap 400 1 "$sx" "$sy")" "$(tap 520 2 "$kx" "$ky")" > "$work/taps6.json"
printf '{ "events": [ %s, %s, { "frame": 600, "do": "terminate" } ] }\n' "$(tap 400 1 "$sx" "$sy")" "$(tap 520 2 "$kx" "$ky")" > "$work/taps7.json"
parts_scenario "$work/parts6.json" "$work/taps6.json" "$work/taps7.json"
record | save_file "$work/placed.json"
player_run 6 $screen_args -bundle "$work/bundle" -batchmode -frames 20000 -scenario "$work/parts6.json" -console "later 60 heroes open" \
  -console "later 500 menu state" -console "later 600 restart $work/placed.json" -console "later 60 heroes open" -console "later 500 menu state"
split_placed_parts 6 6 7
grep -E "^Skill list: |^Skill details: |^Menus: top" "$work/out6"
grep -qF "Menus: top 9 content 25 busy false" "$work/out6" || { echo "run 6: the skill list was not pushed"; fail=1; }
grep -qF "Skill details: CLEAVE: BASIC (in use, chosen) | " "$work/out6" || { echo "run 6: the skill list does not show the unlocked cleave in use"; fail=1; }
# Run 7: the same taps on the save before the unlock find the cleave's first cell locked: "LOCKED",
# as no level opens it (a badge does), and its runestones, not owned, under their own names.
grep -qE "^Skill details: CLEAVE: LOCKED \(chosen, locked\) \| EMBER \(locked\) \| FROST \(locked\); " "$work/out7" ||
  { grep "^Skill details: " "$work/out7"; echo "run 7: the cleave is not shown locked, with its runestones' names, before its unlock"; fail=1; }

# Run 5: the same taps in a window under Xvfb (-window, fixed steps) log the same claim, ceremony
# and unlock, and its flight lands the chest's coins on the counter as run 1's did. No pixel of it
# is read, so the window is half the screen each way, a quarter of the pixels to draw every
# refresh; the layout scales with the screen's height, so every tap's point halves too.
if command -v xvfb-run > /dev/null 2>&1; then
  place
  half() { awk -v v="$1" 'BEGIN { printf "%.2f", v / 2 }'; }
  printf '{ "events": [ %s, %s, %s, %s ] }\n' "$(tap 260 1 "$(half "$cx")" "$(half "$cy")")" "$(tap 420 2 142 80)" "$(tap 580 3 142 80)" \
    "$(tap 950 4 "$(half "$ux")" "$(half "$uy")")" > "$work/taps5.json"
  timeout 280 xvfb-run -a "$player" $half_screen_args -bundle "$work/bundle" -window -fixed-step -frames 1300 -scenario "$work/taps5.json" \
    -console "later 200 badges" -console "later 200 rewards" -console "later 260 rewards" -console "later 360 menu state" -console "later 880 menu state" \
    -console "later 880 badges" -console "later 1200 menu state" -console "later 1200 badges" -console "enter 1" -console "later 80 phase Fight" > "$work/out5" 2>&1 ||
    { tail -40 "$work/out5"; echo "run 5 failed"; exit 1; }
  check_run_errors 5
  grep -qF "Player save: the primary save is used" "$work/out5" || { echo "run 5 did not start on the placed save"; fail=1; }
  order5=$(grep -E "^Claims: |^Ceremony: |^Menus: top" "$work/out5" | sed -E 's/granted, [0-9]+ left/granted/' | tr '\n' '|')
  [ "$order5" = "$order" ] || { echo "run 5 (window): $order5"; echo "run 1 (batch): $order"; fail=1; }
  for line in "Badges: the ability 1 (" "HUD: the ceremony's reward flies as 1 icons from "; do
    [ "$(grep -cF "$line" "$work/out5")" = "$(grep -cF "$line" "$work/out1")" ] || { echo "run 5: '$line' not as in run 1"; fail=1; }
  done
else
  echo "no xvfb-run: the windowed run is left out"
fi

# Run 2: killed while window 26 is open; the restart finds each chest granted (its coins held) or pending.
place
printf '{ "events": [ %s, { "frame": 420, "do": "terminate" } ] }\n' "$(tap 260 1 "$cx" "$cy")" > "$work/taps2.json"
run 2 -batchmode -frames 600 -scenario "$work/taps2.json" -console "later 360 menu state" -console "later 360 rewards"
grep -qF "Menus: top 26 content 0 busy false" "$work/out2" || { echo "run 2: window 26 was not open when the run was killed"; fail=1; }
timeout 100 "$player" -batchmode -bundle "$work/bundle" -frames 60 -console "rewards" > "$work/out3" 2>&1 || { tail -20 "$work/out3"; echo "run 3 failed"; exit 1; }
held=$(grep "^Rewards: the player holds " "$work/out3" | head -1)
echo "run 3: $held"
echo "$held" | awk -v c="$coins0" '{ coins = $5 + 0; pending = $(NF - 1) + 0;
  # Both chests paid (their coins held), or both still pending (drops of the floor may wait beside them).
  if (!(coins >= c + 200 || pending >= 2)) exit 1 }' || { echo "run 3: a chest was lost: $held"; fail=1; }
# The restart holds exactly what the killed run held just before its end: a chest granted again from a
# stale pending copy, or a grant the save missed, changes the coins or the pending count.
killed=$(grep "^Rewards: the player holds " "$work/out2" | tail -1)
[ -n "$killed" ] && [ "$held" = "$killed" ] || { echo "run 3: the restart holds '$held', the killed run held '$killed'"; fail=1; }

# Run 4, drawn: the board before any tap; tesseract reads "2" in the chest badge's bubble, cut out
# where the HUD, the board's column and the badge prefab put it; beside the digit the bubble is
# the counter sprite's colour under its tint, worked out by hand; the bubble matches its golden crop.
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr): the frame is not read"; exit $fail; }
place
run 4 -frames 420 -draw-last 10 -console "later 300 badges" -screenshot "$work/board.png"
grep -F "Badges: kind" "$work/out4" | tail -1 | grep -qF "kind 1 count 2" || { echo "run 4: the board does not count the two chests: $(grep -F "Badges: kind" "$work/out4" | tail -1)"; fail=1; }
"$python" - "$assets" "$work" "$W" "$H" "$(dirname "$0")/golden" "${ORVAN_RECORD_REWARD_GOLDENS:-}" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
import pngframe
from prefabanchors import anchors, child, inside
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
badge = json.load(open(assets + "/Resources/Ui/HudBadge.prefab.json"))
unit = H / 2208.0
board = inside(anchors(child(hud, "Content")), anchors(child(child(hud, "Content"), "Badges")))
frame = child(child(badge, "Visual"), "Frame")
size = next(c for c in frame["components"] if c["class"] == "RectTransform")["m_SizeDelta"][1]
(b0, b1) = anchors(child(frame, "Bubble"))
# The chest badge is the column's second: its frame's middle 280 units under the first's.
cx = (board[0][0] + board[1][0]) / 2 * W
cy = (1 - board[1][1]) * H + (280 + size / 2) * unit
x0, x1 = cx + (b0[0] - 0.5) * size * unit, cx + (b1[0] - 0.5) * size * unit
y0, y1 = cy - (b1[1] - 0.5) * size * unit, cy - (b0[1] - 0.5) * size * unit
w, h, bpp, rows = pngframe.read_rows(work + "/board.png", (W, H))
x0, x1, y0, y1 = max(0, int(x0)), min(W, int(x1)), max(0, int(y0)), min(H, int(y1))
with open(work + "/bubble.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
# The bubble's colour beside its digit: the counter sprite's flat colour under the bubble's tint.
bubble = next(c for c in child(frame, "Bubble")["components"] if c.get("script") == "OrvanEngine.UI.Image")
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/HudSheet.sheet.json"))["sprites"]}
tint = [bubble["m_Color"][k] for k in "rgb"]
want = [round(255 * sheet[bubble["m_Sprite"].split("/")[-1]][k] * tint[k]) for k in range(3)]
px, py = int(x0 + (x1 - x0) * 0.12), int((y0 + y1) / 2)
got = list(rows[py][px * bpp:px * bpp + 3])
bad = max(abs(g - e) for g, e in zip(got, want)) > 3
if bad:
    print("run 4: the bubble at (%d, %d) is %s, worked out %s" % (px, py, got, want))
ok = pngframe.golden_crops(rows, H, bpp, {"bubble": (x0, H - y1, x1 - x0, y1 - y0)}, "badge", sys.argv[5], sys.argv[6])
sys.exit(1 if bad or not ok else 0)
PY
tesseract "$work/bubble.ppm" "$work/bubble" --psm 10 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qx "2" "$work/bubble.txt" || { echo "run 4: OCR did not read '2' in the chest badge's bubble:"; cat "$work/bubble.txt"; fail=1; }

exit $fail
