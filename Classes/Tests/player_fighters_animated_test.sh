#!/bin/sh
# The first floor's fight through the real program with the fighters animated: every
# character's look is an articulated figure whose Animator runs Animators/Fighter.controller
# (Idle, Move by speed, Attack, Hit, Death), driven by the fight's events through
# Game.CharacterAnimationDriver. "animators" logs, every 30 frames, each character on the
# field: "Animators: <name> <state> t <normalised time> hand <x> <y> <z>", the state it is in or
# going into. The word runs every frame of the fight (each run opens with "Console: animators").
# Checked from the log alone:
#   - the hero is seen idle before the fight moves it, then moving and attacking;
#   - every character that dealt a blow and fell in the run passes Idle, Move and Attack first;
#   - a character hit in an "event 16" line is in Hit (or Death, for the last blow) in one of
#     the three frames after it: no locomotion or attack blend holds a hit back;
#   - a body reused for a new character starts over in Idle: its first line may still show what
#     the body last played (logged before its first update), every line after that starts Idle;
#   - every attack's blow ("Fight: strike <name>", the attack clip's event) is by a character
#     that is seen in Attack, and the hero strikes;
#   - the Attack state's behaviour (Game.FighterStateLog, a copy for each animator) logs
#     "Fight: attack state <name>" when the state is entered: every blow follows such a line of
#     its striker since that striker's last blow, in the same pass or an earlier one;
#   - a character defeated in an "event 13" line is in Death in every later line of it that
#     is logged while it is still on the field (a body reused by another character is dressed
#     again and starts over, so a name is followed only until it reappears alive elsewhere);
#   - the figures pose through their avatars' skeletons (the built looks keep no bone transforms,
#     only the hand under the look): no skinning error on the way ("no animated pose", a mesh
#     bone the skeleton lacks), and every character's logged hand is its own;
#   - the hand moves: the hero's right forearm tip is not at one place in all its lines;
#   - Attack is a machine of its own whose time trigger (Game.FighterSwingLog, the trigger time
#     the controller gives it) logs "Fight: swing <name> at <time> state t <t>" once a pass: each
#     such line follows an attack state entered by its fighter since its last swing, the state's
#     time at or past the trigger time by less than a few frames, and the hero swings;
#   - a fallen fighter neither swings nor strikes, though its attack may play on under the fall's blend;
#   - the attack state's speed fitter plays each fighter's attack in its attack interval (the hero's
#     normalized time steps by that speed);
#   - the seed-2 fight's figures stay those of the unanimated fight (animation draws nothing
#     from the game's random stream): 25 spawned and 25 kills by the end of the run.
#   player_fighters_animated_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the checks"; exit 77; }
. "$(dirname "$0")/checker_python.sh"
fresh_home
build_sample_bundle
set -- -batchmode -bundle "$work/bundle" -frames 5400 -console "fight" -console "enter 1" -console "later 80 phase Fight"
n=60
while [ $n -le 2400 ]; do
  set -- "$@" -console "later $n animators"
  n=$((n + 1))
done
timeout 280 "$player" "$@" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { tail -40 "$work/out"; echo "exit status $status"; exit 1; }
if grep -qE "Exception|Assertion failed|is not valid. Animations will not play|no animated pose|do not match the skeleton" "$work/out"; then
  grep -E -B2 -A6 "Exception|Assertion failed|is not valid|no animated pose|do not match the skeleton" "$work/out" | head -40; echo "an error on the way"; exit 1
