#!/bin/sh
# The playable graph through the script API in the real player
# (Assets/Scenes/DirectorSample.scene.json): Game.PlayablesSample builds a
# generic-mixer tree at start and logs what the graph answers. The values are the
# graph's rules: appends take weight 1; a negative weight is not taken; an output
# already connected refuses a second destination; replacing the inputs with one
# source leaves the other ports empty at weight 0 and empties the old sources'
# outputs; a disconnect keeps the port; Equals compares node and version; a destroy
# empties the port that fed on the node, makes every kept handle "deleted" and takes
# the node's inputs at the next stage run, so the leaf below is gone one frame later.
# The static forms (Playables) answer as the handle's own: a generic node keeps no time of
# its own (setting it reaches only its inputs), the duration and play state it is given, and
# the same port error.
# Animator.StringToHash("Speed") is zlib's crc32 0xCEE7D1F2 read signed. The scene's
# "Fighter" carries an Animator on the built fighter controller (its evaluation is not
# bound yet, so it plays without a log line).
#   player_director_sample_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
fresh_home
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/DirectorSample.scene
timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 8 > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
cat > "$work/expected" <<'LINES'
PlayablesSample: mixer valid True, inputs 3, outputs 1
PlayablesSample: weights 0.500 1.000 1.000
PlayablesSample: connect a to b False, b inputs 0
PlayablesSample: static forms valid True, inputs 3, outputs 1, play state 0, time 0.000, duration 2.000, input 1 weight 0.250, equal True, to null False, port 2 in bounds True
PlayablesSample: static port past the inputs: Index 5 is greater than the number of items in the list (3)
PlayablesSample: after SetInputs inputs 3, weights 1.000 0.000 0.000, a output valid False
PlayablesSample: after Disconnect input 0 valid False, inputs 3, c output valid False
PlayablesSample: equal to itself True, to a False
PlayablesSample: after Destroy c valid False, leaf valid True, mixer input 0 valid False
PlayablesSample: kept handle: This playable is invalid. It may have been deleted.
PlayablesSample: default handle: This playable is invalid. To create a valid playable, please use the Create method for your playable type
PlayablesSample: null handle: This playable is null. Call IsValid() on playables to verify that they are valid before calling methods on them.
PlayablesSample: kept argument: The playable passed as an argument is invalid. It may have been deleted.
PlayablesSample: port past the inputs: Index 3 is greater than the number of items in the list (3)
PlayablesSample: built and destroyed
PlayablesSample: StringToHash Speed -823668238, empty 0, null 0
PlayablesSample: next frame leaf valid False
PlayablesSample: fighter animator found, enabled True
LINES
grep -F "PlayablesSample: " "$work/out" > "$work/got"
diff "$work/expected" "$work/got" || { echo "the sample's lines differ from the graph's values"; exit 1; }
[ "$(grep -cF "Cannot connect output 0, it is already connected, the tree topology will be invalid. Disconnect it first" "$work/out")" -eq 1 ] ||
  { echo "the refused connection was not logged once"; exit 1; }
if grep -nE "MissingMethodException|Unable to find|binding|is not bound" "$work/out"; then
  echo "a missing method or binding error"
  exit 1
fi
echo "the director sample's graph answered as its rules say"
