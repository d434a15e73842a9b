#!/bin/sh
# The player record's progress through the real program under damaged, odd or
# concurrent input, one case per mode:
#   levels      "gain Energy 1500" buys the levels each at its own price (level 10:
#               15+22+33+50+75+113+170+256+384 = 1118 of 1500, the next costs 576),
#               "gain Energy 10000000" the levels it affords and a far larger gain the
#               cap, each without a crash; "gain Coins nan"
#               and "gain Coins inf" are refused and the saved amount stays finite;
#   repair      a placed save with NaN, infinite and negative amounts, a level and a
#               floor index of 2147483647, a save time of -2^63 and an active character index
#               beyond the characters is repaired on load (each logged once but the index, which the
#               install always sets) and saved repaired; the start-up and "fame" run without an error;
#   rewards     a placed save whose chests hold NaN, infinite, negative and overflowing
#               shares, an unknown timer and a negative line: each repaired once on load,
#               and the claim pays exactly the finite shares, once;
#   away        an hour away is credited once and collected by the offline collection:
#               the second start credits nothing;
#   modegap     a mode run the record entered an hour ago, ended by the floor entry: the
#               hour is credited once to the main game's budget;
#   quit        a run that ends without a save word leaves its save (saved on quit),
#               and the start-up logs no DontDestroyOnLoad warning;
#   damaged     a damaged primary and a good backup: the next save keeps the backup as
#               it was and the damaged file as PlayerSave.json.damaged;
#   lock        a save folder another player holds: said once, nothing written;
#   pipe        through a pipe, a primary without characters is named by its file, the
#               backup's line starts a line of its own, and no line holds save text;
#   relhome     a relative ORVAN_HOME: the second start finds the first one's save;
#   config      a stored configuration with an empty balance is refused and the
#               built-in copy is stored over it;
#   startup     a bundle whose companion table names a kind the game lacks (a
#               cell the data builder does not check) ends the player with status 3
#               and the reason, instead of sitting on the loading view.
# usage: player_save_faults_test.sh MODE PLAYER WORK DATABUILD ASSETS KEYFILE
set -u
mode=$1 player=$2 work=$3 databuild=$4 assets=$5 keyfile=$6
. "$(dirname "$0")/player_common.sh"
need_data_builder
need_cipher
command -v python3 >/dev/null || { echo "no python3"; exit 77; }
fresh_home
build_sample_bundle
fail=0
n=0
run() {
  n=$((n + 1))
  timeout 150 "$player" -batchmode -bundle "$work/bundle" -frames "${frames:-100}" "$@" > "$work/out$n" 2>&1
  status=$?
  cat "$work/out$n"
  [ "$status" -eq 0 ] || { echo "run $n: exit status $status"; fail=1; }
  check_run_errors $n
}
expect() { grep -qF -- "$1" "$work/out$n" || { echo "run $n: missing line: $1"; fail=1; }; }
refuse() { if grep -qF -- "$1" "$work/out$n"; then echo "run $n: unexpected line: $1"; fail=1; fi; }
count() { c=$(grep -cF -- "$1" "$work/out$n"); [ "$c" -eq "$2" ] || { echo "run $n: $c lines with '$1', expected $2"; fail=1; }; }
place() { printf '%s' "$2" | openssl enc -aes-128-cbc -K "$key" -iv "$iv" -out "$1" || exit 2; }
plain() { openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$1" 2>/dev/null; }
# A field of the saved record, by a Python expression over the record r.
field() { plain "$folder/PlayerSave.json" | python3 -c "import json,sys; r=json.load(sys.stdin); print($1)"; }
# The persistent folder: where the first run stores its configuration copy.
find_folder() {
  stored=$(find "$work/home" -name GameConfig.json | head -n 1)
  [ -n "$stored" ] || { echo "no persistent folder under the home folder"; ls -R "$work/home"; exit 1; }
  folder=$(dirname "$stored")
}
hero='"characters":[{"prototype":"hero_knight"}]'

case "$mode" in
levels)
  # The price of level n is floor(10 x 1.5^n) (the sample balance); a level is bought
  # while the experience reaches its price, up to the cap of 50.
  expected() { python3 -c "
import math, sys
xp, level = float(sys.argv[1]), 1
while level < 50 and xp >= math.floor(10 * 1.5 ** level):
    xp -= math.floor(10 * 1.5 ** level); level += 1
print(level)" "$1"; }
  run -console "gain Energy 1500" -console save
  find_folder
  [ "$(expected 1500)" = 10 ] || { echo "the price table is not the sample's"; fail=1; }
  [ "$(field 'r["level"]')" = 10 ] || { echo "the level after 1500 experience is $(field 'r["level"]'), not 10"; fail=1; }
  [ "$(field 'int(r["currencies"]["Energy"])')" = 382 ] || { echo "the experience left is $(field 'r["currencies"]["Energy"]'), not 382"; fail=1; }
  # A gain worth many levels (the old chain nested one call a level and overflowed the stack).
  rm -f "$folder/PlayerSave.json" "$folder/PlayerSave.backup.json"
  run -console "gain Energy 10000000" -console save
  [ "$(field 'r["level"]')" = "$(expected 10000000)" ] || { echo "10000000 experience gives level $(field 'r["level"]'), not $(expected 10000000)"; fail=1; }
  rm -f "$folder/PlayerSave.json" "$folder/PlayerSave.backup.json"
  run -console "gain Energy 100000000000" -console save
  [ "$(field 'r["level"]')" = 50 ] || { echo "a huge gain gives level $(field 'r["level"]'), not the cap 50"; fail=1; }
  timeout 150 "$player" -batchmode -bundle "$work/bundle" -frames 100 -console "gain Coins 100" -console "gain Coins nan" \
    -console "gain Coins inf" -console save > "$work/out9" 2>&1 || { echo "exit status $?"; fail=1; }
  cat "$work/out9"
  c=$(grep -c "is not a finite number" "$work/out9"); [ "$c" -eq 2 ] || { echo "$c refusals of a non-finite amount, expected 2"; fail=1; }
  coins=$(field 'r["currencies"]["Coins"]')
  python3 -c "import math,sys; v=float('$coins'); sys.exit(0 if math.isfinite(v) and v >= 100 else 1)" || { echo "the saved coins are $coins"; fail=1; }
  ;;
repair)
  run
  find_folder
  place "$folder/PlayerSave.json" '{"version":9,"chosenIdentifier":"local","level":2147483647,"floorIndex":2147483647,'"$hero"',"activeCharacterIndex":7,"currencies":{"Coins":NaN,"Gems":-500,"Keys":Infinity,"Energy":5},"progressBudget":-6000000000,"savedTime":-9223372036854775808}'
  run -console fame -console save
  count "Player save: repaired on load: " 7
  expect "Player save: repaired on load: the amount of Coins was NaN; it is now 0"
  expect "Player save: repaired on load: the amount of Gems was -500; it is now 0"
  expect "Player save: repaired on load: the amount of Keys was Infinity; it is now 1.7976931348623157E+308"
  expect "Player save: repaired on load: the level was 2147483647; it is now 50"
  expect "Player save: repaired on load: the floor index was 2147483647; it is now 1000000"
  expect "Player save: repaired on load: the progress budget was -6000000000 s; it is now 0 s"
  expect "Player save: repaired on load: the save time was -9223372036854775808 s; it is now 0 s"
  refuse "Player save: repaired on load: the amount of Energy"
  [ "$(field 'r["level"]')" = 50 ] || { echo "the saved level is $(field 'r["level"]')"; fail=1; }
  [ "$(field 'r["progressBudget"]')" = 0 ] || { echo "the saved progress budget is $(field 'r["progressBudget"]')"; fail=1; }
  [ "$(field 'r["activeCharacterIndex"]')" = 0 ] || { echo "the saved active character index is $(field 'r["activeCharacterIndex"]')"; fail=1; }
  field '[r["currencies"][k] for k in ("Coins","Gems","Keys")]' | grep -qE '^\[0(\.0)?, 0(\.0)?, 1\.79769313486231[0-9]*e\+308\]$' \
    || { echo "the saved amounts are $(field '[r["currencies"][k] for k in ("Coins","Gems","Keys")]')"; fail=1; }
  # Saved repaired: the next start repairs nothing.
  run
  count "Player save: repaired on load: " 0
  ;;
