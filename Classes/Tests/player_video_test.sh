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
command -v python3 >/dev/null || { echo "no python3"; exit 77; }
fresh_home
cp -R "$assets" "$work/assets" || exit 2
python3 "$here/game_server_fixture.py" --port-file "$work/port" --log "$work/fixture.log" \
  --config "$assets/Resources/Config/GameConfig9.json" --seconds 150 &
fixture=$!
trap 'kill $fixture 2>/dev/null' EXIT
for i in $(seq 1 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || { echo "the fixture did not start"; exit 1; }
python3 - "$work/assets/Resources/Config/ServiceSettings.json" "$(cat "$work/port")" <<'PY' || exit 2
import json, sys
path, port = sys.argv[1], sys.argv[2]
data = json.load(open(path))
data["LiveApiUrl"] = "http://127.0.0.1:%s/" % port
json.dump(data, open(path, "w"))
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/databuild.log" 2>&1 || { cat "$work/databuild.log"; echo "the data build failed"; exit 1; }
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
timeout 200 "$player" -batchmode -bundle "$work/bundle" -frames 3400 -scenario "$work/scenario.json" \
  -console "later 600 video watch 1" -console "later 2800 video state" -console "later 2850 save" > "$work/out" 2>&1
status=$?
fail=0
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
check_run_errors ""
grep -E "^(Video|Analytics): " "$work/out" > "$work/video.log"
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
[ -n "$save" ] && openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$save" 2>/dev/null | grep -q '"adViewsKind1":1' || { echo "the view was not counted in the save"; fail=1; }
exit $fail
