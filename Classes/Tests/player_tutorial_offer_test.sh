#!/bin/sh
# The offers lesson in the real program on the sample bundle, on a placed save of a player past the
# floor-card lesson with three offer slots of their own. In the fight the console's "shop offers"
# opens the offers screen (window 9, content 30) and the lesson starts by itself: it puts its deal in
# the first slot (the screen shows it at once) and shows its offer in that slot's cell, where
# tesseract reads the title and the free text. A tap on the cell buys nothing and leaves the screen
# on top; the lesson waits until the window's close button is tapped, then completes. The save lists
# it and keeps the deal in the first slot with the refresh counter back to 0 and the gems as they
# were. A player who has not seen the floor card is not given the lesson.
#   player_tutorial_offer_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
run() {
  n=$1; shift
  timeout 250 "$player" -bundle "$work/bundle" $screen_args "$@" -console "enter 3" -console "later 80 phase Fight" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -40 "$work/out$n"; echo "run $n: exit status $status"; exit 1; }
  grep -qF "Player save: the primary save is used" "$work/out$n" || { echo "run $n did not start on the placed save"; fail=1; }
  check_run_errors "$n"
}
lines() { n=$1; shift; grep -oE "$@" "$work/out$n" | tr '\n' '|'; }
text() { sed -n "s/^  \"$1\": \"\(.*\)\",\$/\1/p" "$assets/Resources/Localization/en.json"; }
done_before='"intro.first_floor","ondemand.golem_warning","ondemand.armour_tab","ondemand.equip_axe","ondemand.upgrade_sword","ondemand.reward_gift","ondemand.base_screen","ondemand.keys_card"'
place() { # [EXTRA_COMPLETED]
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  make_save_folder
  printf '%s' '{"version":9,"chosenIdentifier":"local","level":5,"activeCharacterIndex":0,"currencies":{"Coins":0,"Keys":0,"Gems":150},"floorIndex":2,
"flags":["tutorial.completed"],"completedRoutines":['"$done_before${1-,\"ondemand.floor_card\"}"'],
"deals":{"entries":[{"id":"boost.1","used":false,"amount":1},{"id":"tier.1","used":false,"amount":1},{"id":"boost.2","used":false,"amount":1}],
"lastRefresh":4102444800,"refreshCounter":2},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
}
title=$(text tutorial.offer.title | tr '[:lower:]' '[:upper:]')
caption=$(text tutorial.offer.text)

# Run 1: the offers screen opens 120 frames into the fight; the lesson sets its deal and shows its offer.
place
run 1 -batchmode -frames 400 -console "later 200 shop offers"
grep -qF "tutorial prepare" "$work/out1" && { echo "run 1 asked for the lesson"; fail=1; }
got=$(lines 1 "Offers: slots: [a-z0-9. ]*;|Tutorial: on-demand routine ondemand.offers_deal plays|Tutorial: offer slot 0 holds [a-z0-9.]*|Offers: slot 0 shows .* for [A-Z]*")
want="Offers: slots: boost.1 tier.1 boost.2;|Tutorial: on-demand routine ondemand.offers_deal plays|Tutorial: offer slot 0 holds gems.offer1|Offers: slots: gems.offer1 tier.1 boost.2;|Offers: slot 0 shows \"$title\" (\"$caption\") for FREE|"
[ "$got" = "$want" ] || { grep -E "^(Tutorial|Offers)" "$work/out1"; echo "run 1, the lesson on the offers screen: $got"; echo "expected: $want"; exit 1; }
offer=$(sed -n 's/^Offers: slot 0 shows .* at frame \([0-9]*\)$/\1/p' "$work/out1" | head -n 1)
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$offer" ] && [ -n "$shown" ] || { echo "run 1: no frame of the shown offer ($offer) or of the HUD ($shown)"; exit 1; }
[ "$(count 1 "Tutorial: routine ondemand.offers_deal completed")" -eq 0 ] || { echo "run 1: the lesson ended with the screen open"; fail=1; }

# The first slot's cell, its title and amount, and the window's close button, from the prefabs' anchors.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os, json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
frame = json.load(open(assets + "/Resources/Menus/Window9.prefab.json"))
panel = anchors(child(frame, "Panel"))
content = inside(panel, anchors(child(child(frame, "Panel"), "Content")))
offers = json.load(open(assets + "/Resources/Menus/Content30.prefab.json"))
slots = inside(content, anchors(child(offers, "Slots")))
grid = inside(slots, anchors(child(child(offers, "Slots"), "Grid")))
# Three slots in one row, 0.01 apart.
cell0 = inside(grid, ([0.01, 0.01], [1 / 3 - 0.01, 0.99]))
cell = json.load(open(assets + "/Resources/Menus/Shop/ShopCell.prefab.json"))
def point(r):
    return "%.2f %.2f\n" % ((r[0][0] + r[1][0]) / 4 * W, (1 - (r[0][1] + r[1][1]) / 2) * H / 2)
