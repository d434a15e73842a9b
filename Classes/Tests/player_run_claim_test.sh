#!/bin/sh
# A competition run whose competition finished is acknowledged by the main screen, through the real program on
# the template's save placed with the player Ada's running run of cup-done (320 points; the mode at 450 points,
# tier 3) and the catalogue's cached record of cup-done finished (Ada 320 + Ann 10 = 330: tiers 100 (50 coins),
# 200 (3 wolf cards), 250 (2 of "relic", which is no item: refused at the load, one warning) and 300 (5 gems)
# reached; 900 not).
# Run 1, drawn: once the fight of floor 1 runs the standings open (window 27, content 76), nothing paid yet;
# tesseract reads their title, the progress section (tier name, the run's points, the bar's 450/700) and the
# claim button; a tap on the button where the prefabs put it claims the run: three deliveries queued, the run
# completed and removed, window 27 shows them with content 77; its close hands them over: the save holds
# exactly 50 coins, 5 gems and 3 wolf points more (besides the fight's own coin lines), no run and no delivery.
# Run 2 on run 1's save: nothing shown, claimed or paid again.
# Run 3 on a fresh placed save, drawn: the standings closed without the claim, the next check claims the run at
# once in one delivery (window 27, content 69), read by tesseract. Run 4 likewise: window 69 closed, the delivery
# granted in window 26: 50 coins, 5 gems and 3 wolf points once. Run 5 on run 4's save: nothing again.
#   player_run_claim_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
frames_case
make_save_folder
read base_coins base_gems base_wolf title text tier claim <<EOT
$("$python" - "$assets" <<'PY'
import json, sys
s = json.load(open(sys.argv[1] + "/Resources/Config/PlayerTemplate.json"))
en = json.load(open(sys.argv[1] + "/Resources/Localization/en.json"))
wolf = next(c["points"] for c in s["upgradeCards"]["cards"] if c["key"] == "wolf")
print(int(s["currencies"]["Coins"]), int(s["currencies"]["Gems"]), wolf, en["mainscreen.claim.title"].upper().replace(" ", "_"),
      en["mainscreen.claim.text"].replace("$tiers$", "4").replace(" ", "_"), en["mode.tier.3"].replace(" ", "_"),
      en["competition.claim"].upper().replace(" ", "_"))
PY
)
EOT
title=$(echo "$title" | tr '_' ' ') text=$(echo "$text" | tr '_' ' ') tier=$(echo "$tier" | tr '_' ' ') claim=$(echo "$claim" | tr '_' ' ')
place() {
  mkdir -p "$folder/Competitions"
  rm -f "$folder/Competitions/Runs.json"
  "$python" - <<'PY' | save_file "$folder/Competitions/Records.json"
import json
tiers = [{"Threshold": 100, "Reward": {"Currency": 50}}, {"Threshold": 200, "Reward": {"ItemKey": "wolf", "ItemCount": 3}},
         {"Threshold": 250, "Reward": {"ItemKey": "relic", "ItemCount": 2}}, {"Threshold": 300, "Reward": {"Gems": 5}},
         {"Threshold": 900, "Reward": {"Currency": 1000}}]
done = {"Definition": {"Id": "cup-done", "NameKey": "competition.cup-done", "StartTime": 1000, "DurationMinutes": 60,
                       "PlayWindowMinutes": 60, "Tiers": tiers},
        "Status": 3, "JoinTime": 1000,
        "Participants": [{"Name": "Ada", "Label": "Ada", "Score": 320}, {"Name": "Rival Ann", "Label": "Ann", "Score": 10}],
        "Feed": []}
print(json.dumps({"cup-done": done}))
PY
  "$python" - "$assets" <<'PY' | put_save
import json, sys
s = json.load(open(sys.argv[1] + "/Resources/Config/PlayerTemplate.json"))
s["name"] = "Ada"
s["modeState"] = dict(s.get("modeState") or {}, runs={"cup-done": {"id": "cup-done", "state": 4, "points": 320}}, activeRunId="cup-done",
                      points=450, tier=3)
print(json.dumps(s))
PY
}
saved() { decrypt | "$python" -c "$1"; }
currencies='import json, sys
s = json.load(sys.stdin)
print(int(s["currencies"]["Coins"]), int(s["currencies"]["Gems"]))'
saved_state='import json, sys
s = json.load(sys.stdin)
m = s.get("modeState") or {}
wolf = next(c["points"] for c in s["upgradeCards"]["cards"] if c["key"] == "wolf")
queued = len([r for r in s.get("rewards", []) if r.get("type") == 28])
print(int(s["currencies"]["Coins"]), int(s["currencies"]["Gems"]), wolf, queued, "cup-done" in m.get("runs", {}), ",".join(m.get("completedIds", [])) or "-")'
# The fight's kills pay coins too: each payment is a line of its own.
applied() { sed -n "s/^Fight: event 37, $2 \(-*[0-9]*\) asked, \1 applied$/\1/p" "$work/out$1" | awk '{ s += $1 } END { print s + 0 }'; }
refused="Competitions: cup-done names no known item in its tiers ('relic'); those items are not paid"
shown="Main screen: the finished run of cup-done shows its standings at 330 points; window 27 opens"
paid="4 tiers, 50 coins, 5 gems, 3 wolf queued, completed"
from_standings="Main screen: the finished run of cup-done is claimed from its standings at 330 points: $paid; window 27 shows them with content 77"
claimed="Main screen: the finished run of cup-done is claimed at 330 points: $paid; window 27 opens"

