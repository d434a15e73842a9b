# Sourced by the player cases. CTest builds the sample bundle once a run (Player.BuildsTheSampleBundle,
# shared_bundle_build.sh) and names it in ORVAN_SAMPLE_BUNDLE with the assets it came from
# (ORVAN_SAMPLE_BUNDLE_ASSETS); a case whose bundle is those assets unchanged takes that one instead of
# building its own (a build is about 6 CPU-s sanitized, a copy a few hundredths).
#   shared_sample_bundle ASSETS DEST [copy]
# puts the shared bundle at DEST where it was built from ASSETS: DEST links the folder the name leads
# to (a later CTest run may point the name at a new build; this case goes on reading the one it started
# on), or with copy, DEST is a copy of it, for a case that damages or adds to its bundle. Returns 1,
# leaving DEST alone, where there is no such bundle: the case builds its own then.
shared_sample_bundle() {
  [ -n "${ORVAN_SAMPLE_BUNDLE:-}" ] && [ -n "$1" ] && [ "$1" = "${ORVAN_SAMPLE_BUNDLE_ASSETS:-}" ] || return 1
  _shared=$(readlink -f "$ORVAN_SAMPLE_BUNDLE") && [ -f "$_shared/Data/globalgamemanagers" ] || return 1
  place_shared_bundle "$_shared" "$2" "${3:-}"
}

# DEST a link to the built bundle FOLDER, or with copy a copy of it.
#   place_shared_bundle FOLDER DEST [copy]
place_shared_bundle() {
  rm -rf "$2" && mkdir -p "$(dirname "$2")" || exit 2
  if [ "${3:-}" = copy ]; then
    cp -R "$1" "$2" || exit 2
  else
    ln -s "$1" "$2" || exit 2
  fi
}

# The bundle of ASSETS at DEST: the shared one where it fits (as above), else built by DATABUILD with
# its output in LOG. Exits 1 where the build fails, showing the builder's output.
#   sample_bundle_or_build DATABUILD ASSETS DEST LOG [copy]
sample_bundle_or_build() {
  if shared_sample_bundle "$2" "$3" "${5:-}"; then
    # Written as the builder's log would be: a case may take it as the mark of the bundle's making.
    echo "the sample bundle built for this run: $ORVAN_SAMPLE_BUNDLE" > "$4"
    return 0
  fi
  "$1" --assets "$2" --out "$3" > "$4" 2>&1 || { cat "$4"; echo "the data builder failed"; exit 1; }
}

# The same for a bundle of ASSETS whose only scene is SCENE ("Assets/Scenes/NAME.scene"): the same
# build writes one such bundle for every scene of the assets (ORVAN_SCENE_BUNDLES, a folder of them by
# NAME), the bytes a build of that one scene writes.
#   shared_scene_bundle ASSETS SCENE DEST [copy]
shared_scene_bundle() {
  [ -n "${ORVAN_SCENE_BUNDLES:-}" ] && [ -n "$1" ] && [ "$1" = "${ORVAN_SAMPLE_BUNDLE_ASSETS:-}" ] || return 1
  _scene=${2#Assets/Scenes/}
  _scene=${_scene%.scene}
  case "$2" in Assets/Scenes/*.scene) ;; *) return 1 ;; esac
  case "$_scene" in "" | */*) return 1 ;; esac
  _shared=$(readlink -f "$ORVAN_SCENE_BUNDLES") && [ -f "$_shared/$_scene/Data/globalgamemanagers" ] || return 1
  place_shared_bundle "$_shared/$_scene" "$3" "${4:-}"
}
