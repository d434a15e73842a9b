#!/bin/sh
# The game's mix while the application is paused, through the real program on the sample
# bundle: once the start has applied snapshot 1 (over 0.05 s; the launch's own become-active
# step comes before it and changes nothing), the shell's resign step pauses the
# application and the audio controller applies snapshot 5 at once; the shell's
# become-active step resumes it and snapshot 1, the one before the pause, comes back over
# 0.3 s. The player loop stands still while paused, so the "audio state" console word reads
# the state before the pause and after the resume. A second run pauses the time scale.
#   player_audio_pause_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
sample_case cipher
cat > "$work/scenario.json" <<'JSON'
{ "events": [ { "after": "Sounds: snapshot 1 (Normal)", "frame": 30, "do": "resignActive" },
              { "after": "Sounds: snapshot 1 (Normal)", "frame": 31, "do": "becomeActive" } ] }
JSON
fail=0
timeout 150 "$player" -batchmode -bundle "$work/bundle" -frames 240 -console "later 20 audio state" -console "later 120 audio state" \
  -scenario "$work/scenario.json" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/out"; echo "exit status $status"; fail=1; }
if grep -qE "Exception|Assertion failed|Script error" "$work/out"; then grep -E "Exception|Assertion failed|Script error" "$work/out" | head; fail=1; fi
got=$(grep -E '^(Audio|Sounds): snapshot|^-> application(WillResign|DidBecome)Active' "$work/out" | sed 's/, [0-9]* sounds playing$//' | sed -n '/^Sounds: snapshot/,$p' | tr '\n' '|')
want="Sounds: snapshot 1 (Normal) over 0.05 s|Audio: snapshot 1|-> applicationWillResignActive()|Sounds: snapshot 5 (Popup)|\
-> applicationDidBecomeActive()|Sounds: snapshot 1 (Normal) over 0.30 s|Audio: snapshot 1|"
[ "$got" = "$want" ] || { echo "snapshot lines: $got"; echo "expected:       $want"; fail=1; }
# The time scale's pause (0.001) slows the game's sounds to it and silences them through the
# mixer's pause pair; back at 1 they run at 1 and 0 dB; "audio state" reads the mixer's values.
timeout 150 "$player" -batchmode -bundle "$work/bundle" -frames 200 -console "later 60 audio state" -console "later 70 timescale pause on" \
  -console "later 100 audio state" -console "later 110 timescale pause off" -console "later 140 audio state" > "$work/out2" 2>&1
status=$?
[ "$status" -eq 0 ] || { tail -30 "$work/out2"; echo "run 2: exit status $status"; fail=1; }
got=$(grep -E '^(Audio|Sounds): pause |^Time scale: pause' "$work/out2" | tr '\n' '|')
want="Audio: pause speed 1, level 0 dB|Time scale: pause on|Sounds: pause speed 0.001, level -80 dB|Audio: pause speed 0.001, level -80 dB|\
Time scale: pause off|Sounds: pause speed 1, level 0 dB|Audio: pause speed 1, level 0 dB|"
[ "$got" = "$want" ] || { echo "run 2 pause lines: $got"; echo "expected:           $want"; fail=1; }
exit $fail
