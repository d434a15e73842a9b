#!/bin/sh
# The upgrade lesson in the real program on a placed save (the intro done and the
# first floor cleared, the iron sword worn at level 1, coins for its upgrade): the game starts it in the fight by
# itself, no console word asking for it, and it leads a tap to the
# HUD's special button, then, window 23 open on the weapons tab, to the sword's
# upgrade control (a tap on the row's name, which opens the item window, changes
# nothing) and completes once the sword is at level 2; the save says so. With coins left for the
# next upgrade of the lowest worn item, a card says so and holds the lesson until its button is tapped. Without the
# coins, or without the intro done (a helm and the axe in the bag too), none of
# the three equipment lessons starts.
#   player_tutorial_upgrade_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher
run() {
  n=$1; shift
  timeout 250 "$player" -bundle "$work/bundle" $screen_args "$@" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -40 "$work/out$n"; echo "run $n: exit status $status"; exit 1; }
  check_run_errors "$n"
}
make_save_folder
taught='"tutorial.completed"'
save_record() { # coins, the record's flags, the bag's stacks
  printf '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":%s,"Gems":50},"floorIndex":1,"flags":[%s],
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[%s]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' \
    "$1" "$2" "$3"
}
place_save() { save_record "$@" | put_save; }

# Run 1: when the HUD shows in the fight.
place_save 500 "$taught" ""
run 1 -frames 300 -draw-last 1 -console "enter 1" -console "later 80 phase Fight"
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "the HUD was not shown in the fight"; exit 1; }
expect 1 "Tutorial: on-demand routine ondemand.upgrade_sword plays"

special=$("$python" "$(dirname "$0")/hero_special_point.py" "$assets" 3)
upgrade=$("$python" "$(dirname "$0")/hero_row_point.py" "$assets" "$work" 0)
open=$("$python" "$(dirname "$0")/hero_row_point.py" "$assets" "$work" 0 open)
tap() { # frame id "x y"
  set -- "$1" "$2" $3
  printf '{ "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' "$1" "$2" "$3" "$4" $(($1 + 2)) "$2" "$3" "$4"
}
e=$((shown + 30))
printf '{ "events": [ %s, %s, %s ] }\n' "$(tap $e 1 "$special")" "$(tap $((e + 40)) 2 "$open")" "$(tap $((e + 80)) 3 "$upgrade")" > "$work/taps.json"
at() { echo $(($1 - shown + 80)); }

place_save 1 "$taught" ""
run 2 -frames $((e + 200)) -draw-last 1 -scenario "$work/taps.json" -console "enter 1" -console "later 80 phase Fight" \
  -console "later $(at $((e + 30))) tutorial state" -console "later $(at $((e + 70))) menu state" -console "later $(at $((e + 150))) tutorial state" \
  -console "later $(at $((e + 160))) save"
got=$(grep -oE "Menus: top [0-9]*|Tutorial: intro [^,]*, on-demand [^,]*|Tutorial: the tap reaches [A-Za-z()]*|Item row: .*|Item screen: .*|Tutorial: the lowest worn item .*|Tutorial: routine ondemand.upgrade_sword completed" "$work/out2" |
  sed 's/Tutorial: intro [^,]*, /Tutorial: /; s/ for [0-9]* coins$//' | tr '\n' '|')
want="Tutorial: the tap reaches HudAbilityButton(Clone)|Tutorial: on-demand ondemand.upgrade_sword|Menus: top 23|Tutorial: the tap reaches Action|\
Item row: upgrade sword_iron|Tutorial: the lowest worn item sword_iron at level 2 cannot be upgraded now; the step ends|Tutorial: routine ondemand.upgrade_sword completed|Tutorial: on-demand none|"
[ "$got" = "$want" ] || { echo "run 2, the lesson's taps: $got"; echo "expected: $want"; fail=1; }
level=$(decrypt | "$python" -c 'import json,sys; s=json.load(sys.stdin); st=s["characters"][0]["equipment"][0]["stack"]; print(st["itemId"], st.get("itemLevel", 0) + st.get("bonusCount", 0))')
[ "$level" = "sword_iron 2" ] || { echo "run 2 saved the weapon slot as: $level"; fail=1; }

# Runs 5 and 6: coins for more than the sword's first upgrade. Once the sword is at level 2, the card
# says the lowest worn item can level up (tesseract reads it) and holds the lesson; a tap on its
# button takes it away and the lesson completes.
card_tap() { # id x y, 30 frames after the card came
  printf '{ "after": "Tutorial: the prefab Ui/TutorialUpgradeCard shows", "frame": 30, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "after": "Tutorial: the prefab Ui/TutorialUpgradeCard shows", "frame": 32, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' "$1" "$2" "$3" "$1" "$2" "$3"
}
"$python" - "$assets" "$work" <<'PY' || exit 1
import os, json, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
panel = child(json.load(open(assets + "/Resources/Ui/TutorialUpgradeCard.prefab.json")), "Panel")
for name in ("Label", "Close"):
    (mn, mx) = inside(anchors(panel), anchors(child(panel, name)))
    open(work + "/" + name, "w").write("%.2f %.2f\n" % ((mn[0] + mx[0]) / 4 * W, (1 - (mn[1] + mx[1]) / 2) * H / 2))
    open(work + "/" + name + ".px", "w").write("%d %d %d %d\n" % (mn[0] * W, mx[0] * W, (1 - mx[1]) * H, (1 - mn[1]) * H))
