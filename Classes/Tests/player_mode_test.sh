#!/bin/sh
# The survival mode through the real program on the sample bundle: "mode on"
# enters a run (the preset hero made active), the first floor in phase Fight
# lets the mode's director spawn the stage table's first entry, "defeatall"
# has the hero defeat them (the fight may take some first) and the run counts
# the defeats down to the entry's and then the section's completion, and
# "mode off" makes the player's own hero active again. The floor's start plays
# the mode's floor intro and the chapter's goal abilities are equipped. With
# no analytics service in the program, the section's analytics event is logged. The menu side's stand-ins show the
# mode's screens in the log: the feature panel bound at the build, the hints'
# toasts as the stage starts and the section is cleared, "announce 1" the
# stage banner (a fight waiting in phase 3 meanwhile), and "moderesults" twice after
# the run the results (a new best the first time, stored and saved each time).
#   player_mode_test.sh PLAYER WORKDIR DATABUILD ASSETS
# Nothing here reads a frame, so the player runs without drawing (-batchmode), a tenth of
# the CPU under the sanitizers; the drawn floor and fight have player cases of their own.
set -u
player=$1 work=$2 databuild=$3 assets=$4
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
rm -rf "$work" && mkdir -p "$work/home" || exit 2
export ORVAN_HOME="$work/home"
"$databuild" --assets "$assets" --out "$work/bundle" > "$work/databuild.log" 2>&1 || { cat "$work/databuild.log"; echo "the data builder failed"; exit 1; }
fail=0
timeout 250 "$player" -batchmode -bundle "$work/bundle" -frames 1000 -console "later 5 mode on" -console "later 20 enter 1" -console "later 90 phase Fight" \
  -console "later 130 announce 1" -console "later 160 defeatall" -console "later 300 defeatall" -console "later 450 mode off" \
  -console "later 470 moderesults" -console "later 490 moderesults" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
if grep -qE "Exception|Assertion failed" "$work/out"; then echo "an error on the way"; fail=1; fi
expect() { grep -qE -- "$1" "$work/out" || { echo "missing line: $1"; fail=1; }; }
expect "^Mode: built over 6 stages in 2 chapters$"
expect "^Mode: entering the survival mode$"
expect "^Mode hero: the preset hero hero_warden is active \(Hero [0-9]+\)$"
expect "^Mode director: spawning chapter 0, section 0, entry 0: [23] enemies$"
expect "^Floor spawner: events 9 and 10, (rat|bat_swarm) \(Unit [0-9]+\) spawned at"
expect "^Mode run: started entry 0, section 0, chapter 0, cycle 0$"
expect "^Mode preloader: [0-9]+ characters of chapter 0 prepared$"
# The chapter's goal items are equipped on the preset hero; one it does not own is given at level 1.
expect "^Equipping the ability [A-Za-z]+ that the character hero_warden does not own: it is given at level 1\.$"
# The run's floor plays its intro when it starts; with no intro views in the program
# it pauses the floor and turns the input on, waits, and names the floor's title.
expect "^Mode intro: the floor's intro starts \(3 s\)$"
expect "^Mode intro: no intro views; the title FLOOR [0-9]+ and the scripted step are left out$"
expect "^Mode run: completed entry 0, section 0, chapter 0, cycle 0$"
expect "^Mode director: spawning chapter 0, section 0, entry 1: [34] enemies$"
expect "^Mode run: completed entry 1, section 0, chapter 0, cycle 0 and its section$"
expect "^Mode run: 0 left of the entry, 0 of the section$"
expect "^Analytics: survival_section_completed entry=1 section=0 chapter=0 cycle=0$"
expect "^Mode: leaving the survival mode$"
expect "^Mode hero: the player's own hero hero_knight is active again \(Hero [0-9]+\)$"
# The screens of the run, in the order they came.
expect "^Mode feature panel: content 79 bound over 6 stages$"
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
order() {
  prev=0
  for pattern in "$@"; do
    at=$(grep -nE -- "$pattern" "$work/out" | head -1 | cut -d: -f1)
    [ -n "$at" ] && [ "$at" -gt "$prev" ] || { echo "out of order: $pattern"; fail=1; return; }
    prev=$at
  done
}
order "^Mode feature panel: content 79 bound" "^Messages: toast \"A new stage\"" "^Mode announcement: the banner of stage 1" "^Stage banner: Stage 2$" \
  "^Mode announcement: stage 1 announced" "^Mode run: completed entry 1, section 0, .* and its section$" "^Messages: toast \"Section cleared\"" \
  "^Mode: leaving the survival mode$" "^Menus: menu 27 opened with content 81$"
# Section 1 reached: a new best the first time (none before), the best stored and the player
# saved; the second showing finds it stored.
results=$(grep -E "^Mode results: " "$work/out")
echo "$results"
echo "$results" | sed -n 1p | grep -qE "^Mode results: reached 1, no best before, a new best, (nothing|rewards) unclaimed$" &&
  echo "$results" | sed -n 2p | grep -qE "^Mode results: reached 1, best 1, not a new best, (nothing|rewards) unclaimed$" &&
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
# No floor group of the standard spawner while the run lasts.
if grep -q "^Floor spawner: event 11, the group is on the floor" "$work/out" && ! grep -q "^Mode director: spawning" "$work/out"; then echo "the floor's own groups spawned"; fail=1; fi
exit $fail
