#!/bin/sh
# The coins of the offline progress, through the real program on a placed save of known floor and
# coins. Run 1 fights floor 1 and takes an absence ("afk"): the app saves and starts again, and the
# start's collection walks the absence, keeps its coins and counters in the save and pays nothing.
# Run 2, drawn: once the fight runs, the main screen pays the kept coins (the save's coins rise by
# exactly them, the kept gain is gone) and shows them in window 26, on top, its title read by
# tesseract as the walk's preset says; the save's two goals not seen yet are marked seen with it
# and the window's notice shows (read by tesseract). Run 3 pays nothing more. Run 4: a kept gain of
# no coins is shown once and cleared.
#   player_offline_progress_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
frames_case
make_save_folder
coins=250

# The template's record on floor 1 (floor index 0) with 250 coins and no budget of its own; its goals
# offered, two of three not seen yet (objectives far off, so that no fight completes them).
"$python" - "$assets/Resources/Config/PlayerTemplate.json" "$work/placed.json" "$coins" <<'PY' || exit 2
import json, sys
d = json.load(open(sys.argv[1]))
d["floorIndex"] = 0
d["progressBudget"] = 0
d["currencies"]["Coins"] = int(sys.argv[3])
d.pop("offlineGain", None)
d["goalFlag"] = True
d["goals"] = {"goals": [{"objective": "stat.kills", "target": 1e6, "flagged": f} for f in (False, True, False)], "mode": 1}
json.dump(d, open(sys.argv[2], "w"))
PY
# The save's coins, floor index, budget and kept gain, as "COINS FLOOR BUDGET GAIN BONUS PASSED ADVANCED USES".
holds() {
  decrypt > "$work/save.json"
  "$python" - "$work/save.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
g = d.get("offlineGain", {})
print(int(d["currencies"]["Coins"]), d["floorIndex"], d["progressBudget"], int(g.get("coins", 0)), g.get("bonusFloors", 0),
      g.get("floorsPassed", 0), g.get("floorsAdvanced", 0), g.get("uses", 0))
PY
}
paid='^Main screen: the offline progress pays [0-9]+ coins \(variant [1-4]: .*\)( in window 26|; window 26 did not open)$'

# Run 1: ten hours away during the fight; the start after it keeps the walk's coins, pays none.
"$python" -c 'import sys; sys.stdout.write(open(sys.argv[1]).read())' "$work/placed.json" | put_save
run_on_placed_save 1 -batchmode $screen_args -bundle "$work/bundle" -frames 500 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 90 afk 600"
expect 1 "Away time: 36000 s of offline progress collected"
set -- $(holds)
gain=$4 passed=$6 uses=$8
[ "$1 $3" = "$coins 0" ] || { echo "run 1: the save holds $*"; fail=1; }
[ "$gain" -gt 0 ] && [ $((passed + uses)) -gt 0 ] || { echo "run 1: no gain was kept: $*"; fail=1; }
[ "$2" -eq "$7" ] || { echo "run 1: the floor index is not the kept floors advanced from 0: $*"; fail=1; }
kept=$(grep -E '^Offline progress: [0-9]+ coins kept for the main screen' "$work/out1" | tr '\n' '|')
[ "$kept" = "Offline progress: $gain coins kept for the main screen ($passed floors passed, $uses uses)|" ] || { echo "run 1: $kept"; fail=1; }
[ -z "$(grep -E "$paid" "$work/out1")" ] || { echo "run 1 paid the gain"; fail=1; }
# The preset: the first positive counter of bonus floors, floors passed, floors advanced and uses.
variant=$(echo "$5 $6 $7 $8" | awk '{ print ($1 > 0) ? 1 : ($2 > 0) ? 2 : ($3 > 0) ? 3 : 4 }')

# Run 2, drawn: the fight pays the kept coins once, shown in window 26; the frame is shot as the
# window opens (its title shrinks away once the coins are shown) and the run ends once it closed by itself.
cat > "$work/shots.json" <<JSON
{ "events": [ { "after": "Main screen: the offline progress pays", "frame": 45, "do": "screenshot", "file": "$work/paid.png" },
  { "after": "Ceremony: \"", "frame": 8, "do": "screenshot", "file": "$work/notice.png" },
  { "after": "Ceremony: closed by itself", "frame": 5, "do": "terminate" } ] }
