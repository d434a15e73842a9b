#!/bin/sh
# The companion wolf fights with its own model, and that model's hit-proc trigger
# draws once for each of the wolf's landed attacks against the wolf's damage upgrade
# (the companion table's "Damage=" value, unlocked by tier 5). Exactly the draws at or
# under that chance set off the area blow (kind 22), which the wolf then uses. Waves
# of bats keep the fight going. Seed 11 meets draws on both sides of the chance; the
# run is made twice at once and must draw the same.
#   player_companion_proc_test.sh PLAYER WORKDIR DATABUILD ASSETS
# Nothing here reads a frame, so the player runs without drawing (-batchmode).
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
run() {
  mkdir -p "$work/$1/home"
  ORVAN_HOME="$work/$1/home" ORVAN_RANDOM_SEED=11 timeout 250 "$player" -batchmode -bundle "$work/bundle" -frames 3000 \
    -console "fight" -console "enter 1" -console "companion wolf" -console "later 40 phase Fight" \
    -console "later 60 spawn bat_swarm 15" -console "later 250 spawn bat_swarm 15" -console "later 450 spawn bat_swarm 15" \
    -console "later 650 spawn bat_swarm 15" -console "later 850 spawn bat_swarm 15" -console "later 1050 spawn bat_swarm 15" \
    > "$work/$1/out" 2>&1
  echo $? > "$work/$1/status"
}
run a &
first=$!
run b
wait "$first"
out=$work/a/out
for r in a b; do
  [ "$(cat "$work/$r/status")" -eq 0 ] || { echo "run $r: exit status $(cat "$work/$r/status")"; fail=1; }
done
if grep -qE "Exception|Assertion failed|No routine for ability kind" "$out"; then
  grep -E -B2 -A6 "Exception|Assertion failed|No routine for ability kind" "$out" | head -40; echo "an error on the way"; fail=1
fi

# The chance, from the table itself: the wolf's "Damage=" cell.
chance=$(awk -F'\t' '$1 == "wolf" { for (i = 9; i <= 12; i++) if ($i ~ /^Damage=/) { sub(/^Damage=/, "", $i); print $i } }' \
  "$assets/Resources/Config/Companions.tsv")
[ -n "$chance" ] || { echo "no damage upgrade of the wolf in the companion table"; exit 1; }
wolf=$(sed -n 's/^Floor spawner: the companion wolf (\(.*\)) joins the hero at .*/\1/p' "$out" | head -1)
[ -n "$wolf" ] || { echo "the wolf never joined"; exit 1; }
grep -qE "^Scene views: View wolf $wolf shown at " "$out" || { echo "the wolf ($wolf) is not shown with its own model"; fail=1; }

# Every draw is the wolf's, against the table's chance; set off exactly when at or under it.
grep -E "^Hit proc: " "$out" > "$work/draws"
awk -v wolf="$wolf" -v chance="$chance" '
  {
    if (!match($0, /^Hit proc: .* draws [0-9.]+ against [0-9.]+/)) { print "unreadable: " $0; bad = 1; next }
    n = split($0, w, " ")
    for (i = 1; i <= n; i++) { if (w[i] == "draws") d = w[i + 1]; if (w[i] == "against") c = w[i + 1] }
    sub(/,$/, "", c)
    who = substr($0, 11, index($0, " draws ") - 11)
    off = index($0, ", sets off effect kind 22") > 0
    if (who != wolf) { print "a draw of " who ", not the wolf " wolf; bad = 1 }
    if (c + 0 != chance + 0) { print "against " c ", the table says " chance; bad = 1 }
    if (off != (d + 0 <= chance + 0)) { print "draw " d " against " chance (off ? " set it off" : " did not set it off"); bad = 1 }
    if (off) on++; else miss++
  }
  END {
    if (on < 1 || miss < 1) { print on + 0 " draws set it off and " miss + 0 " did not: the seed no longer meets both sides"; bad = 1 }
    exit bad
  }' "$work/draws" || fail=1
# Each set-off is the wolf's area blow; nothing else uses it.
offs=$(grep -c ", sets off effect kind 22$" "$work/draws")
uses=$(grep -c "^Fight: event 27, .* uses 22$" "$out")
wolfUses=$(grep -cF "Fight: event 27, $wolf uses 22" "$out")
[ "$offs" -eq "$uses" ] && [ "$uses" -eq "$wolfUses" ] || { echo "$offs set-offs, $uses uses of kind 22 ($wolfUses by the wolf)"; fail=1; }
# The same seed draws the same.
grep -E "^Hit proc: " "$work/b/out" | cmp -s - "$work/draws" || { echo "the two runs drew differently:"; grep -E "^Hit proc: " "$work/b/out" | diff - "$work/draws" | head; fail=1; }
[ "$fail" -eq 0 ] || { cat "$work/draws"; grep -E "^(Fight: event 27|Floor spawner: the companion)" "$out" | head -20; }
exit $fail
