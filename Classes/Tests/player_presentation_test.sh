#!/bin/sh
# The presentation kit in the real program, through its console words: a panel
# tweened by a sequencer on unscaled time (back-out easing overshoots, the end
# is exact), an animated slider with a delay and its one callback, a counter
# that rolls two amounts in one go, and the title upper-cased for the device's
# language (Turkish: dotted capital I through the casing pairs).
#   player_presentation_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
timeout 100 "$player" -batchmode -bundle "$work/bundle" -frames 400 -console "presentation title" -console "presentation tween" \
  -console "presentation slider" -console "presentation counter" > "$work/out1" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/out1"; echo "run 1: exit status $status"; fail=1; }
check_run_errors 1
for want in "Presentation: title PRESENTATION SAMPLE" \
  "Presentation: tween started yes completed yes at x 100 scale 2 overshot yes" \
  "Presentation: slider at 0.75 callbacks 1" \
  "Presentation: counter shows 10 coins rising yes"; do
  n=$(grep -cxF "$want" "$work/out1")
  [ "$n" -eq 1 ] || { echo "run 1: '$want' seen $n times"; fail=1; }
done
# A device whose language is Turkish: a bundle of its own with the device file.
cp -RL "$work/bundle" "$work/bundle-tr" || exit 2
printf '{ "languages": ["tr"] }\n' > "$work/bundle-tr/Device.json"
timeout 100 "$player" -batchmode -bundle "$work/bundle-tr" -frames 120 -console "presentation title" > "$work/out2" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/out2"; echo "run 2: exit status $status"; fail=1; }
check_run_errors 2
want=$(printf 'Presentation: title \304\260STANBUL ILIK')
grep -qxF "$want" "$work/out2" || { grep "Presentation:" "$work/out2"; echo "run 2: no Turkish title line"; fail=1; }
grep -q "falling back to English" "$work/out2" && { echo "run 2: the Turkish table was not loaded"; fail=1; }
exit $fail
