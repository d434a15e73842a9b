#!/bin/sh
# The floor's fight sounds in the real program: "fight" logs the fight's events,
# "enter 1" and "phase Fight" start the fight, "-audio-out" writes the headless mix.
# Every hit (event 16) and defeat (event 13) plays its sound as a one-shot and logs
# the audio sample it starts at. The game's other sounds log their start the same
# way ("Sounds: sound N of group G at sample S"), so the mix is silent up to the
# first of them all; the hit sound is a square wave at amplitude 0.6 with a
# 2 ms attack from 0, so each sound's first sample is 0 and the next is not, and
# within its first 10 ms it reaches at least 0.6 x sqrt(1/2) x 4/5 of the pan law's
# centre (the attack's end). An onset with no sound in the block before it must
# begin exactly at its logged sample. 900 refreshes are 900 x 800 frames.
# The groups' plays are their shuffle bags' draws, replayed here from the seed.
# The music is switched off in the placed save (MusicEnabled false), so only the
# one-shots and the floor's ambience (a 55 Hz loop, fitted and taken off around each onset; its
# 16-bit samples leave less than 1e-4) sound.
# A second run with both sounds at half their amplitude replays the fight: the two mixes
# differ by exactly half of each sound (made again by sox) at its logged sample.
#   player_fight_sounds_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
need_data_builder
need_cipher
. "$(dirname "$0")/checker_python.sh"
# The sound data as the cases read it (soundtables.py beside this script).
"$python" -c "import numpy" > /dev/null 2>&1 || { echo "numpy is needed for the mix checks"; exit 77; }
fresh_home
# The sounds are judged dry: the reverb's tail would blur their edges.
build_dry_sample_bundle
make_save_folder
"$python" -c "import json, sys; d = json.load(open(sys.argv[1])); d['MusicEnabled'] = False; print(json.dumps(d))" \
  "$assets/Resources/Config/PlayerTemplate.json" | put_save
timeout 250 "$player" -batchmode -bundle "$work/bundle" -frames 900 -console "fight" -console "enter 1" -console "later 40 phase Fight" \
  -audio-out "$work/mix.wav" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/out"; echo "exit status $status"; exit 1; }
grep -qF "Player save: the primary save is used" "$work/out" || { echo "the run did not start on the placed save"; exit 1; }
hits=$(grep -c "^Fight: event 16, " "$work/out")
deaths=$(grep -c "^Fight: event 13, " "$work/out")
[ "$hits" -gt 0 ] || { echo "no hit landed"; exit 1; }
[ "$(grep -c '^Fight sounds: hit sound at sample ' "$work/out")" -eq "$hits" ] || { echo "not one hit sound per event 16 ($hits)"; exit 1; }
[ "$(grep -c '^Fight sounds: death sound at sample ' "$work/out")" -eq "$deaths" ] || { echo "not one death sound per event 13 ($deaths)"; exit 1; }
"$python" - "$work/mix.wav" "$work/out" <<'PY' || exit 1
import re, sys
import numpy as np
data = open(sys.argv[1], "rb").read()
mix = np.frombuffer(data[44:], dtype="<f4").reshape(-1, 2)
if len(mix) != 900 * 800:
    sys.exit("%d frames, expected %d" % (len(mix), 900 * 800))
onsets = []
for line in open(sys.argv[2]):
    m = re.match(r"Fight sounds: (hit|death) sound at sample (\d+)$", line.strip())
    if m:
        onsets.append((m.group(1), int(m.group(2))))
others = [int(m.group(1)) for m in (re.match(r"Sounds: (?:sound \d+ of group \d+|ambience 0 fades to \d+) at sample (\d+)", l.strip()) for l in open(sys.argv[2])) if m]
first = min([s for _, s in onsets] + others)
if np.abs(mix[:first]).max() != 0:
    sys.exit("sound before the first logged one, at frame %d" % int(np.argmax(np.abs(mix[:first, 0]) > 0)))