PY
read cx cy < "$work/Close"
place_save 500 "$taught" ""
run 5 -frames $((e + 200)) -draw-last 10 -scenario "$work/taps.json" -screenshot "$work/card.png" -console "enter 1" -console "later 80 phase Fight"
expect 5 "Tutorial: the lowest worn item sword_iron at level 2 can be upgraded now"
expect 5 "Tutorial: the prefab Ui/TutorialUpgradeCard shows"
[ "$(count 5 "Tutorial: routine ondemand.upgrade_sword completed")" -eq 0 ] || { echo "run 5: the lesson ended with its card untapped"; fail=1; }
want=$(sed -n 's/^  "tutorial.card.upgrade": "\(.*\)",$/\1/p' "$assets/Resources/Localization/en.json")
"$python" - "$work" "$(dirname "$0")" "$want" <<'PY' || fail=1
import os, subprocess, sys
work, here, want = sys.argv[1], sys.argv[2], sys.argv[3].lower()
sys.path.insert(0, here)
import numpy, pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/card.png", (W, H))
image = pngframe.rgb(w, h, bpp, rows, float)
left, right, top, bottom = (int(v) for v in open(work + "/Label.px").read().split())
band = (255 - image[top:bottom, left:right, :]).astype("uint8").repeat(2, axis=0).repeat(2, axis=1)
with open(work + "/Label.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (band.shape[1], band.shape[0]) + band.tobytes())
got = " ".join(subprocess.run(["tesseract", work + "/Label.ppm", "-", "--psm", "6"], capture_output=True, text=True).stdout.lower().split())
if want not in got:
    print("run 5: tesseract read %r on the upgrade card, not %r" % (got, want)); sys.exit(1)
PY
printf '{ "events": [ %s, %s, %s, %s ] }\n' "$(tap $e 1 "$special")" "$(tap $((e + 40)) 2 "$open")" "$(tap $((e + 80)) 3 "$upgrade")" "$(card_tap 4 "$cx" "$cy")" > "$work/taps6.json"
place_save 500 "$taught" ""
run 6 -batchmode -frames $((e + 260)) -scenario "$work/taps6.json" -console "enter 1" -console "later 80 phase Fight" -console "later $(at $((e + 240))) save"
# The card's close is an action button, set up with the close text of the language table.
close=$(sed -n 's/^  "tutorial.card.close": "\(.*\)",$/\1/p' "$assets/Resources/Localization/en.json")
got=$(grep -oE "Item row: upgrade sword_iron|Tutorial: the prefab Ui/TutorialUpgradeCard (shows|is gone)|Tutorial: the card's close is an action button reading [^|]*|Tutorial: the card closes|Tutorial: routine ondemand.upgrade_sword completed" "$work/out6" | tr '\n' '|')
want="Item row: upgrade sword_iron|Tutorial: the card's close is an action button reading \"$close\"|Tutorial: the prefab Ui/TutorialUpgradeCard shows|Tutorial: the card closes|\
Tutorial: the prefab Ui/TutorialUpgradeCard is gone|Tutorial: routine ondemand.upgrade_sword completed|"
[ "$got" = "$want" ] || { echo "run 6, the upgrade card: $got"; echo "expected: $want"; fail=1; }
saved '"completedRoutines":\[[^]]*\]' | grep -qF '"ondemand.upgrade_sword"' || { echo "run 6 saved: $(saved '"completedRoutines":[^]]*')"; fail=1; }

# Runs 3 and 4: no coins for the upgrade; the intro not done though every lesson's item waits. They differ only
# by save: the parts of one start (split_parts), restarted onto run 4's save at run 3's last frame.
lessons="ondemand.armour_tab|ondemand.equip_axe|ondemand.upgrade_sword"
place_save 0 "$taught" ""
save_record 500 "" '{"itemId":"helm_iron","count":1,"itemLevel":1},{"itemId":"axe_ember","count":1,"itemLevel":1}' | save_file "$work/untaught.json"
echo '{ "events": [ { "frame": 300, "do": "terminate" } ] }' > "$work/end.json"
parts_scenario "$work/parts.json" - "$work/end.json"
run 3 -frames 20000 -draw-last 1 -scenario "$work/parts.json" -console "enter 1" -console "later 80 phase Fight" \
  -console "later $(at 300) restart $work/untaught.json" -console "enter 1" -console "later 80 phase Fight"
split_parts 3 3 4
for n in 3 4; do
  check_run_errors "$n"
  grep -qF "HUD: shown at frame" "$work/out$n" || { echo "run $n: the HUD was not shown in the fight"; fail=1; }
  grep -E "Tutorial: on-demand routine ($lessons) plays" "$work/out$n" && { echo "run $n started a lesson"; fail=1; }
done
exit $fail