rewards)
  # Two saved chests (type 9) with shares no grant can pay and counts out of bounds:
  # repaired on load, then the claim pays exactly the finite shares, once.
  run
  find_folder
  place "$folder/PlayerSave.json" '{"version":9,"chosenIdentifier":"local",'"$hero"',"currencies":{"Coins":1000},"rewards":[{"type":9,"kind1Shares":[120,NaN,-40,Infinity]},{"type":9,"kind1Shares":[80,1.7e308,1.7e308],"extraRewards":-7,"timerKind":99,"itemLines":[{"id":"card_a","count":-5}]}]}'
  frames=400 run -console rewards -console "later 60 claim chests" -console "later 120 rewards" -console "later 130 save"
  expect "Claims: 2 pending rewards granted, 0 left"
  lead="Player save: repaired on load: "
  count "$lead" 7
  expect "${lead}the reward 0 (type 9): a share in kind1Shares was NaN; it is dropped"
  expect "${lead}the reward 0 (type 9): a share in kind1Shares was -40; it is dropped"
  expect "${lead}the reward 0 (type 9): a share in kind1Shares was Infinity; it is dropped"
  expect "${lead}the reward 1 (type 9): a share in kind1Shares was 1.7E+308; it is dropped"
  expect "${lead}the reward 1 (type 9): extraRewards was -7; it is now 0"
  expect "${lead}the reward 1 (type 9): timerKind 99 names no timed effect; it is dropped"
  expect "${lead}the reward 1 (type 9): the item line card_a of count -5 and value 0 is dropped"
  before=$(grep "^Rewards: the player holds " "$work/out$n" | sed -n 1p)
  after=$(grep "^Rewards: the player holds " "$work/out$n" | sed -n 2p)
  case "$before" in "Rewards: the player holds 1000 coins, "*" and 2 pending") ;; *) echo "before the claim: $before"; fail=1 ;; esac
  # 120 + 80 + 1.7e308 once: the finite shares, paid once.
  echo "$after" | grep -qE "^Rewards: the player holds 1\.7E\+308 coins, .* and 0 pending$" || { echo "after the claim: $after"; fail=1; }
  [ "$(field 'len([x for x in r.get("rewards", []) if x.get("type") == 9])')" = 0 ] || { echo "a chest is still saved: $(field 'r.get("rewards")')"; fail=1; }
  field 'r["currencies"]["Coins"]' | grep -qE '^1\.7(0*)e\+308$' || { echo "the saved coins are $(field 'r["currencies"]["Coins"]')"; fail=1; }
  run
  count "$lead" 0
  ;;
