#!/bin/sh
# Native plugin messages through the real player and the game's boot scene: the
# scenario stands in for plugin code and sends, each from a thread of its own,
# the recognised message, another text and an empty one to the boot scene's
# "NativeMessages" object (Game.NativeMessageReceiver under the app object),
# a message its receiver has no method for, and one to an object that does not
# exist. Each is delivered in a later frame on the main thread; the two misses
# are the engine's own lines.
#   player_native_messages_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
fresh_home
sample_bundle_or_build "$databuild" "$assets" "$work/bundle" "$work/build.log"
cat > "$work/scenario.json" <<'JSON'
{ "events": [
  { "frame": 20, "do": "pluginMessage", "object": "NativeMessages", "method": "OnNativeMessage", "text": "memoryWarning" },
  { "frame": 22, "do": "pluginMessage", "object": "NativeMessages", "method": "OnNativeMessage", "text": "battery low" },
  { "frame": 24, "do": "pluginMessage", "object": "NativeMessages", "method": "OnNativeMessage", "text": "" },
  { "frame": 26, "do": "pluginMessage", "object": "NativeMessages", "method": "OnSomethingElse", "text": "x" },
  { "frame": 28, "do": "pluginMessage", "object": "NoSuchObject", "method": "OnNativeMessage", "text": "x" },
  { "frame": 40, "do": "terminate" } ] }
JSON
timeout 100 "$player" -bundle "$work/bundle" -frames 60 -scenario "$work/scenario.json" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
python3 - "$work/out" <<'PY' || exit 1
import sys
lines = [l.rstrip("\n") for l in open(sys.argv[1], encoding="utf-8", errors="replace")]
want = [
    "Native message: the device is low on memory",
    "Native message: battery low",
    "Native message: ",
    "SendMessage: object NativeMessages does not have receiver for function OnSomethingElse!",
    "SendMessage: object NoSuchObject not found!",
]
# In order, each once; the recognised message logs its own line and not the format.
at = []
for w in want:
    found = [i for i, l in enumerate(lines) if l == w]
    if len(found) != 1:
        sys.exit("%r appears %d times, expected once" % (w, len(found)))
    at.append(found[0])
if at != sorted(at):
    sys.exit("the lines arrived out of order: %s" % at)
if any(l == "Native message: memoryWarning" for l in lines):
    sys.exit("the recognised message was logged through the format")
print("the receiver logged the three messages in order; the engine named the two misses")
PY
