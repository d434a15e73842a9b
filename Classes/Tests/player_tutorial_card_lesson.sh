# The card lessons' cases (chest, replay, survival): the fight on floor $floor of a save that `place`
# (the case's own) puts in the home starts a lesson whose card holds it until the card's button is
# tapped. Sourced after player_common.sh, with $player, $work, $assets, $python and $screen_args set.
run() {
  n=$1; shift
  timeout 250 "$player" -bundle "$work/bundle" $screen_args "$@" -console "enter $floor" -console "later 80 phase Fight" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -40 "$work/out$n"; echo "run $n: exit status $status"; exit 1; }
  grep -qF "Player save: the primary save is used" "$work/out$n" || { echo "run $n did not start on the placed save"; fail=1; }
  check_run_errors "$n"
}
lines() { n=$1; shift; grep -oE "$@" "$work/out$n" | tr '\n' '|'; }
text() { sed -n "s/^  \"$1\": \"\(.*\)\",\$/\1/p" "$assets/Resources/Localization/en.json"; }

# Runs 1 to 3 of a card lesson: the card shows in the fight and, untapped, holds the lesson; drawn,
# tesseract reads its text and its button; a tap on the text only shakes it, one on the button
# closes it, the lesson completes and the save lists it after $done_before. Sets $card, the frame
# the card came at.
#   card_lesson ROUTINE PREFAB TEXT_KEY
card_lesson() {
routine=$1 prefab=$2 text_key=$3
# Run 1: the card shows in the fight and, untapped, holds the lesson.
place
run 1 -batchmode -frames 400
expect 1 "Tutorial: on-demand routine $routine plays"
card=$(sed -n "s|^Tutorial: the prefab $prefab shows at frame \\([0-9]*\\)\$|\\1|p" "$work/out1" | head -n 1)
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$card" ] && [ -n "$shown" ] || { grep -E "^(Tutorial|HUD: shown)" "$work/out1"; echo "run 1: the card did not show in the fight"; exit 1; }
[ "$(count 1 "Tutorial: routine $routine completed")" -eq 0 ] || { echo "run 1: the lesson ended with its card untapped"; fail=1; }

# The card's text and button in window points, and their rectangles in the frame's pixels.
"$python" - "$assets" "$work" "$prefab" <<'PY' || exit 1
import os, json, sys
assets, work, prefab = sys.argv[1], sys.argv[2], sys.argv[3]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
card = json.load(open(assets + "/Resources/" + prefab + ".prefab.json"))
panel = child(card, "Panel")
for name in ("Label", "Close"):
    (mn, mx) = inside(anchors(panel), anchors(child(panel, name)))
    open(work + "/" + name, "w").write("%.2f %.2f\n" % ((mn[0] + mx[0]) / 4 * W, (1 - (mn[1] + mx[1]) / 2) * H / 2))
    open(work + "/" + name + ".px", "w").write("%d %d %d %d\n" % (mn[0] * W, mx[0] * W, (1 - mx[1]) * H, (1 - mn[1]) * H))
PY
read cx cy < "$work/Close"
read lx ly < "$work/Label"
# The console's "later" counts from the console's start, 80 frames before the fight's.
at() { echo $(($1 - shown + 80)); }

# Run 2: the card drawn 30 frames after it came; tesseract reads its text and its button.
place
run 2 -frames $((card + 30)) -draw-last 10 -screenshot "$work/card.png"
"$python" "$(dirname "$0")/band_ocr.py" "$work" card.png 6 "on the card's" Label "$(text "$text_key")" Close "$(text tutorial.card.close)" || fail=1

# Run 3: a tap on the card's text shakes it and leaves it there; a tap on its button closes it and the lesson
# completes.
e=$((card + 20))
printf '{ "events": [ %s, %s ] }\n' "$(tap $e 1 "$lx" "$ly")" "$(tap $((e + 40)) 2 "$cx" "$cy")" > "$work/taps.json"
place
run 3 -batchmode -frames $((e + 180)) -scenario "$work/taps.json" \
  -console "later $(at $((e + 10))) tutorial state" -console "later $(at $((e + 140))) tutorial state" -console "later $(at $((e + 141))) menu state"
got=$(lines 3 "Menus: top [0-9]*|Tutorial: intro [^,]*, on-demand [^,]*|Tutorial: the card (shakes|closes)|Tutorial: the prefab $prefab is gone|Tutorial: routine $routine completed" |
  sed -E 's/Tutorial: intro [^,]*, /Tutorial: /g')
want="Tutorial: the card shakes|Tutorial: on-demand $routine|Tutorial: the card closes|Tutorial: the prefab $prefab is gone|Tutorial: routine $routine completed|Tutorial: on-demand none|Menus: top 0|"
[ "$got" = "$want" ] || { echo "run 3, the card's text and then its button: $got"; echo "expected: $want"; fail=1; }
closed=$(sed -n 's/^Tutorial: the card closes at frame \([0-9]*\)$/\1/p' "$work/out3" | head -n 1)
[ -n "$closed" ] && [ "$closed" -gt $((e + 40)) ] || { echo "run 3: the card closed at frame '$closed', not after the tap on its button at $((e + 40))"; fail=1; }
[ "$(saved '"completedRoutines":\[[^]]*\]')" = '"completedRoutines":['"$done_before"',"'"$routine"'"]' ] ||
  { echo "run 3 saved: $(saved '"completedRoutines":[^]]*')"; fail=1; }
}
