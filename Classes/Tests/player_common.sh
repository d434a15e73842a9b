# The set-up the player end-to-end scripts share. Sourced once a script has
# named its arguments (player, work, databuild, assets, keyfile as it takes them).

# The cases' own python modules (pngframe, band_ocr and the others beside this file) import from here.
PYTHONPATH="$(dirname "$0")${PYTHONPATH:+:$PYTHONPATH}"; export PYTHONPATH

# python3 is the interpreter it resolved to at the shared bundle's build (shared_bundle_build.sh), the same
# program without the version manager's shim: the shim cost about 0.05 CPU-s a call.
if [ -n "${ORVAN_SAMPLE_BUNDLE:-}" ] && [ -x "$ORVAN_SAMPLE_BUNDLE-bin/python3" ]; then
  PATH="$ORVAN_SAMPLE_BUNDLE-bin:$PATH"; export PATH
fi

# The fixed seed CTest gives every player case, kept where a case is run by hand: unset, the
# player seeds from the clock's seconds and a run meets other rolls than the case expects.
ORVAN_RANDOM_SEED=${ORVAN_RANDOM_SEED-2}
export ORVAN_RANDOM_SEED

# A fresh home starts as a player who has been through the intro (the game start sends a new
# player there first), as CTest sets it; a case of the new player's first run unsets it.
ORVAN_SKIP_INTRO=${ORVAN_SKIP_INTRO-1}
export ORVAN_SKIP_INTRO

# One run of a case at a time in its working folder: two CTest runs in one build folder (a landing beside
# cases run by hand) run the same case in the same folder, and the second's fresh home would be deleted under
# the first's player. The lock is on a file beside the folder and goes when the case's processes end; a run
# still waiting after 280 s goes on, as it would without the lock.
if [ -n "${work:-}" ] && command -v flock > /dev/null 2>&1; then
  mkdir -p "$(dirname "$work")" && exec 8> "$work.lock" &&
    { flock -w 280 8 || echo "the working folder $work is still in use by another run; going on"; }
fi

# CI's disk: with ORVAN_DROP_PASSED_WORK set, a passed case's working folder goes at its end (the
# cases' folders together took over 4 GB); a failed or skipped one stays to be read. Only a case
# folder of the build's (PlayerRun...), never a folder a run by hand names. A script that sets an
# exit trap of its own keeps its folder.
drop_passed_work() {
  _rc=$?
  if [ "$_rc" -eq 0 ]; then
    case "$_drop_work" in */PlayerRun*) rm -rf "$_drop_work" ;; esac
  fi
  exit "$_rc"
}
if [ -n "${ORVAN_DROP_PASSED_WORK:-}" ] && [ -n "${work:-}" ]; then
  _drop_work=$work
  trap drop_passed_work EXIT
fi

# The shared sample bundle (shared_sample_bundle, sample_bundle_or_build).
. "$(dirname "$0")/sample_bundle.sh"
# The shared first start's home (shared_sample_home).
. "$(dirname "$0")/sample_home.sh"

# The screen the cases run at (SCREEN_W, SCREEN_H, $screen_args): screen_size.sh.
. "$(dirname "$0")/screen_size.sh"
export SCREEN_W SCREEN_H