away)
  run
  find_folder
  # A whole wall second before the player starts; its clock's offset is in whole seconds too:
  # the hour can read 3599.
  mark=$(( $(date +%s) - 3600 ))
  place "$folder/PlayerSave.json" '{"version":9,"chosenIdentifier":"local","awayMarkA":'"$mark"',"progressBudget":0,"levelRecord":{"highestFloor":7},'"$hero"'}'
  run -console "later 15 save"
  grep -qE "^Away time: (3599|3[67][0-9][0-9]) s of offline progress collected$" "$work/out$n" || { echo "the away hour was not collected"; fail=1; }
  [ "$(field 'r["progressBudget"]')" = 0 ] || { echo "the budget was not spent: $(field 'r["progressBudget"]')"; fail=1; }
  [ "$(field 'r["lastCollectTime"] > 0')" = True ] || { echo "no collection time in the save"; fail=1; }
  [ "$(field 'r["awayMarkA"] > '"$mark")" = True ] || { echo "the away mark did not move"; fail=1; }
  run -console "later 15 save"
  refuse "Away time: "
  [ "$(field 'r["progressBudget"]')" = 0 ] || { echo "the same hour was credited again: $(field 'r["progressBudget"]')"; fail=1; }
  ;;
modegap)
  # The record left a mode run an hour ago that the floor entry now ends: the hour
  # spent in it is the main game's, credited once.
  run
  find_folder
  mark=$(( $(date +%s) - 3600 ))
  place "$folder/PlayerSave.json" '{"version":9,"chosenIdentifier":"local","awayMarkB":'"$mark"',"progressBudget":0,"levelRecord":{"highestFloor":7},"modeState":{"runs":{"r1":{"id":"r1"}},"activeRunId":"r1"},'"$hero"'}'
  frames=400 run -console "later 5 enter 1" -console "later 120 save"
  # The game's clock runs on the virtual one from the wall second the player starts in, and
  # its offset against the time since boot is in whole seconds: the hour can read 3599.
  grep -qE "^Away time: (3599|3[67][0-9][0-9]) s since the last mode change credited to the main game$" "$work/out$n" \
    || { echo "the hour in the run was not credited to the main game"; fail=1; }
  count=$(grep -c "since the last mode change credited" "$work/out$n")
  [ "$count" -eq 1 ] || { echo "credited $count times"; fail=1; }
  [ "$(field 'r["awayMarkB"] > '"$mark")" = True ] || { echo "the mode change did not move the mark"; fail=1; }
  [ "$(field '3599 <= r["progressBudget"] < 3800')" = True ] || { echo "the budget does not hold the hour: $(field 'r["progressBudget"]')"; fail=1; }
  ;;
