#!/bin/sh
# The rewarded-advertisement counts in the real program, on saves this script
# places under the build's key. The save's time lies an hour ahead of the clock,
# so the game's start-up reports a rewound clock, which the advertisement bridge
# the app bootstrap made hears. Floor 1 is entered by the console and the game sent
# to the background while it is in play, which saves:
#   a day that began long ago: kind 1 goes back to 0 (kind 2 kept) and the day
#   moves to today's midnight, as the next save shows;
#   a day that began at today's midnight: nothing changes.
#   player_ads_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
# Nothing here reads a frame, so the player runs without drawing (-batchmode), a tenth of
# the CPU under the sanitizers; the drawn floor and fight have player cases of their own.
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
sample_case cipher
# To the background and back twice: floor 1 is in play by the first time on an
# idle machine; a slow scene load may take longer.
cat > "$work/scenario.json" <<'EOF'
{ "events": [ { "frame": 260, "do": "resignActive" }, { "frame": 261, "do": "enterBackground" },
              { "frame": 270, "do": "enterForeground" }, { "frame": 271, "do": "becomeActive" },
              { "frame": 560, "do": "resignActive" }, { "frame": 561, "do": "enterBackground" },
              { "frame": 570, "do": "enterForeground" }, { "frame": 571, "do": "becomeActive" } ] }
EOF
fail=0
run() {
  n=$1
  timeout 150 "$player" -batchmode -bundle "$work/bundle" -frames 600 -console "enter 1" -scenario "$work/scenario.json" > "$work/out$n" 2>&1
  status=$?
  cat "$work/out$n"
  [ "$status" -eq 0 ] || { echo "run $n: exit status $status"; fail=1; }
  if grep -qE "Exception|Assertion failed|Script error" "$work/out$n"; then echo "run $n: an error on the way"; fail=1; fi
  grep -qF "Player save: the primary save is used" "$work/out$n" || { echo "run $n did not start on the save"; fail=1; }
  grep -qF "Floor entry: floor 1 is in play" "$work/out$n" || { echo "run $n: floor 1 was not in play"; fail=1; }
  # Saved by the pause: the game's own writing, not the placed text.
  saved '"adViewsKind1":[0-9]*' > /dev/null || { echo "run $n: the game did not save"; fail=1; }
}
# The template record with the given day start, counts 4 and 2, and a save time an hour ahead.
place() {
  folder=$(dirname "$(find "$work/home" -name GameConfig.json | head -n 1)")
  [ -d "$folder" ] || { echo "no persistent folder"; exit 1; }
  rm -f "$folder"/PlayerSave*.json
  ahead=$(( $(date -u +%s) + 3600 ))
  sed "s/^  \"version\": 9,/  \"version\": 9, \"savedTime\": $ahead, \"adDayStart\": $1, \"adViewsKind1\": 4, \"adViewsKind2\": 2,/" \
    "$assets/Resources/Config/PlayerTemplate.json" > "$work/save.json"
  grep -qF '"adDayStart"' "$work/save.json" || { echo "the template record changed its form"; exit 1; }
  openssl enc -aes-128-cbc -K "$key" -iv "$iv" -in "$work/save.json" -out "$folder/PlayerSave.json" || exit 2
}

# A first start makes the persistent folder the saves go to.
timeout 100 "$player" -batchmode -bundle "$work/bundle" -frames 30 > "$work/out0" 2>&1 || { cat "$work/out0"; echo "the first start failed"; exit 1; }

# A day that began a week ago.
before=$(( $(date -u +%s) / 86400 * 86400 ))
place $(( before - 7 * 86400 ))
run 1
after=$(( $(date -u +%s) / 86400 * 86400 ))
day=$(saved '"adDayStart":[-0-9]*' | cut -d: -f2)
[ "$day" = "$before" ] || [ "$day" = "$after" ] || { echo "run 1: saved day start ${day:-none}, today began at $before"; fail=1; }
[ "$(saved '"adViewsKind1":[0-9]*')" = '"adViewsKind1":0' ] || { echo "run 1: kind 1 was not reset: $(saved '"adViewsKind1":[0-9]*')"; fail=1; }
[ "$(saved '"adViewsKind2":[0-9]*')" = '"adViewsKind2":2' ] || { echo "run 1: kind 2 changed: $(saved '"adViewsKind2":[0-9]*')"; fail=1; }
grep -qF "Advertisements: the daily counts start again on $day" "$work/out1" || { echo "run 1: the reset was not logged"; fail=1; }

# A day that began at today's midnight: not yet over.
today=$(( $(date -u +%s) / 86400 * 86400 ))
place $today
run 2
[ "$(saved '"adDayStart":[-0-9]*')" = "\"adDayStart\":$today" ] || { echo "run 2: day start moved: $(saved '"adDayStart":[-0-9]*')"; fail=1; }
[ "$(saved '"adViewsKind1":[0-9]*')" = '"adViewsKind1":4' ] || { echo "run 2: kind 1 changed: $(saved '"adViewsKind1":[0-9]*')"; fail=1; }
if grep -qF "Advertisements: the daily counts start again" "$work/out2"; then echo "run 2: a reset within the day"; fail=1; fi
exit $fail
