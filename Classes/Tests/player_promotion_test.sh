#!/bin/sh
# The promotion events of the sample bundle in the real program. As the launch
# completes, the app services take the installed player into every delivered
# event (event.first_week and event.winter are started with their goals);
# "promoseen event.first_week", a few frames later, marks that one seen once (a
# second time and an unknown key change nothing) and the save keeps it. A second start on that save, with a bundle that no longer
# delivers event.winter, announces event.first_week again and expires
# event.winter, which the save keeps as expired; a third start expires nothing more.
#   player_promotion_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
need_data_builder
need_cipher
command -v python3 >/dev/null || { echo "no python3"; exit 77; }
fresh_home
build_sample_bundle
# The same data without event.winter.
cp -R "$assets" "$work/assets2" || exit 2
python3 - "$work/assets2/Resources/Config/PromotionEvents.json" <<'PY' || exit 2
import json, sys
path = sys.argv[1]
data = json.load(open(path))
data["events"] = [e for e in data["events"] if e["key"] != "event.winter"]
json.dump(data, open(path, "w"))
PY
"$databuild" --assets "$work/assets2" --out "$work/bundle2" > "$work/databuild2.log" 2>&1 || { cat "$work/databuild2.log"; echo "the second data build failed"; exit 1; }
fail=0
run() { n=$1 bundle=$2; shift 2; run_checked "$n" -batchmode -bundle "$bundle" -frames 60 "$@"; }
# The saved record's promotion flags, one line per event: "KEY expired viewed".
flags() {
  f=$(find "$work/home" -name PlayerSave.json | head -n 1)
  [ -n "$f" ] || { echo "no save file"; return; }
  openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$f" 2>/dev/null | python3 -c '
import json, sys
for k, m in json.load(sys.stdin)["missions"].items():
    print(k, str(m["expired"]).lower(), str(m["viewed"]).lower())'
}

run 1 "$work/bundle" -console "later 5 promoseen event.first_week" -console "later 6 promoseen event.first_week" \
  -console "later 6 promoseen event.none" -console "later 8 save"
expect 1 "Promotion sync: 2 delivered, 2 started, 0 announced, 0 expired"
expect 1 "Mission: event.first_week started with 2 goals"
expect 1 "Mission: event.winter started with 1 goals"
[ "$(count 1 "Promotion: event.first_week was seen")" -eq 1 ] || { echo "run 1: the event was not seen exactly once"; fail=1; }
expect 1 "Promotion: the player takes no part in event.none"
# The sync comes with the launch's completion, after the player is installed, and once.
[ "$(count 1 "Promotion sync:")" -eq 1 ] || { echo "run 1: not one sync"; fail=1; }
sync=$(grep -nF "Promotion sync:" "$work/out1" | head -n 1 | cut -d: -f1)
installed=$(grep -nF "Player start-up: the player is installed" "$work/out1" | head -n 1 | cut -d: -f1)
[ -n "$sync" ] && [ -n "$installed" ] && [ "$sync" -gt "$installed" ] || { echo "run 1: the sync ran at line $sync, the installation at $installed"; fail=1; }
want1="event.first_week false true
event.winter false false"
[ "$(flags)" = "$want1" ] || { echo "run 1 saved flags: $(flags)"; fail=1; }

run 2 "$work/bundle2" -console "later 5 save"
expect 2 "Player save: the primary save is used"
expect 2 "Promotion sync: 1 delivered, 0 started, 1 announced, 1 expired"
expect 2 "Promotion: event.winter is no longer delivered and has expired"
want2="event.first_week false true
event.winter true false"
[ "$(flags)" = "$want2" ] || { echo "run 2 saved flags: $(flags)"; fail=1; }

run 3 "$work/bundle2"
expect 3 "Promotion sync: 1 delivered, 0 started, 1 announced, 0 expired"
[ "$(count 3 "has expired")" -eq 0 ] || { echo "run 3: an event expired again"; fail=1; }
exit $fail
