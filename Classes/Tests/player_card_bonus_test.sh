#!/bin/sh
# The take-all's bonus during a boss hunt run, through the real program on a placed save (level 5,
# 100 gems, an active run of the catalogue's event), against the stand-in game server (a video
# counts as ready only with the session synchronised; the scenario reports one available). The
# card table ships with the bonus switched off and the shuffled cards; this case builds its own
# bundles with the switch on and the take-all variant, the shipped cap and cooldown in the first
# and a cap of 1 without cooldown in the second. Each run buys one unit in the shop's event tab
# (window points from the prefabs' anchors), takes the left card and reads the take-all's look:
#   - bundle 1: run 1 offers the bonus (window 24 opens and asks for the video, which starts and is
#     closed before its reward, so nothing is granted; the offer counted and stamped in the save); run 2, on that save, is within the cooldown: the price look, saying so; the save's
#     last offer moved back past the cooldown, run 3 offers the bonus again (2 offered);
#   - bundle 2: run 4 offers the bonus; run 5, on that save, has reached the cap: the price look.
#   player_card_bonus_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
. "$(dirname "$0")/player_event_page.sh"
need_data_builder
need_cipher
need_python3
fresh_home
# The competitions are served: a refused exchange would drop the session's sync, and the video
# gate of a take-all shown before the next sync would be closed.
start_game_server "$work/fixture.log" --seconds 280 --competitions
fail=0
# Bundle N: the assets with the stand-in server's address and the card table's bonus on, shuffle off,
# and the cap and cooldown given (the shipped ones when empty).
bundle() {
  rm -rf "$work/assets" && cp -R "$assets" "$work/assets" || exit 2
  "$python" - "$work/assets/Resources" "$port" "$2" "$3" <<'PY' || exit 2
import json, sys
root, port, cap, cooldown = sys.argv[1:5]
services = json.load(open(root + "/Config/ServiceSettings.json"))
services["LiveApiUrl"] = "http://127.0.0.1:%s/" % port
services["GameServer"] = {"LiveBaseUrl": "http://127.0.0.1:%s/msg/live/" % port, "TestBaseUrl": "http://127.0.0.1:%s/msg/testing/" % port, "GamePath": "orvan"}
json.dump(services, open(root + "/Config/ServiceSettings.json", "w"))
table = json.load(open(root + "/Config/CardOffers.json"))
table["bonusOffers"] = True
table["shuffle"] = False
if cap: table["bonusCap"] = int(cap)
if cooldown: table["bonusCooldownMinutes"] = int(cooldown)
json.dump(table, open(root + "/Config/CardOffers.json", "w"), indent=1)
PY
  "$databuild" --assets "$work/assets" --out "$work/bundle$1" > "$work/databuild$1.log" 2>&1 || { cat "$work/databuild$1.log"; echo "the data build failed"; exit 1; }
}
bundle 1 "" ""
bundle 2 1 0
cap=$("$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["bonusCap"])' "$assets/Resources/Config/CardOffers.json")
cooldown=$("$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["bonusCooldownMinutes"])' "$assets/Resources/Config/CardOffers.json")
event=$("$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["entries"][0]["key"])' "$assets/Resources/Config/EventCatalog.json")
make_save_folder "$work/bundle1"
place() { place_event_run "$event"; }
# The run record in the save (the primary one, or the file $1): bonus offers and the last offer's time.
offered() { decrypt "$@" | "$python" -c 'import json, sys; r = json.load(sys.stdin)["modeState"]["runs"][sys.argv[1]]; print(r.get("bonusOffers", 0), r.get("lastBonusTime", 0))' "$event"; }

"$python" -c 'import sys; from eventpage import write_card_offer_points; write_card_offer_points(sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5])' \
  "$assets" "$work" "$W" "$H" TakeAll || exit 1
read_card_offer_points
video='{ "frame": 150, "do": "pluginMessage", "object": "AdMediationEvents", "method": "OnAvailabilityChanged", "text": "true" }'
# The mediation's messages once window 24 asked for the video (its show comes 1 s later): started, closed early.
said() { printf '{ "after": "Reward popup: the video is ready; the operation is requested", "frame": %s, "do": "pluginMessage", "object": "AdMediationEvents", "method": "%s", "text": "" }' "$1" "$2"; }
video="$video, $(said 80 OnVideoStarted), $(said 120 OnVideoClosed)"
printf '{ "events": [ %s, %s, %s, %s, %s, %s, %s ] }\n' "$video" "$(drag_after "HUD: shown at frame" 200 1 "$fx" "$fy" "$tx")" \
  "$(tap_after "Shop: a drag from the right edge brings in window 34" 30 2 "$bx" "$by")" \
  "$(tap_after "Shop: the event page shows the event $event" 20 3 "$ox" "$oy")" \
  "$(tap_after "Purchase dialog: the event $event, " 20 4 "$rx" "$ry")" \
  "$(tap_after "Cards: face down in the centre, left, right" 20 5 "$lx" "$ly")" \
  "$(tap_after "Cards: take-all bonus" 30 6 "$kx" "$ky")" > "$work/taps.json"
play() { # run bundle
  run_on_placed_save "$1" -bundle "$work/bundle$2" $screen_args -batchmode -frames 1400 -scenario "$work/taps.json" -console "enter 1" \
    -console "later 80 phase Fight" -console "later 1350 menu state"
  grep -E "^(Cards: (take-all|picked)|Reward popup|Menus: top)" "$work/out$1"
}
# Runs N and N+1 on bundle B as the two parts of one start (split_parts): run N's save, as quitting
# stores it, is kept in $work/keptN.json and loaded back for run N+1, whose 1400 refreshes end the start.
"$python" - "$work/taps.json" "$work/taps-end.json" <<'PY' || exit 2
import json, sys
scenario = json.load(open(sys.argv[1]))
scenario["events"].append({"frame": 1400, "do": "terminate"})
json.dump(scenario, open(sys.argv[2], "w"))
PY
parts_scenario "$work/pair.json" "$work/taps.json" "$work/taps-end.json"
play_pair() { # N bundle
  run_on_placed_save "$1" -bundle "$work/bundle$2" $screen_args -batchmode -frames 20000 -scenario "$work/pair.json" -console "enter 1" \
    -console "later 80 phase Fight" -console "later 1350 menu state" -console "later 1352 restart - $work/kept$1.json" \
    -console "enter 1" -console "later 80 phase Fight" -console "later 1350 menu state"
  split_parts "$1" "$1" $(($1 + 1))
  for n in "$1" $(($1 + 1)); do
    grep -E "^(Cards: (take-all|picked)|Reward popup|Menus: top)" "$work/out$n"
    check_run_errors "$n"
  done
}
# The take-all's look of run N: the bonus, opening window 24, counted and stamped (in the save $3 where given); or the price, with why.
bonus_run() {
  expect "$1" "Cards: take-all bonus"
  expect "$1" "Cards: take-all through the bonus popup"
  # Window 24 asks for the video, which is closed before its reward: one failed result, nothing more is taken.
  expect "$1" "Reward popup: the video is ready; the operation is requested (kind 4)"
  expect "$1" "Reward popup: result 0 success false"
  expect "$1" "Cards: the bonus popup closed, nothing more taken"
  got=$(offered ${3:+"$3"})
  [ "${got% *}" = "$2" ] && [ "${got#* }" -gt 0 ] || { echo "run $1: the save holds '$got' offers and time, not $2 offered and stamped"; fail=1; }
}
price_run() {
  expect "$1" "Cards: take-all for 20 gems; no bonus: $2"
  grep -q "^Cards: take-all bonus" "$work/out$1" && { echo "run $1: the bonus was offered"; fail=1; }
  grep -q "^Reward popup: " "$work/out$1" && { echo "run $1: window 24 opened"; fail=1; }
  [ "$(offered | cut -d' ' -f1)" = "$3" ] || { echo "run $1: the offer was counted"; fail=1; }
}

place
play_pair 1 1
bonus_run 1 1 "$work/kept1.json"
price_run 2 "within the run's cooldown of $cooldown minutes" 1
# The last offer moved back past the cooldown: the bonus again.
decrypt > "$work/save2.json"
"$python" -c 'import json, sys
s = json.load(open(sys.argv[1])); r = s["modeState"]["runs"][sys.argv[2]]
r["lastBonusTime"] -= int(sys.argv[3]) * 60 + 1
print(json.dumps(s))' "$work/save2.json" "$event" "$cooldown" | put_save
play 3 1
bonus_run 3 2
[ "$cap" -gt 2 ] || { echo "the shipped cap of $cap leaves no third offer"; fail=1; }

place
play_pair 4 2
bonus_run 4 1 "$work/kept4.json"
price_run 5 "the run's cap of 1 reached" 1
exit $fail
