#!/usr/bin/env bash
# Packs a small folder, lists it and extracts it again; the files must come back unchanged.
set -euo pipefail
tool="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work/in/sub" "$work/out"
head -c 300000 /dev/urandom > "$work/in/random.bin"
{ yes "a line of text" || true; } | head -c 500000 > "$work/in/sub/text.txt"
: > "$work/in/empty"
printf 'level' > "$work/in/level.sharedAssets"
printf 'resources' > "$work/in/sub/resources.assets"
printf 'x' > "$work/in/.hidden"
"$tool" create --chunk 65536 "$work/a.orvan3d" "$work/in" > /dev/null
listing="$("$tool" list "$work/a.orvan3d")"
grep -q "OrvanFS version 6" <<<"$listing"
grep -q " sub/text.txt$" <<<"$listing"
# Serialized files by name: no extension, .assets, .sharedAssets; nothing else.
grep -q " -s empty$" <<<"$listing"
grep -q " -s level.sharedAssets$" <<<"$listing"
grep -q " -s sub/resources.assets$" <<<"$listing"
grep -q " -- random.bin$" <<<"$listing"
grep -q " -- sub/text.txt$" <<<"$listing"
if grep -q "hidden" <<<"$listing"; then echo "hidden file was packed"; exit 1; fi
"$tool" extract "$work/a.orvan3d" "$work/out" > /dev/null
cmp "$work/in/random.bin" "$work/out/random.bin"
cmp "$work/in/sub/text.txt" "$work/out/sub/text.txt"
cmp "$work/in/empty" "$work/out/empty"
# The header as written: signature, version 6, flags 0xC0.
head -c 8 "$work/a.orvan3d" | cmp - <(printf 'OrvanFS\0')
[ "$(od -An -tx1 -j42 -N4 "$work/a.orvan3d" | tr -d ' ')" = "000000c0" ]
# A refused create leaves the earlier archive as it was.
cp "$work/a.orvan3d" "$work/before"
if "$tool" create "$work/a.orvan3d" "$work/does-not-exist" 2>/dev/null; then exit 1; fi
cmp "$work/before" "$work/a.orvan3d"
# A node path that climbs out of the output folder is never written.
mkdir -p "$work/climb/zz" "$work/climb-out/inner"
printf 'evil' > "$work/climb/zz/evil"
"$tool" create --none "$work/climb.orvan3d" "$work/climb" > /dev/null
python3 - "$work/climb.orvan3d" <<'PY'
import sys
path = sys.argv[1]
data = open(path, 'rb').read()
assert data.count(b'zz/evil') == 1
open(path, 'wb').write(data.replace(b'zz/evil', b'../evil'))
PY
# grep -q stops reading at its match: fed through a pipe under pipefail, the writer's
# broken pipe would fail the run now and then.
grep -q " \.\./evil$" <<<"$("$tool" list "$work/climb.orvan3d")"
if "$tool" extract "$work/climb.orvan3d" "$work/climb-out/inner" 2>/dev/null; then echo "a climbing node was extracted"; exit 1; fi
[ ! -e "$work/climb-out/evil" ]
echo ok
