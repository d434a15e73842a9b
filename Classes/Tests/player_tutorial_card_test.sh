#!/bin/sh
# The lesson card in the real program on the sample bundle: on a placed save of a player who has
# reached floor 4 (the earlier lessons done), the fight starts the floor-card lesson by itself. It
# shows its card: nothing else is on top (menu state top 0), tesseract reads the card's text and
# its button, and a tap on the card's text shakes it and leaves it there. A tap on its button takes the card
# away, the lesson completes and the save lists it; a tap then reaches the interface again. A player
# of level 1 is not shown the card. On floor 3 with keys enough for the first product the keys
# lesson shows its card (tesseract reads it) until its button is tapped; without them it does not.
#   player_tutorial_card_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
# Every run draws only its last 10 refreshes: no frame but a run's last is read.
run() {
  n=$1; shift
  timeout 250 "$player" -bundle "$work/bundle" $screen_args -draw-last 10 "$@" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -40 "$work/out$n"; echo "run $n: exit status $status"; exit 1; }
  grep -qF "Player save: the primary save is used" "$work/out$n" || { echo "run $n did not start on the placed save"; fail=1; }
  check_run_errors "$n"
}
lines() { n=$1; shift; grep -oE "$@" "$work/out$n" | tr '\n' '|'; }
text() { sed -n "s/^  \"$1\": \"\(.*\)\",\$/\1/p" "$assets/Resources/Localization/en.json"; }
done_before='"intro.first_floor","ondemand.golem_warning","ondemand.armour_tab","ondemand.equip_axe","ondemand.upgrade_sword","ondemand.reward_gift","ondemand.base_screen"'
place() { # [LEVEL [FLOOR_INDEX [KEYS]]]
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  make_save_folder
  printf '%s' '{"version":9,"chosenIdentifier":"local","level":'"${1:-3}"',"activeCharacterIndex":0,"currencies":{"Coins":0,"Keys":'"${3:-0}"'},"floorIndex":'"${2:-3}"',"flags":["tutorial.completed"],
"completedRoutines":['"$done_before"'],
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
}

# Run 1: when the card shows.
place
run 1 -frames 400 -console "enter 3" -console "later 80 phase Fight"
grep -qF "tutorial prepare" "$work/out1" && { echo "run 1 asked for the lesson"; fail=1; }
expect 1 "Tutorial: on-demand routine ondemand.floor_card plays"
card=$(sed -n 's/^Tutorial: the prefab Ui\/TutorialCard shows at frame \([0-9]*\)$/\1/p' "$work/out1" | head -n 1)
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$card" ] && [ -n "$shown" ] || { grep -E "^(Tutorial|HUD: shown)" "$work/out1"; echo "run 1: the card did not show in the fight"; exit 1; }
# With nothing tapped the card stays and the lesson does not end.
[ "$(count 1 "Tutorial: routine ondemand.floor_card completed")" -eq 0 ] || { echo "run 1: the lesson ended with its card untapped"; fail=1; }

# The card's text and button in window points.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os, json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
card = json.load(open(assets + "/Resources/Ui/TutorialCard.prefab.json"))
panel = child(card, "Panel")
for name in ("Label", "Close"):
    (mn, mx) = inside(anchors(panel), anchors(child(panel, name)))
    open(work + "/" + name, "w").write("%.2f %.2f\n" % ((mn[0] + mx[0]) / 4 * W, (1 - (mn[1] + mx[1]) / 2) * H / 2))
    # The rectangle in the frame's pixels, top down, for the reading below.
    open(work + "/" + name + ".px", "w").write("%d %d %d %d\n" % (mn[0] * W, mx[0] * W, (1 - mx[1]) * H, (1 - mn[1]) * H))
PY
read lx ly < "$work/Label"
read cx cy < "$work/Close"
# The console's "later" counts from the console's start, 80 frames before the fight's.
at() { echo $(($1 - shown + 80)); }

# Run 2: the card drawn, 30 frames after it came; tesseract reads its text and its button.
place
run 2 -frames $((card + 30)) -screenshot "$work/card.png" -console "enter 3" -console "later 80 phase Fight"
"$python" "$(dirname "$0")/band_ocr.py" "$work" card.png 6 "on the card's" Label "$(text tutorial.card.floors)" Close "$(text tutorial.card.close)" || fail=1

# Run 3: a tap on the card's text, then one on its button, then one on side button C's place (the
# interface is reached again: window 33 opens).
"$python" - "$assets" "$work" <<'PY' || exit 1
import os, json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
content = anchors(child(hud, "Content"))
side = child(child(hud, "Content"), "SideButtons")
(mn, mx) = inside(inside(content, anchors(side)), anchors(child(side, "ButtonC")))
open(work + "/ButtonC", "w").write("%.2f %.2f\n" % ((mn[0] + mx[0]) / 4 * W, (1 - (mn[1] + mx[1]) / 2) * H / 2))
PY
read bx by < "$work/ButtonC"
e=$((card + 20))
printf '{ "events": [ %s, %s, %s ] }\n' "$(tap $e 1 "$lx" "$ly")" "$(tap $((e + 40)) 2 "$cx" "$cy")" "$(tap $((e + 100)) 3 "$bx" "$by")" > "$work/taps.json"
place
run 3 -frames $((e + 180)) -scenario "$work/taps.json" -console "enter 3" -console "later 80 phase Fight" \
  -console "later $(at $((e - 5))) tutorial state" -console "later $(at $((e - 4))) menu state" -console "later $(at $((e + 20))) tutorial state" \
  -console "later $(at $((e + 80))) tutorial state" -console "later $(at $((e + 81))) menu state" -console "later $(at $((e + 170))) menu state"
