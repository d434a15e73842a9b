#!/bin/sh
# The local notifications that call the player back, through the real program on
# the sample bundle: the game goes to the background (the shell's resign and
# background steps) before its launch and again once floor 1 is in play.
#   A player without the set-up flag: nothing is scheduled either time.
#   A save with the flag: nothing before the floor (not settled); on the floor the
#   fixed pair (one day, one week) and the progress notice are scheduled, each
#   identified by the hash of its id text, and the platform holds them all;
#   coming back within the background limit restarts nothing; the save keeps each
#   pending notification's stored text under its key, its title and body in the
#   device's language (English, then Turkish), never a text key.
#   player_notifications_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
# Nothing here reads a frame, so the player runs without drawing (-batchmode), a tenth of
# the CPU under the sanitizers; the drawn floor and fight have player cases of their own.
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
sample_case cipher
# Early: before the launch. Late, every 100 frames: floor 1 entered by the console is in play
# (by the first late one on an idle machine; a slow scene load may take longer). The save
# 300 frames after the floor is in play comes after at least one late pause.
cat > "$work/scenario.json" <<'EOF'
{ "events": [ { "frame": 4, "do": "resignActive" }, { "frame": 5, "do": "enterBackground" },
              { "frame": 6, "do": "enterForeground" }, { "frame": 7, "do": "becomeActive" },
              { "frame": 260, "do": "resignActive" }, { "frame": 261, "do": "enterBackground" },
              { "frame": 270, "do": "enterForeground" }, { "frame": 271, "do": "becomeActive" },
              { "frame": 360, "do": "resignActive" }, { "frame": 361, "do": "enterBackground" },
              { "frame": 370, "do": "enterForeground" }, { "frame": 371, "do": "becomeActive" },
              { "frame": 460, "do": "resignActive" }, { "frame": 461, "do": "enterBackground" },
              { "frame": 470, "do": "enterForeground" }, { "frame": 471, "do": "becomeActive" },
              { "frame": 560, "do": "resignActive" }, { "frame": 561, "do": "enterBackground" },
              { "frame": 570, "do": "enterForeground" }, { "frame": 571, "do": "becomeActive" },
              { "frame": 660, "do": "resignActive" }, { "frame": 661, "do": "enterBackground" },
              { "frame": 670, "do": "enterForeground" }, { "frame": 671, "do": "becomeActive" },
              { "frame": 760, "do": "resignActive" }, { "frame": 761, "do": "enterBackground" },
              { "frame": 770, "do": "enterForeground" }, { "frame": 771, "do": "becomeActive" },
              { "frame": 860, "do": "resignActive" }, { "frame": 861, "do": "enterBackground" },
              { "frame": 870, "do": "enterForeground" }, { "frame": 871, "do": "becomeActive" },
              { "frame": 960, "do": "resignActive" }, { "frame": 961, "do": "enterBackground" },
              { "frame": 970, "do": "enterForeground" }, { "frame": 971, "do": "becomeActive" },
              { "frame": 1060, "do": "resignActive" }, { "frame": 1061, "do": "enterBackground" },
              { "frame": 1070, "do": "enterForeground" }, { "frame": 1071, "do": "becomeActive" },
              { "frame": 1160, "do": "resignActive" }, { "frame": 1161, "do": "enterBackground" },
              { "frame": 1170, "do": "enterForeground" }, { "frame": 1171, "do": "becomeActive" } ] }
EOF
fail=0
run() {
  timeout 150 "$player" -batchmode -bundle "${bundle:-$work/bundle}" -frames 1500 -console "enter 1" -console "later 300 save" -scenario "$work/scenario.json" > "$work/out$1" 2>&1
  status=$?
  cat "$work/out$1"
  [ "$status" -eq 0 ] || { echo "run $1: exit status $status"; fail=1; }
  if grep -qE "Exception|Assertion failed|Script error" "$work/out$1"; then echo "run $1: an error on the way"; fail=1; fi
  grep -qF "Floor entry: floor 1 is in play" "$work/out$1" || { echo "run $1: floor 1 was not in play"; fail=1; }
}
refuse() { if grep -qF -- "$2" "$work/out$1"; then echo "run $1: unexpected line: $2"; fail=1; fi; }
# The identifier of an id text: h = h * 31 + each unit, 32 bits, read as signed.
ident() {
  printf '%s' "$1" | od -An -v -tu1 | awk '{ for (i = 1; i <= NF; i++) h = (h * 31 + $i) % 4294967296 } END { if (h >= 2147483648) h -= 4294967296; printf "%d\n", h }'
}

# The template record holds no set-up flag: nothing is scheduled.
run 1
refuse 1 "Local notifications:"

