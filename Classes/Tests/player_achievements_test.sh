#!/bin/sh
# The achievements reported to the game-service stand-in on a fresh home: the
# preference "orvan.testAchievementRefusals" makes the service refuse its first
# report. Run 1 enters floor 1 and fights it to its end: the second level's
# achievement is refused at one check and reported at a later one, once, under
# its platform id; nothing below its target is reported. Run 2 (a new start)
# reports it once again and nothing else.
#   player_achievements_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
fresh_home
build_sample_bundle
fail=0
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
exit $fail
