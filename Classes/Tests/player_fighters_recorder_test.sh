#!/bin/sh
# The fighters' recorder through the real program: on the first floor's fight (seed 2),
# "animators record" makes every character's animator keep a frame of its pose and state each
# pose pass, "animators playback" plays those frames back and "animators off" lets the state
# machines run on. "animators" logs each character's state, its normalised time and its hand
# every frame of the recording and of the playback. Checked from the log alone:
#   - each word reaches the animators of the field ("Animators: recorder <word> on <n> animators");
#   - a character recorded from the start plays back only states and times it was logged in
#     while recording, in the recording's order; the hero moves on through it (two or more);
#   - the machines are not run while playing back: no "Fight: attack state" line of a recorded
#     character comes in the playback, though the fight goes on;
#   - after "off" the hero's state machine runs on from the frame played last (its lines leave
#     the playback's last state and time).
#   player_fighters_recorder_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the checks"; exit 77; }
. "$(dirname "$0")/checker_python.sh"
fresh_home
build_sample_bundle
record=300 playback=331 off=361
set -- -batchmode -bundle "$work/bundle" -frames 600 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
  -console "later $record animators record"
n=$((record + 1))
while [ $n -lt $playback ]; do set -- "$@" -console "later $n animators"; n=$((n + 1)); done
set -- "$@" -console "later $playback animators playback"
n=$((playback + 1))
while [ $n -lt $off ]; do set -- "$@" -console "later $n animators"; n=$((n + 1)); done
set -- "$@" -console "later $off animators off" -console "later $((off + 10)) animators" -console "later $((off + 30)) animators"
timeout 200 "$player" "$@" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { tail -40 "$work/out"; echo "exit status $status"; exit 1; }
if grep -qE "Exception|Assertion failed|is not valid. Animations will not play|Could not record Animator" "$work/out"; then
  grep -E -B2 -A6 "Exception|Assertion failed|is not valid|Could not record" "$work/out" | head -40; echo "an error on the way"; exit 1
fi
"$python" - "$work/out" <<'PY' || exit 1
import re, sys
lines = open(sys.argv[1]).read().splitlines()
state_line = re.compile(r"^Animators: (.+) (Idle|Move|Attack|Hit|Death|\?) t ([-\d.]+) hand ")
word_line = re.compile(r"^Animators: recorder (record|playback|off) on (\d+) animators$")
phase = None
recorded, played, after, attacks = {}, {}, {}, []
words = []
for line in lines:
    m = word_line.match(line)
    if m:
        words.append((m.group(1), int(m.group(2))))
        phase = m.group(1)
        continue
    m = state_line.match(line)
    if m and phase:
        book = {"record": recorded, "playback": played, "off": after}[phase]
        book.setdefault(m.group(1), []).append((m.group(2), m.group(3)))
        continue
    m = re.match(r"^Fight: attack state (.+)$", line)
    if m and phase == "playback":
        attacks.append(m.group(1))
failures = []
print("recorder words: %s" % words)
if [w for w, _ in words] != ["record", "playback", "off"] or any(n < 1 for _, n in words):
    failures.append("the three recorder words did not each reach the field's animators")
# Recorded from the start: logged in the recording's first pass.
first = [n for n, seen in recorded.items() if len(seen) >= 25]
checked = 0
for name in sorted(first):
    rec, back = recorded[name], played.get(name, [])
    if not back:
        continue
    checked += 1
    at = []
    for p in back:
        if p not in rec:
            failures.append("%s plays back %s, never logged while recording" % (name, p))
            break
        # The first recorded frame from the last one matched on: the playback runs forward.
        start = at[-1] if at else 0
        at.append(rec.index(p, start) if p in rec[start:] else rec.index(p))
    if at != sorted(at):
        failures.append("%s plays its recording back out of order: %s" % (name, at))
    if name == "Hero 0" and len(set(back)) < 2:
        failures.append("the hero stands still in its playback: %s" % (back[:3],))
print("characters checked: %d (%s)" % (checked, ", ".join(sorted(first))))
if not checked or "Hero 0" not in first:
    failures.append("the hero is not recorded and played back")
recorded_names = set(first)
late = [n for n in attacks if n in recorded_names]
if late:
    failures.append("recorded characters entered Attack while playing back: %s" % sorted(set(late)))
hero_after = after.get("Hero 0", [])
if not hero_after or played.get("Hero 0") and hero_after[-1] == played["Hero 0"][-1]:
    failures.append("the hero's machine does not run on after the playback: %s" % hero_after)
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY
echo "the fighters were recorded and played back"
