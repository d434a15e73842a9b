#!/bin/sh
# A timed follower's aura through the real program: "companion wisp" brings the sample's
# wisp (a follower, Config/Companions.tsv) beside the hero on floor 1; from its arrival it
# wears one TimedAura that follows it and has no end (the wisp has no expiry), in the prefab's
# own colour (it holds no bonus of the look group, Config/BonusGroups.json). Without the
# companion no aura plays. The frame is written twice, from the sample data and from a copy
# whose TimedAura renderer is off (the fight is the same, its views lines equal): the pixels
# that differ are the aura's, brighter with green gaining least, all inside the box its
# prefab's numbers give about the wisp's logged place, projected through the logged camera pose.
#   player_follower_aura_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
here=$(dirname "$0")
PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}"; export PYTHONPATH
. "$here/player_common.sh"
sample_case
. "$here/checker_python.sh"
cp -r "$assets" "$work/dark" || exit 2
"$python" -c 'import effectframe, sys; effectframe.darken(sys.argv[1])' "$work/dark/Resources/Effects/Kinds/TimedAura.prefab.json" || exit 2
"$databuild" --assets "$work/dark" --out "$work/dark-bundle" > "$work/dark.log" 2>&1 || { cat "$work/dark.log"; echo "the data builder failed"; exit 1; }
at=300
fight() { # n bundle [console lines before the entry]
  n=$1 bundle=$2; shift 2
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  timeout 250 "$player" -bundle "$work/$bundle" $screen_args -frames "$at" -draw-last 4 -screenshot "$work/frame$n.png" -console "fight" "$@" \
    -console "enter 1" -console "later 40 phase Fight" -console "later $at views" > "$work/out$n" 2>&1 || { tail -30 "$work/out$n"; echo "run $n failed"; exit 1; }
  check_run_errors "$n"
  grep -qF -- "$(frame_line "$work/frame$n.png")" "$work/out$n" || { tail -10 "$work/out$n"; echo "run $n wrote no frame"; exit 1; }
}
fight 1 bundle -console "companion wisp"
fight 2 dark-bundle -console "companion wisp"
fight 3 bundle
wisp=$(sed -n 's/^Floor spawner: the companion wisp (\(.*\)) joins the hero at .*/\1/p' "$work/out1" | head -n 1)
[ -n "$wisp" ] || { grep "Floor spawner" "$work/out1"; echo "the wisp did not join the hero"; exit 1; }
"$python" - "$work" "$assets" "$at" "$wisp" <<'PY'
import sys
import effectframe
work, assets, at, wisp = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
alone = [l for l in effectframe.views(work + "/out3") if "TimedAura" in l]
failures = ["without the companion an aura plays: %s" % alone] if alone else []
# The prefab's violet (0.75, 0.5, 1) added; the box widened by the wisp's steps.
failures += effectframe.check(assets, "TimedAura", 27, wisp, at, (work + "/frame1.png", work + "/out1"), (work + "/frame2.png", work + "/out2"),
                              effectframe.green_least, "aura", "wisp", "violet", trail=1.2)
effectframe.finish(failures)
PY
