#!/bin/sh
# The bats' model plays legacy clips (Assets/Resources/Characters/swarm.prefab.json: an
# Animation component and the legacy combat view) in the real program's fight on floor 1,
# among rats and skeletons, which keep their animators, and three bats the console sets out.
# The floor spawner names every character it sets out ("events 9 and 10, PROTOTYPE (Unit N)"),
# so the bats are its bat_swarm units and the units of the fight it did not name (the
# console's). Checked from the log, each against what the data says:
#   - every bat's attack one-shot (kind 1) runs over its attack interval, one over the
#     "attack rate" of bat_swarm in Config/Characters.tsv;
#   - every blow a bat lands on the hero ("Fight: event 16, Unit N hits Hero") was started
#     by that bat's attack one-shot since its last blow;
#   - every bat the hero defeats dives into the camera in the frame of its defeat (before
#     the next frame's lines): its dive one-shot (12) over the dive's 0.4 s, then on the
#     camera its impact one-shot (2), then back and hidden (one may still fly as the run
#     ends, at least one comes back); every other defeated bat falls
#     and is hidden in that frame; none plays anything afterwards; the animator models log
#     no legacy line.
#   player_legacy_views_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
. "$(dirname "$0")/checker_python.sh"
fresh_home
build_sample_bundle
timeout 250 "$player" -batchmode -bundle "$work/bundle" -frames 1200 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 100 spawn bat_swarm 3" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/out" | tail -40; echo "exit status $status"; exit 1; }
if grep -qE "Exception|Assertion failed|AnimationPlayer: no clip|Legacy views: no one-shot" "$work/out"; then
  grep -E "Exception|Assertion failed|AnimationPlayer: no clip|Legacy views: no one-shot" "$work/out" | head; exit 1
fi
"$python" - "$work/out" "$assets/Resources/Config/Characters.tsv" <<'PY' || exit 1
import re, sys
lines = open(sys.argv[1]).read().splitlines()
rows = [l.split("\t") for l in open(sys.argv[2]).read().splitlines()]
head = rows[0]
bat = next(r for r in rows if r[0] == "bat_swarm")
interval = 1.0 / float(bat[head.index("attack rate")])
spawned = dict((who, kind) for kind, who in re.findall(r"^Floor spawner: events 9 and 10, (\w+) \((Unit \d+)\) spawned at ", "\n".join(lines), re.M))
fighting = set(re.findall(r"^Fight: event \d+, (Unit \d+) ", "\n".join(lines), re.M))
bats = set(who for who, kind in spawned.items() if kind == "bat_swarm") | (fighting - set(spawned))
if len(fighting - set(spawned)) != 3 or len(spawned) == 0:
    sys.exit("three console bats and the spawner's fighters expected: %s, %s" % (sorted(fighting), spawned))
shots, started, fallen = {}, {}, set()
diving = {}   # a diving bat: the one-shots its dive still plays, in order
dived = set()
blows = 0
for i, l in enumerate(lines):
    m = re.match(r"Legacy views: View swarm (Unit \d+) (is on the camera at |is back from the camera and hidden)", l)
    if m:
        who = m.group(1)
        if who not in diving:
            sys.exit("%s is on or back from the camera without a dive: %s" % (who, l))
        if m.group(2).startswith("is back"):
            if diving[who]:
                sys.exit("%s is back before its dive played %s" % (who, diving[who]))
            del diving[who]
            dived.add(who)
        elif diving[who] != [2]:
            sys.exit("%s lands on the camera before its flight's clip: %s" % (who, l))
        continue
    m = re.match(r"Legacy views: View swarm (Unit \d+) plays one-shot (\d+) over ([\d.]+) s$", l)
    if m:
        who, kind, secs = m.group(1), int(m.group(2)), float(m.group(3))
        if who not in bats:
            sys.exit("a legacy line of a character the spawner did not set out as a bat: " + l)
        if who in diving:
            if not diving[who] or diving[who][0] != kind or (kind == 12 and abs(secs - 0.4) > 0.0005):
                sys.exit("%s's dive plays %s: %s" % (who, diving[who], l))
            diving[who].pop(0)
            continue
        if who in fallen:
            sys.exit("%s plays after its fall: %s" % (who, l))
        if kind != 1 or abs(secs - interval) > 0.0005:
            sys.exit("%s: one-shot %d over %.3f s, the attack over %.3f s expected" % (who, kind, secs, interval))
        shots[who] = shots.get(who, 0) + 1
        started[who] = True
        continue
    m = re.match(r"Fight: event 16, (Unit \d+) hits Hero \d+ ", l)
    if m and m.group(1) in bats:
        if not started.get(m.group(1)):
            sys.exit("%s lands a blow without its attack clip: %s" % (m.group(1), l))
        started[m.group(1)] = False
        blows += 1
        continue
    m = re.match(r"Fight: event 13, (Unit \d+) defeated by (\w+)", l)
    if m and m.group(1) in bats:
        who = m.group(1)
        by_hero = m.group(2) == "Hero"
        # The fall or the dive is heard in the same event: before any other defeat or hit line.
        for later in lines[i + 1:]:
            if later == "Legacy views: View swarm %s falls and is hidden" % who:
                if by_hero:
                    sys.exit("%s, defeated by the hero, falls instead of diving" % who)
                break
            if later.startswith("Legacy views: View swarm %s dives to " % who):
                if not by_hero:
                    sys.exit("%s dives though no hero defeated it: %s" % (who, l))
                diving[who] = [12, 2]
                break
            if later.startswith("Fight: event 1"):
                sys.exit("%s is defeated but not hidden before: %s" % (who, later))
        else:
            sys.exit("%s is defeated but never hidden" % who)
        fallen.add(who)
    if re.match(r"Legacy views: View (?!swarm )", l):
        sys.exit("an animator model logs a legacy line: " + l)
# Every bat that came near enough to strike played its clip; every blow checked above.
struck = set(re.findall(r"^Fight: event 16, (Unit \d+) hits Hero", "\n".join(lines), re.M)) & bats
if not struck or not struck <= set(shots):
    sys.exit("bats striking %s, bats playing their attack %s" % (sorted(struck), sorted(shots)))
if len(fallen) < 2:
    sys.exit("%d bats fell, two or more expected" % len(fallen))
if not dived:
    sys.exit("no bat the hero defeated dived into the camera")
print("legacy views: %d attack one-shots over %.3f s of %d bats, %d blows each after its clip, %d bats fallen and hidden, %d of them after a dive"
      % (sum(shots.values()), interval, len(shots), blows, len(fallen), len(dived)))
PY