# The claim button where window 27's and content 76's prefabs put it (window points), and the progress
# section's box and the button's in frame pixels for the reads.
"$python" - "$assets" "$W" "$H" "$work" <<'PY' || exit 1
import json, sys
assets, W, H, work = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
from prefabanchors import anchors, child, inside
load = lambda name: json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
panel = child(load("Window27"), "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
content = child(load("Content76"), "Panel")
box = inside(area, anchors(content))
button = inside(box, anchors(child(content, "Button")))
pixels = lambda r: "%d %d %d %d" % (r[0][0] * W, (1 - r[1][1]) * H, r[1][0] * W, (1 - r[0][1]) * H)
open(work + "/button", "w").write("%.2f %.2f\n" % ((button[0][0] + button[1][0]) / 2 * W / 2, (1 - (button[0][1] + button[1][1]) / 2) * H / 2))
progress = inside(box, anchors(child(content, "Progress")))
open(work + "/boxes", "w").write(pixels(box) + " " + pixels(progress) + " " + pixels(button) + " " + pixels(inside(progress, anchors(child(child(content, "Progress"), "Bar")))) + "\n")
PY
read bx by < "$work/button"
read px0 py0 px1 py1 qx0 qy0 qx1 qy1 cx0 cy0 cx1 cy1 bx0 by0 bx1 by1 < "$work/boxes"
# ocr PNG X0 Y0 X1 Y1 OUT: the frame's box scaled up 3 times, read by tesseract into OUT.txt.
ocr() {
  "$python" - "$@" "$W" "$H" <<'PY' || fail=1
import subprocess, sys
png, x0, y0, x1, y1, out, W, H = sys.argv[1], *map(int, sys.argv[2:6]), sys.argv[6], int(sys.argv[7]), int(sys.argv[8])
import pngframe
w, h, bpp, rows = pngframe.read_rows(png, (W, H))
with open(out + ".ppm", "wb") as f:
    f.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
    for y in range(y0, y1):
        f.write(bytes(v for x in range(x0, x1) for v in rows[y][x * bpp:x * bpp + 3] * 3) * 3)
subprocess.run(["tesseract", out + ".ppm", out, "--psm", "6"], capture_output=True)
PY
}
reads() { tr 'a-z\n' 'A-Z ' < "$1.txt" | tr -d ' ' | grep -qF "$(echo "$2" | tr 'a-z' 'A-Z' | tr -d ' ')" || { echo "$3: tesseract did not read '$2' in: $(cat "$1.txt")"; fail=1; }; }

# Run 1, drawn: the standings, nothing paid; the claim tapped; content 77 closed hands the rewards over.
place
printf '{ "events": [ { "after": "%s", "frame": 260, "do": "screenshot", "file": "%s" }, { "after": "%s", "frame": 270, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "after": "%s", "frame": 272, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$shown" "$work/standings.png" "$shown" "$bx" "$by" "$shown" "$bx" "$by" > "$work/tap.json"
run_on_placed_save 1 $screen_args -bundle "$work/bundle" -frames 800 -draw-last 10 -scenario "$work/tap.json" -console "fight" -console "enter 1" \
  -console "later 80 phase Fight" -console "when $from_standings then later 60 menu state" -console "when $from_standings then later 120 menu close"
grep -E "^Main screen: the|^Menus: top|^Competitions: (the run|cup-done)|^Rewards view: |^Detail: " "$work/out1"
expect 1 "Competitions: the run of cup-done is finished"
[ "$(grep -cF "$refused" "$work/out1")" -eq 1 ] || { echo "run 1: the unknown item is not refused once"; fail=1; }
[ "$(grep -c '^Main screen: the finished run' "$work/out1")" -eq 2 ] || { echo "run 1: not the standings and one claim"; fail=1; }
expect 1 "$shown"
expect 1 "$from_standings"
expect 1 "Rewards view: 3 rewards handed over as the screen closed early"
[ "$(grep '^Menus: top ' "$work/out1" | tail -n 1 | cut -c1-24)" = "Menus: top 27 content 77" ] || { echo "run 1: the rewards are not on top after the claim"; fail=1; }
[ -s "$work/standings.png" ] || { echo "run 1: no frame of the standings"; exit 1; }
ocr "$work/standings.png" $px0 $py0 $px1 $py1 "$work/panel"
ocr "$work/standings.png" $qx0 $qy0 $qx1 $qy1 "$work/progress"
ocr "$work/standings.png" $cx0 $cy0 $cx1 $cy1 "$work/button"
reads "$work/panel" "Standings" "run 1"
reads "$work/progress" "$tier" "run 1 progress"
reads "$work/progress" "320 pts" "run 1 progress"
reads "$work/progress" "450/700" "run 1 progress"
reads "$work/button" "$claim" "run 1 button"
# The bar filled to the mode's 450 points of the next tier's 700: along its top row, the fill's colour (as at
# its left end) runs to 450/700 of its width.
"$python" - "$work/standings.png" $bx0 $by0 $bx1 $by1 "$W" "$H" <<'PY' || fail=1
import sys
import pngframe
png, x0, y0, x1, y1, W, H = sys.argv[1], *map(int, sys.argv[2:])
w, h, bpp, rows = pngframe.read_rows(png, (W, H))
y = y0 + 2
px = lambda x: tuple(rows[y][x * bpp:x * bpp + 3])
fill = px(x0 + 2)
end = max(x for x in range(x0, x1) if max(abs(a - b) for a, b in zip(px(x), fill)) <= 2)
want = x0 + 450 / 700 * (x1 - x0)
print("run 1: the bar's fill %s runs to %d of %d..%d (worked out %.1f)" % (fill, end, x0, x1, want))
sys.exit(0 if abs(end - want) <= 3 else 1)
PY
coins1=$((base_coins + $(applied 1 Coins))) gems1=$((base_gems + $(applied 1 Gems)))
[ "$(grep -c '^Fight: event 37, Coins 50 asked, 50 applied$' "$work/out1")" -eq 1 ] || { echo "run 1: the 50 coins are not paid once"; fail=1; }
[ "$gems1" -eq $((base_gems + 5)) ] || { echo "run 1: $gems1 gems in all"; fail=1; }
got=$(saved "$saved_state")
[ "$got" = "$coins1 $gems1 $((base_wolf + 3)) 0 False cup-done" ] || { echo "run 1: the save holds $got, not $coins1 $gems1 $((base_wolf + 3)) 0 False cup-done"; fail=1; }

# Run 2 on run 1's save (the cache still says finished): nothing shown, claimed or paid.
run_on_placed_save 2 -batchmode -bundle "$work/bundle" -frames 400 -console "fight" -console "enter 1" -console "later 80 phase Fight"
[ "$(grep -c '^Main screen: the finished run\|^Main screen: a reward of type 28' "$work/out2")" -eq 0 ] || { echo "run 2: shown or paid again"; fail=1; }
[ "$(saved "$saved_state")" = "$((coins1 + $(applied 2 Coins))) $gems1 $((base_wolf + 3)) 0 False cup-done" ] || { echo "run 2: the save holds $(saved "$saved_state")"; fail=1; }

# Run 3, drawn: the standings closed unclaimed; the next check claims the run in window 27 with content 69.
place
run_on_placed_save 3 $screen_args -bundle "$work/bundle" -frames 500 -draw-last 10 -console "fight" -console "enter 1" \
  -console "later 80 phase Fight" -console "when $shown then later 100 menu close" -console "when $claimed then later 100 menu state" \
  -screenshot "$work/claim.png"
grep -E "^Main screen: the|^Menus: top" "$work/out3"
expect 3 "$shown"
expect 3 "$claimed"
[ "$(grep -c '^Main screen: the finished run' "$work/out3")" -eq 2 ] || { echo "run 3: not the standings and one claim"; fail=1; }
[ "$(grep '^Menus: top ' "$work/out3" | tail -n 1 | cut -c1-24)" = "Menus: top 27 content 69" ] || { echo "run 3: the claim is not on top"; fail=1; }
grep -qF "orvan-player: last frame (${W}x${H}) written to $work/claim.png" "$work/out3" || { echo "run 3: no frame written"; exit 1; }
"$python" - "$work" "$W" "$H" "$title" "$text" <<'PY' || fail=1
import subprocess, sys
work, W, H = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
import pngframe
w, h, bpp, rows = pngframe.read_rows(work + "/claim.png", (W, H))
with open(work + "/claim.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (W, H))
    for y in range(H):
        out.write(bytes(b for x in range(W) for b in rows[y][x * bpp:x * bpp + 3]))
subprocess.run(["tesseract", work + "/claim.ppm", work + "/claim", "--psm", "11"], capture_output=True)
words = open(work + "/claim.txt").read().split()
read = " ".join(words)
bad = 0
# The text wraps over lines: its first words and its last.
text = sys.argv[5].split()
for want in (sys.argv[4], " ".join(text[:3]), text[-1].rstrip(".")):
    if want not in read:
        print("tesseract did not read %r:\n%s" % (want, read)); bad = 1
# Each reward row: its currency's icon (the coin's and the gem's flat colours), then "+N" beside it. The
# amount is read alone, the "+" (the first glyph right of the icon) cut off: tesseract takes it for a 1.
px = lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])
for colour, amount in (((255, 204, 51), "50"), ((77, 153, 255), "5")):
    pts = [(x, y) for y in range(H // 3, H) for x in range(W) if px(x, y) == colour]
    if not pts:
        print("no reward icon of colour %s" % (colour,)); bad = 1; continue
    x1, y0, y1 = max(p[0] for p in pts), min(p[1] for p in pts), max(p[1] for p in pts)
    back = px(x1 + 3, y0)
    runs, start = [], None
    for x in range(x1 + 2, min(W, x1 + 160)):
        ink = any(sum(abs(a - b) for a, b in zip(px(x, y), back)) > 90 for y in range(y0, y1))
        if ink and start is None:
            start = x
        if not ink and start is not None:
            if runs and start - runs[-1][1] > 12:
                break
            runs.append((start, x)); start = None
    if len(runs) < 2:
        print("the row of %s shows %d glyphs" % (amount, len(runs))); bad = 1; continue
    x0, xe = runs[1][0] - 3, runs[-1][1] + 6
    with open(work + "/row.ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (3 * (xe - x0), 3 * (y1 - y0)))
        for y in range(y0, y1):
            out.write(bytes(v for x in range(x0, xe) for v in px(x, y) * 3) * 3)
    got = subprocess.run(["tesseract", work + "/row.ppm", "-", "--psm", "7"], capture_output=True, text=True).stdout.strip()
    if got != amount:
        print("tesseract read %r for the reward %s" % (got, amount)); bad = 1
sys.exit(bad)
PY
# Queued, nothing paid yet (besides the fight's own coins).
[ "$(saved "$saved_state")" = "$((base_coins + $(applied 3 Coins))) $base_gems $base_wolf 1 False cup-done" ] || { echo "run 3: the save holds $(saved "$saved_state")"; fail=1; }

# Run 4: the same, window 69 closed: the one delivery granted in window 26, each part paid once.
place
run_on_placed_save 4 -batchmode -bundle "$work/bundle" -frames 600 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
  -console "when $shown then later 100 menu close" -console "when $claimed then later 100 menu close"
expect 4 "$claimed"
expect 4 "Main screen: a reward of type 28 is granted and shown in window 26"
[ "$(grep -c '^Fight: event 37, Coins 50 asked, 50 applied$' "$work/out4")" -eq 1 ] || { echo "run 4: the 50 coins are not paid once"; fail=1; }
[ "$(grep -c '^Fight: event 37, Gems 5 asked, 5 applied$' "$work/out4")" -eq 1 ] || { echo "run 4: the 5 gems are not paid once"; fail=1; }
coins4=$((base_coins + $(applied 4 Coins))) gems4=$((base_gems + $(applied 4 Gems)))
[ "$gems4" -eq $((base_gems + 5)) ] || { echo "run 4: $gems4 gems in all"; fail=1; }
[ "$(saved "$saved_state")" = "$coins4 $gems4 $((base_wolf + 3)) 0 False cup-done" ] || { echo "run 4: the save holds $(saved "$saved_state")"; fail=1; }

# Run 5 on run 4's save: nothing again.
run_on_placed_save 5 -batchmode -bundle "$work/bundle" -frames 400 -console "fight" -console "enter 1" -console "later 80 phase Fight"
[ "$(grep -c '^Main screen: the finished run\|^Main screen: a reward of type 28' "$work/out5")" -eq 0 ] || { echo "run 5: shown or paid again"; fail=1; }
[ "$(saved "$saved_state")" = "$((coins4 + $(applied 5 Coins))) $gems4 $((base_wolf + 3)) 0 False cup-done" ] || { echo "run 5: the save holds $(saved "$saved_state")"; fail=1; }
exit $fail
