#!/bin/sh
# Runs the player program as `./orvan run` does and checks its exit status and
# the lines it prints.
#   player_run_test.sh MODE PLAYER WORKDIR TESTBUNDLE [DATABUILD ASSETS]
# MODE: missing-managers, broken-managers, sample, no-buildinfo, damaged-scene, corrupt-scene,
# missing-external, missing-scene, broken-scene, archive, scenario, screenshot, help,
# script-quit, prefs, download, rendering, motion, depthnormals(-deferred), light-events, texts-store, caster-visibility and config-store (KEYFILE as the seventh argument),
# window (under xvfb-run; exit 77, skipped, without it). The bundle comes from the data builder when one is given with ASSETS, else
# from TESTBUNDLE; download takes DATABUILD alone, for the bundle its script downloads;
# texts builds its own bundle from a copy of ASSETS whose first scene runs its script, and
# caster-visibility, motion, depthnormals and light-events one whose only scene is the shadow scene, with its script.
set -u
# The frames are read by pngframe.py beside this script.
PYTHONPATH="$(dirname "$0")${PYTHONPATH:+:$PYTHONPATH}"; export PYTHONPATH
. "$(dirname "$0")/sample_bundle.sh"
mode=$1 player=$2 work=$3 testbundle=$4 databuild=${5:-} assets=${6:-}
rm -rf "$work" && mkdir -p "$work/home" || exit 2
export ORVAN_HOME="$work/home"
fail=0
expect() {
  grep -qF -- "$1" "$work/out" || { echo "missing line: $1"; fail=1; }
}
run() {
  timeout 100 "$player" -bundle "$work/bundle" "$@" > "$work/out" 2>&1
  status=$?
  cat "$work/out"
}
refuse() {
  if grep -qF -- "$1" "$work/out"; then echo "unexpected line: $1"; fail=1; fi
}
expect_status() {
  [ "$status" -eq "$1" ] || { echo "exit status $status, expected $1"; fail=1; }
}
# The cases whose bundle runs a test script: the assets (ASSETS) copied to $work/assets with
# Test.$1's Begin run once the first scene wakes ($2, when given, the build's only scene); skips
# (77) without the data builder or python3. script_run_bundle builds them into $work/bundle.
script_run_assets() {
  [ -n "$databuild" ] && [ -x "$databuild" ] && [ -n "$assets" ] || { echo "no data builder"; exit 77; }
  command -v python3 >/dev/null || { echo "no python3"; exit 77; }
  rm -rf "$work/bundle" "$work/assets" && cp -R "$assets" "$work/assets" || exit 2
  python3 - "$work/assets/ProjectSettings/GlobalGameManagers.json" "$1" "${2:-}" <<'PY' || { echo "the managers could not be patched"; exit 1; }
import json, sys
path, name, scene = sys.argv[1:4]
doc = json.load(open(path, encoding="utf-8"))
if scene:
    doc["BuildSettings"]["scenes"] = [scene]
doc["RuntimeInitializeOnLoadManager"] = {
    "m_AssemblyNames": [""], "m_NamespaceNames": ["Test"],
    "m_ClassInfos": [{"m_AssemblyNameIndex": 0, "m_NamespaceIndex": 0, "m_ClassName": name,
                      "m_NumOfMethods": 1, "m_MethodIndex": 0, "m_IsOrvanClass": False}],
    "m_ClassMethodInfos": [{"m_ClassIndex": 0, "m_MethodName": "Begin", "m_OrderNumber": 0}],
    "m_AfterMethodExecutionOrders": [0]}
json.dump(doc, open(path, "w", encoding="utf-8"), indent=2)
PY
}
build_script_assets() {
  "$databuild" --assets "$work/assets" --out "$work/bundle" || { echo "the data builder failed"; exit 1; }
}
script_run_bundle() {
  script_run_assets "$@"
  build_script_assets
}

# Script assemblies and run-on-load methods of the test bundle.
case "$mode" in
  script-quit) bundle_args="OrvanEngine.Application.Quit" ;;
  prefs) bundle_args="EndToEndScripts.dll Test.PrefsRun.Count" ;;
  download) bundle_args="EndToEndScripts.dll Test.DownloadRun.Begin" ;;
  texts-store) bundle_args="EndToEndScripts.dll Test.TextsAndStoreRun.Begin" ;;
  rendering) bundle_args="EndToEndScripts.dll Test.RenderingRun.Begin" ;;
  *) bundle_args= ;;
