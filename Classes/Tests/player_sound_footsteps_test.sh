#!/bin/sh
# The hero's footsteps through the real program: floor 1 fought headless ("fight",
# "enter 1", its fight phase at 80), slow motion from 900 to 1100 ("timescale slow"),
# "-audio-out" writing the mix. The steps are not logged (too frequent): they are
# found in the mix alone, each clip made again by sox from its description and
# matched by normalised cross-correlation in its own narrow band:
#   - each step pair is the first step (group 1) then the second (group 2) 0.28 s
#     (13440 frames) later, within a mixing block (the first starts with the next
#     block, the second at its delay); a new pair only once both have ended (each
#     clip 0.12 s long, within a block);
#   - pairs before and after the slow motion, none from the first lowered time scale
#     to its return (the samples at which the audio controller logs the steps' hold).
#   player_sound_footsteps_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
. "$(dirname "$0")/checker_python.sh"
# The sound data as the cases read it (soundtables.py beside this script).
"$python" -c "import numpy" > /dev/null 2>&1 || { echo "numpy is needed for the mix checks"; exit 77; }
command -v sox > /dev/null 2>&1 || { echo "sox is needed to make the reference clips"; exit 77; }
fresh_home
build_sample_bundle
fail=0
run_checked 1 -batchmode -bundle "$work/bundle" -frames 1600 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 900 timescale slow on" -console "later 1100 timescale slow off" -audio-out "$work/mix.wav"
[ "$fail" -eq 0 ] || exit 1
for name in FootstepLeft FootstepRight; do
  "$python" - "$assets/Resources/Audio/$name.sound.json" "$work/$name.args" <<'PY' || exit 1
import json, sys
d = json.load(open(sys.argv[1]))
env = d.get("envelope", {})
open(sys.argv[2], "w").write("%g %s %g %g %g %g\n" % (d["duration"], d.get("waveform", "sine"), d["frequency"], d.get("amplitude", 1),
                                                     env.get("attack", 0), env.get("release", 0)))
PY
  read -r dur wave freq amp att rel < "$work/$name.args"
  sox -n -r 48000 -c 1 -e floating-point -b 32 "$work/$name.wav" synth "$dur" "$wave" "$freq" vol "$amp" fade t "$att" "$dur" "$rel" || { echo "sox failed for $name"; exit 1; }
done
"$python" - "$work" "$assets" <<'PY' || exit 1
import json, re, sys
import numpy as np
work = sys.argv[1]
rate = 48000
lines = open(work + "/out1").read().splitlines()
import soundtables
table = soundtables.load(sys.argv[2])
clip_of = {s["id"]: s["clip"].split("/")[-1].replace(".sound", "") for s in table["sounds"]}
group_sounds = {g["id"]: g["sounds"] for g in table["groups"]}
if group_sounds.get(1) != [1101] or group_sounds.get(2) != [1102]:
    sys.exit("groups 1 and 2 are not the two steps: %s %s" % (group_sounds.get(1), group_sounds.get(2)))

def read_wav(path):
    data = open(path, "rb").read()
    at = data.find(b"data")
    return np.frombuffer(data[at + 8:at + 8 + int.from_bytes(data[at + 4:at + 8], "little")], dtype="<f4")

def band(x, lo_hz, hi_hz):
    spectrum = np.fft.rfft(x)
    hz = np.fft.rfftfreq(len(x), 1.0 / rate)
    spectrum[(hz < lo_hz) | (hz > hi_hz)] = 0
    return np.fft.irfft(spectrum, len(x))

mix = read_wav(work + "/mix.wav").reshape(-1, 2)[:, 0].astype(np.float64)
length = int(round(0.12 * rate))

def onsets(sound):
    name = clip_of[sound]
    freq = float(open("%s/%s.args" % (work, name)).read().split()[2])
    # Narrow: the fight's square-wave hit and saw-wave death ring with harmonics (880 x 3,
    # 110 x n) that the steps' tones sit between.
    lo, hi = 0.98 * freq, 1.02 * freq
    ref = band(read_wav("%s/%s.wav" % (work, name)).astype(np.float64), lo, hi)
    signal = band(mix, lo, hi)
    n = len(signal) + len(ref)
    size = 1 << int(np.ceil(np.log2(n)))
    corr = np.fft.irfft(np.fft.rfft(signal, size) * np.conj(np.fft.rfft(ref, size)), size)[:len(signal) - len(ref) + 1]
    energy = np.concatenate(([0.0], np.cumsum(signal * signal)))
    window = np.sqrt(np.maximum(energy[len(ref):] - energy[:-len(ref)], 0))
    score = corr / (np.maximum(window, 1e-9) * np.linalg.norm(ref))
    # Where a step stands well above silence: the best match in each run above 0.9.
    found = []
    loud = np.flatnonzero((score > 0.9) & (window > 0.2 * np.linalg.norm(ref)))
    k = 0
    while k < len(loud):
        j = k
        while j + 1 < len(loud) and loud[j + 1] - loud[j] < length // 2:
            j += 1
        run = loud[k:j + 1]
        found.append(int(run[np.argmax(score[run])]))
        k = j + 1
    return found

firsts, seconds = onsets(1101), onsets(1102)
if len(firsts) < 6:
    sys.exit("only %d first steps in the mix" % len(firsts))
pairs = []
# A first step whose second would end after the mix has no second to find.
firsts = [f for f in firsts if f + 13440 + 800 + length <= len(mix)]
for f in firsts:
    near = [s for s in seconds if abs(s - f - 13440) <= 800]
    if len(near) != 1:
        sys.exit("the first step at sample %d: %d second steps 13440 frames later (seconds near: %s)" %
                 (f, len(near), [s - f for s in seconds if 0 < s - f < 20000]))
    pairs.append((f, near[0]))
if len(seconds) != len(pairs):
    sys.exit("%d second steps, %d pairs" % (len(seconds), len(pairs)))
for (f, s), (g, _) in zip(pairs, pairs[1:]):
    if g < s + length - 800:
        sys.exit("the pair at sample %d started while the one before still played (its end at %d)" % (g, s + length))

# The slow motion on the audio clock: the controller logs the steps' hold as it comes and goes.
holds = [(m.group(1), int(m.group(2))) for m in (re.match(r"Sounds: the hero's steps (wait for the time scale|may sound again) from sample (\d+)$", l)
                                                for l in lines) if m]
if [h[0] for h in holds] != ["wait for the time scale", "may sound again"]:
    sys.exit("the steps' holds: %s" % holds)
slow_from, slow_to = holds[0][1], holds[1][1]
if not any(re.match(r"Fight: event 71, the time scale is 0", l) for l in lines):
    sys.exit("the slow motion did not lower the time scale")
# A pair's first step starts with the block after its frame.
inside = [f for f, _ in pairs if slow_from + 800 < f < slow_to]
before = [f for f, _ in pairs if f <= slow_from + 800]
after = [f for f, _ in pairs if f >= slow_to]
if inside:
    sys.exit("steps at samples %s while the time scale was below 1 (%d to %d)" % (inside, slow_from, slow_to))
if len(before) < 3 or len(after) < 3:
    sys.exit("%d step pairs before the slow motion and %d after" % (len(before), len(after)))
print("%d step pairs in the mix (%d before the slow motion, %d after), none from sample %d to %d" %
      (len(pairs), len(before), len(after), slow_from, slow_to))
PY
