#!/bin/sh
# The scene's pooled effects through the real program, as `./orvan run` starts the fight
# (with a fixed seed), the views logged every 20 refreshes. Every live effect is of a kind
# the sample fight plays, under its member's name as the kind list in the game's header
# pairs them; the active hero's strikes show more than one of its four kinds and the
# others' strikes the common one; each strike lies where a fighter of that moment stands;
# the effect count of each moment is the number of effects listed; an effect that
# follows a defeated character is not listed as playing on after its defeat.
#   player_views_effects_test.sh PLAYER WORKDIR DATABUILD ASSETS SOURCE
set -u
player=$1 work=$2 databuild=$3 assets=$4 source=$5
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
fail=0
words=""
frame=100
while [ $frame -le 840 ]; do words="$words -console \"later $frame views\""; frame=$((frame + 20)); done
eval "ORVAN_RANDOM_SEED=7 timeout 280 \"\$player\" -bundle \"\$work/bundle\" \$screen_args -frames 860 -draw-last 1 -console \"enter 1\" -console \"later 80 phase Fight\" $words" \
  > "$work/out1" 2>&1 || { tail -40 "$work/out1"; echo "the run failed"; exit 1; }
check_run_errors 1
[ "$fail" -eq 0 ] || exit 1
"$python" - "$source/Game/Presentation/Effects/EffectKind.h" "$work/out1" <<'PY'
import math, re, sys
members = {name: int(value) for name, value in re.findall(r"X\((\w+), (\d+)\)", open(sys.argv[1]).read())}
played = {"Strike", "HeroStrikeA", "HeroStrikeB", "HeroStrikeC", "HeroStrikeD", "BoltTrail", "BoltImpact", "Arrival", "GolemArrival", "HeroDefeat", "Hastened", "ScreenBurst"}
num = r"(-?[0-9.]+)"
vec = r"\(%s, %s, %s\)" % (num, num, num)
moments, current, defeats = [], None, {}
for line in open(sys.argv[2]):
    m = re.match(r"Scene views: (\d+) views, rig %s, target (.+), ready (\w+), effects (\d+)$" % vec, line)
    if m:
        current = {"count": int(m.group(7)), "views": {}, "effects": []}
        moments.append(current)
        continue
    m = re.match(r"Effects: (\d+) effects of (.+) stopped at its defeat$", line)
    if m:
        defeats[m.group(2)] = len(moments)
        continue
    if current is None:
        continue
    m = re.match(r"Scene views: View (\S+) (.+) (shown|hidden) at %s" % vec, line)
    if m:
        current["views"][m.group(2)] = {"shown": m.group(3) == "shown", "at": [float(m.group(i)) for i in (4, 5, 6)]}
        continue
    m = re.match(r"Scene views: effect (\w+) \(kind (\d+)\) as (\S+) at %s(?: on (.+?))?( fading)?$" % vec, line)
    if m:
        current["effects"].append({"name": m.group(1), "kind": int(m.group(2)), "object": m.group(3), "at": [float(m.group(i)) for i in (4, 5, 6)],
                                   "on": m.group(7), "fading": m.group(8) is not None})
failures = []
if len(moments) < 30:
    sys.exit("expected the views at 38 moments, found %d" % len(moments))
seen, numbers = {}, {}
for i, m in enumerate(moments):
    if m["count"] != len(m["effects"]):
        failures.append("moment %d: %d effects counted, %d listed" % (i, m["count"], len(m["effects"])))
    objects = [e["object"] for e in m["effects"]]
    if len(set(objects)) != len(objects):
        failures.append("moment %d: one pooled instance listed twice: %s" % (i, sorted(objects)))
    for e in m["effects"]:
        seen[e["name"]] = seen.get(e["name"], 0) + 1
        # Each prefab's instances are copies numbered by that prefab's own factory.
        om = re.match(r"(\w+)-(\d+)$", e["object"])
        if not om or om.group(1) != e["name"]:
            failures.append("moment %d: effect %s is the object %s, not a numbered copy of its prefab" % (i, e["name"], e["object"]))
        else:
            numbers.setdefault(e["name"], set()).add(int(om.group(2)))
        if e["name"] not in played or members.get(e["name"]) != e["kind"]:
            failures.append("moment %d: effect %s of kind %d is not one the fight plays" % (i, e["name"], e["kind"]))
        if e["name"].startswith("HeroStrike") or e["name"] == "Strike":
            # At the struck fighter's feet when the blow began: a fighter of the moment is
            # at most a step away (the sample's fighters move at most 1.1 a second).
            d = min([math.hypot(e["at"][0] - v["at"][0], e["at"][2] - v["at"][2]) for v in m["views"].values()] or [99])
            if d > 1.0 or abs(e["at"][1]) > 0.3:
                failures.append("moment %d: %s at %s, %.2f from every fighter" % (i, e["name"], e["at"], d))
        if e["on"] in defeats and i > defeats[e["on"]] and not e["fading"]:
            failures.append("moment %d: %s still plays on %s after its defeat" % (i, e["name"], e["on"]))
print("effects seen over %d moments: %s; defeats with effects stopped: %s" % (len(moments), sorted(seen.items()), sorted(defeats)))
print("copies seen per prefab: %s" % sorted((n, sorted(v)) for n, v in numbers.items()))

hero = [n for n in seen if n.startswith("HeroStrike")]
if len(hero) < 2:
    failures.append("the hero's strikes showed %d of its four kinds" % len(hero))
if "Strike" not in seen:
    failures.append("no other fighter's strike")
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY
