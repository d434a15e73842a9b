#!/bin/sh
# A floor left while a fallen enemy still waits to be taken off, through the real
# program: "enter 1", the fight, "leave" once the first enemy has fallen (its removal
# logged as due after the leave), then "enter 1" again and the "views" console word.
# The leave gives back every view but the hero's; the floor entered next shows one
# view and one bar for the hero and for each character spawned after the new entry,
# and none for anyone of the floor left.
#   player_views_floor_exit_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
fail=0
timeout 250 "$player" -batchmode -bundle "$work/bundle" $screen_args -frames 800 -console "enter 1" -console "later 80 phase Fight" \
  -console "later 320 leave" -console "later 380 enter 1" -console "later 680 views" > "$work/out1" 2>&1 || { tail -40 "$work/out1"; echo "the run failed"; exit 1; }
check_run_errors 1
"$python" - "$work/out1" <<'PY' || fail=1
import re, sys
lines = [l.rstrip("\n") for l in open(sys.argv[1])]
def index(pattern, start=0):
    for i in range(start, len(lines)):
        if re.search(pattern, lines[i]):
            return i
    sys.exit("no line matching %r after line %d" % (pattern, start))
failures = []
leave = index(r"^Console: leave$")
fell = [(i, re.match(r"Character removal: (\S+ \d+) fell at ([0-9.]+) s, leaves in ([0-9.]+) s", lines[i])) for i in range(leave)]
fell = [(i, m) for i, m in fell if m]
if not fell:
    failures.append("nobody fell before the leave: the case shows nothing")
first_floor = set()
for i in range(leave):
    m = re.search(r"Floor spawner: events 9 and 10, \S+ \((\S+ \d+)\) spawned", lines[i])
    if m:
        first_floor.add(m.group(1))
clear = index(r"^Floor clear: the field is emptied, (\d+) non-party characters left on it", leave)
left = int(re.search(r"(\d+) non-party", lines[clear]).group(1))
given = index(r"^Scene views: (\d+) views of the floor left given back, 1 kept$", clear)
print("first floor: %s; %d left on the field; %s" % (sorted(first_floor), left, lines[given]))
if int(re.search(r"(\d+) views of", lines[given]).group(1)) != left:
    failures.append("the leave gave back another number of views than the characters left on the field")
entry = index(r"^Floor entry: entering floor 1", given)
second_floor = set()
moment = index(r"^Scene views: \d+ views, rig", entry)
for i in range(entry, moment):
    m = re.search(r"Floor spawner: events 9 and 10, \S+ \((\S+ \d+)\) spawned", lines[i])
    if m:
        second_floor.add(m.group(1))
count = int(re.search(r"Scene views: (\d+) views", lines[moment]).group(1))
bars = re.search(r"Health bars: (\d+) bars", lines[index(r"^Health bars: ", moment)])
views = []
for i in range(moment, len(lines)):
    m = re.match(r"Scene views: View \S+ (\S+ \d+) (shown|hidden) at", lines[i])
    if m:
        views.append(m.group(1))
    elif lines[i].startswith("Scene views: the last frame"):
        break
print("next floor: views %s (count %d), spawned %s, %s bars" % (views, count, sorted(second_floor), bars.group(1) if bars else "no"))
if len(views) != count or len(set(views)) != len(views):
    failures.append("the views listed do not match their count, or a character has two")
if set(views) != second_floor | {"Hero 0"}:
    failures.append("the next floor's views are not the hero's and its own spawns': %s" % sorted(set(views) ^ (second_floor | {"Hero 0"})))
if set(views) & (first_floor - {"Hero 0"}):
    failures.append("views of the floor left: %s" % sorted(set(views) & first_floor))
if not bars or int(bars.group(1)) != count:
    failures.append("not one bar a view on the next floor")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
exit $fail