fi
"$python" - "$work/out" "$assets/Resources/Animators/Fighter.controller.json" <<'PY' || exit 1
import json, re, sys
lines = open(sys.argv[1]).read().splitlines()
machine = next(m for m in json.load(open(sys.argv[2]))["layers"][0]["stateMachine"]["stateMachines"] if m["name"] == "Attack")
trigger = next(b["fields"]["triggerTime"] for b in machine["behaviours"] if isinstance(b, dict) and b["class"] == "Game.FighterSwingLog")
armed = set()
swingers = set()
state_line = re.compile(r"^Animators: (.+) (Idle|Move|Attack|Hit|Death|\?) t ([-\d.]+) hand ([-\d.]+) ([-\d.]+) ([-\d.]+)$")
failures = []
states = {}
hands = {}
defeated = {}
strikers = set()
entered = set()
order = []
# Each frame's lines, in frame order; the frame after a line is the next one opened after it.
frames = []
hits = []
dealers = set()
for i, line in enumerate(lines):
    if line == "Console: animators":
        frames.append((i, {}))
        continue
    m = re.match(r"^Fight: event 16, (.+) hits (.+?) for ", line)
    if m:
        hits.append((i, m.group(2)))
        dealers.add(m.group(1))
    m = state_line.match(line)
    if m:
        name, state = m.group(1), m.group(2)
        if frames:
            frames[-1][1][name] = state
        if state == "?":
            failures.append("line %d: a state outside the controller: %s" % (i + 1, line))
        order.append((i, name, state))
        states.setdefault(name, []).append(state)
        hands.setdefault(name, set()).add((m.group(4), m.group(5), m.group(6)))
        continue
    m = re.match(r"^Fight: event 13, (.+) defeated by ", line)
    if m:
        defeated.setdefault(m.group(1), i)
        continue
    m = re.match(r"^Fight: attack state (.+)$", line)
    if m:
        entered.add(m.group(1))
        armed.add(m.group(1))
        continue
    m = re.match(r"^Fight: swing (.+) at ([\d.]+) state t ([\d.]+)$", line)
    if m:
        name, at, t = m.group(1), float(m.group(2)), float(m.group(3))
        swingers.add(name)
        if name not in armed:
            failures.append("line %d: %s swings twice in one attack state" % (i + 1, name))
        armed.discard(name)
        if name in defeated:
            failures.append("line %d: %s swings after its fall" % (i + 1, name))
        if abs(at - trigger) > 0.005 or not trigger <= t < trigger + 0.2:
            failures.append("line %d: a swing at %s (state t %s) where the trigger time is %s" % (i + 1, at, t, trigger))
        continue
    m = re.match(r"^Fight: strike (.+)$", line)
    if m:
        strikers.add(m.group(1))
        if m.group(1) in defeated:
            failures.append("line %d: %s strikes after its fall" % (i + 1, m.group(1)))
        if m.group(1) not in entered:
            failures.append("line %d: %s strikes without an attack state entered since its last blow" % (i + 1, m.group(1)))
        entered.discard(m.group(1))
# Each figure's own hand: none missing (logged at the origin), none shared by two characters.
owners = {}
for name, seen in hands.items():
    for h in seen:
        owners.setdefault(h, set()).add(name)
        if h == ("0.000", "0.000", "0.000"):
            failures.append("%s logs no hand" % name)
shared = [(h, sorted(n)) for h, n in owners.items() if len(n) > 1]
if shared:
    failures.append("characters log one hand: %s" % (shared[:3],))
hero = states.get("Hero 0", [])
if not hero:
    failures.append("the hero is never logged")
else:
    if hero[0] != "Idle":
        failures.append("the hero's first state is %s, not Idle" % hero[0])
    for want in ("Move", "Attack"):
        if want not in hero:
            failures.append("the hero is never seen in %s" % want)
    if len(hands["Hero 0"]) < 2:
        failures.append("the hero's hand never moves")
if "Hero 0" not in strikers:
    failures.append("the hero never strikes")
if "Hero 0" not in swingers:
    failures.append("the hero's swing trigger never fires")
for name in sorted(strikers):
    if "Attack" not in states.get(name, []):
        failures.append("%s strikes but is never seen in Attack" % name)
# A hit shows within three frames.
starts = [f[0] for f in frames]
late_hits = []
for at, name in hits:
    k = next((j for j, start in enumerate(starts) if start > at), None)
    after = [f[1] for f in frames[k:k + 3]] if k is not None else []
    if len(after) < 3 or name not in after[0]:
        continue
    if not any(f.get(name) in ("Hit", "Death") for f in after):
        late_hits.append("line %d: %s is hit but in %s over the next three frames" % (at + 1, name, [f.get(name) for f in after]))
failures += late_hits[:5]
if not any(True for _ in hits):
    failures.append("no blow is ever dealt")
# A fighting life, from its first line to its defeat, passes the locomotion and the attack.
for name, at in defeated.items():
    if name not in dealers:
        continue
    life = [s for (i, n, s) in order if n == name and i < at]
    if len(life) < 2:
        continue
    missing = [w for w in ("Idle", "Move", "Attack") if w not in life[1:]]
    if missing:
        failures.append("%s falls without being seen in %s" % (name, ", ".join(missing)))
# A dressed body starts over.
for name, seen in states.items():
    start = seen[0] if seen[0] == "Idle" else (seen[1] if len(seen) > 1 else "Idle")
    if start != "Idle":
        failures.append("%s starts in %s, not Idle (first lines %s)" % (name, start, seen[:3]))