# The floor's ambience, once faded in, is a steady 55 Hz sine under the one-shots: fitted over the
# block before an onset and taken off that block and the onset's first 10 ms.
alone = [int(m.group(1)) for m in (re.match(r"Sounds: ambience \d+ alone at sample (\d+)$", l.strip()) for l in open(sys.argv[2])) if m]
def without_ambience(lo, hi, s):
    x = mix[lo:hi, 0].astype(np.float64)
    if not alone or lo < alone[0]:
        return x
    t = np.arange(lo, hi) * 2 * np.pi * 55 / 48000
    basis = np.stack([np.sin(t), np.cos(t)], axis=1)
    fit = np.linalg.lstsq(basis[:s - lo], x[:s - lo], rcond=None)[0]
    return x - basis @ fit
floor = 0.6 * np.sqrt(0.5) * 0.8
exact = 0
for what, s in onsets:
    if s + 480 > len(mix):
        continue
    x = without_ambience(s - 800, s + 480, s)
    peak = np.abs(x[800:]).max()
    if peak < floor:
        sys.exit("%s at sample %d: peak %.4f in its first 10 ms, expected at least %.4f" % (what, s, peak, floor))
    if np.abs(x[:800]).max() < 1e-4:
        start = s - 800 + int(np.argmax(np.abs(x) > 1e-4))
        if start != s + 1:
            sys.exit("%s logged at sample %d starts at %d" % (what, s, start - 1))
        exact += 1
if exact == 0:
    sys.exit("no onset stood apart to check its start")
PY
# The hero's swings (group 7, three sounds) come from the group's shuffle bag: the
# controller seeds the bags' generator with the first draw of its own stream (a
# Mersenne twister seeded 98), each group's bag shuffles its list once, and each
# play draws the next id. The whole sequence is derived here from the groups data.
"$python" - "$assets" "$work/out" <<'PY' || exit 1
import json, re, sys
class Twister:
    def __init__(self, seed):
        self.mt = [seed & 0xffffffff]
        for i in range(1, 624):
            self.mt.append((1812433253 * (self.mt[-1] ^ (self.mt[-1] >> 30)) + i) & 0xffffffff)
        self.i = 624
    def next(self):
        if self.i >= 624:
            for k in range(624):
                y = (self.mt[k] & 0x80000000) | (self.mt[(k + 1) % 624] & 0x7fffffff)
                self.mt[k] = self.mt[(k + 397) % 624] ^ (y >> 1) ^ (0x9908b0df if y & 1 else 0)
            self.i = 0
        y = self.mt[self.i]; self.i += 1
        y ^= y >> 11; y ^= (y << 7) & 0x9d2c5680; y ^= (y << 15) & 0xefc60000; y ^= y >> 18
        return y
shared = Twister(Twister(98).next())
def shuffle(items):
    n = len(items)
    if n < 3:
        return
    first = items[0]
    for i in range(n):
        r = (shared.next() * (n - i)) >> 32
        items[i], items[i + r] = items[i + r], items[i]
    if items[0] == first:
        items[0], items[-1] = items[-1], items[0]
import soundtables
table = soundtables.load(sys.argv[1])
bags = {}
for g in table["groups"]:
    bags[g["id"]] = [list(g["sounds"]), 0]
    shuffle(bags[g["id"]][0])
assert [g["sounds"] for g in table["groups"] if g["id"] == 7] == [[7001, 7002, 7003]], "group 7 is not the three swings"
played = [(int(m.group(1)), int(m.group(2))) for m in (re.match(r"Sounds: sound (\d+) of group (\d+) at sample", l.strip()) for l in open(sys.argv[2])) if m]
want = []
for sound, group in played:
    if group not in bags:
        continue
    items, pos = bags[group]
    pos += 1
    if pos >= len(items):
        shuffle(items)
        pos = 0
    bags[group][1] = pos
    want.append((items[pos], group))
got = [p for p in played if p[1] in bags]
swings = [s for s, g in got if g == 7]
if len(swings) < 6:
    sys.exit("only %d swings played" % len(swings))