quit)
  # A floor in play, as for the save on a pause; no save word.
  frames=700 run -console "enter 1" -console "later 300 gain Coins 77"
  find_folder
  expect "Game: saving on quit"
  # The start-up's hosts made under another object raise no engine warning.
  refuse "DontDestroyOnLoad only work"
  [ -e "$folder/PlayerSave.json" ] || { echo "no save after the run"; fail=1; }
  [ "$(field 'int(r["currencies"]["Coins"]) >= 77')" = True ] || { echo "the run's coins are not in the save"; fail=1; }
  ;;
damaged)
  run
  find_folder
  printf 'this is not what the cipher wrote' > "$folder/PlayerSave.json"
  place "$folder/PlayerSave.backup.json" '{"version":9,"level":17,"chosenIdentifier":"local",'"$hero"'}'
  cp "$folder/PlayerSave.json" "$work/primary.before"
  cp "$folder/PlayerSave.backup.json" "$work/backup.before"
  run -console save
  expect "Player save: the backup save is used"
  expect "Saving the player: the unreadable file PlayerSave.json is kept as PlayerSave.json.damaged"
  cmp -s "$folder/PlayerSave.backup.json" "$work/backup.before" || { echo "the good backup was replaced"; fail=1; }
  cmp -s "$folder/PlayerSave.json.damaged" "$work/primary.before" || { echo "the damaged file was not kept beside the saves"; fail=1; }
  [ "$(field 'r["level"]')" = 17 ] || { echo "the new save is not the backup's record"; fail=1; }
  ;;
lock)
  run -console save
  find_folder
  cp "$folder/PlayerSave.json" "$work/primary.before"
  flock -n "$folder/PlayerSave.lock" -c "timeout 150 '$player' -batchmode -bundle '$work/bundle' -frames 100 -console 'gain Coins 5' -console save > '$work/out9' 2>&1" \
    || { echo "exit status $?"; fail=1; }
  n=9
  cat "$work/out9"
  count "Player save: another player is using the save folder; this one does not save: " 1
  expect "Saving the player: another player holds the save folder; nothing is written"
  cmp -s "$folder/PlayerSave.json" "$work/primary.before" || { echo "the second player wrote the save"; fail=1; }
  ;;
