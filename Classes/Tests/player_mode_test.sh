#!/bin/sh
# The survival mode through the real program on the sample bundle: "mode on"
# enters a run (the preset hero made active, the HUD on its mode widgets), the
# first floor in phase Fight lets the mode's director spawn the stage table's
# first entry, "defeatall" has the hero defeat them (the fight may take some
# first) and the run counts the defeats down to the entry's and then the
# section's completion, the HUD's bar filling with them. The floor's start plays
# the mode's floor intro on the menu side's intro views and the chapter's goal
# abilities are equipped. With no analytics service in the program, the
# section's analytics event is logged. The menu side's stand-ins show the
# mode's screens in the log: the feature panel bound at the build, the hints'
# toasts as the stage starts and the section is cleared, "announce 1" the
# stage banner (a fight waiting in phase 3 meanwhile). Then the hero falls to
# the console's hits: the run fails and its end grants the run's rewards,
# leaves the mode (the player's own hero active again, the HUD back on its
# standard widgets) and shows the results (a new best); "moderesults" shows
# them once more, the best stored. A second run enters the special floor
# ("enter special"), whose entry applies the stage's view preset.
# The program starts with the debug switch 1 on ("debug 1", run before the game
# is built), so the mode has its jump command: after the first section,
# "modejump 1 1 2 2" jumps to the chapter's boss stage, which pays its named
# reward when the boss falls. Every kill by the hero queues a reward, shown
# flying to the HUD's shop button and merged on the pending panel; the run's
# end grants them all, and the player's coins grow by the panel's total.
#   player_mode_test.sh PLAYER WORKDIR DATABUILD ASSETS
# Nothing here reads a frame, so the player runs without drawing (-batchmode), a tenth of
# the CPU under the sanitizers; the drawn floor and fight have player cases of their own.
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
# "later" counts from the game being ready, which a busy machine reaches many frames late: the
# run goes on well past the last line.
timeout 250 "$player" -batchmode -bundle "$work/bundle" -frames 1400 -console "debug 1" -console "later 5 mode on" -console "later 20 enter 1" \
  -console "later 90 phase Fight" -console "later 130 announce 1" -console "later 160 defeatall" -console "later 300 defeatall" \
  -console "later 340 modejump 1 1 2 2" -console "later 370 defeatall" -console "later 430 damage 1000000" \
  -console "later 440 damage 1000000" -console "later 450 damage 1000000" -console "later 700 moderesults" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
if grep -qE "Exception|Assertion failed" "$work/out"; then echo "an error on the way"; fail=1; fi
expect() { grep -qE -- "$1" "$work/out" || { echo "missing line: $1"; fail=1; }; }
order() {
  prev=0
  for pattern in "$@"; do
    at=$(grep -nE -- "$pattern" "$work/out" | head -1 | cut -d: -f1)
    [ -n "$at" ] && [ "$at" -gt "$prev" ] || { echo "out of order: $pattern"; fail=1; return; }
    prev=$at
  done
}
expect "^Mode: built over 6 stages in 2 chapters$"
order "^Mode menu 80 presenter: made$" "^Mode: built over 6 stages in 2 chapters$" "^Mode menu 80 presenter: disposed$"
expect "^Mode: entering the survival mode$"
# The growth of a cycle is the sample balance's, not the mode asset's.
expect "^Mode: a cycle n scales by 1 \\+ 0\\.5 n \\+ 0\\.1 n\\^2$"
# The run closes the level-record feature the sample balance opens, and gives the switch back on leaving.
order "^Mode: entering the survival mode$" "^Mode: the level-record feature is closed for the run \(the balance's switch was on\)$" \
  "^Mode: leaving the survival mode$" "^Mode: the balance's level-record switch is on again$"
