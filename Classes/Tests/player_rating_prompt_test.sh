#!/bin/sh
# The rating prompt, the start-up's timing report and the app services' event sink
# in the real program. On a device whose system is 11.0 the menu side picks the
# system's own review request, and "rate 1" (a HUD moment's ask) reaches the
# platform's store review prompt; on an older system it picks
# nothing and "rate 1" shows nothing (10.2). Both runs report the start-up's time
# from the one entry of its batch, and the app services' event sink listens to
# the gameplay hub (the fight case sees it take the fight's events).
#   player_rating_prompt_test.sh PLAYER WORKDIR DATABUILD ASSETS
# Nothing here reads a frame, so the player runs without drawing (-batchmode).
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
rm -rf "$work" && mkdir -p "$work" || exit 2
# This case writes the device profile into its bundle: a bundle of its own.
unset ORVAN_SAMPLE_BUNDLE
build_sample_bundle
fail=0
run() {
  n=$1; shift
  rm -rf "$work/home" && mkdir -p "$work/home"
  ORVAN_HOME="$work/home" timeout 120 "$player" -batchmode -bundle "$work/bundle" -frames 200 -console "rate 1" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { echo "run $n: exit status $status"; fail=1; }
  if grep -qE "Exception|Assertion failed" "$work/out$n"; then grep -E -B2 -A6 "Exception|Assertion failed" "$work/out$n" | head -40; echo "run $n: an error on the way"; fail=1; fi
  grep -qE "^Online: startup took [0-9]+ ms$" "$work/out$n" || { echo "run $n: no start-up timing report"; fail=1; }
  grep -qxF "App services: the event sink listens to the gameplay hub" "$work/out$n" || { echo "run $n: the event sink does not listen"; fail=1; }
}
expect() {
  grep -qxF -- "$2" "$work/out$1" || { echo "run $1: missing line: $2"; fail=1; }
}
printf '{ "systemVersion": "11.0" }\n' > "$work/bundle/Device.json"
run 1
expect 1 "Rating: the system's review request"
expect 1 "Rating: reason 1 showed the prompt"
[ "$(grep -cxF "Store review prompt shown" "$work/out1")" -eq 1 ] || { echo "run 1: not one store review prompt"; fail=1; }
printf '{ "systemVersion": "10.2" }\n' > "$work/bundle/Device.json"
run 2
expect 2 "Rating: no review request on this device"
expect 2 "Rating: reason 1 showed nothing"
grep -qF "Store review prompt shown" "$work/out2" && { echo "run 2: a prompt without the system's request"; fail=1; }
exit $fail
