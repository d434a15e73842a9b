#!/bin/sh
# A long run on the fighting floor: 20,000 frames (about 5 1/2 minutes of game
# time) with floor 1 entered and fought. It ends with status 0; once the floor
# is finished and saved, the frames that follow (most of the run) add nothing
# to the log but the last dead leaving the floor, the HUD's coin counter counting
# the last kills' coins as they land, the last drops' indicators landing on the
# HUD, the tutorial runner's floor
# cleared routine starting (it waits for the ceremony), the floor's reward
# ceremony opening (once; it waits for a tap) and the effects playing at the
# finish ending (once each, within a buff's length: buffs stand still once
# the fight is over, their effects end by their own time; the last fallen
# fighter's popup goes back to its pool once, after saying once it was over); and a second run
# starts on the save, holding what the first one held.
#   player_long_run_test.sh PLAYER WORKDIR DATABUILD ASSETS
# Nothing here reads a frame, so the player runs without drawing (-batchmode).
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
timeout 900 "$player" -batchmode -bundle "$work/bundle" $screen_args -frames 20000 -console "fight" -console "enter 1" -console "later 80 phase Fight" > "$work/out1" 2>&1
status=$?
[ "$status" -eq 0 ] || { echo "run 1: exit status $status"; tail -40 "$work/out1"; fail=1; }
check_run_errors 1
grep -q "^orvan-player: 20003 frames run" "$work/out1" || { echo "run 1 did not run its frames"; fail=1; }
saved=$(grep -n "^Floor result: outcome 0, the player is saved at floor index 1$" "$work/out1" | head -1 | cut -d: -f1)
ended=$(grep -n "^-> applicationWillTerminate()$" "$work/out1" | head -1 | cut -d: -f1)
if [ -z "$saved" ] || [ -z "$ended" ]; then
  echo "run 1: the floor was not finished and saved, or the run did not end"; fail=1
else
  # Between the save and the end: only the dead leaving, each with its stack line, the cleared routine and the reward's ceremony
  # (its cells shown, with their burst).
  [ "$(sed -n "$((saved + 1)),$((ended - 1))p" "$work/out1" | grep -c '^Ceremony: "')" -eq 1 ] || { echo "run 1: the reward's ceremony did not open once"; fail=1; }
  # The HUD's counter may still be counting the last kills' coins as they land: those lines end
  # with every coin landed, early in the run, so the rest of it adds nothing.
  coins=$(sed -n "$((saved + 1)),$((ended - 1))p" "$work/out1" | grep -E "^HUD: coin counter reads " | tail -1)
  if [ -n "$coins" ]; then
    echo "$coins" | grep -qE " 0\.0000 in the air, .* at frame [0-9]+$" || { echo "run 1: the coins did not all land: $coins"; fail=1; }
    [ "${coins##* }" -lt 4000 ] || { echo "run 1: the coin counter still counted at frame ${coins##* }"; fail=1; }
  fi
  # Each effect ending after the save played at it (its last start before the save, not ended
  # since), ends once, and within 300 frames (a buff effect's 3.75 s and its fade) of the save.
  late=$(awk -v saved="$saved" '
    NR < saved && / at frame [0-9]+/ { frame = $0; sub(/.* at frame /, "", frame); sub(/[^0-9].*/, "", frame) }
    NR < saved && /^Effects: effect [0-9]+ plays / { name = $0; sub(/.* as /, "", name); sub(/, at frame .*/, "", name); live[name] = 1 }
    NR < saved && /^Effects: effect [0-9]+ ends as / { name = $0; sub(/.* ends as /, "", name); sub(/, (stopped|played out), .*/, "", name); delete live[name] }
    NR == saved { at = frame + 0 }
    NR > saved && /^Effects: effect [0-9]+ ends as / {
      name = $0; sub(/.* ends as /, "", name); sub(/, (stopped|played out), .*/, "", name)
      f = $0; sub(/.* at frame /, "", f); sub(/[^0-9].*/, "", f)
      if (!(name in live) || f + 0 > at + 300) print; delete live[name]
    }' "$work/out1")
  [ -z "$late" ] || { echo "run 1: an effect that did not play at the finish, or ended late or twice, after it:"; echo "$late" | head -5; fail=1; }
  others=$(sed -n "$((saved + 1)),$((ended - 1))p" "$work/out1" | grep -vE "^Effects: effect [0-9]+ ends as [^ ,]+, (stopped|played out), at frame [0-9]+, time [0-9.]+$|^Game\.EffectsManager:LateUpdate \(\)$|^Effects: popup [A-Za-z]+ as [A-Za-z]+\(Clone\)-[0-9]+ back at \([-0-9., ]+\), played at frame [0-9]+, back at frame [0-9]+ after saying it was over 1 times$|^Game\.ScenePopup:Update \(\)$|^HUD: coin counter reads [0-9]+, [0-9.]+ in the air, [0-9.]+ in all, at frame [0-9]+$|^Game\.FlyingIconLayer:Update \(\)$|^Game\.HudController:LateUpdate \(\)$|^Character removal: Unit [0-9]+ leaves the floor at [0-9.]+ s$|^Ceremony: \"FLOOR CLEARED\" shows [0-9]+ cells \(.*\), 0 queued$|^Ceremony: [0-9]+ cells spread to .*$|^Sway: [0-9]+ revealed icons of the ceremony$|^Rewards: burst 61 at the opened reward of type [0-9]+, screen point .*$|^Effects: ScreenBurst at screen point .*$|^Reward indicator: the [a-z]+ icon of the type [0-9]+ reward landed at .*$|^HUD: a reward of type [0-9]+ arrived at .*, arrival [0-9]+$|^Tutorial runner: floor cleared routine started$|^Tutorial runner: floor 1 is cleared$|^Game\.TutorialRunner:Update \(\)$|^Game\.CharacterRemoval:Update \(\)$|^System\.Collections\.IEnumerator:MoveNext \(\)$|^ ?$|^\(Filename: .*\)$")
  [ -z "$others" ] || { echo "run 1: the log grew after the floor was finished:"; echo "$others" | head -20; fail=1; }
fi
standing=$(grep "^Fight: the player holds " "$work/out1" | tail -1)
timeout 100 "$player" -batchmode -bundle "$work/bundle" $screen_args -frames 120 -console "fight" > "$work/out2" 2>&1 || { echo "run 2: exit status $?"; fail=1; }
check_run_errors 2
grep -qF "Player save: the primary save is used" "$work/out2" || { echo "run 2: the save was not loaded"; fail=1; }
[ -n "$standing" ] && grep -qxF -- "$standing" "$work/out2" || { echo "run 2 does not hold what run 1 held ($standing)"; fail=1; }
exit $fail