# A save with the set-up flag: the template record with the flag added.
folder=$(dirname "$(find "$work/home" -name GameConfig.json | head -n 1)")
[ -d "$folder" ] || { echo "no persistent folder"; exit 1; }
rm -f "$folder"/PlayerSave*.json
sed 's/^  "flags": \[/  "flags": ["tutorial.notifications", /' "$assets/Resources/Config/PlayerTemplate.json" > "$work/save.json"
grep -qF '"tutorial.notifications"' "$work/save.json" || { echo "the template record changed its form"; exit 1; }
openssl enc -aes-128-cbc -K "$key" -iv "$iv" -in "$work/save.json" -out "$folder/PlayerSave.json" || exit 2
run 2
expect 2 "Player save: the primary save is used"
# Nothing until the floor: the first pause came before the launch.
first=$(grep -n -m1 -F "Local notifications:" "$work/out2" | cut -d: -f1)
floor=$(grep -n -m1 -F "Floor entry: floor 1 is in play" "$work/out2" | cut -d: -f1)
[ -n "$first" ] && [ -n "$floor" ] && [ "$first" -gt "$floor" ] || { echo "run 2: notifications at line ${first:-none}, floor in play at ${floor:-none}"; fail=1; }
expect 2 "Local notifications: notify.day ($(ident notify.day)) in 86400 s, value 2"
expect 2 "Local notifications: notify.week ($(ident notify.week)) in 604800 s, value 3"
# The progress notice never comes sooner than its minimum of two hours.
energy=$(grep -o 'Local notifications: notify.energy ([-0-9]*) in [0-9]* s' "$work/out2" | head -n 1)
[ -n "$energy" ] || { echo "run 2: no progress notice"; fail=1; }
case "$energy" in *"($(ident notify.energy))"*) ;; *) echo "run 2: progress notice identifier: $energy"; fail=1 ;; esac
seconds=$(echo "$energy" | sed 's/.* in \([0-9]*\) s$/\1/')
[ "${seconds:-0}" -ge 7200 ] || { echo "run 2: progress notice in ${seconds:-?} s"; fail=1; }
# Each schedule cancels the one before: the platform holds one set, as many as each logged.
summaries=$(grep -c 'Local notifications: [0-9]* scheduled' "$work/out2")
[ "$summaries" -ge 1 ] || { echo "run 2: no schedule"; fail=1; }
count=$(( $(grep -c 'Local notifications: notify\.' "$work/out2") / (summaries > 0 ? summaries : 1) ))
sets=$(grep -c "Local notifications: $count scheduled, $count held by the platform" "$work/out2")
[ "$sets" -eq "$summaries" ] || { echo "run 2: not every schedule left one set of $count with the platform"; fail=1; }
# Back within the background limit: no restart.
[ "$(grep -c 'Game start-up: the launch is complete' "$work/out2")" -eq 1 ] || { echo "run 2: the game started again"; fail=1; }
# The save after a late pause carries the pending notifications under their keys.
scheduled=$(grep -n -m1 'Local notifications: [0-9]* scheduled' "$work/out2" | cut -d: -f1)
saveline=$(grep -n -m1 -F "Console: save" "$work/out2" | cut -d: -f1)
[ -n "$scheduled" ] && [ -n "$saveline" ] && [ "$saveline" -gt "$scheduled" ] || { echo "run 2: schedule at line ${scheduled:-none}, save at ${saveline:-none}"; fail=1; }
openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$folder/PlayerSave.json" -out "$work/saved.json" || { echo "run 2: the save does not decrypt"; fail=1; }
for id in notify.day notify.week notify.energy; do
  grep -qF "\"$id\":\"{\\\"key\\\":\\\"$id\\\"" "$work/saved.json" || { echo "run 2: the save holds no stored text for $id"; fail=1; }
done
grep -qF '"notificationTexts":{' "$work/saved.json" || { echo "run 2: the save holds no notification texts"; fail=1; }
# Each carries the language's own title and body, never a key.
texts() { python3 -c 'import json, sys; r = json.load(open(sys.argv[1])); [print(json.loads(t)["title"] + " | " + json.loads(t)["body"]) for t in r["notificationTexts"].values()]' "$1"; }
texts "$work/saved.json" | grep -qxF "The tower awaits | Your daily reward is waiting" || { echo "run 2: the day's notice reads: $(texts "$work/saved.json")"; fail=1; }
if texts "$work/saved.json" | grep -q "notify\."; then echo "run 2: a notice shows a key"; fail=1; fi
# A Turkish device: the same notices in Turkish (a bundle of its own, which the device file goes into).
cp -rL "$work/bundle" "$work/trbundle" || exit 2
printf '{ "languages": ["tr-TR"] }\n' > "$work/trbundle/Device.json"
bundle="$work/trbundle" run 3
openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$folder/PlayerSave.json" -out "$work/saved3.json" || { echo "run 3: the save does not decrypt"; fail=1; }
texts "$work/saved3.json" | grep -qxF "Kule seni bekliyor | Günlük ödülün seni bekliyor" || { echo "run 3: the day's notice reads: $(texts "$work/saved3.json")"; fail=1; }
if texts "$work/saved3.json" | grep -q "notify\."; then echo "run 3: a notice shows a key"; fail=1; fi
exit $fail