# A windowed run that reads no pixel and taps nothing draws a window half the screen each way, a
# quarter of the pixels: the layout scales with the screen's height, so its log holds the same lines
# but for screen points. On the fixed step (-window -fixed-step -frames N) it draws only its last 10
# refreshes, as a headless run with -draw-last does: its checks read the log.
half_screen_args="-screen-width $((SCREEN_W / 2)) -screen-height $((SCREEN_H / 2)) -draw-last 10"
# The scenario file $1 for such a window, its touches' points halved, written to $2.
half_scenario() {
  python3 - "$1" "$2" <<'PY' || exit 2
import json, sys
scenario = json.load(open(sys.argv[1]))
for step in scenario["events"]:
    for k in ("x", "y"):
        if k in step:
            step[k] = step[k] / 2
json.dump(scenario, open(sys.argv[2], "w"))
PY
}
# A command (the player, or timeout and the player) under Xvfb on a display that holds a window of
# the case's full screen ($screen_args with -window): the same taps at the same points as headless.
# player_launch=in_window puts player_run's runs there.
in_window() {
  xvfb-run -a -s "-screen 0 $((SCREEN_W + 160))x$((SCREEN_H + 64))x24" "$@"
}
# A case fought on floor 1 of the save placed before each run, in a save folder made here: $template is
# the sample's player template, fail starts at 0, and run N ARGS... plays the fight (fight, enter 1,
# the fight phase 80 refreshes after the console's start).
placed_fight_case() {
  template="$assets/Resources/Config/PlayerTemplate.json"
  fail=0
  run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight"; }
  make_save_folder
}
# Run N's window was opened (the player did not fall back to headless).
check_in_window() {
  grep -qF "orvan: no window can be opened" "$work/out$1" && { echo "run $1: no window was opened"; fail=1; }
  return 0
}

# Skips the case (77) where this build has no data builder.
# The game's first scene starts under its loading view and the screen curtain. A case that
# shoots what lies beneath calls past_start_up_args and passes $past_start_up -console "later
# 1000 menu state": the run ends 20 refreshes after the curtain's reveal (the view has gone by
# then, and the squares the first refreshes after it still fade out in the middle of each camera),
# and the console line, never reached, keeps the first floor's window away. Only the last 10
# refreshes are drawn: the shot is the same bytes with every refresh drawn.
# past_start_up_check OUT fails unless the view was hidden before the shot, drawn as said.
past_start_up_args() {
  mkdir -p "$work"
  cat > "$work/past-start-up.json" <<'JSON'
{ "events": [ { "after": "Screen curtain: revealed at frame", "frame": 20, "do": "terminate" } ] }
JSON
  past_start_up="-frames 600 -draw-last 10 -scenario $work/past-start-up.json"
}
past_start_up_check() {
  sed -n '/Loading view: hidden/,$p' "$1" | grep -q 'Screen curtain: revealed at frame' ||
    { echo "the loading view was not hidden before the curtain's reveal"; return 1; }
  grep -qF 'orvan-player: -draw-last 10: 10 of the display refreshes drew' "$1" ||
    { echo "the run did not draw its last 10 refreshes"; return 1; }
}