if got != want:
    sys.exit("the groups' plays are not the bags' draws:\n got  %s\n want %s" % (got, want))
if len(set(swings[2:5])) != 3:
    sys.exit("the second cycle of swings is not all three sounds: %s" % swings[2:5])
print("the bags' draws: %d swings %s" % (len(swings), swings))
PY
# The same run again with the hit and death sounds at half their amplitude: the run replays
# exactly, so the two mixes differ by half of every fight sound, each starting at the sample its
# line logged. The clips are made again by sox from their descriptions; the difference must
# equal their sum (x the pan law's centre) within the 16-bit clips' rounding, everywhere: a sound
# missing, doubled or a sample late shows, whatever else sounds with it.
command -v sox > /dev/null 2>&1 || { echo "sox is needed to make the reference clips"; exit 77; }
mkdir -p "$work/half/home" && cp -R "$assets" "$work/half/assets" || exit 2
strip_reverb "$work/half/assets"
"$python" - "$work/half/assets/Resources/Audio" "$work/half" <<'PY' || exit 2
import json, sys
for name in ("Hit", "Death"):
    path = "%s/%s.sound.json" % (sys.argv[1], name)
    d = json.load(open(path))
    env = d.get("envelope", {})
    open("%s/%s.args" % (sys.argv[2], name), "w").write("%g %s %g %g %g %g\n" % (
        d["duration"], d["waveform"], d["frequency"], d["amplitude"], env.get("attack", 0), env.get("release", 0)))
    d["amplitude"] = d["amplitude"] / 2
    json.dump(d, open(path, "w"))
PY
for name in Hit Death; do
  read -r dur wave freq amp att rel < "$work/half/$name.args"
  sox -n -r 48000 -c 1 -e floating-point -b 32 "$work/half/$name.wav" synth "$dur" "$wave" "$freq" vol "$amp" fade t "$att" "$dur" "$rel" ||
    { echo "sox failed for $name"; exit 1; }
done
"$databuild" --assets "$work/half/assets" --out "$work/half/bundle" > "$work/half/build.log" 2>&1 ||
  { cat "$work/half/build.log"; echo "the data builder failed (half sounds)"; exit 1; }
ORVAN_HOME="$work/half/home"; export ORVAN_HOME
timeout 100 "$player" -batchmode -bundle "$work/half/bundle" -frames 30 > "$work/half/out0" 2>&1
stored=$(find "$work/half/home" -name GameConfig.json | head -n 1)
[ -n "$stored" ] || { echo "no persistent folder under the half run's home"; exit 1; }
folder=$(dirname "$stored")
"$python" -c "import json, sys; d = json.load(open(sys.argv[1])); d['MusicEnabled'] = False; print(json.dumps(d))" \
  "$assets/Resources/Config/PlayerTemplate.json" | put_save
timeout 250 "$player" -batchmode -bundle "$work/half/bundle" -frames 900 -console "fight" -console "enter 1" -console "later 40 phase Fight" \
  -audio-out "$work/half/mix.wav" > "$work/half/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/half/out"; echo "exit status $status (half sounds)"; exit 1; }
"$python" - "$work" "$work/half" <<'PY' || exit 1
import re, sys
import numpy as np
def read_wav(path):
    data = open(path, "rb").read()
    at = data.find(b"data")
    return np.frombuffer(data[at + 8:at + 8 + int.from_bytes(data[at + 4:at + 8], "little")], dtype="<f4").astype(np.float64)
def fight_lines(path):
    return [l.strip() for l in open(path) if l.startswith("Fight") or l.startswith("Sounds: ")]
full, half = fight_lines(sys.argv[1] + "/out"), fight_lines(sys.argv[2] + "/out")
if full != half:
    sys.exit("the run with half-loud fight sounds did not replay the fight")