pipe)
  run
  find_folder
  place "$folder/PlayerSave.json" '{"version":9,"accountToken":"TOKEN-4711","characters":[]}'
  place "$folder/PlayerSave.backup.json" '{"version":9,"level":17,"chosenIdentifier":"local",'"$hero"'}'
  timeout 150 "$player" -batchmode -bundle "$work/bundle" -frames 100 2>&1 | cat > "$work/out9"
  n=9
  cat "$work/out9"
  grep -q '^Player save: the backup save is used$' "$work/out9" || { echo "the backup's line does not stand on a line of its own"; fail=1; }
  expect "PlayerSave.json\" holds no record with characters"
  refuse "TOKEN-4711"
  refuse '"characters":[]'
  ;;
relhome)
  rm -rf "$work/rel" && mkdir -p "$work/rel" || exit 2
  (cd "$work/rel" && ORVAN_HOME=relhome timeout 150 "$player" -batchmode -bundle "$work/bundle" -frames 100 -console "gain Coins 33" -console save > "$work/out1" 2>&1) \
    || { echo "run 1: exit status $?"; fail=1; }
  (cd "$work/rel" && ORVAN_HOME=relhome timeout 150 "$player" -batchmode -bundle "$work/bundle" -frames 100 > "$work/out2" 2>&1) \
    || { echo "run 2: exit status $?"; fail=1; }
  n=2
  cat "$work/out2"
  expect "Player save: the primary save is used"
  refuse "Player save: no save could be used"
  ;;
config)
  run
  find_folder
  place "$folder/GameConfig.json" '{"Version":99,"Label":"stored","Balance":{}}'
  run -console "later 10 save"
  expect "Game configuration: the stored copy, version 99, is refused: "
  expect "balance: ExponentialBase 0 is not above 0"
  expect "made current and stored"
  plain "$folder/GameConfig.json" | python3 -c "import json,sys; sys.exit(0 if json.load(sys.stdin)['Version'] != 99 else 1)" \
    || { echo "the refused copy is still stored"; fail=1; }
  ;;
startup)
  rm -rf "$work/assets" && cp -r "$assets" "$work/assets" || exit 2
  # A setting key on a modifier a companion's table row names: the builder reads the
  # tables one by one, so only the game's start-up finds the two do not go together.
  python3 - "$work/assets/Resources/Config/Modifiers.tsv" <<'EOF' || exit 2
import sys
p = sys.argv[1]
lines = open(p, encoding="utf-8").read().split("\n")
at = next(i for i, line in enumerate(lines) if line.startswith("Damage\t"))
cells = lines[at].split("\t")
cells += [""] * (17 - len(cells))
cells[16] = "NoSuchSetting"
lines[at] = "\t".join(cells)
open(p, "w", encoding="utf-8").write("\n".join(lines))
EOF
  "$databuild" --assets "$work/assets" --out "$work/broken" > "$work/databuild-broken.log" 2>&1 || { cat "$work/databuild-broken.log"; exit 1; }
  timeout 150 "$player" -batchmode -bundle "$work/broken" -frames 300 > "$work/out9" 2>&1
  status=$?
  n=9
  cat "$work/out9"
  [ "$status" -eq 3 ] || { echo "the player ended with status $status, not 3"; fail=1; }
  expect "Game start-up: the start-up cannot complete, so the game quits: "
  expect "Config/Companions: line 2: the configuration entry NoSuchSetting of modifier 1 is not available"
  refuse "Game start-up: the launch is complete"
  ;;
*) echo "unknown mode $mode"; exit 2 ;;
esac
exit $fail
