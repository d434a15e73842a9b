#!/bin/sh
# The app services' registry through the real program on the sample bundle: the start-up makes
# its fields in their order, once; the console's restart destroys the bootstrap's children with
# the hosts' others, and the set-up makes those again (and logs only them); at the quit the
# teardown runs its steps in order, once. Every "App services:" line is compared exactly.
#   player_app_services_registry_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
out="$work/out"
timeout 150 "$player" -batchmode -bundle "$work/bundle" -frames 700 -console "later 300 restart" > "$out" 2>&1
status=$?
cat "$out"
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
if grep -qE "Exception|Assertion failed|Script error" "$out"; then echo "an error on the way"; fail=1; fi
grep -qxF "Console: restart" "$out" || { echo "the restart was not run"; fail=1; }
[ "$(grep -cxF "Game start-up: the launch is complete" "$out")" = 2 ] || { echo "not two launches"; fail=1; }
got=$(grep '^App services: ' "$out")
want="App services: the event sink listens to the gameplay hub
App services: made ServerClock, Log, Promotions, Notices, FirstChild, Bootstrap, Environment, Coroutines, Events, ApiContext, Config, Commands, Analytics, OnlinePoller, Session, TriggerDirectory, Social, SpareChild, Rankings, PromotionFeed, Achievements, RecordStore, WordFilter, GameServer, SessionInfo, OnlineOperations, PlayerSync, ReportChild, ContentCatalog, NotificationBridge, LateChild
App services: the event sink listens to the gameplay hub
App services: made again: FirstChild, Coroutines, OnlinePoller, Session, SpareChild, OnlineOperations, PlayerSync, ReportChild, NotificationBridge, LateChild
App services: torn down: Log, Coroutines, TriggerDirectory, Promotions, PromotionFeed, Notices, SessionInfo, LinkTracker"
[ "$got" = "$want" ] || { echo "the app services' lines:"; echo "$got"; echo "expected:"; echo "$want"; fail=1; }
# The fields made again come after the restart, the teardown after the second launch.
restart=$(grep -n -m1 -xF "Console: restart" "$out" | cut -d: -f1)
again=$(grep -n -m1 -F "App services: made again: " "$out" | cut -d: -f1)
second=$(grep -n -xF "Game start-up: the launch is complete" "$out" | tail -n 1 | cut -d: -f1)
down=$(grep -n -m1 -F "App services: torn down: " "$out" | cut -d: -f1)
[ -n "$restart" ] && [ -n "$again" ] && [ -n "$second" ] && [ -n "$down" ] && [ "$restart" -lt "$again" ] && [ "$again" -lt "$second" ] &&
  [ "$second" -lt "$down" ] || { echo "out of order: restart $restart, made again $again, second launch $second, teardown $down"; fail=1; }
exit $fail