esac
scene=0
if [ $# -ge 6 ] && [ -n "$5" ] && [ -x "$5" ]; then
  archive=
  [ "$mode" = archive ] && archive=--archive
  # The damaging modes change their bundle: a copy of the shared one, not a link.
  if [ -n "$archive" ] || ! shared_sample_bundle "$6" "$work/bundle" copy; then
    "$5" --assets "$6" --out "$work/bundle" $archive || { echo "the data builder failed"; exit 1; }
  fi
  scene=1
else
  "$testbundle" "$work/bundle" $bundle_args || { echo "the test bundle could not be written"; exit 1; }
fi

case "$mode" in
  bad-options)
    # A bad value or an unknown option stops the player before anything starts, with its usage.
    run -frames abc
    expect_status 2
    expect "orvan-player: -frames takes a whole number from 0 to 1000000000, not \"abc\""
    expect "usage: orvan-player"
    refuse "applicationDidFinishLaunching"
    run -frames 5 -bogus
    expect_status 2
    expect "orvan-player: unknown option \"-bogus\""
    expect "usage: orvan-player"
    refuse "applicationDidFinishLaunching"
    # A screen side the surface cannot have.
    for value in 0 8193 nan; do
      run -frames 5 -screen-width 640 -screen-height $value
      expect_status 2
      expect "orvan-player: -screen-height takes a number of pixels from 1 to 8192, not \"$value\""
      refuse "applicationDidFinishLaunching"
    done
    ;;
  missing-managers)
    rm -f "$work/bundle/Data/globalgamemanagers"
    run -frames 30
    expect_status 1
    expect "-> applicationDidFinishLaunching()"
    expect "No GlobalGameManagers file was found, quitting player!"
    expect "   engine intialization failed"
    ;;
  broken-managers)
    printf 'not a serialized file' > "$work/bundle/Data/globalgamemanagers"
    run -frames 30
    expect_status 1
    expect "PlayerInitEngineNoGraphics settings: Failed to load PlayerSettings (internal index #0)."
    expect "   engine intialization failed"
    ;;
  sample)
    # Long enough for the start-up: the menu side's set-up alone takes 30 frames.
    run -frames 60
    expect_status 0
    expect "-> applicationDidFinishLaunching()"
    expect "-> applicationDidBecomeActive()"
    expect "Initialize engine version: 5.4.2f2 (b7e030c65c9b)"
    expect "-> applicationWillTerminate()"
    # The sample game runs at its device tier's 60 frames a second once the app
    # bootstrap has started; the test bundle at the default 30.
    if [ "$scene" -eq 1 ]; then expect "orvan-player: 63 frames run"; else expect "orvan-player: 32 frames run"; fi
    # Either bundle's first scene loads through the program's own scene loader.
    expect 'first scene "level0" loaded'
    refuse "no scene loader yet"
    # The start-up's core class table finds every required class and engine callback.
    refuse "Unable to find method"
    refuse "Unable to find type"
    # The 2D world was installed and stepped; the pointer messages ran every frame
    # through both cameras' ray tests without a missing engine call.
    expect "Physics2D: stepped"
    refuse "Physics2D: stepped 0 times"
    refuse "MissingMethodException"
    if [ "$scene" -eq 1 ]; then
      # The hero's script component moved it 0.1 a frame from x = -2 and reported
      # from its coroutine every 5 frames: after frames 6 and 11.
      expect "Patrol: Hero at (-1.4, 0.5, 0.0), report 1"
      expect "Patrol: Hero at (-0.9, 0.5, 0.0), report 2"
      # The gameplay set-up's ten steps, one a frame, each logging the registry's
      # services and the prototypes and items read from the sample tables.
      expect "Gameplay set-up step 0: 4 of 42 services, 0 prototypes, 0 items"
      expect "Gameplay set-up step 5: 11 of 42 services, 14 prototypes, 10 items"
      expect "Gameplay set-up step 9: 38 of 42 services, 14 prototypes, 10 items"
      # The first scene's app bootstrap created the five bootstraps of a live
      # build in order, moved the loading progress and completed the launch.
      game=$(grep -o 'Game start-up: .*' "$work/out" | grep -v 'waiting' | tr '\n' '|')
      want='Game start-up: loading progress 0.1|Game start-up: created Game.GameBootstrap|Game start-up: loading progress 0.2|Game start-up: created App.ServicesBootstrap|Game start-up: created Ui.UiBootstrap|Game start-up: loading progress 0.3|Game start-up: created Ai.AiBootstrap|Game start-up: created Mode.ModeBootstrap|Game start-up: loading progress 0.4|Game start-up: loading progress 0.5|Game start-up: loading progress 0.618|Game start-up: loading progress 0.764|Game start-up: loading progress 1|Game start-up: the launch is complete|'
      [ "$game" = "$want" ] || { echo "start-up lines: $game"; fail=1; }
      refuse "Build information:"
      # The loading view's prefab names its tips and its label, a child's component
      # further on in the data: one tip is shown, in the device's language.
      expect 'Loading view: the tip "'
      refuse 'Loading view: the tip "tip.'
      refuse "The referenced script on this Behaviour"
      refuse "Recursive Serialization"
    fi
    ;;
  damaged-scene)
    # The component count of the MainCamera game object sits 44 bytes before
    # its name (count, its two component entries of 16 bytes each, Transform
    # and Camera, layer, name length): zero leaves that object without its
    # components, which the loaded transform and camera still name. Loading
    # repairs it; shutting down must not crash.
    [ "$scene" -eq 1 ] || { echo "no data builder"; exit 77; }
    at=$(grep -boa 'MainCamera' "$work/bundle/Data/level0" | head -n 1 | cut -d: -f1)
    [ -n "$at" ] || { echo "no MainCamera in the first scene"; exit 2; }
    count=$(od -An -tu4 -j $((at - 44)) -N4 "$work/bundle/Data/level0" | tr -d ' ')
    [ "$count" = 2 ] || { echo "the MainCamera's component count is not where expected (read $count)"; exit 2; }
    printf '\000' | dd of="$work/bundle/Data/level0" bs=1 seek=$((at - 44)) conv=notrunc 2>/dev/null || exit 2
    run -frames 30
    expect_status 0
    expect "Transform component could not be found on game object. Adding one!"
    expect "Failed to load component (Transform)! Removing it!"
    expect "CheckConsistency: GameObject does not reference component Camera. Fixing."
    expect 'first scene "level0" loaded'
    expect "-> applicationWillTerminate()"
    ;;
  corrupt-scene)
    # The MainCamera's name length (just before the name) made far longer than the
    # file: its read runs out of the data. The scene loads what could be read, and
    # the run says the level is damaged and fails.
    [ "$scene" -eq 1 ] || { echo "no data builder"; exit 77; }
    at=$(grep -boa 'MainCamera' "$work/bundle/Data/level0" | head -n 1 | cut -d: -f1)
    [ -n "$at" ] || { echo "no MainCamera in the first scene"; exit 2; }
    printf '\377\377\000\000' | dd of="$work/bundle/Data/level0" bs=1 seek=$((at - 4)) conv=notrunc 2>/dev/null || exit 2
    run -frames 30
    expect_status 1
    expect "level0' is corrupted! Remove it and launch orvan again!"
    expect "orvan-player: 33 frames run; first scene \"level0\" not loaded: the level file 'level0' is damaged (objects read with errors: "
    refuse 'first scene "level0" loaded'
    expect "-> applicationWillTerminate()"
    ;;
  missing-external)
    # The level names a file beside it that is not there: its references are null,
    # the log names the file once, and the run fails.
    [ "$scene" -eq 1 ] || { echo "no data builder"; exit 77; }
    grep -qa 'globalgamemanagers' "$work/bundle/Data/level0" || { echo "the first scene names no globalgamemanagers"; exit 2; }
    sed -i 's/globalgamemanagers\x00/globalgamemanagerz\x00/' "$work/bundle/Data/level0" || exit 2
    run -frames 30
    expect_status 1
    expect "The file 'globalgamemanagerz' cannot be loaded: it does not exist."
    refuse "Recursive Serialization"
    expect "orvan-player: 17 frames run; first scene \"level0\" not loaded: the level file 'level0' refers to 'globalgamemanagerz', which cannot be loaded"
    refuse 'first scene "level0" loaded'
    expect "-> applicationWillTerminate()"
    ;;
  missing-scene|broken-scene)
    # The first scene's failure is reported, and the run does not pass for a success.
    [ "$scene" -eq 1 ] || { echo "no data builder"; exit 77; }
    if [ "$mode" = missing-scene ]; then
      rm -f "$work/bundle/Data/level0"
      reason="the level file 'level0' does not exist"
    else
      # Cut inside its metadata.
      head -c 40 "$work/bundle/Data/level0" > "$work/level0" && mv "$work/level0" "$work/bundle/Data/level0"
      reason="Unknown error occurred while loading 'level0'."
    fi
    run -frames 30
    [ "$mode" = broken-scene ] && expect "$reason"
    expect_status 1
    expect "-> applicationWillTerminate()"
    expect "orvan-player: 17 frames run; first scene \"level0\" not loaded: $reason"
    refuse 'first scene "level0" loaded'
    ;;
  archive)
    # Packed data, and a bundle named relative to where the program starts.
    [ "$scene" -eq 1 ] || { echo "no data builder"; exit 77; }
    [ -f "$work/bundle/Data/data.orvan3d" ] && [ ! -f "$work/bundle/Data/level0" ] || { echo "the data is not packed"; exit 1; }
    (cd "$work" && "$player" -bundle bundle -frames 30 > "$work/out" 2>&1)
    status=$?
    cat "$work/out"
    expect_status 0
    expect 'first scene "level0" loaded (Assets/Scenes/Boot.scene)'
    ;;
  window)
    command -v xvfb-run > /dev/null 2>&1 || { echo "xvfb-run is not installed"; exit 77; }
    xvfb-run -a "$player" -bundle "$work/bundle" -window -frames 60 > "$work/out" 2>&1
    status=$?
    cat "$work/out"
    expect_status 0
    grep -qF "no window can be opened" "$work/out" && { echo "the window back end did not start"; fail=1; }
    expect "-> applicationDidBecomeActive()"
    expect "-> applicationWillTerminate()"
    expect "orvan-player: 32 frames run"
    expect "orvan-player: a frame is a pass of the player loop: 60 display refreshes ran, at the game's 30 frames a second"
    # The threaded test device is headless only: in a window the player says so and draws directly.
    ORVAN_TEST_THREADED_GFX=1 xvfb-run -a "$player" -bundle "$work/bundle" -window -frames 60 > "$work/out" 2>&1
    status=$?
    cat "$work/out"
    expect_status 0
    expect "GfxDevice: test hook: the threaded recording device runs headless only; drawing into the window directly"
    expect "orvan-player: 32 frames run"
    ;;
  window-server-gone)
    # The player is stopped (SIGTERM, which the window layer turns into a quit) while its X
    # server dies: the broken connection ends the process from inside the window's
    # shut-down, and nothing may talk to the dead server again after that. Whether the
    # break lands there is up to the scheduler, so the run is tried a few times; each
    # must end (a hang is stopped by the time limit with status 124).
    command -v Xvfb > /dev/null 2>&1 || { echo "Xvfb is not installed"; exit 77; }
    for try in 1 2 3 4; do
      display=$(( 200 + $$ % 500 ))
      Xvfb ":$display" -screen 0 1280x1024x24 > "$work/xvfb.log" 2>&1 &
      xvfb=$!
      sleep 1
      DISPLAY=":$display" timeout -k 5 30 "$player" -bundle "$work/bundle" -window -frames 0 > "$work/out" 2>&1 &
      runner=$!
      sleep 2
      target=$(pgrep -P "$runner" | head -n 1)
      [ -n "$target" ] || { echo "the player did not start"; cat "$work/out"; fail=1; kill "$xvfb"; break; }
      kill -STOP "$target"
      kill "$xvfb"
      wait "$xvfb"
      kill -TERM "$target"
      kill -CONT "$target"
      wait "$runner"
      status=$?
      [ "$status" -ne 124 ] && [ "$status" -ne 137 ] || { echo "try $try: the player did not end after its X server went away"; cat "$work/out"; fail=1; break; }
      grep -qF "no window can be opened" "$work/out" && { echo "the window back end did not start"; fail=1; break; }
    done
    ;;
  scenario)
    cat > "$work/scenario.json" <<'JSON'
{ "events": [ { "frame": 10, "do": "touchBegan", "id": 1, "x": 100, "y": 50 },
              { "frame": 12, "do": "touchEnded", "id": 1, "x": 100, "y": 50 },
              { "frame": 20, "do": "resignActive" }, { "frame": 24, "do": "enterBackground" },
              { "frame": 30, "do": "enterForeground" }, { "frame": 31, "do": "becomeActive" },
              { "frame": 35, "do": "memoryWarning" }, { "frame": 50, "do": "terminate" } ] }