expect "^Mode hero: the preset hero hero_warden is active \(Hero [0-9]+\)$"
expect "^Mode director: spawning chapter 0, section 0, entry 0: [23] enemies$"
expect "^Floor spawner: events 9 and 10, (rat|bat_swarm) \(Unit [0-9]+\) spawned at"
expect "^Mode run: started entry 0, section 0, chapter 0, cycle 0$"
expect "^Mode preloader: [0-9]+ characters of chapter 0 prepared$"
# The chapter's goal items are equipped on the preset hero; one it does not own is given at level 1.
expect "^Equipping the ability [A-Za-z]+ that the character hero_warden does not own: it is given at level 1\.$"
# The run's floor plays its intro when it starts on the menu side's intro views: the
# camera zooms to 48 degrees, the HUD's side buttons go out, the hero is titled with
# the floor and the scripted step lasts the intro's 3 s.
expect "^Mode intro: the floor's intro starts \(3 s\)$"
expect "^Mode intro views: (the camera's field of view from [0-9]+ to 48 over 4 s|no scene camera to turn to 48 degrees)$"
expect "^Mode HUD: side buttons out$"
expect "^Mode HUD: label \"FLOOR [0-9]+\" at \(-?[0-9.]+, -?[0-9.]+, -?[0-9.]+\)$"
expect "^Mode intro views: scripted step 1 for 3 s$"
expect "^Mode intro views: scripted step 1 done$"
expect "^Mode intro: ended$"
# The HUD switches to the mode's widgets on entering: cycle 1, the next three sections
# (2 and 3 each the last of its chapter), the first section's bar filling by defeats
# up to its completion; and back on leaving.
expect "^Mode HUD: button 3 off$"
expect "^Mode HUD: the mode's button set$"
expect "^Mode HUD: \"CYCLE 1\", sections 1 2\| 3\|, \"[0-9]+ to go\" at 0.00$"
expect "^Mode HUD: \"CYCLE 1\", sections 1 2\| 3\|, \"1 to go\" at 0.[0-9]+$"
expect "^Mode HUD: \"CYCLE 1\", sections 1 2\| 3\|, \"Cleared\" at 1.00$"
expect "^Mode HUD: the section's bar plays its completion$"
expect "^Mode HUD: the standard button set$"
expect "^Mode HUD: standard widgets shown, mode widgets hidden$"
expect "^Mode run: completed entry 0, section 0, chapter 0, cycle 0$"
expect "^Mode director: spawning chapter 0, section 0, entry 1: [34] enemies$"
expect "^Mode run: completed entry 1, section 0, chapter 0, cycle 0 and its section$"
expect "^Mode run: 0 left of the entry, 0 of the section$"
expect "^Analytics: survival_section_completed entry=1 section=0 chapter=0 cycle=0$"
# The hero's fall fails the run, and its end follows: the queued mode rewards granted,
# the mode left with the player's own hero back, then the results.
expect "^Mode run: failed$"
expect "^Messages: text 0: The run is over$"
expect "^Mode end: the run is over; [0-9]+ queued rewards to grant$"
expect "^Mode end: [0-9]+ granted$"
expect "^Mode: leaving the survival mode$"
expect "^Mode hero: the player's own hero hero_knight is active again \(Hero [0-9]+\)$"
expect "^Mode end: the results open$"
# The debug switch is on before the mode is built, so the jump command is there;
# the run switches the floors' own flow off and on again through its service.
order "^Console: debug 1$" "^Debug switch 1 on$" "^Mode: the debug jump command is ready$" "^Mode: built over 6 stages" \
  "^Mode: entering the survival mode$" "^Floor flow: the floors' own flow is off$" "^Mode: leaving the survival mode$" \
  "^Floor flow: the floors' own flow is on again$"
# The jump (1-based) to the boss stage completes the entry under way; the boss's fall completes
# the chapter and its stage pays the named reward: the largest coins (600) beside the kill rewards.
order "^Mode run: started entry 0, section 1, chapter 0, cycle 0$" "^Mode jump: to cycle 0, chapter 0, section 1, entry 1$" \
  "^Mode run: completed entry 0, section 1, chapter 0, cycle 0$" "^Mode director: spawning chapter 0, section 1, entry 1: 0 enemies and a boss$" \
  "^Mode run: completed entry 1, section 1, chapter 0, cycle 0, its section and its chapter$" "^Mode director: spawning chapter 1, section 0, entry 0"
