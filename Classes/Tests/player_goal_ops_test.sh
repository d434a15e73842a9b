#!/bin/sh
# The goal words in the real program on the sample bundle. The start-up gives
# the player's own goal list its three slots; "tug 0" and "tug 1" give goals 0
# and 1 the balance's fixed first objective (stat.kills, 5 above the value now)
# with the daily reward table's coins.small; "startmission 0" starts goal 0's
# claim wait (the balance's 21600 s) and flags it; "completemission 1" marks goal
# 1 done without a wait. All of it is saved. A second run starts on that save,
# enters floor 1, and the goal keeper gives the goal still without an objective
# (goal 2) its objective at the floor entry, while the waiting goal 0 keeps its
# start and wait. A third run on that save, goal 0's wait made over in it, enters
# floor 1: the keeper pays the goal's reward (coins.small) once, gives
# it its next objective and the save holds both; a fourth run on that save enters
# floor 1 again and pays nothing more.
#   player_goal_ops_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
sample_case cipher
run() { n=$1 frames=$2; shift 2; run_checked "$n" -batchmode -bundle "$work/bundle" -frames "$frames" "$@"; }
# The player's own goal list: the record's first (the missions' lists come after it).
goal() { saved '"goals":{"goals":\[[^]]*\],"completedCount"' | head -n 1 | sed 's/},{/}\n{/g' | sed -n "$(($1 + 1))p" | sed 's/^"goals":{"goals":\[//; s/\],"completedCount"$//'; }

run 1 60 -console "tug 0" -console "tug 1" -console "startmission 0" -console "completemission 1" -console "save"
[ "$(count 1 "Daily goal: stat.kills to raise by 5 from 0, reward coins.small")" -eq 2 ] || { echo "run 1: not two goals refreshed"; fail=1; }
expect 1 "Timed entry: the goal stat.kills is done"
started=$(sed -n 's/^Timed entry: the goal stat.kills started at \([0-9]*\), claimable after 21600 s$/\1/p' "$work/out1" | head -n 1)
[ -n "$started" ] || { echo "run 1: no goal started its wait"; fail=1; }
g0=$(goal 0) g1=$(goal 1) g2=$(goal 2)
[ "$g0" = "{\"objective\":\"stat.kills\",\"startValue\":0.0,\"target\":5.0,\"done\":false,\"reward\":\"coins.small\",\"state\":0,\"completionTime\":$started,\"claimWait\":21600,\"claimable\":true,\"flagged\":true,\"rewardAmount\":0.0}" ] ||
  { echo "run 1 saved goal 0: $g0"; fail=1; }
[ "$g1" = '{"objective":"stat.kills","startValue":0.0,"target":5.0,"done":true,"reward":"coins.small","state":0,"completionTime":0,"claimWait":0,"claimable":false,"flagged":false,"rewardAmount":0.0}' ] ||
  { echo "run 1 saved goal 1: $g1"; fail=1; }
[ "$g2" = '{"objective":"","startValue":0.0,"target":0.0,"done":false,"reward":"","state":0,"completionTime":0,"claimWait":0,"claimable":false,"flagged":false,"rewardAmount":0.0}' ] ||
  { echo "run 1 saved goal 2: $g2"; fail=1; }
flag=$(saved '"goalFlag":[a-z]*')
[ "$flag" = '"goalFlag":true' ] || { echo "run 1 saved $flag"; fail=1; }

run 2 2000 -console "enter 1" -console "later 600 save"
expect 2 "Player save: the primary save is used"
expect 2 "Floor entry: floor 1 is in play"
[ "$(count 2 "Daily goal: stat.kills to raise by 5 from 0, reward coins.small")" -eq 1 ] || { echo "run 2: not one goal refreshed at the floor entry"; fail=1; }
[ "$(goal 0)" = "$g0" ] || { echo "run 2 saved goal 0: $(goal 0)"; fail=1; }
g2=$(goal 2)
[ "$g2" = '{"objective":"stat.kills","startValue":0.0,"target":5.0,"done":false,"reward":"coins.small","state":0,"completionTime":0,"claimWait":0,"claimable":false,"flagged":false,"rewardAmount":0.0}' ] ||
  { echo "run 2 saved goal 2: $g2"; fail=1; }

# Goal 0's wait made over in the save (started long ago), then floor 1 entered.
find_save_folder
decrypt > "$work/goals2.json"
sed "s/\"completionTime\":$started,/\"completionTime\":1000,/" "$work/goals2.json" | put_save
run 3 2000 -console "enter 1" -console "later 600 save"
expect 3 "Floor entry: floor 1 is in play"
[ "$(count 3 "Daily goal: stat.kills pays its reward coins.small")" -eq 1 ] || { echo "run 3: the goal whose wait ended was not paid once"; fail=1; }
g0=$(goal 0)
case "$g0" in
  *'"claimable":false'*) ;;
  *) echo "run 3 saved goal 0: $g0"; fail=1 ;;
esac

run 4 2000 -console "enter 1" -console "later 600 save"
expect 4 "Floor entry: floor 1 is in play"
[ "$(count 4 "pays its reward")" -eq 0 ] || { echo "run 4: a paid goal was paid again after the save was loaded"; fail=1; }
exit $fail