got=$(lines 3 "Menus: top [0-9]*|Tutorial: intro [^,]*, on-demand [^,]*|Tutorial: the card (shakes|closes)|Tutorial: the prefab Ui/TutorialCard is gone|Tutorial: routine ondemand.floor_card completed" |
  sed -E 's/Tutorial: intro [^,]*, /Tutorial: /g')
want="Tutorial: on-demand ondemand.floor_card|Menus: top 0|Tutorial: the card shakes|Tutorial: on-demand ondemand.floor_card|Tutorial: the card closes|Tutorial: the prefab Ui/TutorialCard is gone|Tutorial: routine ondemand.floor_card completed|Tutorial: on-demand none|Menus: top 0|Menus: top 33|"
[ "$got" = "$want" ] || { echo "run 3, the card before and after the taps: $got"; echo "expected: $want"; fail=1; }
# The button's tap closed it: after the second tap's frame, not the first's.
closed=$(sed -n 's/^Tutorial: the card closes at frame \([0-9]*\)$/\1/p' "$work/out3" | head -n 1)
[ -n "$closed" ] && [ "$closed" -gt $((e + 40)) ] || { echo "run 3: the card closed at frame '$closed', not after the tap on its button at $((e + 40))"; fail=1; }
[ "$(saved '"completedRoutines":\[[^]]*\]')" = '"completedRoutines":['"$done_before"',"ondemand.floor_card"]' ] ||
  { echo "run 3 saved: $(saved '"completedRoutines":[^]]*')"; fail=1; }
[ "$(count 3 "ondemand.keys_card")" -eq 0 ] || { echo "run 3: the keys lesson played without keys"; fail=1; }

# Run 4: the same save at level 1: the lesson asks for level 2.
place 1
run 4 -frames $((card + 60)) -console "enter 3" -console "later 80 phase Fight"
expect 4 "HUD: shown at frame"
[ "$(count 4 "ondemand.floor_card")" -eq 0 ] || { grep "floor_card" "$work/out4"; echo "run 4: the lesson played at level 1"; fail=1; }

# Run 5: floor 3 with keys enough for the first product: the keys card, drawn at frame 200.
place 3 2 54321
run 5 -frames 200 -screenshot "$work/keys.png" -console "enter 3" -console "later 80 phase Fight"
expect 5 "Tutorial: on-demand routine ondemand.keys_card plays"
[ "$(count 5 "ondemand.floor_card")" -eq 0 ] || { echo "run 5: the floor card played on floor 3"; fail=1; }
keys=$(sed -n 's/^Tutorial: the prefab Ui\/TutorialKeysCard shows at frame \([0-9]*\)$/\1/p' "$work/out5" | head -n 1)
[ -n "$keys" ] && [ "$keys" -lt 190 ] || { grep -E "^Tutorial" "$work/out5"; echo "run 5: the keys card did not show before frame 190"; exit 1; }
"$python" - "$work" "$(dirname "$0")" "$(text tutorial.card.keys)" <<'PY' || fail=1
import os, subprocess, sys
work, here, want = sys.argv[1], sys.argv[2], sys.argv[3].lower()
sys.path.insert(0, here)
import numpy, pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/keys.png", (W, H))
image = pngframe.rgb(w, h, bpp, rows, float)
left, right, top, bottom = (int(v) for v in open(work + "/Label.px").read().split())
band = 255 - image[top:bottom, left:right, :].astype("uint8")
band = band.repeat(2, axis=0).repeat(2, axis=1)
with open(work + "/keys.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (band.shape[1], band.shape[0]) + band.tobytes())
got = " ".join(subprocess.run(["tesseract", work + "/keys.ppm", "-", "--psm", "6"], capture_output=True, text=True).stdout.lower().split())
if want not in got:
    print("tesseract read %r on the keys card, not %r" % (got, want)); sys.exit(1)
PY
# Run 6: its button closes it; the lesson completes, the save lists it and the keys are as they were.
k=$((keys + 20))
printf '{ "events": [ %s ] }\n' "$(tap $k 1 "$cx" "$cy")" > "$work/taps6.json"
place 3 2 54321
run 6 -frames $((k + 60)) -scenario "$work/taps6.json" -console "enter 3" -console "later 80 phase Fight"
got=$(lines 6 "Tutorial: the card closes|Tutorial: the prefab Ui/TutorialKeysCard is gone|Tutorial: routine ondemand.keys_card completed")
[ "$got" = "Tutorial: the card closes|Tutorial: the prefab Ui/TutorialKeysCard is gone|Tutorial: routine ondemand.keys_card completed|" ] ||
  { echo "run 6, the keys card closed: $got"; fail=1; }
[ "$(saved '"completedRoutines":\[[^]]*\]')" = '"completedRoutines":['"$done_before"',"ondemand.keys_card"]' ] ||
  { echo "run 6 saved: $(saved '"completedRoutines":[^]]*')"; fail=1; }
saved '"Keys":[0-9.eE+]*' | grep -qxE '"Keys":54321(\.0*)?' || { echo "run 6 saved keys: $(saved '"Keys":[^,}]*')"; fail=1; }
exit $fail
