#!/bin/sh
# The social kit's stand-in answering from a fixture file given with -social-fixture: run 1
# reads its graph answers (the own profile and two friends) when the console connects the
# social account; run 2's fixture names an unknown log-in outcome and the player refuses
# to start, naming the file and the field.
#   player_social_fixture_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
sample_case cipher

cat > "$work/social.json" <<'JSON'
{"appIds": ["orvan-live", "orvan-test"], "initialises": true, "session": false, "login": "success", "refresh": "success",
 "graph": {"me": {"id": "kit-me", "name": "Ada Fixture"},
           "me/friends": {"data": [{"id": "friend-1", "name": "Annika"}, {"id": "friend-2", "name": "Bodil"}]}}}
JSON
run_checked 1 -bundle "$work/bundle" -batchmode -frames 120 -social-fixture "$work/social.json" -console "social connect"
got=$(grep -o "^Social kit: fixture .*\|^Social kit: graph .*\|^Social: the friends answer holds.*" "$work/out1" | sed "s|$work/||" | tr '\n' '|')
want="Social kit: fixture social.json|Social kit: graph me|Social kit: graph me/friends|Social: the friends answer holds 2 friends|"
[ "$got" = "$want" ] || { echo "run 1: the kit's lines"; echo " got: $got"; echo "want: $want"; fail=1; }

sed 's/"login": "success"/"login": "maybe"/' "$work/social.json" > "$work/broken.json"
player_run 2 -bundle "$work/bundle" -batchmode -frames 30 -social-fixture "$work/broken.json"
[ "$status" -eq 2 ] || { tail -20 "$work/out2"; echo "run 2: exit status $status, not 2"; fail=1; }
grep -qxF "orvan-player: social fixture $work/broken.json: field \"login\": needs \"success\", \"cancelled\" or \"failed\"" "$work/out2" ||
  { cat "$work/out2" | head -20; echo "run 2: the refusal does not name the file and the field"; fail=1; }
if grep -q "frames run" "$work/out2"; then echo "run 2: the player ran on a broken fixture"; fail=1; fi

exit "$fail"
