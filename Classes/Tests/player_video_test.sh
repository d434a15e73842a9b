#!/bin/sh
# A rewarded video through the real program against the stand-in game server
# (game_server_fixture.py): "video watch 1" stands in for the reward popup's
# watch button, and the scenario stands in for the ad mediation's native side,
# sending the "AdMediationEvents" object: available, started, rewarded
# "gems 5", closed, and a late second reward. One result reaches the caller
# (success, 5, gems), the late reward changes nothing, the view is counted in
# the save, and no analytics batch goes up while the video plays (its first
# pass falls inside it): the first one follows the video's end.
# The console's frames count from the game's readiness, the scenario's from
# the start: the steps are far apart.
#   player_video_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
need_data_builder
need_cipher
need_python3
fresh_home
# The competitions are served: a refused exchange would drop the session's sync, and a watch
# or an analytics pass before the next sync would be answered as offline.
start_game_server "$work/fixture.log" --seconds 150 --competitions
build_game_server_bundle
step() { printf '  { "frame": %s, "do": "pluginMessage", "object": "AdMediationEvents", "method": "%s", "text": "%s" },\n' "$1" "$2" "$3"; }
{
  echo '{ "events": ['
  step 300 OnAvailabilityChanged true
  step 1500 OnVideoStarted ""
  step 2400 OnVideoRewarded "gems 5"
  step 2500 OnVideoClosed ""
  step 2600 OnVideoRewarded "gems 5"
  echo '  { "frame": 3300, "do": "terminate" } ] }'
} > "$work/scenario.json"
fail=0
run_checked 1 -batchmode -bundle "$work/bundle" -frames 3400 -scenario "$work/scenario.json" \
  -console "later 600 video watch 1" -console "later 2800 video state" -console "later 2850 save"
grep -E "^(Video|Analytics): " "$work/out1" > "$work/video.log"
python3 - "$work/video.log" <<'PY' || { cat "$work/video.log"; fail=1; }
import sys
lines = [l.rstrip("\n") for l in open(sys.argv[1])]
results = [l for l in lines if l.startswith("Video: result ")]
assert results == ["Video: result id 0 success true amount 5 payload gems code 0"], results
assert lines.count("Video: the popup closes") == 1, "the closed action once"
assert "Video: complete success true amount 5 name gems callback no" in lines, "the late reward reached no one"
assert "Video: available yes initialised yes showing no state 0" in lines
started = lines.index("Video: started")
finished = lines.index("Video: complete success true amount 5 name gems callback yes")
sent = [i for i, l in enumerate(lines) if l.startswith("Analytics: ") and "events sent" in l]
assert sent, "no analytics batch went up"
assert not [i for i in sent if started < i < finished], "a batch went up while the video played"
assert sent[0] > finished, "the first batch came before the video"
PY
save=$(find "$work/home" -name PlayerSave.json | head -n 1)
[ -n "$save" ] && decrypt "$save" | grep -q '"adViewsKind1":1' || { echo "the view was not counted in the save"; fail=1; }
exit $fail
