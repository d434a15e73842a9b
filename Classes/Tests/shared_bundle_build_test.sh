#!/bin/sh
# The shared sample bundle's build (shared_bundle_build.sh) with a stand-in data builder that logs
# each call and writes its assets' text into the bundle:
#   - a second build of the same inputs leaves the bundle alone (no call; a file put in it stays);
#   - a changed asset makes a new folder and points the link at it, and the folder a case linked
#     before stays whole; the one before that goes at the build after; inputs whose folder is
#     still there are linked again, not built over;
#   - two builds at once call the builder once, and both end with the bundle built;
#   - a failed build fails, leaves no half-built folder and keeps the link on the last good bundle;
#   - with a scenes folder, the same call writes a bundle a scene beside it; inputs whose sample bundle
#     was built before without them build only the scenes, leaving that bundle as it is.
#   shared_bundle_build_test.sh WORKDIR
set -u
work=$1
build="$(dirname "$0")/shared_bundle_build.sh"
rm -rf "$work" && mkdir -p "$work/assets" || exit 2
fake="$work/fake-databuild"
cat > "$fake" <<'EOF'
#!/bin/sh
# --assets A --out O [--scene-bundle DIR SCENE]...; FAKE_FAIL set: fails after writing half a bundle;
# FAKE_SLOW: seconds to take. A scene bundle reads its scene and the assets' text.
echo call >> "$FAKE_CALLS"
assets=$2
mkdir -p "$4/Data" && cat "$assets/level.txt" > "$4/Data/globalgamemanagers" || exit 1
[ -z "${FAKE_FAIL:-}" ] || exit 3
shift 4
while [ "${1:-}" = --scene-bundle ]; do
  mkdir -p "$2/Data" && echo "$3 $(cat "$assets/level.txt")" > "$2/Data/globalgamemanagers" || exit 1
  shift 3
done
sleep "${FAKE_SLOW:-0}"
EOF
chmod +x "$fake"
export FAKE_CALLS="$work/calls"
out="$work/Shared"
fail=0
calls() { [ -f "$FAKE_CALLS" ] && grep -c . "$FAKE_CALLS" || echo 0; }
reads() { cat "$out/Data/globalgamemanagers" 2>/dev/null; }

echo one > "$work/assets/level.txt"
sh "$build" "$out" "$fake" "$work/assets" > "$work/log1" || { cat "$work/log1"; echo "the first build failed"; exit 1; }
first=$(readlink -f "$out")
[ "$(reads)" = one ] && [ "$(calls)" -eq 1 ] || { echo "first build: bundle reads '$(reads)', $(calls) builder calls"; fail=1; }

# A case links the folder; its own file stands for the bundle it is reading.
touch "$first/in-use"
sh "$build" "$out" "$fake" "$work/assets" > "$work/log2" || { cat "$work/log2"; echo "the second build failed"; exit 1; }
[ "$(calls)" -eq 1 ] && [ -f "$first/in-use" ] && [ "$(readlink -f "$out")" = "$first" ] ||
  { cat "$work/log2"; echo "the same inputs were built again ($(calls) calls) or the bundle in use was touched"; fail=1; }

echo two > "$work/assets/level.txt"
sh "$build" "$out" "$fake" "$work/assets" > "$work/log3" || { cat "$work/log3"; echo "the build of changed assets failed"; exit 1; }
second=$(readlink -f "$out")
[ "$second" != "$first" ] && [ "$(reads)" = two ] && [ -f "$first/in-use" ] && [ "$(cat "$first/Data/globalgamemanagers")" = one ] ||
  { ls -l "$work"; echo "changed assets: the link leads to '$(reads)' (two expected), or the folder in use was changed"; fail=1; }

echo three > "$work/assets/level.txt"
sh "$build" "$out" "$fake" "$work/assets" > "$work/log4" || { cat "$work/log4"; echo "the third build failed"; exit 1; }
[ ! -e "$first" ] && [ -d "$second" ] && [ "$(reads)" = three ] ||
  { ls -l "$work"; echo "after a third build: the first folder should be gone and the second kept"; fail=1; }

# Back to inputs built before, whose folder is still there: linked again as it is, not built over.
touch "$second/in-use"
echo two > "$work/assets/level.txt"
before=$(calls)
sh "$build" "$out" "$fake" "$work/assets" > "$work/log4b" || { cat "$work/log4b"; echo "the build of earlier inputs failed"; exit 1; }
[ "$(readlink -f "$out")" = "$second" ] && [ -f "$second/in-use" ] && [ "$(calls)" -eq "$before" ] ||
  { ls -l "$work"; echo "earlier inputs: the link leads to '$(reads)' (two expected), or their folder was built again"; fail=1; }

