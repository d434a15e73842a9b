#!/bin/sh
# The player record's load through the real program, on one home folder with save
# files this script places, encrypted under the build's key (the key file):
#   an empty folder starts on the template record;
#   a damaged primary save and a good backup start on the backup, with one error
#   naming the primary, and both files stay as they were;
#   a primary save of version 3 logs its four migration steps;
#   a save by the console word removes what a crashed earlier save left behind
#   (a temporary file, a half-made backup link), keeps the main file it found as
#   the backup, byte for byte, and leaves a main file that decrypts to the saved
#   record, and no temporary file;
#   a save whose mode run is active takes the console's "aug swift" into one of
#   the run's two modifier tables, and the next save keeps it there;
#   a record whose catch-up is pending gets the extras of the earlier levels once,
#   and the save keeps it done with the visit's stamp;
#   a save that holds null entries in its lists drops each with a warning and still
#   installs the player, and the next save holds none;
#   a record of the eligible level whose away mark is an hour old has the hour
#   credited and collected by the offline collection, its saved budget spent;
#   a fresh record draws its deal list from the balance's pool as the game is
#   ready and takes the language table's default name, and the floor's entry
#   opens the balance's slot its requirement row allows (not the one that asks
#   for level progress); the save keeps all three.
# usage: player_saves_test.sh PLAYER WORK DATABUILD ASSETS KEYFILE
# Nothing here reads a frame, so the player runs without drawing (-batchmode), a tenth of
# the CPU under the sanitizers; the drawn floor and fight have player cases of their own.
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
[ -x "$databuild" ] || { echo "no data builder"; exit 77; }
[ -r "$keyfile" ] || { echo "no cipher settings file"; exit 77; }
command -v openssl >/dev/null || { echo "no openssl command"; exit 77; }
rm -rf "$work" && mkdir -p "$work/home" || exit 2
export ORVAN_HOME="$work/home"
. "$(dirname "$0")/sample_bundle.sh"
shared_sample_bundle "$assets" "$work/bundle" || "$databuild" --assets "$assets" --out "$work/bundle" || { echo "the data builder failed"; exit 1; }
key=$(sed -n 1p "$keyfile") iv=$(sed -n 2p "$keyfile")
fail=0
run() {
  timeout 100 "$player" -batchmode -bundle "$work/bundle" -frames 60 "$@" > "$work/out" 2>&1
  status=$?
  cat "$work/out"
  [ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
  grep -qF "Game start-up: the launch is complete" "$work/out" || { echo "the launch did not complete"; fail=1; }
  # The record is repaired and installed, and GameReady reaches its listeners, without an error.
  if grep -qF "NullReferenceException" "$work/out"; then echo "an error during the start-up"; fail=1; fi
}
expect() { grep -qF -- "$1" "$work/out" || { echo "missing line: $1"; fail=1; }; }
refuse() { if grep -qF -- "$1" "$work/out"; then echo "unexpected line: $1"; fail=1; fi; }
count() { n=$(grep -cF -- "$1" "$work/out"); [ "$n" -eq "$2" ] || { echo "$n lines with '$1', expected $2"; fail=1; }; }
place() { printf '%s' "$2" | openssl enc -aes-128-cbc -K "$key" -iv "$iv" -out "$1" || exit 2; }

# An empty home folder: the template record.
run
expect "Player save: no save could be used; the template record is used"
refuse "Player save: the primary save is used"
refuse "neither save could be read"
# The persistent folder is where the game keeps its configuration copy.
stored=$(find "$work/home" -name GameConfig.json | head -n 1)
[ -n "$stored" ] || { echo "no persistent folder under the home folder"; ls -R "$work/home"; exit 1; }
folder=$(dirname "$stored")

# A damaged primary and a good backup.
printf 'this is not what the cipher wrote' > "$folder/PlayerSave.json"
place "$folder/PlayerSave.backup.json" '{"version":9,"level":17,"chosenIdentifier":"local","characters":[{"prototype":"hero_knight"}]}'
cp "$folder/PlayerSave.json" "$work/primary.before"
cp "$folder/PlayerSave.backup.json" "$work/backup.before"
run
expect "Player save: the backup save is used"
count "Player save: a save could not be read" 1
expect "PlayerSave.json\" could not be read or decrypted"
refuse "Player save: no save could be used"
cmp -s "$folder/PlayerSave.json" "$work/primary.before" || { echo "the primary save was changed"; fail=1; }
cmp -s "$folder/PlayerSave.backup.json" "$work/backup.before" || { echo "the backup save was changed"; fail=1; }

# A save of version 3: the four migration steps.
rm -f "$folder/PlayerSave.backup.json"
place "$folder/PlayerSave.json" '{"version":3,"chosenIdentifier":"local","flags":["tutorial.combat"],"characters":[{"prototype":"hero_knight"}]}'
run
expect "Player save: the primary save is used"
count "Player save: migration step " 4
expect "Player save: migrating the record of version 3 to version 9"
for step in 3 4 7 8; do expect "Player save: migration step from version $step"; done
refuse "a migration step failed"

# What a save that crashed midway left: its temporary file and a half-made backup link.
stale="$folder/0f1e2d3c-4b5a-4978-8a96-a5b4c3d2e1f0"
printf 'half a save' > "$stale"
printf 'half a backup' > "$folder/PlayerSave.backup.json.new"
cp "$folder/PlayerSave.json" "$work/primary.before"
run -console save
expect "Console: save"
refuse "Saving the player:"
[ -e "$stale" ] && { echo "an earlier run's temporary file is still there"; fail=1; }
[ -e "$folder/PlayerSave.backup.json.new" ] && { echo "the half-made backup link is still there"; fail=1; }
left=$(ls "$folder" | grep -cE '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$')
[ "$left" -eq 0 ] || { echo "$left temporary files left after the save"; fail=1; }
cmp -s "$folder/PlayerSave.backup.json" "$work/primary.before" || { echo "the backup is not the main file the save found"; fail=1; }
openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$folder/PlayerSave.json" 2>/dev/null | grep -q '"version":9' \
  || { echo "the main file does not decrypt to the saved record"; fail=1; }

# A mode run active in the save: the console's modifier grant goes into its tables.
place "$folder/PlayerSave.json" '{"version":9,"chosenIdentifier":"local","characters":[{"prototype":"hero_knight"}],"modeState":{"runs":{"r1":{"id":"r1"}},"activeRunId":"r1"}}'
run -console "aug swift" -console save
expect "Player save: the primary save is used"
granted=$(openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$folder/PlayerSave.json" 2>/dev/null | grep -oE '"(first|second)Modifiers":\{"Swift":\{"key":"Swift","count":1')
[ -n "$granted" ] || { echo "the run's modifier tables do not hold the grant"; fail=1; }

# A record whose catch-up of earlier levels is pending: as the game is ready, the
# extras of the levels below its catch-up level that have entries are granted once,
# and the save keeps the catch-up done and the visit's stamp.
place "$folder/PlayerSave.json" '{"version":9,"chosenIdentifier":"local","floorIndex":3,"extraFlag90":true,"extraInt87":3,"characters":[{"prototype":"hero_knight"}]}'
run -console "later 15 save"
expect "Player save: the primary save is used"
count "Kill rewards: the extras of " 1
grep -qE "^Kill rewards: the extras of [12] levels? below level 3 are caught up$" "$work/out" || { echo "the earlier levels were not caught up"; fail=1; }
expect "Floor clear: 25 added to the pending reward, milestone A"
record=$(openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$folder/PlayerSave.json" 2>/dev/null)
case "$record" in *'"extraFlag90":false'*) ;; *) echo "the save does not keep the catch-up done"; fail=1 ;; esac
printf '%s' "$record" | grep -qE '"extraValue11":[1-9][0-9]{9}' || { echo "the save holds no visit stamp"; fail=1; }

# A save that reads but holds null entries: each is dropped with a warning, and the
# player is installed and the game made ready as on any other save.
place "$folder/PlayerSave.json" '{"version":9,"chosenIdentifier":"local","characters":[{"prototype":"hero_knight"}],"rewards":[null,{"type":5,"itemStacks":[null]}],"slots":{"entries":[null]},"runestones":{"sockets":[null]}}'
run -console save
expect "Player save: the primary save is used"
for list in "the rewards" "a reward's item stacks" "the slots" "the runestone sockets"; do
  count "Player save: an empty entry is dropped from $list" 1
done
expect "Player start-up: the player is installed with 1 character"
expect "Console: save"
openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$folder/PlayerSave.json" 2>/dev/null | grep -qE '(\[|,)null' \
  && { echo "the saved record still holds a null list entry"; fail=1; }

# A record of the eligible capped level whose first away mark is an hour old: as
# the game is ready the hour is credited to the progress budget and collected.
# A whole wall second before the player starts; its clock's offset is in whole seconds too:
# the hour can read 3599.
mark=$(( $(date +%s) - 3600 ))
place "$folder/PlayerSave.json" '{"version":9,"chosenIdentifier":"local","awayMarkA":'"$mark"',"progressBudget":0,"levelRecord":{"highestFloor":7},"characters":[{"prototype":"hero_knight"}]}'
run -console "later 15 save"
expect "Player save: the primary save is used"
grep -qE "^Away time: (3599|3[67][0-9][0-9]) s of offline progress collected$" "$work/out" || { echo "the away hour was not credited and collected"; fail=1; }
budget=$(openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$folder/PlayerSave.json" 2>/dev/null | grep -oE '"progressBudget":[0-9]+' | head -n 1 | cut -d: -f2)
[ "$budget" = 0 ] || { echo "the collected budget is not spent in the save: ${budget:-none}"; fail=1; }

# The balance's offers on a fresh record.
rm -f "$folder/PlayerSave.json" "$folder/PlayerSave.backup.json"
timeout 150 "$player" -batchmode -bundle "$work/bundle" -frames 700 -console "enter 1" -console "later 300 save" > "$work/out" 2>&1 || { echo "exit status $?"; fail=1; }
cat "$work/out"
expect "Player save: no save could be used; the template record is used"
expect "Floor entry: floor 1 is in play"
refuse "Exception"
record=$(openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$folder/PlayerSave.json" 2>/dev/null)
deals=$(printf '%s' "$record" | grep -oE '"deals":\{"entries":\[[^]]*\]' | head -n 1)
n=$(printf '%s' "$deals" | grep -oE '"id":"(boost\.1|boost\.2|gems\.offer1|essence\.4|emote\.1|tier\.1)"' | sort -u | wc -l)
[ "$n" -eq 3 ] || { echo "the saved deal list is not three deals of the pool: $deals"; fail=1; }
# The fresh record's shown name is the language table's default name, not its key.
case "$record" in *'"profile":{"displayText":"Wanderer"'*) ;; *) echo "the saved name is not the default name: $(printf '%s' "$record" | grep -oE '"profile":\{[^}]*')"; fail=1 ;; esac
slots=$(printf '%s' "$record" | grep -oE '"slots":\{[^]]*\]' | head -n 1)
case "$slots" in *'"key":"1","active":true,'*) ;; *) echo "the balance's first slot is not open in the save: $slots"; fail=1 ;; esac
case "$slots" in *'"key":"2"'*) echo "the slot that asks for level progress was added: $slots"; fail=1 ;; esac
exit $fail
