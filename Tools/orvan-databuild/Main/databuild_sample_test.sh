#!/usr/bin/env bash
# The data builder as a program on the sample tree: it builds with status 0 and
# reports nothing but its summary (no false script errors from the message
# handler checks); a copy of the tree with a JSON resource that does not parse
# stops with status 1 and "<file>: <problem>".
# Arguments: BUILDER ASSETS
set -u
builder="$1"
assets="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
"$builder" --assets "$assets" --out "$work/bundle" > "$work/out" 2> "$work/err" || status=$?
if [ "$status" -ne 0 ]; then
  echo "sample tree: status $status"; cat "$work/out" "$work/err"; exit 1
fi
if [ -s "$work/err" ] || grep -q "error" "$work/out"; then
  echo "sample tree: the build reported more than its summary:"; cat "$work/out" "$work/err"; exit 1
fi
cp -r "$assets" "$work/Assets"
bad="$work/Assets/Resources/Config/Broken.json"
printf '{"Version": 1,}' > "$bad"
status=0
"$builder" --assets "$work/Assets" --out "$work/bad" > "$work/out" 2> "$work/err" || status=$?
if [ "$status" -ne 1 ]; then
  echo "broken JSON resource: status $status, expected 1"; cat "$work/out" "$work/err"; exit 1
fi
expected="orvan-databuild: $bad: not valid JSON at offset 14: Missing a name for object member."
if [ "$(cat "$work/err")" != "$expected" ]; then
  echo "broken JSON resource: expected '$expected', got:"; cat "$work/err"; exit 1
fi
echo ok
