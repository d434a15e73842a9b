#!/bin/sh
# The player's collection in the real program: the sample's player owns two of
# the catalogue's three entries and has seen none, so "collection" finds two new;
# "collection seen" marks every entry seen and "save" writes the record. A
# second run on the same home folder reads the seen entries back from the save.
#   player_collection_test.sh PLAYER WORKDIR DATABUILD ASSETS
# Nothing here reads a frame, so the player runs without drawing (-batchmode).
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
fresh_home
build_sample_bundle
fail=0
run() { n=$1; shift; run_checked "$n" -batchmode -bundle "$work/bundle" -frames 60 "$@"; }
run 1 -console "collection" -console "collection seen" -console "save"
grep "^Collection: " "$work/out1" | tr '\n' '|' | grep -qxF "Collection: 2 of 3 entries new, 0 seen|Collection: 0 of 3 entries new, 3 seen|" ||
  { echo "run 1: not two new entries, then all three seen:"; grep "^Collection: " "$work/out1"; fail=1; }
run 2 -console "collection"
grep -qxF "Collection: 0 of 3 entries new, 3 seen" "$work/out2" || { echo "run 2: the save did not keep the seen entries:"; grep "^Collection: " "$work/out2"; fail=1; }
exit $fail
