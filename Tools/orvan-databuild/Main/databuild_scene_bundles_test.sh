#!/usr/bin/env bash
# The data builder's --scene-bundle: one run writes the bundle of the sample tree and bundles of other
# scene lists, each the same bytes as a build of its own from a copy of the tree whose BuildSettings.scenes
# is that list (GI data, a scene list of two, packed as an archive too); the files no scene changes are
# one file on disk, and a later build of the first folder does not write through it; a loose build over a
# packed one leaves no archive. A list the builder cannot take is refused before anything is built.
# Arguments: BUILDER ASSETS
set -u
builder="$1"
assets="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail=0

# A build of its own: a copy of the tree listing SCENES (comma-separated) into OUT, more options after.
#   alone OUT SCENES [OPTION]...
alone() {
  out=$1 list=$2
  shift 2
  rm -rf "$work/copy" && cp -r "$assets" "$work/copy" || exit 2
  python3 - "$work/copy/ProjectSettings/GlobalGameManagers.json" "$list" <<'PY' || exit 2
import json, sys
path, scenes = sys.argv[1], sys.argv[2]
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = scenes.split(",")
json.dump(managers, open(path, "w"), indent=1)
PY
  "$builder" --assets "$work/copy" --out "$out" "$@" > "$work/alone.log" 2>&1 || { cat "$work/alone.log"; echo "the build of $list alone failed"; exit 1; }
}
same() { # WHAT A B
  diff -r "$2" "$3" > "$work/diff" 2>&1 || { echo "$1: not the bytes of a build of its own:"; head -20 "$work/diff"; fail=1; }
}

gi=Assets/Scenes/GISample.scene pair=Assets/Scenes/Sample.scene,Assets/Scenes/AudioSample.scene
"$builder" --assets "$assets" --out "$work/many/main" --scene-bundle "$work/many/gi" "$gi" --scene-bundle "$work/many/pair" "$pair" \
  > "$work/many.log" 2>&1 || { cat "$work/many.log"; echo "the build of three scene lists failed"; exit 1; }
grep -qxF "orvan-databuild: and 2 bundles of other scene lists" "$work/many.log" || { cat "$work/many.log"; echo "no summary of the other bundles"; fail=1; }
"$builder" --assets "$assets" --out "$work/main" > /dev/null 2>&1 || { echo "the sample tree's own build failed"; exit 1; }
same "the sample tree's bundle" "$work/main" "$work/many/main"
alone "$work/gi" "$gi"
same "the GI scene's bundle" "$work/gi" "$work/many/gi"
[ -d "$work/many/gi/Data/Assets/Scenes/GI/GISample" ] || { echo "the GI scene's bundle has no GI folder"; fail=1; }
alone "$work/pair" "$pair"
same "the bundle of two scenes" "$work/pair" "$work/many/pair"
links=$(stat -c %h "$work/many/main/Data/resources.assets")
[ "$links" -eq 3 ] || { echo "the resource file is $links files' worth on disk, expected one file for the 3 bundles"; fail=1; }
# A later build of the first folder alone writes its sound bank anew (renamed over the old one): the
# bundle that links the old one keeps it, whatever the new build holds.
bank_before=$(stat -c %i "$work/many/pair/Data/audio.bank") || { echo "the bundle of two scenes has no sound bank"; exit 1; }
"$builder" --assets "$assets" --out "$work/many/main" > /dev/null 2>&1 || { echo "the first folder's build alone failed"; exit 1; }
[ "$(stat -c %i "$work/many/pair/Data/audio.bank")" = "$bank_before" ] &&
  [ "$(stat -c %i "$work/many/main/Data/audio.bank")" != "$bank_before" ] ||
  { echo "the sound bank was rewritten in place, under the other bundle's link"; fail=1; }

# Packed: each bundle its own archive, as a build of its own packs it.
"$builder" --assets "$assets" --out "$work/packed/main" --archive --scene-bundle "$work/packed/gi" "$gi" > "$work/packed.log" 2>&1 ||
  { cat "$work/packed.log"; echo "the packed build failed"; exit 1; }
alone "$work/gi-packed" "$gi" --archive
same "the packed GI scene's bundle" "$work/gi-packed" "$work/packed/gi"
[ -f "$work/packed/gi/Data/data.orvan3d" ] && [ ! -e "$work/packed/gi/Data/level0" ] || { ls "$work/packed/gi/Data"; echo "the GI scene's bundle is not packed"; fail=1; }
# A loose build into a packed one's folder leaves no archive there (the player would read it over the loose files).
"$builder" --assets "$assets" --out "$work/packed/main" > /dev/null 2>&1 || { echo "the loose build over the packed one failed"; exit 1; }
same "a loose build over a packed one" "$work/main" "$work/packed/main"

# Refused: status, then the message's line (the usage follows a refused command line).
refused() { # STATUS LINE ARGUMENT...
  want=$1 line=$2
  shift 2
  status=0
  "$builder" --assets "$assets" --out "$work/refused/main" "$@" > "$work/out" 2> "$work/err" || status=$?
  [ "$status" -eq "$want" ] && [ "$(head -1 "$work/err")" = "$line" ] ||
    { echo "refused $*: status $status (expected $want), said:"; cat "$work/err"; echo "expected: $line"; fail=1; }
}
refused 2 'orvan-databuild: --scene-bundle takes a folder and a list of scenes, none empty: "'"$work"'/refused/a" "Assets/Scenes/Sample.scene,"' \
  --scene-bundle "$work/refused/a" Assets/Scenes/Sample.scene,
refused 2 'orvan-databuild: --scene-bundle takes a folder and a list of scenes, none empty: "" "Assets/Scenes/Sample.scene"' \
  --scene-bundle "" Assets/Scenes/Sample.scene
refused 2 "orvan-databuild: --scene-bundle $work/refused/main: a folder another bundle of this build goes to" \
  --scene-bundle "$work/refused/main" Assets/Scenes/Sample.scene
refused 2 "orvan-databuild: --scene-bundle $work/refused/a: a folder another bundle of this build goes to" \
  --scene-bundle "$work/refused/a" Assets/Scenes/Sample.scene --scene-bundle "$work/refused/a" "$gi"
refused 2 "orvan-databuild: --scene-bundle $work/refused/main/: a folder another bundle of this build goes to" \
  --scene-bundle "$work/refused/main/" Assets/Scenes/Sample.scene
refused 2 "orvan-databuild: --scene-bundle $work/refused/../refused/a: a folder another bundle of this build goes to" \
  --scene-bundle "$work/refused/a" Assets/Scenes/Sample.scene --scene-bundle "$work/refused/../refused/a" "$gi"
refused 2 'orvan-databuild: too few values after "--scene-bundle"' --scene-bundle "$work/refused/a"
refused 2 'orvan-databuild: unknown option "--scene-bundles"' --scene-bundles "$work/refused/a" "$gi"
[ ! -e "$work/refused" ] || { echo "a refused command line built something"; fail=1; }
refused 1 "orvan-databuild: --scene-bundle $work/refused/b[1]: a scene path starts with \"Assets/\"" \
  --scene-bundle "$work/refused/b" Assets/Scenes/Sample.scene,Scenes/Sample.scene
refused 1 "orvan-databuild: $assets/Scenes/Missing.scene.json: cannot be read" --scene-bundle "$work/refused/c" Assets/Scenes/Missing.scene
exit $fail
