#!/bin/sh
# The rebirth through the real program, started by "rebirth 2" on floor 3:
#   - run 1, headless: the runner's rebirth ends the floor (its sweep spares the hero),
#     hides the HUD and the hero's view with sounds 493 and 178, starts the fade to white
#     on the first frame at three quarters of the swirl (its emission 20 + 40 x progress),
#     opens the loading window, starts the player again from floor 2 through the
#     ascension (the player's floor index 0 gives floor number 0 reached), saves and enters floor 2, where the hero fights on; the save holds the
#     targeted ascension;
#     the screen curtain covers in white with the fade and goes once the overlay is white;
#   - runs 2 and 3, drawn: the screen is black under the overlay before the white fade,
#     and white (every pixel) once the fade is done, before the loading window (numpy).
#   player_tutorial_rebirth_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher
rebirth='-console "triggers" -console "enter 3" -console "later 200 rebirth 2"'
run() {
  n=$1; shift
  eval timeout 280 "\"\$player\"" -bundle "\"\$work/bundle\"" $screen_args "$@" > "$work/out$n" 2>&1 || { tail -40 "$work/out$n"; echo "run $n failed"; exit 1; }
  check_run_errors "$n"
}
run 1 -batchmode -frames 1100 "$rebirth"
lines() {
  grep -oE "^(Tutorial runner: (rebirth routine (started|ended)|the rebirth .*|the hero's view .*|the fade to white starts .*|the screen is white .*|the loading window .*|the player is saved .*|floor [0-9]+ is in play after the rebirth)|HUD: the panels slid out .*|Sounds: sound (493|178) .*|Ascension: .*)" "$work/out$1" |
    sed -E 's/ (at|from) frame .*//; s/ at sample .*//; s/, the swirl.s emission.*//; s/ at progress [0-9.]+//' | tr '\n' ';'
}
want="Tutorial runner: rebirth routine started;Tutorial runner: the rebirth leaves floor 3 for floor 2;HUD: the panels slid out;Sounds: sound 493 of group 0;Tutorial runner: the hero's view is hidden;Sounds: sound 178 of group 0;Tutorial runner: the fade to white starts;Tutorial runner: the screen is white;Tutorial runner: the loading window 31 is open;Ascension: floor number 0 reached, starting again from floor 2; ascensions 1, best score 0, coins 50;Tutorial runner: the player is saved at floor index 1; floor 2 (floor_2) is entered;Tutorial runner: floor 2 is in play after the rebirth;Tutorial runner: rebirth routine ended;"
got=$(lines 1)
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }
# The white fade's first frame: progress at three quarters, within one frame's step of the 2.5 s swirl.
white=$(sed -n 's/^Tutorial runner: the fade to white starts at progress \([0-9.]*\), the swirl.s emission \([0-9.]*\) and gravity \([0-9]*\), at frame \([0-9]*\)$/\1 \2 \3 \4/p' "$work/out1")
echo "$white" | awk '{ p = $1; e = $2; g = $3; step = 1 / 150
  if (NF != 4 || p < 0.75 || p >= 0.75 + step + 0.0005) { print "the fade to white started at progress " p; exit 1 }
  if (e - (20 + 40 * p) > 0.051 || (20 + 40 * p) - e > 0.051) { print "the emission " e " at progress " p; exit 1 }
  if (g - 30000 * p > 16 || 30000 * p - g > 16) { print "the gravity " g " at progress " p; exit 1 } }' || fail=1
# The screen curtain covers in white with the overlay's fade (0.5 s), is asked away as the overlay turns white
# and is gone three frames later, before the loading window opens.
got=$(grep -oE '^(Tutorial runner: (the fade to white starts|the screen is white|the loading window 31 is open)|Screen curtain: (a cover begins at frame [0-9]+ over 0.5 s|covered|a reveal is asked|the reveal begins at frame [0-9]+ over 0 s|revealed))' "$work/out1" |
  sed -n '/a cover begins/,$p' | sed -E 's/frame [0-9]+/frame N/' | tr '\n' ';')
want='Screen curtain: a cover begins at frame N over 0.5 s;Tutorial runner: the fade to white starts;Screen curtain: covered;Screen curtain: a reveal is asked;Tutorial runner: the screen is white;Screen curtain: the reveal begins at frame N over 0 s;Screen curtain: revealed;Tutorial runner: the loading window 31 is open;'
[ "$got" = "$want" ] || { echo "run 1 curtain: $got"; echo "expected: $want"; fail=1; }
cover=$(sed -n 's/^Screen curtain: a cover begins at frame \([0-9]*\) over 0.5 s$/\1/p' "$work/out1")
[ -n "$cover" ] && [ "$cover" = "$(echo "$white" | awk '{ print $4 }')" ] || { echo "run 1: the cover began at frame $cover, not with the fade ($white)"; fail=1; }
[ "$(count 1 "Tutorial runner: the fade to white starts")" -eq 1 ] || { echo "run 1: the fade to white started more than once"; fail=1; }
grep -q "^Character removal: Hero 0 fell" "$work/out1" && { echo "run 1: the hero fell"; fail=1; }
sed -n '/^Tutorial runner: rebirth routine ended$/,$p' "$work/out1" | grep -q "^Combat views: View knight Hero 0 fires Attack" ||
  { echo "run 1: the hero did not fight on floor 2"; fail=1; }
saved '"ascensionStartFloor":[0-9]*' | grep -qx '"ascensionStartFloor":2' || { echo "run 1 saved: $(saved '"ascensionStartFloor":[0-9]*')"; fail=1; }
saved '"targetedAscension":[a-z]*' | grep -qx '"targetedAscension":true' || { echo "run 1 saved: $(saved '"targetedAscension":[a-z]*')"; fail=1; }

# Drawn: ten frames before the white fade, and four before the loading window opens over the white.
start=$(echo "$white" | awk '{ print $4 }')
done=$(sed -n 's/^Tutorial runner: the screen is white at frame \([0-9]*\),.*/\1/p' "$work/out1")
[ -n "$start" ] && [ -n "$done" ] || { echo "run 1: no frames of the fade"; exit 1; }
for k in 2 3; do
  rm -rf "$work/home" && mkdir -p "$work/home"
  # The white is whole from half a second after the fade began until the swirl's end (the frame
  # it is logged at); the loading window opens over it there.
  [ $k -eq 2 ] && at=$((start - 10)) || at=$((done - 4))
  run $k -frames $at -draw-last 3 "$rebirth" "-screenshot \"\$work/frame$k.png\""
done
"$python" - "$work/frame2.png" "$work/frame3.png" <<'PY' || fail=1
import sys
import numpy as np
from PIL import Image
black = np.asarray(Image.open(sys.argv[1]).convert("RGB")).astype(int)
white = np.asarray(Image.open(sys.argv[2]).convert("RGB")).astype(int)
bad = False
if black.max() > 2:
    print("before the white fade the screen is not black under the overlay: largest value", black.max(), "at", np.unravel_index(black.argmax(), black.shape)); bad = True
if white.min() < 253:
    print("the white screen has a pixel of", white.min(), "at", np.unravel_index(white.argmin(), white.shape)); bad = True
sys.exit(1 if bad else 0)
PY
exit $fail
