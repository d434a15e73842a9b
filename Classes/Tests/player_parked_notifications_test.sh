#!/bin/sh
# Local notifications switched off and on through the real program, on a save
# that holds the notifications set-up flag: with "notifications off" the
# reminders that the pauses on floor 1 schedule are parked in the file, which a
# reader of its layout (varint texts, ticks with kind bits) finds with their
# titles and dates; a second run's "notifications on" schedules them again,
# deletes the file and asks for the push registration, whose device token is
# raised to the game as lower-case hex text.
#   player_parked_notifications_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
need_data_builder
need_cipher
command -v python3 >/dev/null || { echo "no python3"; exit 77; }
fresh_home
build_sample_bundle
{
  printf '{ "events": [\n'
  for f in 260 360 460 560 660 760 860 960; do
    printf '  { "frame": %d, "do": "resignActive" }, { "frame": %d, "do": "enterBackground" },\n' "$f" $((f + 1))
    printf '  { "frame": %d, "do": "enterForeground" }, { "frame": %d, "do": "becomeActive" },\n' $((f + 10)) $((f + 11))
  done
  printf '  { "frame": 1250, "do": "terminate" } ] }\n'
} > "$work/scenario.json"
fail=0
run() { n=$1; shift; run_checked "$n" -batchmode -bundle "$work/bundle" -frames 1400 "$@"; }
# A first run makes the home; then the save with the set-up flag goes in.
run 0 -frames 200
folder=$(dirname "$(find "$work/home" -name GameConfig.json | head -n 1)")
[ -d "$folder" ] || { echo "no persistent folder"; exit 1; }
rm -f "$folder"/PlayerSave*.json
sed 's/^  "flags": \[/  "flags": ["tutorial.notifications", /' "$assets/Resources/Config/PlayerTemplate.json" > "$work/save.json"
grep -qF '"tutorial.notifications"' "$work/save.json" || { echo "the template record changed its form"; exit 1; }
openssl enc -aes-128-cbc -K "$key" -iv "$iv" -in "$work/save.json" -out "$folder/PlayerSave.json" || exit 2

run 1 -console "notifications off" -console "enter 1" -console "later 950 notifications state" -scenario "$work/scenario.json"
expect 1 "Notifications: enabled no push no parked 0 badge 0"
grep -qE "^Local notifications: parked " "$work/out1" || { echo "run 1: nothing was parked"; fail=1; }
grep -qE "^Notifications: enabled no push no parked [1-9][0-9]* badge 0$" "$work/out1" || { echo "run 1: the state line"; fail=1; }
parked=$(find "$work/home" -name ParkedNotifications.bin | head -n 1)
[ -n "$parked" ] || { echo "run 1: no parked file"; fail=1; }
[ -n "$parked" ] && python3 - "$parked" > "$work/parked.txt" <<'PY' || { echo "run 1: the parked file does not read"; fail=1; }
import struct, sys, time
data = open(sys.argv[1], "rb").read()
at = 0
def take(n):
    global at
    chunk = data[at:at + n]
    assert len(chunk) == n, "short file"
    at += n
    return chunk
def text():
    n, shift = 0, 0
    while True:
        b = take(1)[0]
        n |= (b & 0x7F) << shift
        shift += 7
        if not b & 0x80:
            break
    return take(n).decode("utf-8")
count, = struct.unpack("<i", take(4))
assert count > 0
now = time.time()
for _ in range(count):
    action, body = text(), text()
    field, = struct.unpack("<Q", take(8))
    assert field & (1 << 63), "a local time"
    ticks = field & ~((1 << 63) | (1 << 62))
    unix = (ticks - 621355968000000000) / 10**7
    assert now < unix < now + 30 * 86400, unix
    interval, = struct.unpack("<i", take(4))
    sound = text()
    entries, = struct.unpack("<i", take(4))
    info = dict((text(), text()) for _ in range(entries))
    assert info["id"].lstrip("-").isdigit(), info
    badge, = struct.unpack("<i", take(4))
    print(action, int(unix - now))
assert at == len(data), "bytes after the last record"
PY
[ -s "$work/parked.txt" ] || { echo "run 1: no titles in the parked file"; fail=1; }
# Each parked reminder has a title.
awk '$1 == "" { exit 1 }' "$work/parked.txt" || { echo "run 1: a parked reminder without a title"; fail=1; }

# Switched on, the push registration is asked for; the device's token then comes in lower-case hex
# (26 characters for its 13 bytes, Base64 would be 20), and the token itself is in no log line.
printf '{ "events": [ { "after": "Notifications: enabled yes push yes", "frame": 5, "do": "deviceToken", "token": "orvan-token-1" } ] }\n' > "$work/token.json"
run 2 -console "notifications on" -console "later 50 notifications state" -scenario "$work/token.json"
expect 2 "Notifications: enabled yes push yes parked 0 badge 0"
expect 2 "Notifications: push token apns, 26 characters"
grep -qF -e "$(python3 -c 'print(b"orvan-token-1".hex())')" -e "orvan-token-1" "$work/out2" && { echo "run 2: the token is in the log"; fail=1; }
[ "$(grep -c '^Notifications: push token ' "$work/out2")" = 1 ] || { echo "run 2: the token not raised once"; fail=1; }
again=$(grep -c "^Local notifications: scheduled again " "$work/out2")
[ "$again" -eq "$(wc -l < "$work/parked.txt")" ] || { echo "run 2: $again scheduled again of $(wc -l < "$work/parked.txt") parked"; fail=1; }
[ -z "$(find "$work/home" -name ParkedNotifications.bin)" ] || { echo "run 2: the parked file stayed"; fail=1; }
exit $fail