JSON
    # Launched for a URL: opened once the launch is done, its text the start parameters.
    cat > "$work/launch.json" <<'JSON'
{ "url": "orvangame://invite%3Fcode=42", "sourceApplication": "com.example.mail",
  "localNotification": { "alertBody": "your crops are ready" } }
JSON
    run -frames 0 -scenario "$work/scenario.json" -launch "$work/launch.json"
    expect_status 0
    expect "!!!!!!!!!!!!!!! setStartupParams orvangame://invite?code=42"
    expect "-> applicationWillResignActive()"
    expect "-> applicationDidEnterBackground()"
    expect "-> applicationWillEnterForeground()"
    expect "WARNING -> applicationDidReceiveMemoryWarning()"
    expect "-> applicationWillTerminate()"
    # At 30 a second: two passes at the start, ten in the 20 refreshes before the resign,
    # the extra frame, none while away, ten in the 19 refreshes after the return.
    expect "orvan-player: 23 frames run"
    ;;
  screenshot)
    # check_pixels PNG R G B A [SCENE]: a 9 x 9 grid of pixels over the image, corners
    # included, each within 1 (rounding) of the colour worked out for it here: the
    # display's clear colour R G B A, unless a camera of the scene's JSON clears that
    # part of the screen to its solid background colour (the highest depth wins;
    # points on a viewport's edge and under a skybox are not checked). The PNG is
    # decoded here, not by the program that wrote it.
    check_pixels() {
      command -v python3 > /dev/null 2>&1 || { echo "python3 is needed to read $1"; return 1; }
      python3 - "$@" <<'PY'
import json, os, sys
import pngframe
path, want = sys.argv[1], [int(v) for v in sys.argv[2:6]]
cameras = []
if len(sys.argv) > 6:
    def walk(objects):
        for o in objects:
            for c in o.get("components", []):
                if c.get("class") == "Camera" and "m_TargetTexture" not in c:
                    cameras.append(c)
            walk(o.get("children", []))
    walk(json.load(open(sys.argv[6]))["gameObjects"])
    cameras.sort(key=lambda c: c.get("m_Depth", 0))
width, height, bpp, rows = pngframe.read_rows(path)
def expected(x, y):
    # Screen coordinates from the bottom, as viewport rectangles are given.
    colour, sx, sy = list(want), (x + 0.5) / width, 1 - (y + 0.5) / height
    for cam in cameras:
        r = cam.get("m_NormalizedViewPortRect", {})
        x0, y0 = r.get("x", 0), r.get("y", 0)
        x1, y1 = x0 + r.get("width", 1), y0 + r.get("height", 1)
        if any(0 < e < 1 and abs(sx - e) * width < 2 for e in (x0, x1)) or any(0 < e < 1 and abs(sy - e) * height < 2 for e in (y0, y1)):
            return None
        if not (x0 <= sx < x1 and y0 <= sy < y1):
            continue
        flags = cam.get("m_ClearFlags", 1)
        if flags == 2:
            bg = cam.get("m_BackGroundColor", {"r": 49 / 255, "g": 77 / 255, "b": 121 / 255, "a": 0})
            colour = [round(bg[k] * 255) for k in "rgb"] + [255]
        elif flags == 1:
            return None
    return colour
bad = checked = 0
for gy in range(9):
    for gx in range(9):
        x, y = gx * (width - 1) // 8, gy * (height - 1) // 8
        # Rows from ABOVE_Y down (pixels from the top) hold the boot canvas's content in a tall frame.
        if y >= int(os.environ.get("ABOVE_Y", height)):
            continue
        target = expected(x, y)
        if target is None:
            continue
        checked += 1
        got = list(rows[y][x * bpp:x * bpp + bpp]) + ([] if bpp == 4 else [255])
        if any(abs(g - w) > 1 for g, w in zip(got, target)):
            print("pixel (%d, %d) is %s, expected %s" % (x, y, got, target))
            bad += 1
if checked < 40:
    print("only %d points could be checked" % checked)
    bad += 1
sys.exit(1 if bad else 0)
PY
    }
    # shot_run W H [OPTIONS]: a frame of W x H pixels, the PNG's header read here, and the frame is
    # the one drawn: the display is cleared to (0.19, 0.30, 0.47, 1) (Classes/Orvan/GfxDeviceInstall.cpp),
    # which 8-bit channels round to (48, 77, 120, 255), and the first scene's cameras clear their
    # viewports to their background colours; a black or half-drawn frame fails at one of the points.
    # On a tall screen the boot scene's canvas keeps its content 530 pixels up from the bottom: the rows above it.
    scenes=$(dirname "$6")
    # The sample game covers its first frames with its loading view and then offers a floor in
    # a window: its shot is taken once the view has faded out, with a console line (never
    # reached) that keeps the floor's window away.
    shot_run() {
      sw=$1 sh=$2; shift 2
      above=$sh
      [ "$sh" -gt "$sw" ] && above=$((sh - 560))
      if [ "$scene" -eq 1 ]; then
        # The shot needs only its own refreshes drawn (its PNG is the same bytes as with all drawn).
        run -frames 100 -draw-last 10 -console "later 1000 menu state" "$@" -screenshot "$work/frame.png"
        expect "orvan-player: -draw-last 10: 10 of the display refreshes drew"
      else
        run -frames 12 "$@" -screenshot "$work/frame.png"
      fi
      expect_status 0
      expect "orvan-player: last frame (${sw}x${sh}) written to $work/frame.png"
      # A PNG of the screen's size: signature, then the header's width and height.
      head=$(od -An -tx1 -N24 "$work/frame.png" 2>/dev/null | tr -d ' \n')
      [ "$head" = "$(printf '89504e470d0a1a0a0000000d49484452%08x%08x' "$sw" "$sh")" ] || { echo "not a ${sw}x${sh} PNG: $head"; fail=1; }
      first=$(sed -n 's/.*first scene "level0" loaded (\(.*\))$/\1/p' "$work/out" | head -n 1)
      if [ "$scene" -eq 1 ] && [ -n "$first" ] && [ -f "$scenes/$first.json" ]; then
        ABOVE_Y=$above check_pixels "$work/frame.png" 48 77 120 255 "$scenes/$first.json" || fail=1
      else
        check_pixels "$work/frame.png" 48 77 120 255 || fail=1
      fi
    }
    # The sample's own screen is the project's portrait default; the test bundle's device is 568 x 320 points at 2.
    if [ "$scene" -eq 1 ]; then shot_run 640 1136; else shot_run 1136 640; fi
    # The screen the command line asks for: the same frame at that size.
    shot_run 750 1334 -screen-width 750 -screen-height 1334
    # A folder that cannot be written is reported, and the run still succeeds.
    run -frames 4 -screenshot "$work/no-such-folder/frame.png"
    expect_status 0
    expect "orvan-player: cannot write the screenshot to $work/no-such-folder/frame.png"
    ;;
  script-quit)
    # No frame limit: only the script's quit ends the run (a hang is stopped by
    # the time limit with status 124).
    # The quit ends the process from inside the first frame: the summary still comes
    # out, and says no frame was there to write.
    run -frames 0 -screenshot "$work/quit.png"
    expect_status 0
    expect "Initialize engine version: 5.4.2f2"
    expect "orvan-player: 1 frames run; first scene"
    expect "orvan-player: no frame was presented; $work/quit.png not written"
    ;;
  prefs)
    # Two runs of the player on one home folder: the second reads what the first stored.
    run -frames 0
    expect_status 0
    expect "prefs run 1 (last first)"
    run -frames 0
    expect_status 0
    expect "prefs run 2 (last later)"
    grep -qF '"runs_count"' "$work/home/Library/Preferences/"*.json || { echo "the store file lacks runs_count"; fail=1; }
    ;;
  texts-store)
    # The game's file store keeps its document encrypted under the build's key
    # (the key file, $7): the openssl command line decrypts it to the JSON.
    [ $# -ge 7 ] && [ -r "$7" ] || { echo "no cipher settings file"; exit 77; }
    command -v openssl >/dev/null || { echo "no openssl command"; exit 77; }
    run -frames 0
    expect_status 0
    expect "store written: yes, read back: same"
    file=$(sed -n 's/^store file: //p' "$work/out")
    case "$file" in "$work/home/"*) ;; *) echo "the document is not in the home folder: $file"; fail=1 ;; esac
    [ -f "$file" ] || { echo "no document at $file"; fail=1; }
    if [ -f "$file" ]; then
      size=$(wc -c < "$file")
      [ $((size % 16)) -eq 0 ] || { echo "the document is not whole cipher blocks: $size bytes"; fail=1; }
      grep -qF 'kept through' "$file" && { echo "the document is stored in plain text"; fail=1; }
      key=$(sed -n 1p "$7") iv=$(sed -n 2p "$7")
      openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$file" -out "$work/plain.json" 2>"$work/openssl.err" || { echo "openssl could not decrypt the document"; cat "$work/openssl.err"; fail=1; }
      grep -qF '{"runs":1,"greeting":"kept through the file store","ids":[4,8,15]}' "$work/plain.json" || { echo "the decrypted document is not the JSON written"; fail=1; }
    fi
    expect "texture pair: same"
    texture=$(sed -n 's/^texture file: //p' "$work/out")
    [ -f "$texture" ] && [ -f "$texture.info" ] || { echo "the texture pair is not at $texture"; fail=1; }
    # Neither the key nor the vector reaches the program's output.
    grep -qiF -- "$(sed -n 1p "$7")" "$work/out" && { echo "the key was printed"; fail=1; }
    grep -qiF -- "$(sed -n 2p "$7")" "$work/out" && { echo "the vector was printed"; fail=1; }
    ;;
  config-store)
    # The sample game's first start stores its built-in configuration, encrypted
    # under the build's key (the key file, $7), which the openssl command line
    # decrypts; the second start keeps that stored copy and leaves the file as it was.
    [ $# -ge 7 ] && [ -r "$7" ] || { echo "no cipher settings file"; exit 77; }
    command -v openssl >/dev/null || { echo "no openssl command"; exit 77; }
    run -frames 10
    expect_status 0
    expect "Game configuration: the built-in copy, version 1, made current and stored"
    refuse "Game configuration: the built-in copy could not be read"
    file=$(find "$work/home" -name GameConfig.json | head -n 1)
    [ -n "$file" ] && [ -f "$file" ] || { echo "no stored configuration under the home folder"; ls -R "$work/home"; exit 1; }
    grep -qF 'SeriesGrowth' "$file" && { echo "the stored configuration is plain text"; fail=1; }
    key=$(sed -n 1p "$7") iv=$(sed -n 2p "$7")
    openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$file" -out "$work/plain.json" 2>"$work/openssl.err" || { echo "openssl could not decrypt the stored configuration"; cat "$work/openssl.err"; fail=1; }
    # The stored section has every member the game declares, however many that is now.
    members=$(grep -c '^ *X(' "$(dirname "$0")/../../Game/Config/BalanceMembers.inc")
    python3 - "$work/plain.json" "$members" <<'PY' || fail=1
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
b = doc["Balance"]
problems = []
if doc.get("Version") != 1: problems.append("Version %r" % doc.get("Version"))
if not doc.get("SavedAt", 0) > 0: problems.append("SavedAt %r" % doc.get("SavedAt"))
if b.get("SeriesStepsPerUnit", 0) <= 0 or b.get("SeriesGrowth", 0) <= 1: problems.append("a degenerate series")
if len(b) != int(sys.argv[2]): problems.append("%d balance members, not %s" % (len(b), sys.argv[2]))
if problems:
    print("the decrypted configuration: " + ", ".join(problems))
    sys.exit(1)
PY
    cp "$file" "$work/first.copy"
    sleep 1
    run -frames 10
    expect_status 0
    expect "Game configuration: the stored copy, version 1"
    refuse "made current and stored"
    cmp -s "$file" "$work/first.copy" || { echo "the second start rewrote the stored configuration"; fail=1; }
    grep -qiF -- "$(sed -n 1p "$7")" "$work/out" && { echo "the key was printed"; fail=1; }
    ;;
  no-buildinfo)
    # The sample game's data without its build information resource: one error,
    # and the start-up goes on to the launch.
    [ -n "${5:-}" ] && [ -x "$5" ] && [ -n "${6:-}" ] || { echo "no data builder"; exit 77; }
    rm -rf "$work/bundle" "$work/assets" && cp -R "$6" "$work/assets" || exit 2
    rm -f "$work/assets/Resources/BuildInfo.json"
    "$5" --assets "$work/assets" --out "$work/bundle" || { echo "the data builder failed"; exit 1; }
    run -frames 60
    expect_status 0
    [ "$(grep -c 'Build information: the resource "BuildInfo" is missing' "$work/out")" -eq 1 ] || { echo "not one build information error"; fail=1; }
    expect "Game start-up: the launch is complete"
    expect 'first scene "level0" loaded'
    ;;
  caster-visibility)
    # The shadow scene with its cube moved above the camera's view by a script: only the
    # cube's shadow reaches what the camera sees, and the shadow's caster cull tells the
    # cube it became visible (once, and not invisible while its shadow stays in view).
    script_run_bundle CasterVisibilityRun Assets/Scenes/Shadows.scene
    run -frames 0
    expect_status 0
    expect "caster visibility: the cube became visible at frame "
    expect "caster visibility: ten frames drawn"
    refuse "caster visibility: no cube"
    # The renderer leaving the scene at quit tells it at last; before that it stays visible.
    sed '/caster visibility: ten frames drawn/q' "$work/out" | grep -qF "became invisible" && { echo "the cube was told it became invisible while its shadow was in view"; fail=1; }
    told=$(grep -c 'caster visibility: the cube became visible' "$work/out")
    [ "$told" -eq 1 ] || { echo "the cube was told it became visible $told times, expected once"; fail=1; }
    ;;
  texts)
    # The sample game's data with the test script run after the first scene wakes:
    # the app bootstrap's localiser loads the table the device prefers and the
    # script logs texts with placeholders. An Arabic device gets its table right to
    # left; the fixed lines must equal the fribidi command line's reading of the raw ones.
    script_run_bundle TextsRun
    printf '{ "languages": ["en-GB"] }\n' > "$work/bundle/Device.json"
    run -frames 0
    expect_status 0
    expect "texts language: English code en left to right"
    expect "texts welcome: Welcome to the tower, Ada!"
    expect "texts floor: Floor 3 of 12 reached"
    refuse "falling back to English"
    refuse "texts: no localiser"
    printf '{ "languages": ["ar"] }\n' > "$work/bundle/Device.json"
    run -frames 0
    expect_status 0
    expect "texts language: Arabic code ar right to left"
    expect "texts floor raw: وصلت إلى الطابق 3 من 12"
    if command -v fribidi >/dev/null; then
      for line in welcome floor; do
        raw=$(sed -n "s/^.*texts $line raw: //p" "$work/out")
        fixed=$(sed -n "s/^.*texts $line: //p" "$work/out")
        want=$(printf '%s\n' "$raw" | fribidi --nopad --nobreak --clean)
        [ -n "$raw" ] && [ "$fixed" = "$want" ] || { echo "the $line line is not what fribidi makes of it: '$fixed', expected '$want'"; fail=1; }
      done
    else
      echo "no fribidi command: the Arabic lines are not compared"
    fi
    ;;
  download)
    # The script reads a text from the streaming-assets folder over a file URL,
    # then the LZMA bundle it names through the cache; the second run finds the
    # bundle in the cache with the file gone.
    [ -n "${5:-}" ] && [ -x "$5" ] || { echo "no data builder"; exit 77; }
    mkdir -p "$work/bundle/Data/Raw" "$work/notices" || exit 2
    printf 'notice\nthe rest is not read\n' > "$work/bundle/Data/Raw/greeting.txt"
    printf 'the gates open at dawn' > "$work/notices/notice.txt"
    "$5" --bundle "$work/notices" --out "$work/bundle/Data/Raw/notices.bundle" --compression lzma || { echo "the data builder failed"; exit 1; }
    # The script quits once both have arrived, frames later: the summary and the
    # screenshot of the last frame come out all the same.
    run -frames 0 -screenshot "$work/quit.png"
    expect_status 0
    expect "download text: notice"
    expect "download bundle: the gates open at dawn"
    refuse "download failed"
    expect "frames run; first scene"
    expect "written to $work/quit.png"
    expect "orvan-player: last frame drew"
    [ -s "$work/quit.png" ] || { echo "no screenshot at $work/quit.png"; fail=1; }
    cache="$work/home/Library/OrvanCache"
    data=$(find "$cache" -name __data -type f)
    [ -n "$data" ] || { echo "no cached bundle under $cache"; find "$cache"; fail=1; }
    [ -n "$data" ] && { [ -f "$(dirname "$data")/__info" ] || { echo "the cached bundle has no __info"; fail=1; }; }
    rm "$work/bundle/Data/Raw/notices.bundle"
    run -frames 0
    expect_status 0
    expect "download bundle: the gates open at dawn"
    refuse "cached download failed"
    ;;
  rendering)
    # A script's command buffer replayed by its camera in the player's frames, and its
    # culling group's spheres reported as they come into that camera's view.
    run -frames 0
    expect_status 0
    expect "rendering: 1 command buffer on the camera, "
    expect "rendering: sphere 0 became visible at frame "
    expect "rendering: plugin event 42 ran after the global value 3 and the temporary texture and the matrix array, sphere 1 unseen before it moved"
    expect "rendering: sphere 1 became visible at frame "
    expect "rendering: the buffer ran every frame on"
    expect "rendering: taken off, the buffer ran no more"
    expect "rendering: the camera went with the buffer listed, which was released after it"
    refuse "became invisible"
    refuse "Culling group was not disposed"
    refuse "not found while executing Scripted"
    # The moved sphere is reported after the report that it was still unseen.
    unseen=$(grep -n "sphere 1 unseen before it moved" "$work/out" | head -n 1 | cut -d: -f1)
    moved=$(grep -n "rendering: sphere 1 became visible" "$work/out" | head -n 1 | cut -d: -f1)
    [ -n "$unseen" ] && [ -n "$moved" ] && [ "$moved" -gt "$unseen" ] || { echo "sphere 1 was reported out of order"; fail=1; }
    ;;
  motion)
    # A script's camera turning left by 12 degrees a frame with depth and motion vectors on, its
    # buffer copying the motion texture over the screen: every frame, the last included, holds the camera's own
    # motion. Worked out here from the step alone: for the pixel's ray d in the camera's axes,
    # the same ray one step earlier is d turned by the step about the up axis, and the motion is
    # half the difference of the two points on screen (a two-channel texture: red across,
    # green up, negative values black).
    script_run_bundle MotionVectorRun Assets/Scenes/Shadows.scene
    run -frames 40 -screenshot "$work/frame.png"
    expect_status 0
    expect "motion: the camera turns 12 degrees a frame, 640 pixels wide"
    expect "orvan-player: last frame (640x1136) written to $work/frame.png"
    python3 - "$work/frame.png" <<'PY' || fail=1