diff = read_wav(sys.argv[1] + "/mix.wav").reshape(-1, 2) - read_wav(sys.argv[2] + "/mix.wav").reshape(-1, 2)
clips = {"hit": read_wav(sys.argv[2] + "/Hit.wav"), "death": read_wav(sys.argv[2] + "/Death.wav")}
model = np.zeros(len(diff))
onsets = [(m.group(1), int(m.group(2))) for m in (re.match(r"Fight sounds: (hit|death) sound at sample (\d+)$", l) for l in full) if m]
for what, s in onsets:
    clip = clips[what][:max(0, len(model) - s)]
    model[s:s + len(clip)] += 0.5 * np.sqrt(0.5) * clip
for side in (0, 1):
    worst = np.abs(diff[:, side] - model)
    if worst.max() > 1e-4:
        sys.exit("side %d: the mixes differ from half the logged fight sounds by %.6f at sample %d" % (side, worst.max(), int(np.argmax(worst))))
print("half-loud fight sounds: the mixes differ by the %d logged sounds, each at its sample" % len(onsets))
PY
ORVAN_HOME="$work/home"; export ORVAN_HOME
# The same run with m_DisableAudio: the fight goes on without the kit, "-audio-out" holds
# silence as long as the mix would be, and neither the mixer nor the game's sound settings
# call the switched-off audio a fault.
mkdir -p "$work/off" && cp -R "$assets" "$work/off/assets" || exit 2
"$python" - "$work/off/assets/ProjectSettings/GlobalGameManagers.json" <<'PY' || exit 2
import json, sys
managers = json.load(open(sys.argv[1]))
managers["AudioManager"] = {"m_DisableAudio": True}
json.dump(managers, open(sys.argv[1], "w"), indent=1)
PY
"$databuild" --assets "$work/off/assets" --out "$work/off/bundle" > "$work/off/build.log" 2>&1 ||
  { cat "$work/off/build.log"; echo "the data builder failed (audio off)"; exit 1; }
timeout 250 "$player" -batchmode -bundle "$work/off/bundle" -frames 900 -console "fight" -console "enter 1" -console "later 40 phase Fight" \
  -audio-out "$work/off/mix.wav" > "$work/off/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/off/out"; echo "exit status $status (audio off)"; exit 1; }
[ "$(grep -c "^Fight: event 16, " "$work/off/out")" -gt 0 ] || { echo "no hit landed (audio off)"; exit 1; }
! grep -q "^Audio: mixed " "$work/off/out" || { echo "audio off, yet the kit mixed"; exit 1; }
"$python" - "$work/off/mix.wav" <<'PY' || exit 1
import struct, sys
import numpy as np
data = open(sys.argv[1], "rb").read()
if data[:4] != b"RIFF" or data[8:16] != b"WAVEfmt " or data[36:40] != b"data":
    sys.exit("audio off: the file is no WAV")
fmt, channels, rate = struct.unpack("<HHI", data[20:28])
riff, size = struct.unpack("<I", data[4:8])[0], struct.unpack("<I", data[40:44])[0]
if (fmt, channels, rate) != (3, 2, 48000) or size != len(data) - 44 or riff != len(data) - 8:
    sys.exit("audio off: header %s, sizes %d/%d for %d bytes" % ((fmt, channels, rate), riff, size, len(data)))
mix = np.frombuffer(data[44:], dtype="<f4").reshape(-1, 2)
if len(mix) != 900 * 800:
    sys.exit("audio off: %d frames, expected %d" % (len(mix), 900 * 800))
if np.abs(mix).max() != 0:
    sys.exit("audio off: the file is not silent")
PY
if grep -E "Mixer is not initialized|Exposed name does not exist|exposes no|Snapshot name does not exist" "$work/off/out"; then
  echo "switched-off audio was logged as a fault"; exit 1
fi
if grep -i "error" "$work/off/out" | grep -iv "GL_KHR_no_error" | grep -i "audio\|sound\|kit\|mixer"; then
  echo "an audio error was logged (audio off)"; exit 1
fi
echo "fight sounds: $hits hit and $deaths death sounds, each where it was logged; silence and no fault with audio off"
