#!/bin/sh
# The equip lesson in the real program, on a placed save (the intro done and the first
# floor cleared, the iron sword worn, the ember axe in the bag): the game starts it in the fight by itself,
# no console word asking for it, and it leads
# taps to the HUD's special button, the axe's row in window 23, the equip button of
# the item window (27) and window 23's close button. A tap on the row's own equip
# control meanwhile changes nothing. The axe is worn at the end and the save says so;
# tesseract reads the first hint on the frame.
#   player_tutorial_equip_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
run() {
  n=$1; shift
  timeout 250 "$player" -bundle "$work/bundle" $screen_args "$@" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -40 "$work/out$n"; echo "run $n: exit status $status"; exit 1; }
  check_run_errors "$n"
}
make_save_folder
place_save() {
  printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":0,"Gems":50,"Souls":100},
"floorIndex":1,"flags":["tutorial.completed"],"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],
"items":{"stacks":[{"itemId":"axe_ember","count":1,"itemLevel":5,"equipped":true}]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' |
    put_save
}

# Run 1: when the HUD shows in the fight.
place_save
run 1 -frames 300 -draw-last 1 -console "enter 1" -console "later 80 phase Fight"
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "the HUD was not shown in the fight"; exit 1; }
expect 1 "Tutorial: on-demand routine ondemand.equip_axe plays"
expect 1 "Tutorial: the learning popup reads \"$(sed -n 's/^  "tutorial.hint.gear": "\(.*\)",$/\1/p' "$assets/Resources/Localization/en.json")\""

special=$("$python" "$(dirname "$0")/hero_special_point.py" "$assets" 3)
open=$("$python" "$(dirname "$0")/hero_row_point.py" "$assets" "$work" 1 open)
rowequip=$("$python" "$(dirname "$0")/hero_row_point.py" "$assets" "$work" 1)
equip=$("$python" "$(dirname "$0")/item_screen_point.py" "$assets" Buttons/Equip)
close=$("$python" - "$assets" <<'PY'
import os, json, sys
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
panel = child(json.load(open(sys.argv[1] + "/Resources/Menus/Window23.prefab.json")), "Panel")
(mn, mx) = inside(anchors(panel), anchors(child(panel, "Close")))
print("%.2f %.2f" % ((mn[0] + mx[0]) / 2 * W / 2, (1 - (mn[1] + mx[1]) / 2) * H / 2))
PY
)
tap() { # frame id "x y"
  set -- "$1" "$2" $3
  printf '{ "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' "$1" "$2" "$3" "$4" $(($1 + 2)) "$2" "$3" "$4"
}
e=$((shown + 30))
printf '{ "events": [ %s, %s, %s, %s, %s ] }\n' "$(tap $e 1 "$special")" "$(tap $((e + 40)) 2 "$rowequip")" "$(tap $((e + 70)) 3 "$open")" \
  "$(tap $((e + 150)) 4 "$equip")" "$(tap $((e + 230)) 5 "$close")" > "$work/taps.json"
# The console's "later" counts from the console's start, 80 frames before the fight's.
at() { echo $(($1 - shown + 80)); }

# Run 2: the taps, the windows on top between them, and the save at the end.
place_save
run 2 -frames $((e + 320)) -draw-last 1 -scenario "$work/taps.json" -console "enter 1" -console "later 80 phase Fight" \
  -console "later $(at $((e + 60))) menu state" -console "later $(at $((e + 130))) menu state" -console "later $(at $((e + 210))) menu state" \
  -console "later $(at $((e + 300))) menu state" -console "later $(at $((e + 305))) save"
got=$(grep -oE "Menus: top [0-9]*|Tutorial: the tap reaches [A-Za-z()]*|Item row: .*|Item screen: equip .*|Tutorial: (axe_ember is worn|routine ondemand.equip_axe completed)" "$work/out2" | tr '\n' '|')
want="Tutorial: the tap reaches HudAbilityButton(Clone)|Menus: top 23|Tutorial: the tap reaches Open|Menus: top 27|Tutorial: the tap reaches Equip|\
Item screen: equip axe_ember|Menus: top 23|Tutorial: the tap reaches Close|Tutorial: axe_ember is worn|Tutorial: routine ondemand.equip_axe completed|Menus: top 0|"
[ "$got" = "$want" ] || { echo "run 2, the lesson's taps: $got"; echo "expected: $want"; fail=1; }
worn=$(decrypt | "$python" -c 'import json,sys; s=json.load(sys.stdin); print(s["characters"][0]["equipment"][0]["stack"]["itemId"])')
[ "$worn" = "axe_ember" ] || { echo "run 2 saved $worn in the weapon slot"; fail=1; }

# The first hint under the spotlight, shot before the first tap.
place_save
run 3 -frames $((e - 5)) -draw-last 10 -screenshot "$work/hint.png" -console "enter 1" -console "later 80 phase Fight"
"$python" - "$work" "$(dirname "$0")" <<'PY' || fail=1
import os, sys, subprocess
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import numpy, pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/hint.png", (W, H))
frame = pngframe.rgb(w, h, bpp, rows, numpy.uint8)
# The bubble above the ability bar spans most of the screen's width.
band = 255 - frame[int(H * 0.62):int(H * 0.76), int(W * 0.12):int(W * 0.88), :]
band = band.repeat(2, axis=0).repeat(2, axis=1)
with open(work + "/hint.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (band.shape[1], band.shape[0]) + band.tobytes())
text = subprocess.run(["tesseract", work + "/hint.ppm", "-", "--psm", "7"], capture_output=True, text=True).stdout
if "gear" not in text.lower():
    print("tesseract read no hint:", repr(text)); sys.exit(1)
PY
exit $fail
