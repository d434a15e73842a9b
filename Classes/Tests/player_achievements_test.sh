#!/bin/sh
# The achievements reported to the game-service stand-in on a fresh home: the
# preference "orvan.testAchievementRefusals" makes the service refuse its first
# report. Run 1 enters floor 1 and fights it to its end: the second level's
# achievement is refused at one check and reported at a later one, once, under
# its platform id; nothing below its target is reported. Run 2 (a new start)
# reports it once again and nothing else. Run 3 restarts, in the same process, onto
# a copy of that save: the restarted game reports it for its own player once more
# (its longer fight may reach more).
#   player_achievements_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
prefs="$work/home/Library/Preferences"
mkdir -p "$prefs"
cat > "$prefs/org.orvan.towerfloors.json" <<'JSON'
{ "orvan.testAchievementRefusals": { "t": "@", "v": "1" } }
JSON

run_checked 1 -batchmode -bundle "$work/bundle" -frames 900 -console "enter 1" -console "later 80 phase Fight" -console "later 200 defeatall"
got=$(grep -E "^(Achievements|Test game service): .*achievement|^Achievements: " "$work/out1" | tr '\n' '|')
want="Test game service: achievement orvan.achievement.level_2 not taken|Achievements: the service did not take level_2; it is tried again at the next check|Test game service: achievement orvan.achievement.level_2 at 1|Achievements: level_2 reported as orvan.achievement.level_2|"
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }

# The refusal was the first report's only: a new start reports it once more, straight away.
run_checked 2 -batchmode -bundle "$work/bundle" -frames 300 -console "enter 1"
got=$(grep -E "^(Achievements|Test game service): .*achievement|^Achievements: " "$work/out2" | tr '\n' '|')
want="Test game service: achievement orvan.achievement.level_2 at 1|Achievements: level_2 reported as orvan.achievement.level_2|"
[ "$got" = "$want" ] || { echo "run 2: $got"; echo "expected: $want"; fail=1; }

save=$(find "$work/home" -name PlayerSave.json | head -n 1)
[ -n "$save" ] && cp "$save" "$work/level2-save.json" || { echo "no save after run 2"; exit 1; }
run_checked 3 -batchmode -bundle "$work/bundle" -frames 700 -console "enter 1" -console "later 100 restart $work/level2-save.json" -console "enter 1"
split_parts 3 3 4
got=$(grep -E "^(Achievements|Test game service): .*achievement|^Achievements: " "$work/out3" | tr '\n' '|')
[ "$got" = "$want" ] || { echo "run 3, before the restart: $got"; echo "expected: $want"; fail=1; }
# After it the longer fight may reach more; the save's level_2 is reported again, once.
n=$(grep -cxF "Achievements: level_2 reported as orvan.achievement.level_2" "$work/out4")
[ "$n" -eq 1 ] || { echo "run 3, after the restart: level_2 reported $n times"; grep "^Achievements: " "$work/out4"; fail=1; }
exit $fail