import math, sys
import pngframe
W, H = 640, 1136   # the sample project's portrait screen
width, height, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
t = math.tan(math.radians(60) / 2)
aspect = W / H
step = math.radians(-12)
bad = checked = 0
for gy in range(1, 16):
    for gx in range(1, 16):
        x, y = gx * W // 16, gy * H // 16
        # Screen coordinates from the bottom; the pixel's centre.
        nx, ny = 2 * (x + 0.5) / W - 1, 2 * (1 - (y + 0.5) / H) - 1
        d = (nx * t * aspect, ny * t, 1.0)
        # One step earlier the camera was turned back by the step: the ray in its axes then.
        px = d[0] * math.cos(step) + d[2] * math.sin(step)
        pz = -d[0] * math.sin(step) + d[2] * math.cos(step)
        before = (px / (pz * t * aspect), d[1] / (pz * t))
        motion = [(nx - before[0]) / 2, (ny - before[1]) / 2]
        want = [round(255 * min(1.0, max(0.0, m))) for m in motion]
        got = list(rows[y][x * bpp:x * bpp + 2])
        checked += 1
        if any(abs(g - w) > 2 for g, w in zip(got, want)):
            print("pixel (%d, %d): motion %s, expected %s (%.4f, %.4f)" % (x, y, got, want, motion[0], motion[1]))
            bad += 1
