# Sourced by the player cases and by shared_home_build.sh. CTest makes the home a first start of the
# shared sample bundle writes once a run (Player.MakesTheSampleHome) and names it in ORVAN_SAMPLE_HOME;
# a case whose first start would be that same start (the same player, that bundle, the same
# environment the player reads) copies it instead of starting the player (a sanitized start is
# about 0.9 CPU-s, a copy a few hundredths). A first start writes the same home whatever the home's
# path, the bundle link's path or the seed, but for times and the analytics session
# (first_start_home.py; Player.MakesTheSampleHome checks it): the copy's read-back times are set to now.

# What a first start depends on, one item a line: the player (its path, size and time; cheaper than
# its bytes and changed by every link), the bundle folder it reads, the variables it reads.
#   sample_home_key PLAYER BUNDLE
sample_home_key() {
  _player=$(readlink -f "$1") && _bundle=$(readlink -f "$2") || return 1
  stat -c 'player %n %s %Y' "$_player" || return 1
  echo "bundle $_bundle"
  env | LC_ALL=C sort | grep -E '^(ORVAN_|GALLIUM_|LP_|MESA_|LIBGL_|SDL_|XDG_|LANG|LC_|TZ|DISPLAY=|WAYLAND_DISPLAY=|HOME=|TMPDIR=)' |
    grep -vE '^ORVAN_(HOME|SAMPLE_BUNDLE|SAMPLE_BUNDLE_ASSETS|SCENE_BUNDLES|SAMPLE_HOME|DROP_PASSED_WORK)='
}

# The shared first start's home copied to HOME and its log to LOG, where it is the start PLAYER would
# make on BUNDLE into HOME (empty, and the one ORVAN_HOME names). Returns 1, leaving both alone, where
# it is not: the case starts the player itself then.
#   shared_sample_home PLAYER BUNDLE HOME LOG
shared_sample_home() {
  [ -n "${ORVAN_SAMPLE_HOME:-}" ] && [ "${ORVAN_HOME:-}" = "$3" ] && command -v python3 > /dev/null || return 1
  [ -d "$3" ] && [ -z "$(ls -A "$3")" ] || return 1
  _shared=$(readlink -f "$ORVAN_SAMPLE_HOME") && [ -f "$_shared/key" ] && [ -d "$_shared/home" ] || return 1
  [ "$(sample_home_key "$1" "$2")" = "$(cat "$_shared/key")" ] || return 1
  cp -a "$_shared/home/." "$3/" && cp "$_shared/out0" "$4" || exit 2
  # The times a next start reads back, as a start a moment ago would have left them.
  python3 "$(dirname "$0")/first_start_home.py" refresh "$3" || exit 2
}
