#!/bin/sh
# The hero's legacy-clip animator through the real program, on a placed save whose hero holds only
# the cleave (ability 1, a charge) in HUD slot 0, while the fight is watched. Floor 1 is fought: the
# hero's swings play one-shot 1 from clip 0 on, alternating between the even and the odd clips. A tap
# on ability button 0 (its point from the prefabs' anchors) makes the hero charge (event 27, kind 1):
# the animator plays one-shot 5 of its table once, right after the use, over the cast at the hero's
# pace. Read from the log only: the knight's legacy clips are not drawn (see docs/game-code.md).
#   player_hero_animator_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher
fail=0
template="$assets/Resources/Config/PlayerTemplate.json"
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight"; }
place() {
  sed -e 's/"abilities": \[{ "slot": 2, "level": 1 }\],/"abilities": [{ "slot": 1, "level": 1 }],/' -e 's/"abilityIds": \[2\],/"abilityIds": [1],/' "$template" | put_save
}
make_save_folder

place
run 1 -batchmode -frames 1200
grep -qF "HUD: ability bar: CLEAVE" "$work/out1" || { grep "HUD:" "$work/out1"; echo "the bar does not hold the cleave"; exit 1; }
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "the HUD was not shown when the floor was fought"; exit 1; }
# Swings: clip 0 first, then odd and even clips by turns.
swings=$(sed -n 's/^Hero animator: View knight Hero 0 plays one-shot 1, clip \([0-9]\), over .*/\1/p' "$work/out1" | tr '\n' ' ')
echo "swing clips: $swings"
echo "$swings" | awk '{ if (NF < 3 || $1 != 0) bad = 1; for (i = 2; i <= NF; i++) if (($i % 2) == ($(i - 1) % 2)) bad = 1 } END { exit bad }' ||
  { echo "the swings do not start on clip 0 and alternate"; fail=1; }
grep -q "one-shot 5" "$work/out1" && { echo "a charge's one-shot without a tap"; fail=1; }

"$python" - "$assets" "$work" <<'PY' || exit 1
import json, os, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
button = json.load(open(assets + "/Resources/Ui/HudAbilityButton.prefab.json"))
content = anchors(child(hud, "Content"))
bar = inside(content, anchors(child(child(hud, "Content"), "AbilityBar")))
slot0 = inside(bar, anchors(child(child(child(hud, "Content"), "AbilityBar"), "Slot0")))
b = inside(slot0, anchors(button))
open(work + "/button0", "w").write("%.2f %.2f\n" % ((b[0][0] + b[1][0]) / 2 * W / 2, (1 - (b[0][1] + b[1][1]) / 2) * H / 2))
PY
read bx by < "$work/button0"
first=$((shown + 40))
ready=$(ability_buttons_in "$work/out1")
[ -n "$ready" ] && [ "$first" -ge "$ready" ] || { echo "the tap ($first) comes before the buttons stand in the bar (${ready:-no slide})"; exit 1; }
printf '{ "events": [ %s ] }\n' "$(tap $first 1 "$bx" "$by")" > "$work/tap.json"
place
run 2 -batchmode -frames $((first + 70)) -scenario "$work/tap.json"
expect 2 "HUD: ability button tapped: CLEAVE"
# Once, right after the use, over the cast time at the hero's pace (cast / 0.5 x 0.66, above the instant 0.66 s).
got=$(grep -A12 "^Fight: event 27, Hero 0 uses Cleave$" "$work/out2" | sed -n 's/^Hero animator: View knight Hero 0 plays one-shot 5, clip -1, over \([0-9.]*\) s$/\1/p')
[ "$(grep -c "one-shot 5" "$work/out2")" -eq 1 ] && [ -n "$got" ] && awk -v d="$got" 'BEGIN { exit !(d > 0.66) }' ||
  { grep "Hero animator\|event 27" "$work/out2"; echo "the tap did not play the charge's one-shot once, after the use"; fail=1; }
exit $fail