reds = sum(1 for gy in range(1, 16) for gx in range(1, 16) if rows[gy * H // 16][gx * W // 16 * bpp] > 20)
print("checked %d pixels of the motion, %d with clear motion across" % (checked, reds))
if reds < 100:
    print("too little motion to tell")
    bad += 1
sys.exit(1 if bad else 0)
PY
    ;;
  light-events)
    # The shadow scene's sun with a script's buffer at each of its four light events: every frame
    # draws its map (events 0 and 1 round the caster pass) and collects its screen-space mask
    # (2 and 3 round the collection), so after ten frames each has run, first in that order.
    script_run_bundle LightEventsRun Assets/Scenes/Shadows.scene
    run -frames 0
    expect_status 0
    expect "light events: 4 buffers on the sun"
    expect "light events: first in the order 100 101 102 103, counts "
    counts=$(sed -n 's/.*light events: first in the order 100 101 102 103, counts //p' "$work/out" | head -n 1)
    for c in $counts; do
      [ "$c" -ge 9 ] || { echo "a light event ran $c times in ten frames: $counts"; fail=1; }
    done
    [ "$(echo $counts | wc -w)" -eq 4 ] || { echo "not four counts: $counts"; fail=1; }
    ;;
  depthnormals|depthnormals-deferred)
    # The shadow scene's camera with a script's depth-normals texture on and its buffer copying that
    # texture over the screen; on the forward path (drawn by the replacement pass) and on the legacy
    # deferred path (combined from its depth and normals). Worked out here from the scene alone: the
    # floor's view-space normal (its up axis in the camera's axes) in the stereographic encoding,
    # each floor point's depth along the camera's forward axis over the far plane in two 8-bit
    # channels (the first is the depth's whole 255ths), and what no object covers the cleared
    # (0.5, 0.5, 1, 1).
    script_run_assets DepthNormalsRun Assets/Scenes/Shadows.scene
    if [ "$mode" = depthnormals-deferred ]; then
      python3 - "$work/assets/Scenes/Shadows.scene.json" <<'PY' || { echo "the scene could not be patched"; exit 1; }