open(work + "/cell", "w").write(point(cell0))
open(work + "/close", "w").write(point(inside(panel, anchors(child(child(frame, "Panel"), "Close")))))
for name in ("Price", "PlainAmount"):
    (mn, mx) = inside(cell0, anchors(child(cell, name)))
    open(work + "/" + name + ".px", "w").write("%d %d %d %d\n" % (mn[0] * W, mx[0] * W, (1 - mx[1]) * H, (1 - mn[1]) * H))
PY
read cx cy < "$work/cell"
read kx ky < "$work/close"
# The console's "later" counts from the console's start, 80 frames before the fight's.
at() { echo $(($1 - shown + 80)); }

# Run 2: the cell drawn 30 frames after the offer came; tesseract reads its title and its free text.
place
run 2 -frames $((offer + 30)) -draw-last 10 -screenshot "$work/offer.png" -console "later 200 shop offers"
"$python" "$(dirname "$0")/band_ocr.py" "$work" offer.png 7 "in the first slot's" Price "$title" PlainAmount "$(text shop.offer.free)" || fail=1

# Run 3: a tap on the shown cell, then one on the window's close button.
e=$((offer + 20))
printf '{ "events": [ %s, %s ] }\n' "$(tap $e 1 "$cx" "$cy")" "$(tap $((e + 40)) 2 "$kx" "$ky")" > "$work/taps.json"
place
run 3 -batchmode -frames $((e + 120)) -scenario "$work/taps.json" -console "later 200 shop offers" \
  -console "later $(at $((e - 5))) tutorial state" -console "later $(at $((e + 20))) menu state" -console "later $(at $((e + 21))) tutorial state" \
  -console "later $(at $((e + 100))) menu state" -console "later $(at $((e + 101))) tutorial state"
got=$(lines 3 "Menus: top [0-9]*( content [0-9]*)?|Tutorial: intro [^,]*, on-demand [^,]*|Tutorial: routine ondemand.offers_deal completed|Offers: [^ ]* tapped" |
  sed -E 's/Tutorial: intro [^,]*, /Tutorial: /g')
want="Tutorial: on-demand ondemand.offers_deal|Menus: top 9 content 30|Tutorial: on-demand ondemand.offers_deal|Tutorial: routine ondemand.offers_deal completed|Menus: top 0 content 0|Tutorial: on-demand none|"
[ "$got" = "$want" ] || { echo "run 3, the taps on the cell and the close button: $got"; echo "expected: $want"; fail=1; }
[ "$(saved '"completedRoutines":\[[^]]*\]')" = '"completedRoutines":['"$done_before"',"ondemand.floor_card","ondemand.offers_deal"]' ] ||
  { echo "run 3 saved: $(saved '"completedRoutines":[^]]*')"; fail=1; }
saved '"deals":{"entries":\[{[^}]*}' | grep -qF '"deals":{"entries":[{"id":"gems.offer1","used":false,"amount":0,"bought":0}' ||
  { echo "run 3 saved deals: $(saved '"deals":{[^]]*')"; fail=1; }
saved '"refreshCounter":[0-9]*' | grep -qx '"refreshCounter":0' || { echo "run 3 saved refresh counter: $(saved '"refreshCounter":[0-9]*')"; fail=1; }
saved '"Gems":[0-9.eE+]*' | grep -qxE '"Gems":150(\.0*)?' || { echo "run 3 saved gems: $(saved '"Gems":[^,}]*')"; fail=1; }

# Run 4: a player who has not seen the floor card: the screen keeps the player's own slots.
place ""
run 4 -batchmode -frames 400 -console "later 200 shop offers"
expect 4 "Offers: slots: boost.1 tier.1 boost.2;"
[ "$(count 4 "ondemand.offers_deal")" -eq 0 ] || { grep "offers_deal" "$work/out4"; echo "run 4: the lesson played before the floor card"; fail=1; }
[ "$(count 4 "Tutorial: offer slot")" -eq 0 ] || { echo "run 4: a slot was replaced"; fail=1; }
exit $fail