need_data_builder() {
  [ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
}

# The start of a case that reads its frames and its saves: $python (checker_python.sh), the screen's
# pixels in W and H, then sample_case with the cipher and tesseract.
frames_case() {
  . "$(dirname "$0")/checker_python.sh"
  W=$SCREEN_W H=$SCREEN_H
  sample_case cipher tesseract
}

# The sample's cipher key and vector in $key and $iv, to read encrypted saves with openssl.
need_cipher() {
  [ -r "$keyfile" ] || { echo "no cipher settings file"; exit 77; }
  command -v openssl >/dev/null || { echo "no openssl command"; exit 77; }
  key=$(sed -n 1p "$keyfile") iv=$(sed -n 2p "$keyfile")
}

# An empty working folder, with a home of its own for the player's files.
fresh_home() {
  rm -rf "$work" && mkdir -p "$work/home" || exit 2
  export ORVAN_HOME="$work/home"
}

# The sample assets' bundle at $work/bundle: the one CTest built for this run where the case's assets
# are those it was built from (sample_bundle.sh), else built here.
build_sample_bundle() {
  sample_bundle_or_build "$databuild" "$assets" "$work/bundle" "$work/databuild.log"
}

# The start most cases share: skipped (77) without the data builder or without what each word
# names (cipher, tesseract, python3: need_cipher and the others), then a fresh home, the sample
# bundle built and fail at 0.
sample_case() {
  need_data_builder
  for _need in "$@"; do
    "need_$_need"
  done
  fresh_home
  build_sample_bundle
  fail=0
}

# Takes the reverb out of the mixer of the assets folder $1 (its environment pair with it): for
# the cases that find each sound's own samples in the mix. The reverb's tail is the environment
# case's (player_audio_environment_test.sh).
strip_reverb() {
  python3 - "$1/Resources/Audio/Main.mixer.json" <<'PY' || exit 2
import json, sys
mixer = json.load(open(sys.argv[1]))
mixer["effects"] = [e for e in mixer["effects"] if e["type"] != "Orvan Reverb"]
mixer["exposed"] = [e for e in mixer["exposed"] if not e["name"].startswith("Environment")]
json.dump(mixer, open(sys.argv[1], "w"), indent=1)
PY
}

# The sample assets with the reverb taken out (strip_reverb) built into $work/bundle.
build_dry_sample_bundle() {
  cp -R "$assets" "$work/dry-assets" || exit 2
  strip_reverb "$work/dry-assets"
  "$databuild" --assets "$work/dry-assets" --out "$work/bundle" > "$work/databuild.log" 2>&1 ||
    { cat "$work/databuild.log"; echo "the data builder failed (no reverb)"; exit 1; }
}

# After run N (its output in $work/outN): fails the case where the run met an
# exception, a refused or unpublished operation or a failed assertion, showing where.
check_run_errors() {
  # A refused operation is the console's own line; data the game refuses and goes on without is not an error of the run.
  if grep -qE "Exception|^Console: .* was refused|No operation is published|Assertion failed" "$work/out$1"; then
    grep -E -B2 -A6 "Exception|^Console: .* was refused|No operation is published|Assertion failed" "$work/out$1" | head -40; echo "run $1: an error on the way"; fail=1
  fi
}

# Skips the case (77) where there is no tesseract to read a frame's text with.
need_tesseract() {
  command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr)"; exit 77; }
}

# The scene camera's follower cases: floor 1 fought on seed 7 over FRAMES refreshes, the views
# logged at 85, each of FOLLOWERS switched to at 90 (`follower NAME`) and the views logged every 20
# refreshes from 100 to LAST; the rest are more player arguments. The output is $work/out1; the
# case ends where the run fails and fails where it meets an error or never logs "the rig follows
# with SWITCHED".
#   follower_run FRAMES LAST "FOLLOWERS" SWITCHED [ARGS...]
follower_run() {
  _frames=$1 _last=$2 _followers=$3 _switched=$4
  shift 4
  set -- -bundle "$work/bundle" $screen_args -frames "$_frames" "$@" -console "enter 1" -console "later 80 phase Fight" -console "later 85 views"
  for _follower in $_followers; do
    set -- "$@" -console "later 90 follower $_follower"
  done
  _n=100
  while [ $_n -le "$_last" ]; do
    set -- "$@" -console "later $_n views"
    _n=$((_n + 20))
  done
  ORVAN_RANDOM_SEED=7 timeout 280 "$player" "$@" > "$work/out1" 2>&1 || { tail -40 "$work/out1"; echo "the run failed"; exit 1; }
  check_run_errors 1
  grep -q "^Scene views: the rig follows with $_switched$" "$work/out1" || { echo "no switch to $_switched"; fail=1; }
}

# Run N of the player with the rest as its arguments: its output in $work/outN, its exit
# status in $status.
player_run() {
  run_n=$1; shift
  ${player_launch:-} timeout 280 "$player" "$@" > "$work/out$run_n" 2>&1
  status=$?
}

# Run N (as player_run): the case fails where it does not exit 0, showing its last lines,
# or meets an error on the way.
run_checked() {
  player_run "$@"
  [ "$status" -eq 0 ] || { tail -40 "$work/out$run_n"; echo "run $run_n: exit status $status"; fail=1; }
  check_run_errors "$run_n"
}

# Run N (as player_run) on the save placed before it: the case ends where it does not exit 0
# (what follows reads its frames), and fails where it did not start on that save or met an error.
run_on_placed_save() {
  player_run "$@"
  [ "$status" -eq 0 ] || { tail -40 "$work/out$run_n"; echo "run $run_n: exit status $status"; exit 1; }
  grep -qF "Player save: the primary save is used" "$work/out$run_n" || { echo "run $run_n did not start on the placed save"; fail=1; }
  check_run_errors "$run_n"
}