expect "^Mode reward indicator: mode.reward.kind1 (150|600) flies from \(-?[0-9.]+, -?[0-9.]+, -?[0-9.]+\) to the shop button at \(-?[0-9.]+, -?[0-9.]+, 60.0\)$"
expect "^Mode reward indicator: mode.reward.value0 1 flies from"
# Each queued part flies as an indicator to the point its collection fixed on the HUD's plane, and
# lands there: the same point in its rise, its landing, and on the screen the kill drops land at.
python3 - "$work/out" <<'PY' || fail=1
import re, sys
lines = open(sys.argv[1]).read().splitlines()
fixed = [m.group(1) for m in (re.match(r"Mode reward indicator: .* flies from \(.*\) to the shop button at (\(.*\))$", l) for l in lines) if m]
rises = [m.group(1) for m in (re.match(r"Reward indicator: the \w+ icon of a type 0 reward rises at \(.*\) and flies to the shop button at (\(.*\))$", l) for l in lines) if m]
landed = [m.group(1) for m in (re.match(r"Reward indicator: the \w+ icon of the type 0 reward landed at the shop button at (\(.*\))$", l) for l in lines) if m]
for_ = [m.group(1) for m in (re.match(r"Reward indicator: the \w+ icon leaves the scene at \(.*\) for (\(.*\))$", l) for l in lines) if m]
bad = []
if not fixed or rises != fixed:
    bad.append("%d mode reward parts, %d indicators rising to their points" % (len(fixed), len(rises)))
if len(landed) < len(fixed) - 2 or any(p not in fixed for p in landed):
    bad.append("landed at %s of the fixed points %s" % (landed, sorted(set(fixed))))
if len(set(for_)) != 1:
    bad.append("the flights leave for several screen points: %s" % sorted(set(for_)))
print("%d mode reward parts fly to %s; %d landed; every flight for %s" % (len(fixed), sorted(set(fixed)), len(landed), sorted(set(for_))))
for b in bad:
    print(b)
