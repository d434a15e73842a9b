#!/bin/sh
# The sample bundle the player cases share: built from ASSETS by DATABUILD into a folder named by
# its inputs (OUT.<stamp>), OUT a link to the newest. Every CTest run that selects a player case
# starts with this, and several runs may share one build folder (a landing beside cases run by
# hand): a run finds a bundle of the same inputs built and leaves it alone, and a new build never
# deletes the folder a running case reads (the cases link the folder, not OUT), only those before it.
#   shared_bundle_build.sh OUT DATABUILD ASSETS
set -u
out=$1 databuild=$2 assets=$3
[ -x "$databuild" ] || { echo "no data builder at $databuild"; exit 1; }
[ -d "$assets" ] || { echo "no assets folder at $assets"; exit 1; }
mkdir -p "$(dirname "$out")" || exit 1
# One build at a time: a second run waits and then finds the first one's bundle.
exec 9> "$out.lock"
flock 9 || exit 1
# The builder's bytes and every asset's path and bytes: the same stamp, the same bundle.
stamp=$( { sha256sum < "$databuild"; cd "$assets" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum; } |
  sha256sum | cut -c1-16)
[ ${#stamp} -eq 16 ] || { echo "cannot read the inputs' stamp"; exit 1; }
gen="$out.$stamp" name=$(basename "$out").$stamp
if [ -L "$out" ] && [ "$(readlink "$out")" = "$name" ] && [ -f "$gen/Data/globalgamemanagers" ]; then
  echo "the sample bundle is up to date: $gen"
  exit 0
fi
previous=$(readlink "$out" 2>/dev/null || true)
# A folder gets its stamp's name only once built whole: one of these inputs is used again as it is
# (a case may be reading it).
if [ ! -d "$gen" ]; then
  tmp="$out.building"
  rm -rf "$tmp"
  "$databuild" --assets "$assets" --out "$tmp" || { rm -rf "$tmp"; echo "the data builder failed"; exit 1; }
  mv -T "$tmp" "$gen" || exit 1
fi
# An older layout left a folder where the link goes.
[ -L "$out" ] || rm -rf "$out"
# Named relative to its own folder, so the build folder can move.
ln -sfn "$name" "$out.link" && mv -T "$out.link" "$out" || exit 1
# The folder before this one may still be read by a case that started on it; older ones go.
for old in "$out".*; do
  [ -d "$old" ] || continue
  case "$(basename "$old")" in "$name" | "$previous") ;; *) rm -rf "$old" ;; esac
done
echo "the sample bundle built: $gen"
