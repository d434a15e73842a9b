#!/bin/sh
# A competition run its competition left without a result is announced by the main screen and completed, through
# the real program on the template's save placed with the player's run of the competition cup-gone, which the
# server withdrew (state 3), and holding that run's chest and a chest of the main game. Run 1, drawn: once the fight
# of floor 1 runs the run is completed and window 27 opens with content 69 over the fight: the log
# line, the menu state, tesseract reads its title and text; the save holds the run completed (state 6, among
# the completed ones), no active run, the main game's chest and not the run's. Run 2 on that save: the
# completed run is gone at the load and nothing is announced again.
#   player_run_ended_notice_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
frames_case
make_save_folder
read title text <<EOT
$("$python" - "$assets" <<'PY'
import json, sys
en = json.load(open(sys.argv[1] + "/Resources/Localization/en.json"))
print(en["mainscreen.entry.title"].upper().replace(" ", "_"), en["mainscreen.entry.text"].replace(" ", "_"))
PY
)
EOT
title=$(echo "$title" | tr '_' ' ') text=$(echo "$text" | tr '_' ' ')
place() {
  "$python" - "$assets" <<'PY' | put_save
import json, sys
s = json.load(open(sys.argv[1] + "/Resources/Config/PlayerTemplate.json"))
s["modeState"] = dict(s.get("modeState") or {}, runs={"cup-gone": {"id": "cup-gone", "state": 3}})
chest = lambda origin, ref: {"type": 7, "origin": origin, "originRef": ref}
s["rewards"] = list(s.get("rewards") or []) + [chest(2, "cup-gone"), chest(0, None)]
print(json.dumps(s))
PY
}
saved_check() { decrypt | "$python" -c "$1"; }
ended="Main screen: the run of cup-gone is withdrawn, completed; window 27 opens"

place
run_on_placed_save 1 $screen_args -bundle "$work/bundle" -frames 330 -draw-last 10 -console "fight" -console "enter 1" \
  -console "later 80 phase Fight" -console "later 230 menu state" -screenshot "$work/ended.png"
grep -E "^Main screen: the run|^Menus: top" "$work/out1"
[ "$(grep -c '^Main screen: the run of' "$work/out1")" -eq 1 ] || { echo "run 1: the run's end is not announced exactly once"; fail=1; }
expect 1 "$ended"
[ "$(grep '^Menus: top ' "$work/out1" | tail -n 1 | cut -c1-29)" = "Menus: top 27 content 69 busy" ] || { echo "run 1: the announcement is not on top"; fail=1; }
grep -qF "orvan-player: last frame (${W}x${H}) written to $work/ended.png" "$work/out1" || { echo "run 1: no frame written"; exit 1; }
"$python" - "$work" "$W" "$H" "$title" "$text" <<'PY' || fail=1
import subprocess, sys
work, W, H = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
import pngframe
w, h, bpp, rows = pngframe.read_rows(work + "/ended.png", (W, H))
with open(work + "/ended.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (W, H))
    for y in range(H):
        out.write(bytes(b for x in range(W) for b in rows[y][x * bpp:x * bpp + 3]))
subprocess.run(["tesseract", work + "/ended.ppm", work + "/ended", "--psm", "11"], capture_output=True)
read = " ".join(open(work + "/ended.txt").read().split())
bad = 0
# The text wraps over lines: its first words and its last.
for want in (sys.argv[4], " ".join(sys.argv[5].split()[:4]), sys.argv[5].split()[-1]):
    if want not in read:
        print("tesseract did not read %r:\n%s" % (want, read)); bad = 1
sys.exit(bad)
PY
saved_check 'import json, sys
s = json.load(sys.stdin)
m = s["modeState"]
run = m["runs"]["cup-gone"]
chests = [(r.get("origin"), r.get("originRef")) for r in s["rewards"] if r.get("type") == 7]
bad = []
if run["state"] != 6: bad.append("the run is in state %s, not 6" % run["state"])
if m.get("completedIds") != ["cup-gone"]: bad.append("completed %s" % m.get("completedIds"))
if m.get("activeRunId"): bad.append("the active run is still %s" % m["activeRunId"])
if chests != [(0, None)]: bad.append("the chests are %s" % chests)
print("run 1 save: " + "; ".join(bad) if bad else "run 1 save: as expected")
sys.exit(1 if bad else 0)' || fail=1

run_on_placed_save 2 -batchmode -bundle "$work/bundle" -frames 330 -console "fight" -console "enter 1" -console "later 80 phase Fight"
[ "$(grep -c '^Main screen: the run of' "$work/out2")" -eq 0 ] || { echo "run 2: the ended run was announced again"; fail=1; }
saved_check 'import json, sys
m = json.load(sys.stdin)["modeState"]
sys.exit(0 if "cup-gone" not in m.get("runs", {}) and m.get("completedIds") == ["cup-gone"] else 1)' || { echo "run 2: the completed run is still held, or no longer counted"; fail=1; }
exit $fail
