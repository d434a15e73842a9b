#!/bin/sh
# The shared sample bundle's build (shared_bundle_build.sh) with a stand-in data builder that logs
# each call and writes its assets' text into the bundle:
#   - a second build of the same inputs leaves the bundle alone (no call; a file put in it stays);
#   - a changed asset makes a new folder and points the link at it, and the folder a case linked
#     before stays whole; the one before that goes at the build after; inputs whose folder is
#     still there are linked again, not built over;
#   - two builds at once call the builder once, and both end with the bundle built;
#   - a failed build fails, leaves no half-built folder and keeps the link on the last good bundle.
#   shared_bundle_build_test.sh WORKDIR
set -u
work=$1
build="$(dirname "$0")/shared_bundle_build.sh"
rm -rf "$work" && mkdir -p "$work/assets" || exit 2
fake="$work/fake-databuild"
cat > "$fake" <<'EOF'
#!/bin/sh
# --assets A --out O; FAKE_FAIL set: fails after writing half a bundle; FAKE_SLOW: seconds to take.
echo call >> "$FAKE_CALLS"
mkdir -p "$4/Data" && cat "$2/level.txt" > "$4/Data/globalgamemanagers" || exit 1
[ -z "${FAKE_FAIL:-}" ] || exit 3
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

[ $fail -eq 0 ] && rm -rf "$work"
exit $fail
