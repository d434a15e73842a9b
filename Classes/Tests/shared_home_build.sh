#!/bin/sh
# The home a first start of the shared sample bundle writes (sample_home.sh), made once a CTest run:
# PLAYER's 30-frame batchmode start on the bundle ORVAN_SAMPLE_BUNDLE names, into a folder named by
# what it depends on (OUT.<stamp>: home/, out0, key), OUT a link to the newest, kept and replaced as
# the shared bundle is (shared_folders.sh). A second start into another home, on the bundle through
# a link of another name and a second later, must write the same home but for the times and the
# session first_start_home.py names (KEYFILE reads the stored configuration): else nothing is shared.
#   shared_home_build.sh OUT PLAYER KEYFILE
set -u
. "$(dirname "$0")/shared_folders.sh"
. "$(dirname "$0")/sample_home.sh"
out=$1 player=$2 keyfile=$3
[ -x "$player" ] || { echo "no player at $player"; exit 1; }
bundle=$(readlink -f "${ORVAN_SAMPLE_BUNDLE:-}") && [ -f "$bundle/Data/globalgamemanagers" ] ||
  { echo "no shared sample bundle"; exit 1; }
mkdir -p "$(dirname "$out")" || exit 1
exec 9> "$out.lock"
flock 9 || exit 1
key=$(sample_home_key "$player" "$bundle") || { echo "cannot read the player or the bundle"; exit 1; }
stamp=$(printf '%s\n' "$key" | sha256sum | cut -c1-16)
gen="$out.$stamp" name=$(basename "$out").$stamp
if linked "$out" "$name" && [ -f "$gen/key" ]; then
  echo "the sample home is up to date: $gen"
  exit 0
fi
if [ ! -f "$gen/key" ]; then
  tmp="$out.building"
  rm -rf "$tmp" "$gen" && mkdir -p "$tmp/home" "$tmp/again/home" && ln -s "$bundle" "$tmp/again/bundle" || exit 1
  first_start() {
    ORVAN_HOME=$1 timeout 100 "$player" -batchmode -bundle "$2" -frames 30 > "$3" 2>&1 ||
      { tail -40 "$3"; echo "the first start failed"; rm -rf "$tmp"; exit 1; }
  }
  first_start "$tmp/home" "$bundle" "$tmp/out0"
  [ -n "$(find "$tmp/home" -name GameConfig.json)" ] || { echo "the first start wrote no GameConfig.json"; rm -rf "$tmp"; exit 1; }
  sleep 1
  first_start "$tmp/again/home" "$tmp/again/bundle" "$tmp/again/out0"
  python3 "$(dirname "$0")/first_start_home.py" same "$tmp/home" "$tmp/again/home" "$keyfile" ||
    { echo "two first starts wrote different homes: none is shared"; rm -rf "$tmp"; rm -f "$out"; exit 1; }
  rm -rf "$tmp/again"
  printf '%s\n' "$key" > "$tmp/key" && mv -T "$tmp" "$gen" || exit 1
fi
publish "$out" "$name"
echo "the sample home made: $gen"
