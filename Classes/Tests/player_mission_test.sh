#!/bin/sh
# A mission in the real program on the sample bundle. "mission event.first_week"
# starts the delivered relative event of that key (a week from now): its two
# goals, stat.kills to 3 for 5 and stat.chests to 1 (0.5 in the records) for 10,
# wait from the event's start, the second for 600 s; a second start and an
# undelivered key change nothing. "completemission unlocks 1" finishes the
# mission's second goal and ends its wait; "tug 0" lets the goal keeper work.
# All of it is saved. A second run starts on that save and enters floor 1; the
# goal keeper starts both mission goals (their waits are over), which keep their
# objectives and targets; the finished stat.chests is at its target, so the same
# floor entry finishes it and pays its 10 gems once: the save holds the gems and the
# goal finished (state 1) with nothing left to pay. A third run on that save enters
# floor 1 again and pays stat.chests nothing more.
#   player_mission_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
sample_case cipher
run() { n=$1 frames=$2; shift 2; run_checked "$n" -batchmode -bundle "$work/bundle" -frames "$frames" "$@"; }
# The missions are followed by the tutorial's lists in the record.
mission() { saved '"missions":{.*' | sed 's/^"missions"://; s/,"completedRoutines":.*$//'; }

run 1 60 -console "mission event.first_week" -console "mission event.first_week" -console "mission event.none" \
  -console "completemission unlocks 1" -console "tug 0" -console "save"
expect 1 "Promotion events: 2 delivered"
start=$(sed -n 's/^Mission: event.first_week started with 2 goals, from \([0-9]*\) to \([0-9]*\)$/\1 \2/p' "$work/out1" | head -n 1)
set -- $start
[ $# -eq 2 ] && [ "$2" -eq $(($1 + 604800)) ] || { echo "run 1: the mission did not start for a week: $start"; fail=1; set -- 0 0; }
t=$1 end=$2
[ "$(count 1 "Mission: event.first_week started")" -eq 1 ] || { echo "run 1: the mission started twice"; fail=1; }
expect 1 "Mission: event.first_week is started already"
expect 1 "Mission: no event is delivered as event.none"
expect 1 "Timed entry: the goal stat.chests is done"
expect 1 "Timed entry: the goal stat.chests has no wait left"
m=$(mission)
want="{\"event.first_week\":{\"key\":\"event.first_week\",\"goals\":{\"goals\":[\
{\"objective\":\"stat.kills\",\"startValue\":0.0,\"target\":3.0,\"done\":false,\"reward\":\"\",\"state\":0,\"completionTime\":$t,\"claimWait\":0,\"claimable\":true,\"flagged\":true,\"rewardAmount\":5.0},\
{\"objective\":\"stat.chests\",\"startValue\":0.0,\"target\":1.0,\"done\":true,\"reward\":\"\",\"state\":0,\"completionTime\":$t,\"claimWait\":0,\"claimable\":true,\"flagged\":true,\"rewardAmount\":10.0}\
],\"completedCount\":0,\"mode\":2},\"start\":$t,\"end\":$end,\"counter\":0,\"number\":2,\"expired\":false,\"viewed\":false}}"
[ "$m" = "$want" ] || { echo "run 1 saved missions: $m"; fail=1; }

gems() { saved '"currencies":{[^}]*}' | sed -n 's/.*"Gems":\([0-9.]*\).*/\1/p'; }
gems1=$(gems)
run 2 2000 -console "enter 1" -console "later 600 save"
expect 2 "Player save: the primary save is used"
expect 2 "Floor entry: floor 1 is in play"
expect 2 "Mission goal: stat.kills to raise by 3 from"
expect 2 "Mission goal: stat.chests to raise by 1 from"
m=$(mission)
case "$m" in
  *'"objective":"stat.kills","startValue":'*',"target":3.0,"done":false,"reward":"","state":0,"completionTime":'$t',"claimWait":0,"claimable":false,"flagged":false,"rewardAmount":5.0}'*) ;;
  *) echo "run 2 saved missions: $m"; fail=1 ;;
esac
case "$m" in
  *'"objective":"stat.chests","startValue":'*',"target":1.0,"done":true,"reward":"","state":1,"completionTime":'$t',"claimWait":0,"claimable":false,"flagged":false,"rewardAmount":0.0}'*) ;;
  *) echo "run 2 saved missions: $m"; fail=1 ;;
esac
case "$m" in *'"completedCount":1,"mode":2'*) ;; *) echo "run 2: the mission does not count its finished goal: $m"; fail=1 ;; esac
[ "$(count 2 "Mission goal: stat.chests of event.first_week is reached and pays its reward 10 of currency 2")" -eq 1 ] || { echo "run 2: stat.chests was not paid once"; fail=1; }
gems2=$(gems)
diff() { awk -v a="$1" -v b="$2" 'BEGIN { print b - a }'; }
# The gems a run's floor rewards paid (a floor finished within the run), beside the mission's.
floor_gems() { sed -n 's/^Floor reward: floor [0-9]* pays .* \([0-9]*\) Gems; .*/\1/p' "$work/out$1" | awk '{ n += $1 } END { print n + 0 }'; }
[ -n "$gems1" ] && [ -n "$gems2" ] && [ "$(diff "$gems1" "$gems2")" = $((10 + $(floor_gems 2))) ] || { echo "run 2: the gems went from $gems1 to $gems2, 10 more expected"; fail=1; }

run 3 2000 -console "enter 1" -console "later 600 save"
expect 3 "Floor entry: floor 1 is in play"
[ "$(count 3 "Mission goal: stat.chests of event.first_week is reached")" -eq 0 ] || { echo "run 3: the paid goal was finished again after the save was loaded"; fail=1; }
m3=$(mission)
case "$m3" in *'"objective":"stat.chests",'*'"state":1,'*'"rewardAmount":0.0}'*) ;; *) echo "run 3 saved missions: $m3"; fail=1 ;; esac
# stat.kills may reach its target on this entry (the kills of run 2): then it, and only it, pays its 5.
paid3=$(count 3 "Mission goal: stat.kills of event.first_week is reached and pays its reward 5 of currency 2")
gems3=$(gems)
[ -n "$gems3" ] && [ "$(diff "$gems2" "$gems3")" = $((5 * paid3 + $(floor_gems 3))) ] || { echo "run 3: the gems went from $gems2 to $gems3 with $paid3 payments of 5 and $(floor_gems 3) of floor rewards"; fail=1; }
exit $fail
