#!/bin/sh
# The social kit's stand-in answering from a fixture file given with -social-fixture: run 1
# logs in as the fixture answers and reads its graph answers (the own profile and two friends)
# when the console connects the social account; run 3 cancels the log-in, run 4 fails the
# refresh of a kept session; run 2's fixture names an unknown log-in outcome and the player
# refuses to start, naming the file and the field.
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
kit_lines() {
  grep -o "^Social kit: .*\|^Social: the friends answer holds.*\|^Social: the log-in.*\|^Social: the start found.*\|^Social: the friends changed.*\|^Social: the own profile is ready.*" "$work/out$1" | sed "s|$work/||" | tr '\n' '|'
}
# The kit is started with the test build's entry; the log-in is the kit's, answered a frame after the ask, then the graph queries;
# the loaded data tells the core hub the friends changed (the rivals, the own row) and the own profile is ready. A start left
# disconnected tells only the changed friends.
started="Social kit: fixture social.json|Social kit: select 0|Social kit: init orvan-live logging=0 locale=en_US|Social kit: init answered: initialised|Social kit: activate|"
got=$(kit_lines 1)
want="${started}Social kit: login public_profile,user_friends|Social kit: login answered: success|Social: the log-in from console connected|\
Social kit: graph me|Social kit: graph me/friends|Social: the friends answer holds 2 friends|Social: the friends changed: 10 rows|\
Social: the own profile is ready; friends kept: 2|Social: the start found the session a log-in answered|"
[ "$got" = "$want" ] || { echo "run 1: the kit's lines"; echo " got: $got"; echo "want: $want"; fail=1; }

# Run 3: a cancelled log-in connects nothing and asks no graph query. Run 4: a session kept from an earlier run is
# refreshed at start; its refresh failing leaves the player disconnected, so nothing is asked either.
sed 's/"login": "success"/"login": "cancelled"/' "$work/social.json" > "$work/cancelled.json"
run_checked 3 -bundle "$work/bundle" -batchmode -frames 120 -social-fixture "$work/cancelled.json" -console "social connect"
got=$(kit_lines 3 | sed 's/cancelled.json/social.json/')
want="${started}Social kit: login public_profile,user_friends|Social kit: login answered: cancelled|Social: the log-in from console failed|Social: the start found the session a log-in answered|Social: the friends changed: 10 rows|"
[ "$got" = "$want" ] || { echo "run 3: the kit's lines"; echo " got: $got"; echo "want: $want"; fail=1; }
sed 's/"session": false/"session": true/; s/"refresh": "success"/"refresh": "failed"/' "$work/social.json" > "$work/refresh.json"
run_checked 4 -bundle "$work/bundle" -batchmode -frames 120 -social-fixture "$work/refresh.json"
got=$(kit_lines 4 | sed 's/refresh.json/social.json/')
want="${started}Social kit: refresh|Social kit: refresh answered: failed|Social: the start found no session|Social: the friends changed: 10 rows|"
[ "$got" = "$want" ] || { echo "run 4: the kit's lines"; echo " got: $got"; echo "want: $want"; fail=1; }

sed 's/"login": "success"/"login": "maybe"/' "$work/social.json" > "$work/broken.json"
player_run 2 -bundle "$work/bundle" -batchmode -frames 30 -social-fixture "$work/broken.json"
[ "$status" -eq 2 ] || { tail -20 "$work/out2"; echo "run 2: exit status $status, not 2"; fail=1; }
grep -qxF "orvan-player: social fixture $work/broken.json: field \"login\": needs \"success\", \"cancelled\" or \"failed\"" "$work/out2" ||
  { cat "$work/out2" | head -20; echo "run 2: the refusal does not name the file and the field"; fail=1; }
if grep -q "frames run" "$work/out2"; then echo "run 2: the player ran on a broken fixture"; fail=1; fi

exit "$fail"
