#!/bin/sh
# The console's restart word against a first start, through the real program: run 1 starts on save B
# and reports the hero screen, the equipment overview, the menus and the tutorial; run 2 starts on a
# richer save A, changes its player in memory and leaves the hero screen open, then restarts onto B
# and reports the same. What run 2 reports after the restart is what run 1 reports, line for line
# (frame numbers aside), the record it saves at the end is run 1's (times aside), and nothing of A
# (its level, its coins, the open screen, its player in the screens' start binder) is left.
#   player_restart_save_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
sample_case cipher python3
make_save_folder
record() { # LEVEL FLOOR_INDEX COINS GEMS FLAG...
  python3 - "$assets/Resources/Config/PlayerTemplate.json" "$@" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
d["level"], d["floorIndex"] = int(sys.argv[2]), int(sys.argv[3])
d["currencies"]["Coins"], d["currencies"]["Gems"] = int(sys.argv[4]), int(sys.argv[5])
d["flags"] += sys.argv[6:]
print(json.dumps(d))
PY
}
# A has started before (its start flag set), B has not: the screens' start binder tells them apart.
record 9 4 5000 40 feature.restart feature.shop | python3 -c 'import json, sys; d = json.load(sys.stdin); d["startFlag"] = True; print(json.dumps(d))' |
  save_file "$work/a.json"
record 3 1 120 2 | save_file "$work/b.json"
reports() {
  echo "later 60 heroes open"; echo "later 200 menu state"; echo "later 201 tutorial state"; echo "later 230 menu close"
  echo "later 260 heroes items"; echo "later 380 menu state"; echo "later 400 menu close"; echo "later 420 menu state"
}
console_args() { set --; while IFS= read -r l; do set -- "$@" -console "$l"; done; printf '%s\n' "$@"; }
# Reports a run's lines of the game's services from its console's start: frame numbers masked.
reported() { grep -E "^(Menus|Hero screen|Equipment overview|Tutorial|Player save|Player start-up|Player start|HUD|Heroes): " | sed -E 's/frame [0-9]+/frame N/g'; }
# A decrypted record with its unix times masked.
plain_record() {
  openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$1" | python3 -c '
import json, sys
def mask(v):
    if isinstance(v, dict): return {k: mask(x) for k, x in v.items()}
    if isinstance(v, list): return [mask(x) for x in v]
    if isinstance(v, (int, float)) and not isinstance(v, bool) and 1.5e9 < v < 2.5e9: return "T"
    return v
print(json.dumps(mask(json.load(sys.stdin)), indent=1, sort_keys=True))'
}

# Run 1: a first start on B.
rm -f "$folder"/PlayerSave*.json && cp "$work/b.json" "$folder/PlayerSave.json" || exit 2
IFS='
'
set -- $(reports | console_args)
unset IFS
run_on_placed_save 1 -bundle "$work/bundle" $screen_args -batchmode -frames 500 "$@"
plain_record "$folder/PlayerSave.json" > "$work/cold.json" || { echo "run 1 saved no record"; exit 1; }

# Run 2: A, played and left on the hero screen, then the restart onto B and the same reports.
rm -f "$folder"/PlayerSave*.json && cp "$work/a.json" "$folder/PlayerSave.json" || exit 2
printf '{ "events": [ %s ] }\n' "$(part_steps 1 '{ "frame": 500, "do": "terminate" }')" > "$work/parts.json"
IFS='
'
set -- $({ echo "later 60 heroes open"; echo "later 100 gain coins 777"; echo "later 150 menu state"; echo "later 170 restart $work/b.json"; reports; } | console_args)
unset IFS
run_on_placed_save 2 -bundle "$work/bundle" $screen_args -batchmode -frames 3000 -scenario "$work/parts.json" "$@"
plain_record "$folder/PlayerSave.json" > "$work/restarted.json" || { echo "run 2 saved no record"; exit 1; }
split_parts 2 2 3
grep -q "^Hero screen: .* level 9 " "$work/out2" || { grep "^Hero screen" "$work/out2"; echo "run 2 did not start on save A"; fail=1; }
grep -qF "Menus: top 9 content 23 busy false" "$work/out2" || { echo "run 2 did not leave the hero screen open"; fail=1; }
# The screens hold A's player until the restart and B's after it, handed over once each.
[ "$(grep -c '^Player start: the player is handed to the screens; it has started before$' "$work/out2")" = 1 ] ||
  { grep "^Player start" "$work/out2"; echo "A's player was not handed to the screens once"; fail=1; }
[ "$(grep -c '^Player start: the player is handed' "$work/out3")" = 1 ] &&
  grep -qx 'Player start: the player is handed to the screens; its first floor entry sets the start flag' "$work/out3" ||
  { grep "^Player start" "$work/out3"; echo "after the restart the screens were not handed B's player once"; fail=1; }

sed -n '/^Console: later 60 heroes open/,$p' "$work/out1" | reported > "$work/cold.lines"
sed -n '/^Console: part 1 of the lines runs/,$p' "$work/out3" | reported > "$work/restarted.lines"
grep -qF "Player save: the primary save is used" "$work/out3" || { echo "the restart did not load the placed save"; fail=1; }
[ -s "$work/cold.lines" ] && grep -q "^Hero screen: .* level 3 " "$work/cold.lines" || { echo "run 1 reported no hero screen of B"; fail=1; }
diff "$work/cold.lines" "$work/restarted.lines" > "$work/lines.diff" || { head -40 "$work/lines.diff"; echo "after the restart the game reports otherwise than a first start on B"; fail=1; }
diff "$work/cold.json" "$work/restarted.json" > "$work/record.diff" || { head -40 "$work/record.diff"; echo "the record saved after the restart is not a first start's on B"; fail=1; }
exit $fail