JSON
run_on_placed_save 2 $screen_args -bundle "$work/bundle" -frames 1200 -scenario "$work/shots.json" -console "fight" -console "enter 1" \
  -console "later 80 phase Fight" -console "when Ceremony: the reward flies to the HUD then menu state"
got=$(grep -E "$paid" "$work/out2" | tr '\n' '|')
want="Main screen: the offline progress pays $gain coins (variant $variant: $5 bonus floors, $passed passed, $7 advanced, $uses uses) in window 26|"
[ "$got" = "$want" ] || { echo "run 2: $got"; echo "expected: $want"; fail=1; }
expect 2 "Menus: top 26 content 0 busy false"
expect 2 "Main screen: 2 new goals are marked seen for the ceremony's notice"
set -- $(holds)
[ "$1 $4" = "$((coins + gain)) 0" ] || { echo "run 2: the save holds $* (coins $coins + $gain expected, nothing kept)"; fail=1; }
seen=$("$python" -c 'import json, sys; print([g["flagged"] for g in json.load(open(sys.argv[1]))["goals"]["goals"]])' "$work/save.json")
[ "$seen" = "[True, True, True]" ] || { echo "run 2: the goals saved seen: $seen"; fail=1; }
read_window26_title "$work/paid.png" || fail=1
title=$("$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["mainscreen.offline.%s.title" % sys.argv[2]].upper())' \
  "$assets/Resources/Localization/en.json" "$variant")
grep -qF "$title" "$work/title.txt" || { echo "run 2: OCR did not read '$title' on the title:"; cat "$work/title.txt"; fail=1; }
read_window26_title "$work/notice.png" Notice || fail=1
notice=$("$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["ceremony.notice"])' "$assets/Resources/Localization/en.json")
grep -qF "$notice" "$work/notice.txt" || { echo "run 2: OCR did not read '$notice' on the notice:"; cat "$work/notice.txt"; fail=1; }

# Run 3: the save the payment wrote pays nothing again. It ends 30 refreshes into the fight (the check
# pays on the fight's first refreshes), before the fight's own drops.
cat > "$work/short.json" <<JSON
{ "events": [ { "after": "HUD: buff row shown for phase Fight", "frame": 30, "do": "terminate" } ] }
JSON
run_on_placed_save 3 -batchmode $screen_args -bundle "$work/bundle" -frames 1200 -scenario "$work/short.json" -console "fight" -console "enter 1" \
  -console "later 80 phase Fight"
expect 3 "HUD: buff row shown for phase Fight"
[ -z "$(grep -E "$paid" "$work/out3")" ] || { echo "run 3 paid again: $(grep -E "$paid" "$work/out3")"; fail=1; }
set -- $(holds)
[ "$1 $4" = "$((coins + gain)) 0" ] || { echo "run 3: the save holds $*"; fail=1; }

# Run 4: a kept gain of no coins (3 uses) is shown all the same, pays nothing and leaves the save: a gain
# kept unshown would lend its counters to the next walk's window.
"$python" - "$work/placed.json" <<'PY' | put_save
import json, sys
d = json.load(open(sys.argv[1]))
d["offlineGain"] = {"coins": 0, "uses": 3}
print(json.dumps(d))
PY
cat > "$work/closed.json" <<JSON
{ "events": [ { "after": "Ceremony: closed by itself", "frame": 5, "do": "terminate" } ] }
JSON
run_on_placed_save 4 -batchmode $screen_args -bundle "$work/bundle" -frames 1200 -scenario "$work/closed.json" -console "fight" -console "enter 1" \
  -console "later 80 phase Fight"
got=$(grep -E "$paid" "$work/out4" | tr '\n' '|')
[ "$got" = "Main screen: the offline progress pays 0 coins (variant 4: 0 bonus floors, 0 passed, 0 advanced, 3 uses) in window 26|" ] ||
  { echo "run 4: $got"; fail=1; }
expect 4 "Ceremony: closed by itself"
set -- $(holds)
[ "$1 $4 $8" = "$coins 0 0" ] || { echo "run 4: the save holds $* ($coins coins and nothing kept expected)"; fail=1; }
exit $fail