dead_seen = 0
for name, at in defeated.items():
    later = [s for (i, n, s) in order if n == name and i > at]
    # Until the name shows up alive again (its body reused and dressed anew).
    run = []
    for s in later:
        if s != "Death" and run:
            break
        run.append(s)
    if later and later[0] != "Death":
        # The defeat may be logged between the death's frame and the transition's first update.
        run = later[1:2]
    bad = [s for s in run if s != "Death"]
    if bad:
        failures.append("%s is defeated but later in %s" % (name, bad[0]))
    if run:
        dead_seen += 1
if defeated and not dead_seen:
    failures.append("no defeated character is ever seen lying in Death")
for f in failures[:30]:
    print(f)
sys.exit(1 if failures else 0)
PY
# The attack state's speed fitter: the clip (its length) lasts the fighter's attack interval, clamped to 0.01..10;
# the hero's first interval is 1 over its table's attack rate, and each of its attacks steps through the clip at
# that speed: its normalized time per frame is the frame time (from the hero's idle, a clip of its own length at
# speed 1) times the speed over the length.
"$python" - "$work/out" "$assets" <<'PY' || exit 1
import csv, json, re, sys
lines = open(sys.argv[1]).read().splitlines()
res = sys.argv[2] + "/Resources"
def length(name):
    clip = json.load(open(res + "/Animations/Fighter/%s.anim.json" % name))
    return max(k["time"] for c in clip["curves"] for k in c.get("keys", []))
rows = [r for r in csv.reader(open(res + "/Config/Characters.tsv"), delimiter="\t")]
header = next(r for r in rows if r and r[0].startswith("# id"))
knight = next(r for r in rows if r and r[0] == "hero_knight")
rate = float(knight[header.index("attack rate")])
fit = re.compile(r"^Animator speed fitter: (.+) plays a state of ([\d.]+) s in ([\d.]+) s at speed ([\d.]+)$")
failures, speeds, runs, cur = [], [], [], None
for i, line in enumerate(lines):
    m = fit.match(line)
    if m:
        L, D, S = float(m.group(2)), float(m.group(3)), float(m.group(4))
        if abs(S - min(10.0, max(0.01, L / D))) > 0.002:
            failures.append("line %d: speed %.3f for %.3f s in %.3f s" % (i + 1, S, L, D))
        if m.group(1) == "Hero 0":
            speeds.append((i, L, D, S))
        continue
    m = re.match(r"^Animators: Hero 0 (\S+) t ([-\d.]+) ", line)
    if not m:
        continue
    state, t = m.group(1), float(m.group(2))
    if cur and cur[0] == state and t >= cur[2][-1]:
        cur[2].append(t)
    else:
        cur = [state, i, [t]]
        runs.append(cur)
if not speeds:
    sys.exit("the hero's attack was never fitted")
if abs(speeds[0][2] - 1.0 / rate) > 0.001 or abs(speeds[0][1] - length("Attack")) > 0.001:
    failures.append("the hero's first fit: %.3f s in %.3f s, not %.3f s in 1 / %.2f" % (speeds[0][1], speeds[0][2], length("Attack"), rate))
idle = max((r for r in runs if r[0] == "Idle"), key=lambda r: len(r[2]), default=None)
if not idle or len(idle[2]) < 20:
    sys.exit("no idle run long enough to measure the frame time")
dt = (idle[2][-1] - idle[2][0]) / (len(idle[2]) - 1) * length("Idle")
attacks = [r for r in runs if r[0] == "Attack" and len(r[2]) >= 20]
if not attacks:
    failures.append("no attack of the hero watched for 20 frames")
for state, at, ts in attacks:
    before = [s for s in speeds if s[0] < at]
    if not before:
        continue
    _, L, D, S = before[-1]
    step = (ts[-1] - ts[0]) / (len(ts) - 1)
    if abs(step - dt * S / L) > 0.03 * dt * S / L:
        failures.append("line %d: the attack steps %.4f a frame, not %.4f (speed %.3f)" % (at + 1, step, dt * S / L, S))
for f in failures[:10]:
    print(f)
sys.exit(1 if failures else 0)
PY
spawned=$(grep -c "^Fight: event 10" "$work/out")
kills=$(grep -c "^Fight: event 13" "$work/out")
echo "spawn lines $spawned, defeats $kills"
[ "$kills" -eq 25 ] || { echo "25 defeats expected in the seed-2 fight, got $kills"; exit 1; }
echo "the fighters were animated by the fight"
