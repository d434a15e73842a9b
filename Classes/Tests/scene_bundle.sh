. "$(dirname "$0")/checker_python.sh"
. "$(dirname "$0")/sample_bundle.sh"

# Sourced by the player scene tests; a test that has sourced screen_size.sh first draws its runs
# at that screen. build_scene_bundle makes "$work/bundle" of a copy of "$assets" (left in
# "$work/assets") whose only scene is the one given, so the game's own first scene stays as it is:
# the run's shared bundle of that scene where the assets are the sample's (with copy, a copy of it,
# for a case whose player writes into its bundle), else built.
# Uses $work, $assets and $databuild; leaves the builder's output in "$work/build.log".
#   build_scene_bundle Assets/Scenes/NAME.scene [copy]
build_scene_bundle() {
  cp -r "$assets" "$work/assets" || exit 2
  "$python" - "$work/assets/ProjectSettings/GlobalGameManagers.json" "$1" <<'PY' || exit 2
import json, sys
path, scene = sys.argv[1], sys.argv[2]
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = [scene]
json.dump(managers, open(path, "w"), indent=1)
PY
  if shared_scene_bundle "$assets" "$1" "$work/bundle" "${2:-}"; then
    echo "the scene bundle built for this run: $ORVAN_SCENE_BUNDLES ($1)" > "$work/build.log"
    return 0
  fi
  "$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }
}

# The start a scene sample's case shares (after player_common.sh): a fresh home, the bundle whose
# only scene is SCENE, and one player run of FRAMES frames drawing the last 10 into
# "$work/frame.png", its output in "$work/out" (and printed); the exit status and the frame are
# checked. Skips (77) without a data builder or python3.
#   run_scene_case Assets/Scenes/NAME.scene FRAMES
run_scene_case() {
  need_data_builder
  command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the checks"; exit 77; }
  fresh_home
  build_scene_bundle "$1"
  timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames "$2" -draw-last 10 -screenshot "$work/frame.png" > "$work/out" 2>&1
  status=$?
  cat "$work/out"
  [ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
  grep -qF "$(frame_line "$work/frame.png")" "$work/out" || { echo "no frame written"; exit 1; }
}

# Builds "$work/RUN/bundle" from the prepared "$work/RUN/assets" and has the player
# play four frames of it into "$work/RUN/frame.png", its output in "$work/RUN/out".
# Only the last is drawn: the frame is the same bytes with all four drawn. A case whose
# frame depends on the drawing before it sets scene_draw_last to "" first.
# Uses $work, $databuild and $player.
#   draw_scene_run RUN
scene_draw_last=${scene_draw_last--draw-last 1}
draw_scene_run() {
  "$databuild" --assets "$work/$1/assets" --out "$work/$1/bundle" > "$work/$1/build.log" 2>&1 ||
    { cat "$work/$1/build.log"; echo "the data builder failed ($1)"; exit 1; }
  ORVAN_HOME="$work/$1/home" timeout 100 "$player" -bundle "$work/$1/bundle" ${screen_args:-} -frames 4 $scene_draw_last -screenshot "$work/$1/frame.png" > "$work/$1/out" 2>&1
  status=$?
  cat "$work/$1/out"
  [ "$status" -eq 0 ] || { echo "exit status $status, expected 0 ($1)"; exit 1; }
  grep -qF "orvan-player: last frame (${SCREEN_W:-1136}x${SCREEN_H:-640}) written to $work/$1/frame.png" "$work/$1/out" || { echo "no frame written ($1)"; exit 1; }
}

# The same for a run of one scene of a bundle that lists several: the player starts at SCENE
# (-first-scene), whose level file must be LEVEL, and draws into "$work/RUN/frame.png".
#   draw_bundle_scene_run RUN BUNDLE SCENE LEVEL
draw_bundle_scene_run() {
  ORVAN_HOME="$work/$1/home" timeout 100 "$player" -bundle "$2" -first-scene "$3" ${screen_args:-} -frames 4 $scene_draw_last -screenshot "$work/$1/frame.png" > "$work/$1/out" 2>&1
  status=$?
  cat "$work/$1/out"
  [ "$status" -eq 0 ] || { echo "exit status $status, expected 0 ($1)"; exit 1; }
  grep -qF "first scene \"$4\" loaded ($3)" "$work/$1/out" || { echo "$3 was not the scene loaded ($1)"; exit 1; }
  grep -qF "orvan-player: last frame (${SCREEN_W:-1136}x${SCREEN_H:-640}) written to $work/$1/frame.png" "$work/$1/out" || { echo "no frame written ($1)"; exit 1; }
}

# The same for several scenes of one bundle in one start (-scene-list: each scene plays its four
# frames, then the next is loaded in its place). Each run RUN, of scene SCENE with level file LEVEL,
# gets "$work/RUN/frame.png" and its part of the output in "$work/RUN/out" (split_scene_series),
# checked as above; the start's whole output is "$work/LABEL.out".
#   draw_bundle_scene_series LABEL BUNDLE RUN SCENE LEVEL [RUN SCENE LEVEL]...
draw_bundle_scene_series() {
  series_label=$1 series_bundle=$2; shift 2
  series_list="$work/$series_label.list" series_out="$work/$series_label.out"
  : > "$series_list"
  series_runs="" series_files="" series_count=0
  while [ $# -ge 3 ]; do
    mkdir -p "$work/$1" || exit 2
    echo "$2 $work/$1/frame.png" >> "$series_list"
    series_runs="$series_runs $1:$2:$3" series_files="$series_files $work/$1/out"
    series_count=$((series_count + 1))
    shift 3
  done
  mkdir -p "$work/$series_label-home" || exit 2
  ORVAN_HOME="$work/$series_label-home" timeout $((100 + 10 * series_count)) "$player" -bundle "$series_bundle" -scene-list "$series_list" \
    ${screen_args:-} -frames 4 > "$series_out" 2>&1
  status=$?
  split_scene_series "$series_out" $series_files
  [ "$status" -eq 0 ] || { cat "$series_out"; echo "exit status $status, expected 0 ($series_label)"; exit 1; }
  series_index=0
  for series_run in $series_runs; do
    series_index=$((series_index + 1))
    run=${series_run%%:*} rest=${series_run#*:}
    scene=${rest%%:*} level=${rest#*:}
    grep -qF "scene $series_index of $series_count \"$level\" loaded ($scene)" "$work/$run/out" ||
      { cat "$work/$run/out"; echo "$scene was not the scene loaded ($run)"; exit 1; }
    grep -qF "orvan-player: last frame (${SCREEN_W:-1136}x${SCREEN_H:-640}) written to $work/$run/frame.png" "$work/$run/out" ||
      { echo "no frame written ($run)"; exit 1; }
  done
}

# Splits the output OUT of a -scene-list start into one FILE a scene, in the list's order: a
# scene's part ends with the line of its frame written and the figures line right after it (its
# load comes after the frame before), and the last scene's takes the rest.
#   split_scene_series OUT FILE...
split_scene_series() {
  split_out=$1; shift
  awk -v files="$*" 'BEGIN { n = split(files, f, " "); k = 1; ended = 0 }
    ended { ended = 0; if (/^orvan-player: last frame drew /) { print > f[k]; close(f[k]); k++; next } close(f[k]); k++ }
    { print > f[k] } /^orvan-player: last frame \(.*\) written to / && k < n { ended = 1 }' "$split_out"
}
