#!/bin/sh
# A competition run whose competition finished is claimed by the main screen, through the real program on the
# template's save placed with the player Ada's running run of cup-done and the catalogue's cached record of
# cup-done finished (Ada 320 points, Ann 10: tiers 100 and 300 of 100/300/900 reached, 50 coins and 5 gems).
# Run 1, drawn: at the load the run turns finished; once the fight of floor 1 runs the claim queues the two
# tiers' rewards as one delivery, removes the run from the save and window 27 opens with content 69: the log
# line, the menu state, tesseract reads its title, text and both rewards; nothing paid yet. Run 2 on the same
# placed save: the window closed, the delivery is granted: 50 coins and 5 gems paid once (the fight's kills pay
# coins too, each a line of their own), the save holding exactly what was paid, and no run. Run 3 on run 2's save: nothing is claimed again and the currencies stay.
#   player_run_claim_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$here/checker_python.sh"
sample_case cipher tesseract
make_save_folder
fail=0
read base_coins base_gems title text <<EOT
$("$python" - "$assets" <<'PY'
import json, sys
s = json.load(open(sys.argv[1] + "/Resources/Config/PlayerTemplate.json"))
en = json.load(open(sys.argv[1] + "/Resources/Localization/en.json"))
print(int(s["currencies"]["Coins"]), int(s["currencies"]["Gems"]), en["mainscreen.claim.title"].upper().replace(" ", "_"),
      en["mainscreen.claim.text"].replace("$tiers$", "2").replace(" ", "_"))
PY
)
EOT
title=$(echo "$title" | tr '_' ' ') text=$(echo "$text" | tr '_' ' ')
place() {
  mkdir -p "$folder/Competitions"
  rm -f "$folder/Competitions/Runs.json"
  "$python" - <<'PY' | save_file "$folder/Competitions/Records.json"
import json
tiers = [{"Threshold": 100, "Reward": {"Currency": 50}}, {"Threshold": 300, "Reward": {"Gems": 5}},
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
s["modeState"] = dict(s.get("modeState") or {}, runs={"cup-done": {"id": "cup-done", "state": 4, "points": 320}}, activeRunId="cup-done")
print(json.dumps(s))
PY
}
saved() { decrypt | "$python" -c "$1"; }
currencies='import json, sys
s = json.load(sys.stdin)
print(int(s["currencies"]["Coins"]), int(s["currencies"]["Gems"]))'
claimed="Main screen: the finished run of cup-done is claimed at 330 points: 2 tiers, 50 coins, 5 gems queued, completed; window 27 opens"

place
run_on_placed_save 1 $screen_args -bundle "$work/bundle" -frames 330 -draw-last 10 -console "fight" -console "enter 1" \
  -console "later 80 phase Fight" -console "later 230 menu state" -screenshot "$work/claim.png"
grep -E "^Main screen: the|^Menus: top|^Competitions: the run" "$work/out1"
expect 1 "Competitions: the run of cup-done is finished"
[ "$(grep -c '^Main screen: the finished run' "$work/out1")" -eq 1 ] || { echo "run 1: the run is not claimed exactly once"; fail=1; }
expect 1 "$claimed"
[ "$(grep '^Menus: top ' "$work/out1" | tail -n 1 | cut -c1-24)" = "Menus: top 27 content 69" ] || { echo "run 1: the claim is not on top"; fail=1; }
grep -qF "orvan-player: last frame (${W}x${H}) written to $work/claim.png" "$work/out1" || { echo "run 1: no frame written"; exit 1; }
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
saved 'import json, sys
s = json.load(sys.stdin)
m = s["modeState"]
queued = [r for r in s["rewards"] if r.get("type") == 28]
bad = []
if "cup-done" in m.get("runs", {}): bad.append("the run is still held")
if m.get("completedIds") != ["cup-done"]: bad.append("completed %s" % m.get("completedIds"))
if m.get("activeRunId"): bad.append("the active run is still %s" % m["activeRunId"])
if len(queued) != 1: bad.append("%d deliveries queued" % len(queued))
print("run 1 save: " + "; ".join(bad) if bad else "run 1 save: as expected")
sys.exit(1 if bad else 0)' || fail=1
[ "$(saved "$currencies")" = "$base_coins $base_gems" ] || { echo "run 1: paid before the delivery: $(saved "$currencies")"; fail=1; }

# Run 2: the claim closed, the delivery follows, granted and saved before its window.
place
run_on_placed_save 2 -batchmode -bundle "$work/bundle" -frames 520 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 260 menu close"
expect 2 "$claimed"
expect 2 "Main screen: a reward of type 28 is granted and shown in window 26"
[ "$(grep -c '^Main screen: the finished run' "$work/out2")" -eq 1 ] || { echo "run 2: the run is not claimed exactly once"; fail=1; }
# The fight's kills pay coins too: each payment is a line, the claim's 50 coins and 5 gems once each.
applied() { sed -n "s/^Fight: event 37, $2 \(-*[0-9]*\) asked, \1 applied$/\1/p" "$work/out$1" | awk '{ s += $1 } END { print s + 0 }'; }
[ "$(grep -c '^Fight: event 37, Coins 50 asked, 50 applied$' "$work/out2")" -eq 1 ] || { echo "run 2: the 50 coins are not paid once"; fail=1; }
[ "$(grep -c '^Fight: event 37, Gems 5 asked, 5 applied$' "$work/out2")" -eq 1 ] || { echo "run 2: the 5 gems are not paid once"; fail=1; }
coins2=$((base_coins + $(applied 2 Coins))) gems2=$((base_gems + $(applied 2 Gems)))
[ "$gems2" -eq $((base_gems + 5)) ] || { echo "run 2: $gems2 gems paid in all"; fail=1; }
[ "$(saved "$currencies")" = "$coins2 $gems2" ] || { echo "run 2: the save holds $(saved "$currencies"), not $coins2 $gems2"; fail=1; }

# Run 3 on run 2's save (the cache still says finished): nothing to claim, nothing paid.
run_on_placed_save 3 -batchmode -bundle "$work/bundle" -frames 330 -console "fight" -console "enter 1" -console "later 80 phase Fight"
[ "$(grep -c '^Main screen: the finished run' "$work/out3")" -eq 0 ] || { echo "run 3: the run was claimed again"; fail=1; }
[ "$(grep -c '^Main screen: a reward of type 28' "$work/out3")" -eq 0 ] || { echo "run 3: a delivery was shown again"; fail=1; }
[ "$(applied 3 Gems)" -eq 0 ] || { echo "run 3: gems paid again"; fail=1; }
[ "$(saved "$currencies")" = "$((coins2 + $(applied 3 Coins))) $gems2" ] || { echo "run 3: the save holds $(saved "$currencies")"; fail=1; }
saved 'import json, sys
m = json.load(sys.stdin)["modeState"]
sys.exit(0 if "cup-done" not in m.get("runs", {}) and m.get("completedIds") == ["cup-done"] else 1)' || { echo "run 3: the run is back, or no longer counted"; fail=1; }
exit $fail
