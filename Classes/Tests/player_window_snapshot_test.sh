#!/bin/sh
# A window opened over the fight lowers the music by its snapshot's attenuation, heard in the
# real program's mix: floor 1 fought headless ("fight", "enter 1", its fight phase at 80),
# window 9 opened over it at frame 150 ("menu open 9 47"), "-audio-out" writing the mix.
# The sound mapper answers the fight's start with snapshot 2 and the opening with snapshot 3;
# their names are the log's ("Sounds: snapshot N (NAME)"), their music volumes the mixer's
# (Audio/Main.mixer.json), so the music's amplitude falls by 10^((dB3 - dB2) / 20).
# The floor's tune (Audio/FloorMusic.sound.json) is a loop of half-second notes from the
# sample its fade starts at; each whole note after the snapshot's transition and before the
# fight's first sound is measured by sox ("sinc" narrowed to the note, "stat"'s RMS) against
# the same note one loop earlier, before the window.
#   player_window_snapshot_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
. "$(dirname "$0")/checker_python.sh"
command -v sox > /dev/null 2>&1 || { echo "sox is needed for the mix's levels"; exit 77; }
fresh_home
build_sample_bundle
timeout 250 "$player" -batchmode -bundle "$work/bundle" -frames 400 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 150 menu open 9 47" -audio-out "$work/mix.wav" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { tail -40 "$work/out"; echo "exit status $status"; exit 1; }
if grep -qE "Exception|Assertion failed" "$work/out"; then grep -E "Exception|Assertion failed" "$work/out" | head; exit 1; fi
# The notes to measure: "SAMPLE_BEFORE SAMPLE_AFTER LOW HIGH" a line, and the expected ratio.
"$python" - "$work/out" "$assets" "$work/notes" <<'PY' || exit 1
import json, re, sys
lines = open(sys.argv[1]).read().splitlines()
assets = sys.argv[2]
rate = 48000
music = json.load(open(assets + "/Resources/Audio/FloorMusic.sound.json"))
notes = music["notes"]
mixer = json.load(open(assets + "/Resources/Audio/Main.mixer.json"))
volume = dict((s["name"], s.get("volumes", {}).get("Music", 0.0)) for s in mixer["snapshots"])
def after(pattern, start=0):
    for i in range(start, len(lines)):
        m = re.match(pattern, lines[i])
        if m:
            return i, m
    sys.exit("no line " + pattern)
i_fight, fight = after(r"Sounds: snapshot 2 \((\w+)\) over ")
i_window, window = after(r"Sounds: snapshot 3 \((\w+)\) over ([\d.]+) s$", i_fight)
if not any(l == "Console: menu open 9 47" for l in lines[i_fight:i_window]):
    sys.exit("snapshot 3 came before the window's opening")
# The controller applies the snapshot's room at the same moment and names its sample.
_, room = after(r"Sounds: environment level .* at sample (\d+)$", i_window)
at = int(room.group(1))
_, tune = after(r"Sounds: music 0 fades to \d+ at sample (\d+)$")
_, alone = after(r"Sounds: music \d+ alone at sample (\d+)$")
start, clear = int(tune.group(1)), int(alone.group(1))
first_sound = min([int(m.group(1)) for m in (re.match(r"Sounds: sound \d+ of group \d+ at sample (\d+)", l) for l in lines) if m and int(m.group(1)) > at] or [10**12])
settled = at + int(round(float(window.group(2)) * rate))
step = int(round(notes[0]["duration"] * rate))
period = step * len(notes)
out = []
k = 0
while start + (k + 1) * step <= first_sound:
    a = start + k * step
    if a >= settled and a - period >= clear and a - period + step <= at:
        f = notes[k % len(notes)]["frequency"]
        out.append("%d %d %g %g" % (a - period, a, f - 7, f + 7))
    k += 1
if not out:
    sys.exit("no whole note between the snapshot's end (%d) and the fight's first sound (%d)" % (settled, first_sound))
ratio = 10 ** ((volume[window.group(1)] - volume[fight.group(1)]) / 20.0)
if ratio > 0.9:
    sys.exit("snapshot 3 (%s) does not lower the music below snapshot 2 (%s)" % (window.group(1), fight.group(1)))
open(sys.argv[3], "w").write("%g %s %s\n" % (ratio, window.group(1), fight.group(1)) + "\n".join(out) + "\n")
PY
read -r expect name3 name2 < "$work/notes"
tail -n +2 "$work/notes" | while read -r before after lo hi; do
  rms() { sox "$work/mix.wav" -n remix 1 trim "$1"s 24000s sinc -t 10 "$lo"-"$hi" stat 2>&1 | sed -n 's/^RMS *amplitude: *//p'; }
  b=$(rms "$before") a=$(rms "$after")
  "$python" -c "import sys; b, a, e = map(float, sys.argv[1:4]); r = a / b
print('note %s-%s Hz: %.5f before, %.5f under the window: %.4f, %.4f expected' % (sys.argv[4], sys.argv[5], b, a, r, e))
sys.exit(0 if abs(r - e) <= 0.08 * e else 1)" "$b" "$a" "$expect" "$lo" "$hi" || exit 1
done || { echo "the music under the window is not snapshot 3 ($name3) against snapshot 2 ($name2)"; exit 1; }
