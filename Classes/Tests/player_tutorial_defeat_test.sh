#!/bin/sh
# A lost floor as the player sees it: the game start routine entering no
# floor (a console line does), floor 1 entered by that line, its
# start played by the tutorial runner's step chain (no phase line), the hero
# struck down, the defeat routine's caption and countdown 3, 2, 1, then the
# floor restarted behind the black overlay and its start played again; the
# same in a window under Xvfb. A drawn run ends during the countdown and
# tesseract reads the caption off the frame. Each number of the countdown is
# heard: one sound of group 80 before it, three in all in `audio state`.
#   player_tutorial_defeat_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
# Both the windowed run and the caption's reading are part of the case: without their tools it is skipped.
command -v xvfb-run > /dev/null 2>&1 || { echo "no xvfb-run (Debian xvfb)"; exit 77; }
sample_case tesseract
# The runner's lines of run N up to the second floor start's end, against the expected order.
check_sequence() {
  got=$(grep -oE "^Tutorial runner: (.* (started|ended)|the defeat caption shows \"[^\"]*\"|countdown [0-9]+|floor [0-9]+ (is lost|restarts behind the overlay|restarted))$" "$work/out$1" |
    awk '{ print } /floor HUD step ended/ { if (++n == 2) exit }' | tr '\n' '|')
  [ "$got" = "$want" ] || { echo "run $1: $got"; echo "expected: $want"; fail=1; }
}
# One hit takes at most half the hero's health: three of them fell it.
hits='-console "later 200 damage 100000" -console "later 210 damage 100000" -console "later 220 damage 100000"'
eval timeout 280 "\"\$player\"" -batchmode -bundle "\"\$work/bundle\"" $screen_args -frames 1500 -console "\"enter 1\"" $hits -console "\"later 1400 audio state\"" > "$work/out1" 2>&1 ||
  { tail -40 "$work/out1"; echo "run 1 failed"; exit 1; }
check_run_errors 1
# The caption and the countdown carry their shadows (the player's device counts as the top tier).
for line in "UI: text shadow Strong on DefeatCaption, alpha 0.490, offset (4, -4)" "UI: text shadow Low on Countdown, alpha 0.157, offset (4, -6)"; do
  grep -qF "$line" "$work/out1" || { echo "run 1: no line \"$line\""; fail=1; }
done
want='Tutorial runner: game start routine started|Tutorial runner: game start routine ended|Tutorial runner: floor camera step started|Tutorial runner: floor camera step ended|Tutorial runner: floor HUD step started|Tutorial runner: floor HUD step ended|Tutorial runner: defeat routine started|Tutorial runner: floor 1 is lost|Tutorial runner: the defeat caption shows "YOU WERE DEFEATED"|Tutorial runner: countdown 3|Tutorial runner: countdown 2|Tutorial runner: countdown 1|Tutorial runner: defeat routine ended|Tutorial runner: floor restart routine started|Tutorial runner: floor 1 restarts behind the overlay|Tutorial runner: floor 1 restarted|Tutorial runner: floor restart routine ended|Tutorial runner: floor camera step started|Tutorial runner: floor camera step ended|Tutorial runner: floor HUD step started|Tutorial runner: floor HUD step ended|'
check_sequence 1
# The floor is fought again after the restart: the HUD shows a second time.
[ "$(grep -c '^HUD: shown at frame' "$work/out1")" -ge 2 ] || { grep '^HUD: shown' "$work/out1"; echo "run 1: the restarted floor was not fought"; fail=1; }
# The countdown's ticks: a sound of group 80 before each number, and no other.
ticks=$(grep -oE "^(Sounds: sound [0-9]+ of group 80 |Tutorial runner: countdown [0-9]+$)" "$work/out1" | tr '\n' '|')
[ "$ticks" = "Sounds: sound 8001 of group 80 |Tutorial runner: countdown 3|Sounds: sound 8001 of group 80 |Tutorial runner: countdown 2|Sounds: sound 8001 of group 80 |Tutorial runner: countdown 1|" ] ||
  { echo "run 1: the countdown's ticks: $ticks"; fail=1; }
grep -qE "^Audio: groups played: (.*, )?80 x3(,.*)?$" "$work/out1" || { grep "^Audio: groups played" "$work/out1"; echo "run 1: audio state does not show group 80 three times"; fail=1; }
grep -q "^Tutorial runner: .* failed" "$work/out1" && { grep "^Tutorial runner: .* failed" "$work/out1"; echo "run 1: a routine failed"; fail=1; }

# The same scenario in a window under Xvfb (half the screen: no pixel is read) logs the same.
rm -rf "$work/home" && mkdir -p "$work/home"
eval timeout 280 xvfb-run -a "\"\$player\"" -bundle "\"\$work/bundle\"" $half_screen_args -window -fixed-step -frames 1500 -console "\"enter 1\"" $hits > "$work/out3" 2>&1 ||
  { tail -40 "$work/out3"; echo "run 3 failed"; exit 1; }
check_run_errors 3
check_sequence 3

. "$(dirname "$0")/checker_python.sh"
rm -rf "$work/home" && mkdir -p "$work/home"
eval timeout 280 "\"\$player\"" -bundle "\"\$work/bundle\"" $screen_args -frames 480 -draw-last 10 -console "\"enter 1\"" $hits -screenshot "\"\$work/frame.png\"" > "$work/out2" 2>&1 ||
  { tail -40 "$work/out2"; echo "run 2 failed"; exit 1; }
grep -q "^Tutorial runner: countdown 3$" "$work/out2" || { echo "run 2: the countdown had not begun at its last frame"; exit 1; }
grep -q "^Tutorial runner: floor 1 restarts" "$work/out2" && { echo "run 2: the restart had begun at its last frame"; exit 1; }
# The caption's band of the overlay (its anchors in the overlay's code: 0.55 to 0.7 of the height from below).
"$python" - "$work/frame.png" "$work/caption.ppm" <<'PY' || { echo "the frame could not be cut"; exit 1; }
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("L")
w, h = im.size
band = im.crop((0, int(h * 0.30), w, int(h * 0.45)))
# White text over the floor: dark text on white for tesseract.
band.point(lambda v: 0 if v > 200 else 255).save(sys.argv[2])
PY
tesseract "$work/caption.ppm" "$work/caption" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; exit 1; }
grep -q "YOU WERE DEFEATED" "$work/caption.txt" || { echo "run 2: the caption reads \"$(cat "$work/caption.txt")\""; fail=1; }
exit $fail