# Two builds at once of new inputs: one builds, the other waits for it and finds it built.
echo four > "$work/assets/level.txt"
before=$(calls)
FAKE_SLOW=1 sh "$build" "$out" "$fake" "$work/assets" > "$work/log5" & a=$!
FAKE_SLOW=1 sh "$build" "$out" "$fake" "$work/assets" > "$work/log6" & b=$!
wait $a; ra=$?
wait $b; rb=$?
[ $ra -eq 0 ] && [ $rb -eq 0 ] && [ $(($(calls) - before)) -eq 1 ] && [ "$(reads)" = four ] ||
  { cat "$work/log5" "$work/log6"; echo "two builds at once: exits $ra $rb, $(($(calls) - before)) builder calls, bundle '$(reads)'"; fail=1; }

# A failed build keeps the last good bundle.
good=$(readlink -f "$out")
folders() { find "$work" -maxdepth 1 -name 'Shared.*' -type d | sort | tr '\n' ' '; }
kept=$(folders)
echo five > "$work/assets/level.txt"
FAKE_FAIL=1 sh "$build" "$out" "$fake" "$work/assets" > "$work/log7" && { echo "a failed data build was reported as built"; fail=1; }
[ "$(readlink -f "$out")" = "$good" ] && [ "$(reads)" = four ] && [ "$(folders)" = "$kept" ] ||
  { ls -l "$work"; echo "a failed build moved the link or left a folder behind: $(folders), before $kept"; fail=1; }

# The scene bundles: the sample bundle of these inputs is there (built above without them), so the
# call builds only the scenes, one bundle a scene description, and leaves that bundle alone.
scenes="$work/Scenes"
mkdir -p "$work/assets/Scenes" && touch "$work/assets/Scenes/A.scene.json" "$work/assets/Scenes/B.scene.json" || exit 2
sh "$build" "$out" "$fake" "$work/assets" > "$work/log8" || { cat "$work/log8"; echo "the build with its scenes failed"; exit 1; }
sample=$(readlink -f "$out")
touch "$sample/in-use"
sh "$build" "$out" "$fake" "$work/assets" "$scenes" > "$work/log9" || { cat "$work/log9"; echo "the build of the scenes failed"; exit 1; }
before=$(calls)
[ "$(readlink -f "$out")" = "$sample" ] && [ -f "$sample/in-use" ] &&
  [ "$(cat "$scenes/A/Data/globalgamemanagers")" = "Assets/Scenes/A.scene five" ] &&
  [ "$(cat "$scenes/B/Data/globalgamemanagers")" = "Assets/Scenes/B.scene five" ] ||
  { ls -lR "$work" | head -40; echo "the scenes: not one bundle a scene, or the sample bundle in use was built again"; fail=1; }
sh "$build" "$out" "$fake" "$work/assets" "$scenes" > "$work/log10" || { cat "$work/log10"; echo "the second build of the scenes failed"; exit 1; }
[ "$(calls)" -eq "$before" ] || { cat "$work/log10"; echo "up-to-date scenes were built again"; fail=1; }
# New inputs: one call writes both.
echo six > "$work/assets/level.txt"
sh "$build" "$out" "$fake" "$work/assets" "$scenes" > "$work/log11" || { cat "$work/log11"; echo "the build of new inputs with scenes failed"; exit 1; }
[ $(($(calls) - before)) -eq 1 ] && [ "$(reads)" = six ] && [ "$(cat "$scenes/B/Data/globalgamemanagers")" = "Assets/Scenes/B.scene six" ] ||
  { echo "new inputs with scenes: $(($(calls) - before)) calls (1 expected), bundle '$(reads)'"; fail=1; }
# A failed build leaves no scenes folder half built and keeps the link.
echo seven > "$work/assets/level.txt"
FAKE_FAIL=1 sh "$build" "$out" "$fake" "$work/assets" "$scenes" > "$work/log12" && { echo "a failed build with scenes was reported as built"; fail=1; }
[ "$(cat "$scenes/B/Data/globalgamemanagers")" = "Assets/Scenes/B.scene six" ] && [ ! -e "$scenes.building" ] ||
  { ls -l "$work"; echo "a failed build moved the scenes' link or left a folder behind"; fail=1; }

[ $fail -eq 0 ] && rm -rf "$work"
exit $fail