# The persistent folder the saves live in, in $folder: where the game stores its copy of the
# configuration on its first start.
find_save_folder() {
  stored=$(find "$work/home" -name GameConfig.json | head -n 1)
  [ -n "$stored" ] || { echo "no persistent folder under the home folder"; ls -R "$work/home"; exit 1; }
  folder=$(dirname "$stored")
}

# A first start of the game on bundle $1 (the sample by default), run 0, to make the home (or the
# shared one copied where it is the same start, sample_home.sh; its log then the shared start's);
# then find_save_folder.
make_save_folder() {
  shared_sample_home "$player" "${1:-$work/bundle}" "$work/home" "$work/out0" ||
    timeout 100 "$player" -batchmode -bundle "${1:-$work/bundle}" -frames 30 > "$work/out0" 2>&1
  find_save_folder
}

# make_save_folder's home made again for the next run of a case: the first call makes it (run 0) and
# keeps a copy, later ones put the copy back, the same files as another first start writes (a start
# of the player fewer each), then find_save_folder.
fresh_save_folder() {
  if [ -d "$work/home.first" ]; then
    rm -rf "$work/home" && cp -a "$work/home.first" "$work/home" || exit 2
    find_save_folder
    return
  fi
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  make_save_folder "$@"
  cp -a "$work/home" "$work/home.first" || exit 2
}

# Waits (at most $3 tenths of a second, 100 by default) until file $1 holds a line matching the
# extended pattern $2: a server fixture writes a request's record once its thread has read it, which
# may come after the player that sent it has ended. False where it never comes.
wait_for_line() {
  _i=0
  while ! grep -qE -- "$2" "$1" 2>/dev/null; do
    [ "$_i" -ge "${3:-100}" ] && return 1
    sleep 0.1
    _i=$((_i + 1))
  done
}

