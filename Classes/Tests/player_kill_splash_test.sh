#!/bin/sh
# The kill splashes rationed in the real program: the hero fights floor 1 for 40 s with the
# console's enemies beside the floor's own; the effects manager judges every fallen enemy
# and logs the kind, the roll, the cooldown left and the verdict. Worked out here again from
# the settings asset: a kill is allowed exactly when no cooldown is left and the roll is at
# most the chance of the first entry of its kind (none: refused); an allowed one starts the
# 10 s cooldown, so two allowed ones are at least 10 s apart; the first kill of the run is
# allowed (the cooldown starts run out, the first roll is 0). Each judged kill follows the
# enemy's defeat (event 13), and each defeat of an enemy is judged once.
#   player_kill_splash_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
. "$(dirname "$0")/checker_python.sh"
fresh_home
build_sample_bundle
fail=0
run_checked 1 -batchmode -bundle "$work/bundle" -frames 2400 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 85 spawn rat 18" -console "later 86 spawn skeleton 18"
"$python" - "$work/out1" "$assets/Resources/Config/CharacterSplashSettings.asset.json" <<'PY' || fail=1
import json, re, sys
settings = json.load(open(sys.argv[2]))["fields"]
cooldown = settings.get("Cooldown", 10)
chances = {}
for e in settings["Entries"]:
    chances.setdefault(e["Kind"], e["Chance"])
judged = []
defeated = {}
problems = []
for line in open(sys.argv[1]).read().splitlines():
    d = re.match(r"Fight: event 13, (.+?) defeated by ", line)
    if d and not d.group(1).startswith("Hero"):
        defeated[d.group(1)] = defeated.get(d.group(1), 0) + 1
    s = re.match(r"Effects: the kill splash of (.+) \(kind (\d+), roll ([0-9.]+), cooldown ([0-9.]+) s left\) is (allowed|refused) at ([0-9.]+) s$", line)
    if s:
        judged.append((s.group(1), int(s.group(2)), float(s.group(3)), float(s.group(4)), s.group(5) == "allowed", float(s.group(6))))
kills = {}
for j in judged:
    kills[j[0]] = kills.get(j[0], 0) + 1
if kills != defeated:
    problems.append("the judged kills %r are not the defeats %r" % (kills, defeated))
if len(judged) < 3:
    sys.exit("%d kills judged; the fight should fell more" % len(judged))
if not judged[0][4] or judged[0][2] != 0:
    problems.append("the first kill of the run was not allowed at roll 0: %r" % (judged[0],))
last = None
for name, kind, roll, left, allowed, at in judged:
    want = left == 0 and kind in chances and roll <= chances[kind] + 1e-6
    if allowed != want:
        problems.append("%s (kind %d, roll %g, %g s left) should be %s" % (name, kind, roll, left, "allowed" if want else "refused"))
    if allowed:
        if last is not None and at - last < cooldown - 0.05:
            problems.append("two splashes %.2f s apart" % (at - last))
        last = at
    elif last is not None and at - last < cooldown - 0.05 and left <= 0:
        problems.append("%s at %.2f s sees no cooldown %.2f s after a splash" % (name, at, at - last))
if sum(1 for j in judged if j[4]) < 2:
    problems.append("only one splash allowed in 40 s of fighting")
if problems:
    sys.exit("\n".join(problems))
print("%d kills judged, %d allowed" % (len(judged), sum(1 for j in judged if j[4])))
PY
exit $fail
