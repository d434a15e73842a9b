#!/bin/sh
# The one-time reward for connecting a social account, through the real program:
# on floor 1 in play the connect window (window 28, content 50) is opened and its
# confirm tapped; the stand-in connection connects, the connect reward hears the
# log-in and pays the balance's amount of currency kind 2 once. A second run on the
# same home connects again and is paid nothing: the record keeps that it was paid.
# A failed log-in pays nothing either.
#   player_social_reward_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case
# The confirm button of the connect window, from the prefabs.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
w28, c50 = load("Window28"), load("Content50")
panel = child(w28, "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
buttons = inside(area, anchors(child(c50, "Buttons")))
(a, b) = inside(buttons, anchors(child(child(c50, "Buttons"), "Confirm")))
open(work + "/connect-point", "w").write("%.2f %.2f\n" % ((a[0] + b[0]) / 2 * W / 2, (1 - (a[1] + b[1]) / 2) * H / 2))
PY
read qx qy < "$work/connect-point"
printf '{ "events": [ { "frame": 500, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 502, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$qx" "$qy" "$qx" "$qy" > "$work/connect.json"
amount=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["Balance"]["SocialInt1"])' "$assets/Resources/Config/GameConfig9.json")
connect() {
  run_checked "$1" -batchmode -bundle "$work/bundle" $screen_args -frames 700 -scenario "$work/connect.json" -console "fight" -console "enter 1" -console "later 80 phase Fight" \
    -console "later 120 menu open 28 50" -console "later 400 menu state" ${2:+-console "$2"}
}

connect 1
grep -q "^Social: the log-in from .* connected$" "$work/out1" || { grep "^Social\|^Menus: top" "$work/out1"; echo "run 1: the confirm did not connect"; fail=1; }
[ "$(grep -c "^Social connect reward: " "$work/out1")" -eq 1 ] || { echo "run 1: the connect was not rewarded once"; fail=1; }
grep -qxF "Social connect reward: $amount of currency kind 2 for the connected account" "$work/out1" || { echo "run 1: not the balance's $amount"; fail=1; }
# The amount reaches the player's gems (the fight's log shows each currency change, 37).
grep -A40 "^Social connect reward: " "$work/out1" | grep -qxF "Fight: event 37, Gems $amount asked, $amount applied" || { echo "run 1: the gems were not paid"; fail=1; }
connect 2
grep -q "^Social: the log-in from .* connected$" "$work/out2" || { echo "run 2: the confirm did not connect"; fail=1; }
grep -q "^Social connect reward: " "$work/out2" && { echo "run 2: the record was paid a second time"; fail=1; }
mkdir -p "$work/home3" || exit 2
ORVAN_HOME="$work/home3"
connect 3 "later 110 social login fails"
grep -q "^Social: the log-in from .* failed$" "$work/out3" || { echo "run 3: the log-in did not fail"; fail=1; }
grep -q "^Social connect reward: " "$work/out3" && { echo "run 3: a failed log-in was paid"; fail=1; }
[ "$fail" -eq 0 ] || grep -E "^Social|^Menus: top|^Console: " "$work/out1"
exit $fail
