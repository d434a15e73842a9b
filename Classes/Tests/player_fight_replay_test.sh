#!/bin/sh
# A restart onto the same save replays the first floor's fight hit for hit, through the real program:
# part 0 enters floor 1, fights it with eight skeletons spawned and a console hit, and restarts at its
# frame 400; part 1 plays the same lines and restarts at its frame 400 too. Every fight line of part 1
# is part 0's, in order (the audio clock's sample aside, which runs on across parts); both parts hit.
# Beyond the fight, every line part 1 logs from its part line on is part 0's once the frame counter
# and the audio clock, which run on across a restart, are lined up by one offset each
# (restart_part_log.py names what a restart keeps by design and leaves out, and the calendar stamps
# it lets move; two doctored copies, a moved mission end and a stray ten-digit number, must fail it). The first kill splash
# judged in each part is allowed: a restart starts the splash cooldown run out, as a first start does.
#   player_fight_replay_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
sample_case cipher python3
make_save_folder
save_file "$work/s.json" < "$assets/Resources/Config/PlayerTemplate.json"
rm -f "$folder"/PlayerSave*.json && cp "$work/s.json" "$folder/PlayerSave.json" || exit 2
part() { printf '%s\n' "enter 1" "later 40 phase Fight" "later 41 spawn skeleton 8" "later 42 fight" "later 44 damage 7" "later 400 restart $work/s.json"; }
IFS='
'
set -- $({ part; part; } | while IFS= read -r l; do printf '%s\n' -console "$l"; done)
unset IFS
run_on_placed_save 1 -batchmode -bundle "$work/bundle" -frames 1400 "$@"
split_parts 1 1 2 3
fights() { grep "^Fight: " "$work/out$1" | sed -E 's/ at audio sample [0-9]+$/ at audio sample N/'; }
fights 1 > "$work/fight0"
fights 2 > "$work/fight1"
hits=$(grep -c "^Fight: event 16, " "$work/fight0")
[ "$hits" -ge 3 ] || { cat "$work/fight0"; echo "part 0 has $hits hits"; fail=1; }
grep -qE "^Fight: event 16, Hero 0 hits Hero 0 for " "$work/fight0" || { echo "part 0: the console's hit is missing"; fail=1; }
diff "$work/fight0" "$work/fight1" > "$work/fight.diff" || { head -30 "$work/fight.diff"; echo "part 1 fights otherwise than part 0"; fail=1; }
for n in 1 2; do
  first=$(grep -m 1 "^Effects: the kill splash of " "$work/out$n")
  case "$first" in
    *") is allowed at "*) ;;
    *) echo "part $((n - 1)): the first kill splash is not allowed: ${first:-none judged}"; fail=1 ;;
  esac
done
compare="$(dirname "$0")/restart_part_log.py"
python3 "$compare" "$work/out1" "$work/out2" || { echo "part 1 logs otherwise than part 0"; fail=1; }
# The calendar allowance covers the named stamps only: part 1 with its mission's end alone moved, and
# a ten-digit number on another line, must not pass.
python3 - "$work/out2" "$work/out2-moved" "$work/out1" "$work/out1-n" "$work/out2-n" <<'PY' || exit 2
import re, sys
restarted, moved, first, first_n, restarted_n = sys.argv[1:6]
lines = open(restarted, errors="replace").read().splitlines()
ends = [i for i, l in enumerate(lines) if re.match(r"^Mission: .* from 1[0-9]{9} to 1[0-9]{9}$", l)]
if not ends:
    sys.exit("part 1 starts no mission")
head, end = lines[ends[0]].rsplit(" ", 1)
lines[ends[0]] = "%s %d" % (head, int(end) + 300)
open(moved, "w").write("\n".join(lines) + "\n")
open(first_n, "w").write(open(first, errors="replace").read() + "Fight: a hit for 1000000000\n")
open(restarted_n, "w").write(open(restarted, errors="replace").read() + "Fight: a hit for 1000000300\n")
PY
for pair in "out1 out2-moved" "out1-n out2-n"; do
  set -- $pair
  if python3 "$compare" "$work/$1" "$work/$2" > /dev/null 2>&1; then echo "the comparison let a changed number through ($2)"; fail=1; fi
done
echo "part 0: $(wc -l < "$work/fight0") fight lines, $hits hits"
exit $fail
