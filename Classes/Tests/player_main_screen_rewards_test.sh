#!/bin/sh
# The main screen presents the queued rewards no badge claims, through the real
# program on a placed save: two follow-up rewards (type 16) and a gem delivery
# (type 28). Once the floor's fight runs, both follow-ups show together in window
# 26 (its title read by tesseract), which grants what it has not shown when it is
# closed; then the delivery is granted and saved and shown. The saves after each
# run hold exactly the amounts the rewards carry. A reward of no type on another
# placed save is granted, saved and shown once the fight runs.
#   player_main_screen_rewards_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
frames_case
make_save_folder

# The template's record with the three rewards in currencies the floor does not drop:
# follow-ups of 15 gems and then 3 keys (newest last), a delivery of 40 gems.
"$python" - "$assets/Resources/Config/PlayerTemplate.json" "$work/placed.json" <<'PY' || exit 2
import json, sys
d = json.load(open(sys.argv[1]))
d["rewards"] = [{"type": 16, "kind2Shares": [15]}, {"type": 28, "kind2Shares": [40]}, {"type": 16, "kind4Shares": [3]}]
json.dump(d, open(sys.argv[2], "w"))
PY
read base_gems base_keys <<EOT
$("$python" -c 'import json, sys; c = json.load(open(sys.argv[1]))["currencies"]; print(int(c["Gems"]), int(c["Keys"]))' "$assets/Resources/Config/PlayerTemplate.json")
EOT
# The save's gems, keys and how many follow-ups and deliveries it still queues, as "GEMS KEYS FOLLOWUPS DELIVERIES".
holds() {
  decrypt > "$work/save.json"
  "$python" - "$work/save.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
types = [r.get("type", 0) for r in d.get("rewards", [])]
print(int(d["currencies"]["Gems"]), int(d["currencies"]["Keys"]), types.count(16), types.count(28))
PY
}
chain='^Main screen: (a reward of (type [0-9]+|no type) is granted and shown|[0-9]+ follow-up rewards are shown, each granted as it is passed)( in window 26|; window 26 did not open)$'
shown='^Ceremony: ("[^"]*" shows .*|closed .*)$'
want_chain1="Main screen: 2 follow-up rewards are shown, each granted as it is passed in window 26|"
want_chain2="${want_chain1}Main screen: a reward of type 28 is granted and shown in window 26|"

# Run 1, drawn: the fight, then the follow-ups' window at the end (its first chest waiting for a tap).
"$python" -c 'import sys; sys.stdout.write(open(sys.argv[1]).read())' "$work/placed.json" | put_save
run_on_placed_save 1 $screen_args -bundle "$work/bundle" -frames 400 -draw-last 10 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
  -screenshot "$work/followups.png"
got=$(grep -E "$chain" "$work/out1" | tr '\n' '|')
[ "$got" = "$want_chain1" ] || { echo "run 1: $got"; echo "expected: $want_chain1"; fail=1; }
got=$(grep -E "$shown" "$work/out1" | tr '\n' '|')
want='Ceremony: "WELL DONE" shows 1 cells (+3), 1 queued|'
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }
# Nothing granted yet: the follow-ups wait for their window, the delivery for its turn.
[ "$(holds)" = "$base_gems $base_keys 2 1" ] || { echo "run 1: the save holds $(holds)"; fail=1; }
read_window26_title "$work/followups.png" || fail=1
title=$("$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["ceremony.04.title"].upper())' "$assets/Resources/Localization/en.json")
grep -qF "$title" "$work/title.txt" || { echo "run 1: OCR did not read '$title' on the title:"; cat "$work/title.txt"; fail=1; }

# Run 2, headless, on the same placed save: the follow-ups' window closed from outside before
# its first chest is opened grants both; then the delivery, granted and saved before its window
# shows it. Nothing is shown twice and the save holds every amount.
"$python" -c 'import sys; sys.stdout.write(open(sys.argv[1]).read())' "$work/placed.json" | put_save
run_on_placed_save 2 -batchmode $screen_args -bundle "$work/bundle" -frames 1300 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 400 menu close" -console "later 1090 menu state"
got=$(grep -E "$chain" "$work/out2" | tr '\n' '|')
[ "$got" = "$want_chain2" ] || { echo "run 2: $got"; echo "expected: $want_chain2"; fail=1; }
got=$(grep -E "$shown" "$work/out2" | tr '\n' '|')
delivery=$("$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["ceremony.26.title"].upper())' "$assets/Resources/Localization/en.json")
want='Ceremony: "WELL DONE" shows 1 cells (+3), 1 queued|Ceremony: closed early, 1 queued rewards granted|Ceremony: closed from outside|Ceremony: "'"$delivery"'" shows 1 cells (+40), 0 queued|Ceremony: closed by itself|'
[ "$got" = "$want" ] || { echo "run 2: $got"; echo "expected: $want"; fail=1; }
expect 2 "Menus: top 0 content 0 busy false"
[ "$(holds)" = "$((base_gems + 15 + 40)) $((base_keys + 3)) 0 0" ] || { echo "run 2: the save holds $(holds)"; fail=1; }

# Run 3, headless: a reward of no type (25 gems) is granted and saved, then shown, once.
"$python" - "$assets/Resources/Config/PlayerTemplate.json" <<'PY' | put_save
import json, sys
d = json.load(open(sys.argv[1]))
d["rewards"] = [{"kind2Shares": [25]}]
print(json.dumps(d))
PY
run_on_placed_save 3 -batchmode $screen_args -bundle "$work/bundle" -frames 600 -console "fight" -console "enter 1" -console "later 80 phase Fight" \

got=$(grep -E "$chain" "$work/out3" | tr '\n' '|')
[ "$got" = "Main screen: a reward of no type is granted and shown in window 26|" ] || { echo "run 3: $got"; fail=1; }
general=$("$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["ceremony.13.title"].upper())' "$assets/Resources/Localization/en.json")
got=$(grep -E "$shown" "$work/out3" | tr '\n' '|')
[ "$got" = 'Ceremony: "'"$general"'" shows 1 cells (+25), 0 queued|Ceremony: closed by itself|' ] || { echo "run 3: $got"; fail=1; }
[ "$(holds)" = "$((base_gems + 25)) $base_keys 0 0" ] || { echo "run 3: the save holds $(holds)"; fail=1; }
exit $fail