import json, sys
path = sys.argv[1]
scene = json.load(open(path))
for o in scene["gameObjects"]:
    for c in o["components"]:
        if c["class"] == "Camera":
            c["m_RenderingPath"] = 2
json.dump(scene, open(path, "w"), indent=1)
PY
    fi
    build_script_assets
    run -frames 4 -screenshot "$work/frame.png"
    expect_status 0
    expect "depth-normals: the camera copies its depth-normals texture over its target"
    expect "orvan-player: last frame (640x1136) written to $work/frame.png"
    python3 - "$work/frame.png" "$work/assets/Scenes/Shadows.scene.json" <<'PY' || fail=1
import json, math, sys
import pngframe, shadowscene
W, H = 640, 1136   # the sample project's portrait screen
width, height, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
scene = json.load(open(sys.argv[2]))
cam_t = shadowscene.find(scene, "Camera", "Transform")
eye, q, far = cam_t["m_LocalPosition"], cam_t["m_LocalRotation"], shadowscene.find(scene, "Camera", "Camera")["far clip plane"]
right, up, fwd = shadowscene.rotate(q, (1, 0, 0)), shadowscene.rotate(q, (0, 1, 0)), shadowscene.rotate(q, (0, 0, 1))
t, aspect = math.tan(math.radians(60) / 2), W / H
# The floor's normal +y in view space (x right, y up, z towards the eye).
n = (shadowscene.dot((0, 1, 0), right), shadowscene.dot((0, 1, 0), up), -shadowscene.dot((0, 1, 0), fwd))
enc = [(c / (n[2] + 1) / 1.7777) * 0.5 + 0.5 for c in n[:2]]
hits_cube = shadowscene.cube_hit_test(scene)
bad = floor = background = 0
for gy in range(2, 40):
    for gx in range(2, 70):
        x, y = gx * W // 72, gy * H // 42
        nx, ny = 2 * (x + 0.5) / W - 1, 1 - 2 * (y + 0.5) / H
        d = [fwd[i] + right[i] * nx * t * aspect + up[i] * ny * t for i in range(3)]
        got = list(rows[y][x * bpp:x * bpp + 3])
        s = -eye[1] / d[1] if d[1] < 0 else -1
        p = [eye[i] + s * d[i] for i in range(3)] if s > 0 else None
        if p is not None and abs(p[0]) < 5.9 and abs(p[2]) < 5.9 and s < far * 0.98:
            if hits_cube(eye, d, 0.05) or abs(p[0]) > 5.7 or abs(p[2]) > 5.7:
                continue
            depth = s / far   # d's forward component is 1
            want = [enc[0] * 255, enc[1] * 255, math.floor(255 * depth)]
            floor += 1
        elif p is None or abs(p[0]) > 6.1 or abs(p[2]) > 6.1 or s > far * 1.02:
            want = [127.5, 127.5, 255]
            background += 1
        else:
            continue
        if any(abs(g - w) > 1.5 for g, w in zip(got, want)):
            print("pixel (%d, %d): %s, expected %s" % (x, y, got, [round(w, 1) for w in want]))
            bad += 1