# Waits (at most $3 tenths of a second, 100 by default) until the JSON list in file $1 holds $2 entries
# or more: a case's own server records a post once its thread has read it, which on a loaded machine
# may come well after the player that sent it has ended. False where they never come.
wait_for_entries() {
  _i=0
  while [ "$(python3 -c 'import json, sys
try: print(len(json.load(open(sys.argv[1]))))
except (OSError, ValueError): print(0)' "$1")" -lt "$2" ]; do
    [ "$_i" -ge "${3:-100}" ] && return 1
    sleep 0.1
    _i=$((_i + 1))
  done
}

# The plain record read from stdin, encrypted as the game stores it, as the only save in $folder
# (no backup or temporary copy left beside it). Needs need_cipher.
put_save() {
  rm -f "$folder"/PlayerSave*.json
  openssl enc -aes-128-cbc -K "$key" -iv "$iv" -out "$folder/PlayerSave.json" || exit 2
}

# The plain record read from stdin, encrypted as the game stores it, into the file $1: a save the
# console's "restart FILE" puts in place of the game's saves. Needs need_cipher.
save_file() {
  openssl enc -aes-128-cbc -K "$key" -iv "$iv" -out "$1" || exit 2
}

# One start of the player for several runs that differ by save: the console's "restart FILE" ends
# a run's part and starts the game again on FILE; the lines after it are the next run's. The
# output of run N (player_run N ...) split at each restart's first line ("Game restart K: ...")
# into $work/outR for the runs R the parts stand for, in order, so each part reads as that run;
# the whole stays in $work/outN.all. Fails the case where a part is missing.
split_parts() { # N R...
  _n=$1; shift
  mv "$work/out$_n" "$work/out$_n.all" || exit 2
  awk -v dir="$work" -v names="$*" 'BEGIN { n = split(names, run, " ") }
    match($0, /^Game restart [0-9]+: /) { r = substr($0, 14, RLENGTH - 15); if (r != last) { k++; last = r } }
    { print > (dir "/out" (k < n ? run[k + 1] : run[n]) ) }
    END { exit k + 1 != n }' "$work/out$_n.all" ||
    { tail -30 "$work/out$_n.all"; echo "run $_n: not $# parts"; exit 1; }
}

# Run N of several parts on placed saves (player_run N ...), split into the runs R... (split_parts): the case
# ends where it did not exit 0, and fails where a part did not start on its placed save or met an error.
split_placed_parts() { # N R...
  [ "$status" -eq 0 ] || { tail -40 "$work/out$1"; echo "run $1: exit status $status"; exit 1; }
  split_parts "$@"
  shift
  for _r in "$@"; do
    grep -qF "Player save: the primary save is used" "$work/out$_r" || { echo "run $_r did not start on the placed save"; fail=1; }
    check_run_errors "$_r"
  done
}

# Scenario steps for part K of such a run ($1 the part, the rest JSON steps of a run of its own,
# their frames counted from its start): each counts its frame from part 0's first line and plays
# it after part K's, so it lands where it would in a run of its own.
part_steps() { # K STEP...
  _k=$1; shift
  for _s in "$@"; do
    printf '%s\n' "$_s"
  done | python3 -c '
import json, sys
k = int(sys.argv[1])
steps = json.loads("[" + ",".join(l for l in sys.stdin.read().splitlines() if l.strip()) + "]")
for s in steps:
    if "after" in s:
        sys.exit("a step of part %d already waits for a line" % k)
    if k > 0:
        s["after"], s["from"] = "^Console: part %d of the lines runs" % k, "^Console: part 0 of the lines runs"
print(", ".join(json.dumps(s) for s in steps))' "$_k" || exit 2
}

# One scenario $1 for such a run from a scenario file a part (its frames counted from its run's own
# start; "-" for a part with none): the steps of part 0 as they are, those of part K moved as part_steps
# does, or, where a step waits for a line, waiting for that line of part K.
parts_scenario() { # OUT SCENARIO...
  _out=$1; shift
  python3 - "$_out" "$@" <<'PY' || exit 2
import json, sys
events = []
for k, name in enumerate(sys.argv[2:]):
    if name == "-":
        continue
    for s in json.load(open(name))["events"]:
        if k > 0 and "after" in s:
            # Its line as it comes in this part.
            s["since"] = "^Console: part %d of the lines runs" % k
        elif k > 0:
            s["after"], s["from"] = "^Console: part %d of the lines runs" % k, "^Console: part 0 of the lines runs"
        events.append(s)
json.dump({"events": events}, open(sys.argv[1], "w"))
PY
}

# The plain text of the encrypted file $1 (the primary save by default); nothing where it does
# not decrypt. Needs need_cipher.
decrypt() {
  openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "${1:-$folder/PlayerSave.json}" 2>/dev/null
}

# Skips the case (77) where there is no python3 for the fixtures and checks.
need_python3() {
  command -v python3 >/dev/null || { echo "no python3"; exit 77; }
}

# Starts the stand-in game server (game_server_fixture.py) on the sample's stored configuration
# (version 9), its record of the requests in $1, the rest as its options; $port is where it
# listens, and it is stopped when the case ends (it lives as long as the case's shell, however
# slow the machine: a case's --seconds no longer bounds it).
fixture=
start_game_server() {
  fixture_log=$1; shift
  rm -f "$work/port"
  python3 "$(dirname "$0")/game_server_fixture.py" --port-file "$work/port" --log "$fixture_log" \
    --config "$assets/Resources/Config/GameConfig9.json" "$@" &
  fixture=$!
  trap 'stop_game_server' EXIT
  for i in $(seq 1 100); do [ -s "$work/port" ] && break; sleep 0.1; done
  [ -s "$work/port" ] || { echo "the fixture did not start"; exit 1; }
  port=$(cat "$work/port")
}
stop_game_server() {
  [ -n "$fixture" ] || return 0
  kill "$fixture" 2>/dev/null
  wait "$fixture" 2>/dev/null
  fixture=
}
# The stand-in server stopped and started again (its record in $1, its options after), on a port the
# system picks, and the player pointed at it at run time: the port the last one let go could be taken
# by another process before a new server bound it.
restart_game_server() {
  stop_game_server
  start_game_server "$@"
  ORVAN_LOCAL_SERVICES="127.0.0.1:$port"; export ORVAN_LOCAL_SERVICES
}

# The sample assets copied to $work/assets with the live services' and the message service's
# addresses at the stand-in server's $port.
game_server_assets() {
  rm -rf "$work/assets" && cp -R "$assets" "$work/assets" || exit 2
  python3 - "$work/assets/Resources/Config/ServiceSettings.json" "$port" <<'PY' || exit 2
import json, sys
path, port = sys.argv[1], sys.argv[2]
data = json.load(open(path))
data["LiveApiUrl"] = "http://127.0.0.1:%s/" % port
data["MessageHosts"] = ["http://127.0.0.1:%s/live" % port, "http://127.0.0.1:%s/testing" % port]
# The message service's own bases, apart from the backend's: the fixture serves it below /msg/.
data["GameServer"] = {"LiveBaseUrl": "http://127.0.0.1:%s/msg/live/" % port, "TestBaseUrl": "http://127.0.0.1:%s/msg/testing/" % port,
                      "GamePath": "orvan"}
json.dump(data, open(path, "w"))
PY
}

# $work/assets built into $work/bundle.
build_work_assets() {
  "$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/databuild.log" 2>&1 || { cat "$work/databuild.log"; echo "the data build failed"; exit 1; }
}

# The sample assets' bundle at $work/bundle on the stand-in server's $port: a copy of the shared one,
# the player pointed at the server at run time (ORVAN_LOCAL_SERVICES, as -local-services: the same
# addresses game_server_assets writes), else $work/assets built. $work/assets is written either way,
# for a case that builds a changed copy of it later.
build_game_server_bundle() {
  game_server_assets
  if shared_sample_bundle "$assets" "$work/bundle" copy; then
    ORVAN_LOCAL_SERVICES="127.0.0.1:$port"; export ORVAN_LOCAL_SERVICES
    echo "the sample bundle built for this run: $ORVAN_SAMPLE_BUNDLE, on the local server 127.0.0.1:$port" > "$work/databuild.log"
    return 0
  fi
  build_work_assets
}

# The start of a case against the stand-in game server: the data builder, python3 and each NEED
# (tesseract, cipher, ...; else the case is skipped), a fresh home, the server (its record in
# $work/fixture.log, its other options after SECONDS, which no longer bounds it) and $work/bundle on it; fail=0.
server_case() { # [NEED...] -- SECONDS OPTION...
  need_data_builder
  need_python3
  while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
    "need_$1"
    shift
  done
  [ "${1:-}" = -- ] && shift
  seconds=$1; shift
  fresh_home
  start_game_server "$work/fixture.log" --seconds "$seconds" "$@"
  build_game_server_bundle
  fail=0
}

# A server case that reads frames (tesseract and the cipher too). With --no-promotions first the
# server serves none (their windows would take the main screen).
game_server_case() { # [--no-promotions] SECONDS OPTION...
  if [ "${1:-}" = --no-promotions ]; then
    shift
    seconds=$1; shift
    server_case tesseract cipher -- "$seconds" "$@" --promotions "$work/promotions.json"
    # Into the fresh folder (a list written before it went with the old one): the server reads it at each request.
    echo '[]' > "$work/promotions.json"
    return
  fi
  server_case tesseract cipher -- "$@"
}

# For the floor transition's cases: starts the stand-in game server (its record in
# $work/fixture.log, the rest as its options) and builds into $work/bundle the sample assets
# on it with floor 2 moved to the Caverns, so floor 1 goes on to another area through the
# loading window; then make_save_folder on that bundle.
area_change_server_bundle() {
  start_game_server "$work/fixture.log" "$@"
  game_server_assets
  python3 - "$work/assets/Resources/Config/Floors.tsv" <<'PY' || exit 2
import sys
path = sys.argv[1]
lines = open(path).read().split("\n")
head = lines[0].lstrip("# ").split("\t")
column = head.index("block set")
for i, line in enumerate(lines):
    cells = line.split("\t")
    if cells[0] == "floor_2":
        cells[column] = "Caverns"
        lines[i] = "\t".join(cells)
open(path, "w").write("\n".join(lines))
PY
  build_work_assets
  make_save_folder "$work/bundle"
}

# A scenario tap by touch ID at X Y (points): down at FRAME, up two frames later.
tap() { # frame id x y
  printf '{ "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' "$1" "$2" "$3" "$4" $(($1 + 2)) "$2" "$3" "$4"
}
# Fails the case where no line of run N's output holds the text $2.
expect() { grep -qF -- "$2" "$work/out$1" || { echo "run $1: missing line: $2"; fail=1; }; }
# How many lines of run N's output hold the text $2.
count() { grep -cF -- "$2" "$work/out$1"; }
# What matches the pattern $1 in the record of the first save under the home. Needs need_cipher.
saved() {
  f=$(find "$work/home" -name PlayerSave.json | head -n 1)
  [ -n "$f" ] || { echo "no save file"; return; }
  decrypt "$f" | grep -o "$1"
}

# The frame from which every ability button stands in its place in the HUD's bar, read from the HUD's line of
# their slide in a log: the outer two start 0.12 s after that line's frame and take 0.21 s, 20 frames at 60 a
# second (the frame left over from the delay goes to the slide). Empty without the line.
ability_buttons_in() {
  sed -n 's/^HUD: the ability buttons slide in over 0\.21 s after 0\.12, 0\.04, 0\.04 and 0\.12 s, from frame \([0-9]*\)$/\1/p' "$1" | head -n 1 |
    awk '{ print $1 + 20 }'
}

# What tesseract reads on window 26's title in frame $1 (the rectangle its prefab gives, drawn three
# times the size: the title's small caps read steadily so), in $work/title.txt. False where it fails.
read_window26_title() { # PNG [PART of Content, Title when none]: tesseract's reading in $work/<part in lower case>.txt
  part=$(printf '%s' "${2:-Title}" | tr 'A-Z' 'a-z')
  "${python:-python3}" - "$assets" "$work" "$(dirname "$0")" "$1" "${2:-Title}" <<'PY' || return 1
import json, os, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
from prefabanchors import anchors, child
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
window = json.load(open(assets + "/Resources/Menus/Window26.prefab.json"))
(lo, hi) = anchors(child(child(window, "Content"), sys.argv[5]))
w, h, bpp, rows = pngframe.read_rows(sys.argv[4], (W, H))
x0, x1 = int(lo[0] * W), int(hi[0] * W)
y0, y1 = int((1 - hi[1]) * H), int((1 - lo[1]) * H)
with open(work + "/" + sys.argv[5].lower() + ".ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
    for y in range(y0, y1):
        line = bytes(b for x in range(x0, x1) for _ in range(3) for b in rows[y][x * bpp:x * bpp + 3])
        out.write(line * 3)
PY
  tesseract "$work/$part.ppm" "$work/$part" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; return 1; }
}

# The loading window's tip for a save whose next tip index is 4 and whose record holds floor 1: the
# fifth tip with the record's figures (the highest-floor label and 1), each highlighted.
fifth_tip_with_record() {
  "${python:-python3}" - "$assets" <<'PY'
import json, sys
texts = json.load(open(sys.argv[1] + "/Resources/Localization/en.json", encoding="utf-8"))
hl = lambda t: "<color=#FDEDBA>" + t + "</color>"
print(texts["tip.5"].replace("{2}", hl(texts["record.label.2"])).replace("{3}", hl("1")))
PY
}

# The drivers of the cases in a window (xvfb-run sh STEPS ...) source this file's sibling
# window_driver.sh by this name.
WINDOW_DRIVER="$(cd "$(dirname "$0")" && pwd)/window_driver.sh"
export WINDOW_DRIVER
