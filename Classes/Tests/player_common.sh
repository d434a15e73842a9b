# The set-up the player end-to-end scripts share. Sourced once a script has
# named its arguments (player, work, databuild, assets, keyfile as it takes them).

# Skips the case (77) where this build has no data builder.
need_data_builder() {
  [ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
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

# The sample assets built into $work/bundle. CTest builds the sample bundle once a run
# (Player.BuildsTheSampleBundle) and names it in ORVAN_SAMPLE_BUNDLE with the assets it came
# from; a case that uses those assets unchanged reads that one (the player never writes into
# its bundle), any other builds its own.
build_sample_bundle() {
  if [ -n "${ORVAN_SAMPLE_BUNDLE:-}" ] && [ "$assets" = "${ORVAN_SAMPLE_BUNDLE_ASSETS:-}" ] &&
    [ -f "$ORVAN_SAMPLE_BUNDLE/Data/globalgamemanagers" ]; then
    ln -s "$ORVAN_SAMPLE_BUNDLE" "$work/bundle" || exit 2
    # Written as the builder's log would be: cases take it as the mark of the bundle's making.
    echo "the sample bundle built for this run: $ORVAN_SAMPLE_BUNDLE" > "$work/databuild.log"
    return 0
  fi
  "$databuild" --assets "$assets" --out "$work/bundle" > "$work/databuild.log" 2>&1 || { cat "$work/databuild.log"; echo "the data builder failed"; exit 1; }
}

# After run N (its output in $work/outN): fails the case where the run met an
# exception, a refused or unpublished operation or a failed assertion, showing where.
check_run_errors() {
  if grep -qE "Exception|was refused|No operation is published|Assertion failed" "$work/out$1"; then
    grep -E -B2 -A6 "Exception|was refused|No operation is published|Assertion failed" "$work/out$1" | head -40; echo "run $1: an error on the way"; fail=1
  fi
}