print("checked %d floor and %d background pixels of the depth-normals texture" % (floor, background))
if floor < 500 or background < 300:
    print("too few pixels to tell")
    bad += 1
sys.exit(1 if bad else 0)
PY
    ;;
  help)
    "$player" --help > "$work/out" 2>&1
    status=$?
    cat "$work/out"
    expect_status 0
    expect "usage: orvan-player [-bundle DIR] [-frames N] [-window [-fixed-step]] [-paced] [-screen-width N] [-screen-height N] [-screenshot FILE]"
    expect "-screen-width N    the screen's width in pixels, 1 to 8192, headless and in the window"
    expect "-screenshot FILE   when the player stops, write the last presented frame to FILE as a PNG"
    refuse "-> applicationDidFinishLaunching()"
    expect "ORVAN_METAL_STAND_IN selects the stand-in device"
    # A stand-in value the player does not know is refused before anything starts.
    for value in GLES 1; do
      ORVAN_METAL_STAND_IN=$value timeout 100 "$player" -bundle "$work/bundle" -frames 2 > "$work/out" 2>&1
      status=$?
      cat "$work/out"
      expect_status 2
      expect "orvan-player: ORVAN_METAL_STAND_IN=$value is not a known value (gles, validating)"
      refuse "-> applicationDidFinishLaunching()"
    done
    ;;
esac
exit $fail