sys.exit(1 if bad else 0)
PY
# The panel's rows show their localised labels and formatted amounts, never a raw key.
# Amounts of a thousand or more are abbreviated: three significant digits and K.
expect "^Mode rewards panel: [0-9]+ rows?: .*Coins x[0-9.]+K?"
if grep -qE "^Mode rewards panel: .*mode\.reward\." "$work/out"; then echo "a raw key on the rewards panel"; fail=1; fi
# What the panel last showed pending is what the end pays into the player's coins
# (to the panel's three digits).
pending=$(sed -n '1,/^Mode end: the run is over/p' "$work/out" | sed -n 's/^Mode rewards panel: .*Coins x\([0-9.]*K\{0,1\}\).*/\1/p' | tail -1)
coins=$(sed -n 's/^Mode end: the player.s coins from \([0-9]*\) to \([0-9]*\)$/\1 \2/p' "$work/out")
echo "pending coins: $pending; coins before and after: $coins"
set -- $coins
paid=$([ $# -eq 2 ] && python3 -c "
import sys
p, paid = sys.argv[1], int(sys.argv[2])
v = float(p[:-1]) * 1000 if p.endswith('K') else float(p)
shown = ('%.2f' % (paid / 1000.0))[:4] + 'K' if paid >= 1000 else str(paid)
print('ok' if v > 0 and (shown == p or str(paid) == p) else 'no')" "$pending" $(($2 - $1)))
[ "$paid" = ok ] || { echo "the run's end did not pay the pending coins"; fail=1; }
grep -qE "^Mode end: the run is over; [1-9][0-9]* queued rewards to grant$" "$work/out" || { echo "no reward was queued"; fail=1; }
if grep -q "^Mode rewards: no reward definition named" "$work/out"; then echo "a stage names a reward without a definition"; fail=1; fi
# The screens of the run, in the order they came.
expect "^Mode feature panel: bound to content 79$"
expect "^Mode feature panel: \"LEVEL 1\", 0 features; slots "
expect "^Messages: toast \"A new stage\": Stage 1$"
expect "^Messages: toast \"Section cleared\": Section 1 cleared$"
expect "^Menus: menu 27 opened with content 82$"
expect "^Stage banner: Stage 2$"
expect "^Menus: menu 27 closed \(content 82\)$"
# A fight waits in phase 3 while the banner shows and goes on in phase 4; any other phase stays.
from=$(sed -n 's/^Mode announcement: stage 1 from floor phase \([0-9]*\)$/\1/p' "$work/out" | head -1)
during=$(sed -n 's/^Mode announcement: the banner of stage 1 opens in floor phase \([0-9]*\)$/\1/p' "$work/out" | head -1)
after=$(sed -n 's/^Mode announcement: stage 1 announced, floor phase \([0-9]*\)$/\1/p' "$work/out" | head -1)
echo "announcement phases: $from, $during, $after"
if [ "$from" = 4 ]; then [ "$during" = 3 ] && [ "$after" = 4 ]; else [ -n "$from" ] && [ "$during" = "$from" ] && [ "$after" = "$from" ]; fi ||
  { echo "the announcement's phases: from $from, $during while shown, $after after"; fail=1; }
order "^Mode feature panel: bound to content 79" "^Messages: toast \"A new stage\"" "^Mode announcement: the banner of stage 1" "^Stage banner: Stage 2$" \
  "^Mode announcement: stage 1 announced" "^Mode run: completed entry 1, section 0, .* and its section$" "^Messages: toast \"Section cleared\"" \
  "^Mode run: failed$" "^Mode end: the run is over" "^Mode end: [0-9]+ granted$" "^Mode: leaving the survival mode$" \
  "^Mode hero: the player's own hero hero_knight is active again" "^Mode HUD: standard widgets shown" "^Mode end: the results open$" \
  "^Menus: menu 27 opened with content 81$" "^Mode results: reached 2, no best before" "^Console: moderesults$" "^Mode results: reached 2, best 2"
# Section 2 reached (the jump's chapter 1): a new best when the run's end shows it (none before), the best stored and
# the player saved; "moderesults" shows it again and finds it stored.
results=$(grep -E "^Mode results: " "$work/out")
echo "$results"
echo "$results" | sed -n 1p | grep -qE "^Mode results: reached 2, no best before, a new best, (nothing|rewards) unclaimed$" &&
  echo "$results" | sed -n 2p | grep -qE "^Mode results: reached 2, best 2, not a new best, (nothing|rewards) unclaimed$" &&
  [ "$(echo "$results" | grep -c .)" -eq 2 ] || { echo "the results were not shown twice as a first run's"; fail=1; }
# The first section's counts fall one defeat at a time from its total.
counts=$(sed -n '1,/^Mode run: completed .* and its section$/p' "$work/out" | grep -oE "^Mode run: [0-9]+ left of the entry, [0-9]+ of the section$" |
  sed -E 's/.*, ([0-9]+) of the section/\1/' | tr '\n' ' ')
echo "section counts: $counts"
prev=""
for n in $counts; do
  if [ -n "$prev" ] && [ "$n" -ne $((prev - 1)) ]; then echo "the section count went from $prev to $n"; fail=1; fi
  prev=$n
done
[ "$prev" = "0" ] || { echo "the section did not count down to 0"; fail=1; }
# A run on the dungeon's special floor, the mode's own: entering it applies the view preset
# the first entry names, at once; leaving it is a floor like any other. Batch frames do not
# wait for the floor's background load, so the run leaves the time a busy machine needs.
timeout 200 "$player" -batchmode -bundle "$work/bundle" -frames 1200 -console "later 5 mode on" -console "later 20 enter special" \
  -console "later 1100 mode off" > "$work/special" 2>&1 || { echo "the special floor's run failed"; fail=1; }
grep -qE "^Floor entry: entering floor 1 \(floor_survival\)$" "$work/special" &&
  grep -qE '^View presets: "crypt" applied over 0 s$' "$work/special" &&
  [ "$(grep -c '^View presets: ' "$work/special")" -eq 1 ] || { cat "$work/special"; echo "the special floor did not apply its view preset once"; fail=1; }
# No floor group of the standard spawner while the run lasts: every character the floor's
# spawner brings in during the run belongs to a batch the director started.
stray=$(awk '/^Mode: entering the survival mode$/ { run = 1 } /^Mode: leaving the survival mode$/ { run = 0 }
  run && /^Mode director: spawning/ { batch = 1 } run && /^Floor spawner: event 11,/ { batch = 0 }
  run && /^Floor spawner: events 9 and 10,/ && !batch { n++ } END { print n + 0 }' "$work/out")
[ "$stray" -eq 0 ] || { echo "the floor's own groups spawned $stray characters during the run"; fail=1; }
grep -q "^Floor spawner: events 9 and 10," "$work/out" || { echo "no character came through the floor's spawner"; fail=1; }
exit $fail
