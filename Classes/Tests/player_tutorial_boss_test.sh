#!/bin/sh
# The boss stage of floor 1 through the real program, the runner playing the floor:
#   - run 1: "phase Reward" brings the floor's boss; the runner's boss panel step
#     shows it and hands the fight back (phase 4); the boss turning on the hero is
#     announced once by its banner ("BOSS" over its name), and when "defeatall"
#     fells it the boss-defeated routine plays; a drawn copy of the run shows the
#     banner, read by tesseract;
#   - run 2: "phase Advance" sweeps the field's enemies and spares the hero, plays the
#     boss stage's banner, then phase 6 brings the boss and its panel step, in that
#     order; the hero fights on and fells the boss.
#   player_tutorial_boss_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
fail=0
run() {
  n=$1; shift
  rm -rf "$work/home" && mkdir -p "$work/home"
  eval timeout 280 "\"\$player\"" -bundle "\"\$work/bundle\"" $screen_args "$@" > "$work/out$n" 2>&1 || { tail -40 "$work/out$n"; echo "run $n failed"; exit 1; }
  check_run_errors "$n"
}
# The runner's boss lines and the notices of run N, in order.
lines() {
  grep -oE "^(Tutorial runner: ((floor banner step|boss panel step|boss banner|boss defeated routine) (started|ended)|the boss stage's banner shows .*|the HUD's character panel .*|the boss-down caption .*)|Notice: .*)" "$work/out$1" | tr '\n' ';'
}
name=$(sed -n 's/^  "character.rat.name": "\(.*\)",$/\1/p' "$assets/Resources/Localization/en.json")
upper() { echo "$1" | tr '[:lower:]' '[:upper:]'; }

boss='-console "enter 1" -console "later 150 phase Reward" -console "later 700 defeatall"'
run 1 -batchmode -frames 900 "$boss"
want="Tutorial runner: boss panel step started;Tutorial runner: the HUD's character panel shows Unit [0-9]+;Tutorial runner: boss panel step ended;Tutorial runner: boss banner started;Notice: \"BOSS\" and \"$name\";Tutorial runner: the HUD's character panel shows Unit [0-9]+;Tutorial runner: boss banner ended;Tutorial runner: boss defeated routine started;Tutorial runner: boss defeated routine ended;"
got=$(lines 1)
echo "$got" | grep -qxE "$want" || { echo "run 1: $got"; echo "expected: $want"; fail=1; }
# The banner came once, though the boss turns on the hero again and again.
[ "$(count 1 "Tutorial runner: boss banner started")" -eq 1 ] || { echo "run 1: the boss banner came $(count 1 "Tutorial runner: boss banner started") times"; fail=1; }
# The HUD's banner showed it.
sed -n '/^Tutorial runner: boss banner started$/,/^Tutorial runner: boss banner ended$/p' "$work/out1" | grep -q "^Banner: \"BOSS\" and \"$(upper "$name")\" stamped at frame" ||
  { echo "run 1: the HUD's banner did not show the boss"; fail=1; }
shown=$(sed -n "s/^Banner: \"BOSS\" and \".*\" stamped at frame \([0-9]*\)$/\1/p" "$work/out1" | head -n 1)

run 2 -batchmode -frames 1000 '-console "enter 1" -console "later 150 phase Advance"'
title=$(upper "$(sed -n 's/^  "tutorial.floor.banner.content": "\(.*\)",$/\1/p' "$assets/Resources/Localization/en.json")")
want="Tutorial runner: floor banner step started;Tutorial runner: the boss stage's banner shows \"$title\" and \"$name\";Tutorial runner: floor banner step ended;Tutorial runner: boss panel step started;Tutorial runner: the HUD's character panel shows Unit [0-9]+;Tutorial runner: boss panel step ended;"
got=$(lines 2)
echo "$got" | grep -qE "^$want" || { echo "run 2: $got"; echo "expected it to begin: $want"; fail=1; }
# The stage's sweep fells every enemy on the field and spares the hero, who fights on: the boss the
# panel showed falls later, and no defeat follows.
hero=$(sed -n 's/^Player start-up: the player is installed with 1 character in the party (\(.*\))$/\1/p' "$work/out2")
[ -n "$hero" ] || { echo "run 2: no hero named at start-up"; fail=1; }
spawned=$(sed -n '/^Console: phase Advance$/q; s/^Floor spawner: events 9 and 10, .* (\(Unit [0-9]*\)) spawned at .*/\1/p' "$work/out2" | sort | tr '\n' ' ')
swept=$(sed -n '/^Console: phase Advance$/,/^Tutorial runner: floor banner step started$/s/^Character removal: \(.*\) fell at .*/\1/p' "$work/out2" | sort | tr '\n' ' ')
[ -n "$spawned" ] && [ "$swept" = "$spawned" ] || { echo "run 2: the sweep felled \"$swept\", the field held \"$spawned\""; fail=1; }
grep -q "^Character removal: $hero fell" "$work/out2" && { echo "run 2: the hero fell"; fail=1; }
grep -q "^Tutorial runner: defeat routine started" "$work/out2" && { echo "run 2: the floor was lost"; fail=1; }
panel=$(sed -n "s/^Tutorial runner: the HUD's character panel shows \(Unit [0-9]*\)$/\1/p" "$work/out2" | head -n 1)
sed -n '/^Tutorial runner: boss panel step ended$/,$p' "$work/out2" | grep -q "^Character removal: $panel fell at" ||
  { echo "run 2: the boss ($panel) did not fall to the hero"; fail=1; }

# Run 3, drawn: the boss's banner 110 frames after it was stamped (both stamps have dropped in).
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr): the banner is not read"; exit $fail; }
[ -n "$shown" ] || { echo "run 1: no frame of the boss's banner"; exit 1; }
run 3 -frames $((shown + 110)) -draw-last 10 "$boss" '-screenshot "$work/frame.png"'
"$python" - "$work/frame.png" "$work/banner.ppm" <<'PY' || { echo "the frame could not be cut"; exit 1; }
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("L")
w, h = im.size
# The HUD's banner band, a fifth of the screen below its top bars.
band = im.crop((0, int(0.19 * h), w, int(0.41 * h)))
band = band.resize((band.width * 2, band.height * 2))
band.point(lambda v: 0 if v > 160 else 255).save(sys.argv[2])
PY
tesseract "$work/banner.ppm" "$work/banner" --psm 6 > /dev/null 2>&1 || { echo "tesseract failed"; exit 1; }
grep -q "BOSS" "$work/banner.txt" || { echo "run 3: the banner reads \"$(cat "$work/banner.txt")\""; fail=1; }
grep -qi "$name" "$work/banner.txt" || { echo "run 3: the banner does not name the boss: \"$(cat "$work/banner.txt")\""; fail=1; }
exit $fail
