#!/bin/sh
# The game's moments that refresh the promotions, in the real program against
# the stand-in game server (game_server_fixture.py) on a fresh home.
# Entering floor 1 starts an offer, which asks for a refresh. Once a download
# is in, a timed boost holds a refresh back and its end asks for one; a
# rebirth to floor 3 asks for one; skipping floor 3 ends it at index 3 (the
# sample's interval), which asks for one, held back: the skip began an advance
# of one floor. Floor 2's fight ended then uses that floor up, and leaving it
# ends the advance, whose end asks for one.
# Each refresh is the configuration's GET beside the promotions' POST; a held
# one sends nothing. Checked: the log's order (moment, its refresh, a download
# after it) and the fixture's record of the requests.
#   player_promotion_refresh_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
need_data_builder
need_cipher
need_python3
fresh_home
echo '[]' > "$work/promotions.json"
start_game_server "$work/fixture.log" --seconds 280 --promotions "$work/promotions.json"
build_game_server_bundle
fail=0

# Each step waits on the line of the one before it; the first on the first sync's download.
printf '{ "events": [ { "after": "^Promotions: downloads ", "frame": 10, "do": "terminate" } ] }\n' > "$work/end.json"
run_checked 1 -batchmode -bundle "$work/bundle" -frames 6000 -scenario "$work/end.json" -console "enter 1" \
  -console "when ^Promotions: 0 running then timedboost start" \
  -console "when ^Tutorial runner: the timed boost is started then promotions refresh" \
  -console "when ^Promotions: a refresh is held back then timedboost stop" \
  -console "when ^Promotions: the boost's end asks for a refresh then later 120 ascension 3" \
  -console "when ^Promotions: the rebirth asks for a refresh then later 120 enter 3" \
  -console "when ^Floor entry: floor 3 is in play then later 60 phase Fight" \
  -console "when ^Floor entry: floor 3 is in play then later 62 next" \
  -console "when ^Promotions: floor index 3 asks for a refresh then later 60 enter 2" \
  -console "when ^Floor entry: floor 2 is in play then later 60 phase Fight" \
  -console "when ^Floor entry: floor 2 is in play then later 62 bossend 0" \
  -console "when ^Floor boss: the fight on floor 2 then later 30 leave" \
  -console "when ^Promotions: the challenge's end asks for a refresh then later 300 promotions state"
# The line numbers of the first line starting with a text, from a line on.
at() { awk -v from="$2" -v text="$1" 'NR > from && index($0, text) == 1 { print NR; exit }' "$work/out1"; }
step() {
  moment=$(at "$1" "${prev:-0}")
  [ -n "$moment" ] || { echo "run 1: no line: $1"; fail=1; return; }
  asked=$(at "$2" "$moment")
  [ -n "$asked" ] || { echo "run 1: after '$1' no line: $2"; fail=1; return; }
  arrived=$(at "Promotions: 0 running" "$asked")
  [ -n "$arrived" ] || { echo "run 1: no download arrived after: $2"; fail=1; return; }
  prev=$asked
}
prev=0
step "Floor entry: entering floor 1" "Promotions: an offer's start asks for a refresh"
held=$(at "Promotions: a refresh is held back while a boost or challenge runs" "$prev")
[ -n "$held" ] || { echo "run 1: the refresh during the boost was not held back"; fail=1; }
step "Tutorial runner: the timed boost is stopped" "Promotions: the boost's end asks for a refresh"
step "Ascension: floor number" "Promotions: the rebirth asks for a refresh"
# The skip's advance holds the floor's refresh back.
moment=$(at "Floor finish: outcome 0 on floor 3" "$prev")
asked=$([ -n "$moment" ] && at "Promotions: floor index 3 asks for a refresh" "$moment")
[ -n "$asked" ] && [ "$(at "Promotions: a refresh is held back" "$asked")" = "$(at "Promotions: " "$asked")" ] ||
  { echo "run 1: floor 3's end did not ask for a refresh that is held back"; fail=1; }
step "Console: leave" "Promotions: the challenge's end asks for a refresh"
expect 1 "Promotions: downloads "
grep -q "^Promotions: floor index [12] asks" "$work/out1" && { echo "run 1: a floor off the interval refreshed"; fail=1; }
# The fixture: the log-in's configuration refresh, then a configuration GET beside each refresh's
# download (the lines that asked and were not held back); the sync loop's downloads follow its uploads.
python3 - "$work/fixture.log" "$work/out1" <<'PY' || { echo "run 1: the fixture's record"; fail=1; }
import json, sys
out = [l.rstrip("\n") for l in open(sys.argv[2], errors="replace") if l.startswith("Promotions: ")]
asked = [i for i, l in enumerate(out) if l.endswith(" asks for a refresh") or l.endswith(" ask for a refresh")]
refreshes = sum(1 for i in asked if not (i + 1 < len(out) and out[i + 1].startswith("Promotions: a refresh is held back")))
# The offer's start, the boost's end, the rebirth and the advance's end: each refreshes once.
assert refreshes == 4, out
log = [json.loads(l) for l in open(sys.argv[1])]
paths = [e["path"] for e in log]
configs = [e for e in log if e["path"].startswith("/v1/config/Balance/")]
assert all(e["method"] == "GET" for e in configs)
assert len(configs) == 1 + refreshes, ("the log-in's refresh and one a refresh", refreshes, [e["path"] for e in configs])
kinds = "".join({"/v1/player": "U", "/v1/promotions": "D"}.get(p, "") for p in paths)
if kinds.endswith("U"):
    kinds = kinds[:-1]   # the run ended before that upload's download
assert kinds.count("D") == kinds.count("U") + refreshes, (kinds, refreshes)
PY
[ "$fail" -eq 0 ] || grep -E "^Promotions|^Console|^Tutorial runner|^Ascension|^Floor entry" "$work/out1" | head -60
exit $fail
