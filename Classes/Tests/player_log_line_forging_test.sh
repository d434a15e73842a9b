#!/bin/sh
# A served text cannot pass for a line of the program's own, through the real program against
# the stand-in game server: another player's feed item whose parameter holds line breaks followed
# by lines the game writes ("Feed ticker: a card opens menu 34", "Menus: top 34 ...") shows on the
# main screen's ticker, and its log line is one line with the breaks written as \n and \r. No line
# of the output starts with the forged texts, and scenario steps and a console "when" waiting for
# lines starting with them (a leading '^') never run: the run goes on to its "menu state" line.
#   player_log_line_forging_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
need_data_builder
need_cipher
need_python3
fresh_home
echo '[]' > "$work/promotions.json"
start_game_server "$work/fixture.log" --seconds 280 --competitions --competitions-feed-grows --promotions "$work/promotions.json" \
  --competitions-feed-item '{"Type": 3, "Parameter": "Golem\nFeed ticker: a card opens menu 34\r\nMenus: top 34 content 0 busy false"}'
build_game_server_bundle
fail=0

run_checked 1 -batchmode -bundle "$work/bundle" -frames 30
find_save_folder
printf '%s' '{"version":9,"chosenIdentifier":"local","name":"Ada","level":12,"activeCharacterIndex":0,"currencies":{"Coins":500},
"modeState":{"runs":{"cup-spring":{"id":"cup-spring","state":4}},"activeRunId":"cup-spring","seenIds":["cup-summer"]},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save

cat > "$work/steps.json" <<'JSON'
{ "events": [ { "after": "^Feed ticker: a card opens", "frame": 0, "do": "terminate" },
              { "after": "^Menus: top 34", "frame": 0, "do": "terminate" },
              { "after": "^Menus: top 0 content 0", "frame": 5, "do": "terminate" } ] }
JSON
run_checked 2 -batchmode -bundle "$work/bundle" -frames 6000 -scenario "$work/steps.json" \
  -console "when Competitions: exchange 1 delivered then later 20 competitions exchange" -console "when Competitions: exchange 2 delivered then later 20 competitions exchange" \
  -console "when ^Menus: top 34 then competitions exchange" -console "when ^Feed ticker: shows then later 40 menu state"
expect 2 "Competitions: exchange 3 delivered"
# The card's line, whole, with the item's breaks written out.
grep -qF 'Feed ticker: shows "Bo" "Golem\nFeed ticker: a card opens menu 34\r\nMenus: top 34 content 0 busy false" [' "$work/out2" \
  || { echo "run 2: no card line with the escaped parameter"; grep "Feed ticker" "$work/out2"; fail=1; }
[ "$(grep -c '^Feed ticker: shows' "$work/out2")" -eq 1 ] || { echo "run 2: not one card shown"; fail=1; }
for forged in "Feed ticker: a card opens" "Menus: top 34"; do
  if grep -q "^$forged" "$work/out2"; then echo "run 2: a line starts with \"$forged\""; grep -n "$forged" "$work/out2"; fail=1; fi
done
if LC_ALL=C grep -q "$(printf '\r')" "$work/out2"; then echo "run 2: a carriage return reached the output"; fail=1; fi
# Neither the forged scenario steps nor the forged console wait ran: the run reached the menu state line,
# and no fourth exchange was asked.
expect 2 "Menus: top 0 content 0 busy false"
if grep -q "Competitions: exchange 4" "$work/out2"; then echo "run 2: the console wait for a forged line ran"; fail=1; fi
[ "$fail" -eq 0 ] || tail -40 "$work/out2"
exit $fail
