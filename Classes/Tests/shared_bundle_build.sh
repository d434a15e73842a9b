#!/bin/sh
# The sample bundle the player cases share: built from ASSETS by DATABUILD into a folder named by
# its inputs (OUT.<stamp>), OUT a link to the newest. Every CTest run that selects a player case
# starts with this, and several runs may share one build folder (a landing beside cases run by
# hand): a run finds a bundle of the same inputs built and leaves it alone, and a new build never
# deletes the folder a running case reads (the cases link the folder, not OUT), only those before it.
# With SCENES, the same builder run also writes one bundle a scene of ASSETS/Scenes, whose only
# scene that is, into SCENES.<stamp>/NAME (SCENES the link), kept and replaced the same way.
#   shared_bundle_build.sh OUT DATABUILD ASSETS [SCENES]
set -u
. "$(dirname "$0")/shared_folders.sh"
out=$1 databuild=$2 assets=$3 scenes=${4:-}
[ -x "$databuild" ] || { echo "no data builder at $databuild"; exit 1; }
[ -d "$assets" ] || { echo "no assets folder at $assets"; exit 1; }
mkdir -p "$(dirname "$out")" || exit 1
# One build at a time: a second run waits and then finds the first one's bundle.
exec 9> "$out.lock"
flock 9 || exit 1
# The cases' checker python, probed once a run here rather than in every case (checker_python.sh).
unset ORVAN_SAMPLE_BUNDLE
. "$(dirname "$0")/checker_python.sh"
echo "$python" > "$out.python.tmp" && mv -f "$out.python.tmp" "$out.python" || exit 1
# OUT-bin/python3 links the interpreter python3 on PATH runs: a version manager's shim in front of it cost
# more than the interpreter's own start. Without one that runs, the folder holds no python3.
mkdir -p "$out-bin" && rm -f "$out-bin/python3.tmp" || exit 1
if real=$(python3 -c 'import sys; print(sys.executable)' 2> /dev/null) && [ -x "$real" ]; then
  ln -s "$real" "$out-bin/python3.tmp" && mv -f "$out-bin/python3.tmp" "$out-bin/python3" || exit 1
else
  rm -f "$out-bin/python3"
fi
# The builder's bytes and every asset's path and bytes: the same stamp, the same bundle.
stamp=$( { sha256sum < "$databuild"; cd "$assets" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum; } |
  sha256sum | cut -c1-16)
[ ${#stamp} -eq 16 ] || { echo "cannot read the inputs' stamp"; exit 1; }
gen="$out.$stamp" name=$(basename "$out").$stamp
sgen= sname=
[ -z "$scenes" ] || sgen="$scenes.$stamp" sname=$(basename "$scenes").$stamp
if linked "$out" "$name" && [ -f "$gen/Data/globalgamemanagers" ] && { [ -z "$scenes" ] || { linked "$scenes" "$sname" && [ -d "$sgen" ]; }; }; then
  echo "the sample bundle is up to date: $gen"
  exit 0
fi
# A folder gets its stamp's name only once built whole: one of these inputs is used again as it is
# (a case may be reading it). A bundle still wanted is built into a folder of its own, then dropped.
if [ ! -d "$gen" ] || { [ -n "$scenes" ] && [ ! -d "$sgen" ]; }; then
  tmp="$out.building" stmp=${scenes:+$scenes.building}
  rm -rf "$tmp" ${stmp:+"$stmp"}
  set --
  if [ -n "$scenes" ] && [ ! -d "$sgen" ]; then
    mkdir -p "$stmp" || exit 1
    for description in "$assets"/Scenes/*.scene.json; do
      [ -f "$description" ] || continue
      scene=$(basename "$description" .scene.json)
      set -- "$@" --scene-bundle "$stmp/$scene" "Assets/Scenes/$scene.scene"
    done
  fi
  "$databuild" --assets "$assets" --out "$tmp" "$@" || { rm -rf "$tmp" ${stmp:+"$stmp"}; echo "the data builder failed"; exit 1; }
  if [ -d "$gen" ]; then rm -rf "$tmp"; else mv -T "$tmp" "$gen" || exit 1; fi
  if [ -n "$scenes" ] && [ ! -d "$sgen" ]; then mv -T "$stmp" "$sgen" || exit 1; fi
fi
publish "$out" "$name"
[ -z "$scenes" ] || publish "$scenes" "$sname"
echo "the sample bundle built: $gen"
