#!/bin/sh
# The floor's warm-up through the real program, as `./orvan run` enters the first floor: the
# scene views draw each prototype the floor can show once (its two categories' spawn tables,
# then its own entries, each name once, from Config/Floors.tsv and Config/Characters.tsv),
# every mesh of its model (Characters/<asset>) and its shadow disc, before the floor is ready;
# on this tier all in the frame of the entry. Then the views read ready.
#   player_views_prewarm_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
here=$(dirname "$0")
. "$here/player_common.sh"
sample_case
. "$here/checker_python.sh"
fail=0
ORVAN_RANDOM_SEED=7 timeout 250 "$player" -bundle "$work/bundle" $screen_args -frames 160 -draw-last 1 \
  -console "enter 1" -console "later 80 phase Fight" -console "later 100 views" > "$work/out1" 2>&1 || { tail -40 "$work/out1"; echo "the run failed"; exit 1; }
check_run_errors 1
[ "$fail" -eq 0 ] || exit 1
"$python" - "$assets" "$work/out1" <<'PY'
import json, re, sys
assets, out = sys.argv[1:3]
def table(name):
    rows = [l.rstrip("\n").split("\t") for l in open(assets + "/Resources/Config/" + name) if l.strip() and not l.startswith("#")]
    return rows
floor = next(r for r in table("Floors.tsv") if r[0] == "floor_1")
characters = table("Characters.tsv")
names = []
for category in (floor[7], floor[8]):
    for r in characters:
        if r[3] == category and r[0] not in names:
            names.append(r[0])
for entry in floor[9].split(";"):
    n = entry.split("=")[0]
    if n and n not in names:
        names.append(n)
def meshes(o):
    here = sum(1 for c in o.get("components", []) if c["class"] in ("MeshRenderer", "SkinnedMeshRenderer"))
    return here + sum(meshes(ch) for ch in o.get("children", []))
shadow = meshes(json.load(open(assets + "/Resources/Prefabs/BlobShadow.prefab.json")))
asset = {r[0]: r[8] for r in characters}
drawn = sum(meshes(json.load(open(assets + "/Resources/Characters/%s.prefab.json" % asset[n]))) + shadow for n in names)
want = "Scene views: warmed up %d of %d prototypes (%s), %d meshes drawn, ready after 0 frames" % (len(names), len(names), ", ".join(names), drawn)
lines = open(out).read().split("\n")
got = [l for l in lines if l.startswith("Scene views: warmed up")]
print("expected: %s\nlogged: %s" % (want, got))
failures = []
if got != [want]:
    failures.append("the warm-up is not the floor's")
ready = [l for l in lines if re.match(r"Scene views: \d+ views, rig .*, ready (yes|no), effects", l)]
if not ready or not all(", ready yes," in l for l in ready):
    failures.append("the views read %s" % ready)
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
