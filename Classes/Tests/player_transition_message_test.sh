#!/bin/sh
# A server message answered during a floor transition, in the real program
# against the stand-in game server (game_server_fixture.py), which serves one
# message ("Welcome back", a web and a settings action) for the floor's end.
# The assets are the sample's with floor 2 moved to the Caverns, so floor 1
# goes on to floor 2 through the loading window. "enter 1" fights floor 1 to
# its end; taps close its ceremonies. The message waits while the floor's end
# holds the screen, the transition ends (floor 2 in play, input on), and then
# the message is on top in window 27, its title read; a tap on its settings
# action opens the settings (window 9), so input answers.
#   player_transition_message_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
need_data_builder
need_python3
need_cipher
fresh_home
area_change_server_bundle --seconds 300 --events-fail 0
fail=0
python3 - "$assets/Resources/Config/PlayerTemplate.json" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
save["floorIndex"] = 1
print(json.dumps(save))
PY
# The settings action's centre in window points at the default screen, as the message case finds it
# from its frame (the banner is 4:1); a miss leaves the window on top and fails the last line.
sx=214.96 sy=322.57
python3 - "$work" "$SCREEN_W" "$SCREEN_H" "$sx" "$sy" <<'PY' || exit 2
import json, sys
work, W, H, sx, sy = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
# Taps in the upper left once the floor is cleared close its ceremonies (beside the message's buttons).
events = []
for i, frame in enumerate(range(40, 2440, 40)):
    events += [{"after": "Tutorial runner: floor 1 is cleared", "frame": frame, "do": "touchBegan", "id": 10 + i, "x": W / 4, "y": H / 4},
               {"after": "Tutorial runner: floor 1 is cleared", "frame": frame + 2, "do": "touchEnded", "id": 10 + i, "x": W / 4, "y": H / 4}]
events += [{"after": "with 2 actions (Read, Settings)", "frame": 90, "do": "touchBegan", "id": 1, "x": sx, "y": sy},
           {"after": "with 2 actions (Read, Settings)", "frame": 92, "do": "touchEnded", "id": 1, "x": sx, "y": sy},
           {"after": "Messages: msg/7 SecondAction reported", "frame": 60, "do": "terminate"}]
json.dump({"events": events}, open(work + "/taps.json", "w"))
PY
run_on_placed_save 1 -batchmode -bundle "$work/bundle" $screen_args -frames 12000 -console "enter 1" -scenario "$work/taps.json" \
  -console "when Message window: 'Welcome back' then later 30 menu state" -console "when Message window: action then later 60 menu state"
grep -q "Tutorial runner: .* failed" "$work/out1" && { grep "Tutorial runner: .* failed" "$work/out1"; echo "run 1: a routine failed"; fail=1; }
# In order: the answer queued and held by the floor's end, the transition over, then the window on top and the tap's settings.
got=$(grep -o '^Messages: msg/7 queued.*\|^Messages: 1 wait for the sequence holding the screen to end\|^Tutorial runner: floor 2 is in play after the transition\|^Message window: .*\|^Menus: top .*' "$work/out1" | tr '\n' '|')
want="Messages: msg/7 queued with its banner|Messages: 1 wait for the sequence holding the screen to end|Tutorial runner: floor 2 is in play after the transition|Message window: 'Welcome back' with 2 actions (Read, Settings), a banner, height 225|Menus: top 27 content 54 busy false|Message window: action 2 taken|Menus: top 9 content 47 busy false|"
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }
[ "$fail" -eq 0 ] || tail -30 "$work/out1"
exit $fail
