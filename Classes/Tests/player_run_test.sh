#!/bin/sh
# Runs the player program as `./orvan run` does and checks its exit status and
# the lines it prints.
#   player_run_test.sh missing-managers PLAYER WORKDIR
#   player_run_test.sh sample PLAYER WORKDIR [DATABUILD ASSETS]
#   player_run_test.sh scenario PLAYER WORKDIR
set -u
mode=$1 player=$2 work=$3
rm -rf "$work" && mkdir -p "$work/bundle/Data" "$work/home" || exit 2
export ORVAN_HOME="$work/home"
echo '{"CFBundleIdentifier": "com.example.playertest"}' > "$work/bundle/Info.json"
fail=0
expect() {
  grep -qF -- "$1" "$work/out" || { echo "missing line: $1"; fail=1; }
}

case "$mode" in
  missing-managers)
    "$player" -bundle "$work/bundle" -frames 30 > "$work/out" 2>&1
    status=$?
    cat "$work/out"
    [ "$status" -eq 1 ] || { echo "exit status $status, expected 1"; fail=1; }
    expect "-> applicationDidFinishLaunching()"
    expect "No GlobalGameManagers file was found, quitting player!"
    expect "   engine intialization failed"
    ;;
  sample)
    scene=0
    if [ $# -ge 5 ] && [ -n "$4" ] && [ -x "$4" ]; then
      "$4" --assets "$5" --out "$work/bundle" || { echo "the data builder failed"; exit 1; }
      scene=1
    else
      : > "$work/bundle/Data/globalgamemanagers"
    fi
    "$player" -bundle "$work/bundle" -frames 30 > "$work/out" 2>&1
    status=$?
    cat "$work/out"
    [ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; fail=1; }
    expect "-> applicationDidFinishLaunching()"
    expect "-> applicationDidBecomeActive()"
    expect "Initialize engine version: 5.4.2f2 (b7e030c65c9b)"
    expect "-> applicationWillTerminate()"
    expect "orvan-player: 17 frames run"
    [ "$scene" -eq 1 ] && expect 'first scene "level0" loaded'
    ;;
  scenario)
    : > "$work/bundle/Data/globalgamemanagers"
    cat > "$work/scenario.json" <<'JSON'
{ "events": [ { "frame": 10, "do": "touchBegan", "id": 1, "x": 100, "y": 50 },
              { "frame": 12, "do": "touchEnded", "id": 1, "x": 100, "y": 50 },
              { "frame": 20, "do": "resignActive" }, { "frame": 24, "do": "enterBackground" },
              { "frame": 30, "do": "enterForeground" }, { "frame": 31, "do": "becomeActive" },
              { "frame": 35, "do": "memoryWarning" }, { "frame": 50, "do": "terminate" } ] }
JSON
    "$player" -bundle "$work/bundle" -frames 0 -scenario "$work/scenario.json" > "$work/out" 2>&1
    status=$?
    cat "$work/out"
    [ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; fail=1; }
    expect "-> applicationWillResignActive()"
    expect "-> applicationDidEnterBackground()"
    expect "-> applicationWillEnterForeground()"
    expect "WARNING -> applicationDidReceiveMemoryWarning()"
    expect "-> applicationWillTerminate()"
    # At 30 a second: two passes at the start, ten in the 20 refreshes before the resign,
    # the extra frame, none while away, ten in the 19 refreshes after the return.
    expect "orvan-player: 23 frames run"
    ;;
esac
exit $fail
