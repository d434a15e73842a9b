# Sourced by the cases that draw one bundle on OpenGL ES and on the Metal stand-in (player,
# work and fail named). draw_on_gles_and_metal DIR FRAMES plays DIR/bundle for FRAMES frames
# both ways, each with a home of its own, the outputs in DIR/gles.out and DIR/metal.out ($g and
# $m) and the last frames in DIR/gles.png and DIR/metal.png. The case fails where a run does not
# exit 0 or write its frame, where the stand-in's run did not draw through Metal behind the
# recording device's worker, broke a Metal rule or built a pipeline that OpenGL ES refused, and
# where the other run selected Metal. The label in the messages is DIR's last part. The frames are
# of the screen screen_size.sh names where the case sourced it. With BUNDLE and SCENE the runs play
# that scene of BUNDLE (-first-scene) and must say they loaded it. FRAMES "past-start-up" runs
# each past the game's loading view and curtain (past_start_up_args in player_common.sh). A
# pair_start_line set by the caller is given to both runs as a console line of their start.
#   draw_on_gles_and_metal DIR FRAMES [BUNDLE SCENE]
draw_on_gles_and_metal() {
  pair_dir=$1 pair_frames=$2 pair_name=$(basename "$1")
  pair_bundle=${3:-$1/bundle} pair_scene=${4:-}
  pair_console=""
  if [ "$pair_frames" = past-start-up ]; then
    past_start_up_args
    pair_frames="$past_start_up" pair_console="later 1000 menu state"
  else
    pair_frames="-frames $pair_frames"
  fi
  for how in gles metal; do
    out="$pair_dir/$how.out" png="$pair_dir/$how.png"
    mkdir -p "$pair_dir/home-$how"
    if [ "$how" = metal ]; then
      # -force-gfx-mt: the recording device's worker even on one processor, which keeps it on the main thread.
      ORVAN_HOME="$pair_dir/home-$how" ORVAN_METAL_STAND_IN=gles timeout 150 "$player" -force-gfx-mt -bundle "$pair_bundle" ${pair_scene:+-first-scene "$pair_scene"} ${screen_args:-} $pair_frames ${pair_start_line:+-console "$pair_start_line"} ${pair_console:+-console "$pair_console"} -screenshot "$png" > "$out" 2>&1
    else
      ORVAN_HOME="$pair_dir/home-$how" timeout 100 "$player" -bundle "$pair_bundle" ${pair_scene:+-first-scene "$pair_scene"} ${screen_args:-} $pair_frames ${pair_start_line:+-console "$pair_start_line"} ${pair_console:+-console "$pair_console"} -screenshot "$png" > "$out" 2>&1
    fi
    status=$?
    cat "$out"
    [ "$status" -eq 0 ] || { echo "$pair_name/$how: exit status $status, expected 0"; fail=1; }
    grep -qF "orvan-player: last frame (${SCREEN_W:-1136}x${SCREEN_H:-640}) written to $png" "$out" || { echo "$pair_name/$how: no frame written"; fail=1; }
    [ -z "$pair_console" ] || past_start_up_check "$out" || { echo "$pair_name/$how: shot under the loading view"; fail=1; }
    [ -z "$pair_scene" ] || grep -qE "first scene \"level[0-9]+\" loaded \($pair_scene\)" "$out" || { echo "$pair_name/$how: $pair_scene was not the scene loaded"; fail=1; }
  done
  m="$pair_dir/metal.out" g="$pair_dir/gles.out"
  grep -qF 'Initializing Metal device caps' "$m" || { echo "$pair_name: the stand-in's run did not select Metal"; fail=1; }
  grep -qF 'GfxDevice: Metal behind the recording device, its worker "OrvanGfxDeviceWorker"' "$m" ||
    { echo "$pair_name: Metal did not draw through the recording device's worker"; fail=1; }
  grep -qF 'Initializing Metal device caps' "$g" && { echo "$pair_name: the run without the stand-in selected Metal"; fail=1; }
  grep -F 'Metal rule broken' "$m" && { echo "$pair_name: the stand-in reported broken Metal rules"; fail=1; }
  grep -F 'does not build for OpenGL ES' "$m" && { echo "$pair_name: a Metal pipeline did not build on the stand-in"; fail=1; }
}
