#!/bin/sh
# The fight heard through the real program: "fight" logs every hero attack (event 17)
# with the audio clock's sample at that frame, and au88's fight sounds log each
# defeat's (event 13) sample; "-audio-out" writes the headless mix. The clips are
# made again, independently of the game, by sox from their descriptions
# (Audio/*.sound.json), and found in the mix by normalised cross-correlation in numpy:
#   - the hero's swing (sound group 7: three clips drawn from its shuffle bag, each at a
#     pitch of 0.95..1.05) starts within one mixing block (800 frames) of every event-17
#     frame, and is the clip and pitch the game logged for it ("Sounds: sound N of group 7
#     at sample S, pitch P");
#   - an enemy's death sound (its model's death group, pitch 1) starts within one
#     block of every enemy's defeat, unless two already play (the group's cap).
# Mix and clips are narrowed to the clip's band first, so the other sounds, each at
# a frequency of its own, do not hide it.
# Also: every hero attack fires the hero model's Attack trigger through its rules; the same fight in a
# window under Xvfb logs each hero attack's trigger and swing.
#   player_combat_sounds_test.sh PLAYER WORKDIR DATABUILD ASSETS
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
timeout 250 "$player" -batchmode -bundle "$work/bundle" -frames 900 -console "fight" -console "triggers" -console "enter 1" -console "later 80 phase Fight" \
  -audio-out "$work/mix.wav" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/out"; echo "exit status $status"; exit 1; }
if grep -qE "Exception|Assertion failed|^Sounds: .*(no clip|refused)" "$work/out"; then grep -E "Exception|Assertion failed|^Sounds: .*(no clip|refused)" "$work/out" | head; exit 1; fi
# The hero's model turns each of its attacks into its animators' Attack trigger (its
# combat feedback rule for event 17), in the frame of the attack.
"$python" - "$work/out" <<'PY' || exit 1
import re, sys
pending = 0
attacks = fired = 0
for line in open(sys.argv[1]).read().splitlines():
    if re.match(r"Fight: event 17, Hero \d+ attacks ", line):
        if pending:
            sys.exit("an attack of the hero fired no Attack trigger before its next one")
        pending, attacks = 1, attacks + 1
    elif re.match(r"Combat views: View knight Hero \d+ fires Attack$", line):
        pending, fired = 0, fired + 1
if attacks == 0 or fired != attacks:
    sys.exit("%d hero attacks, %d Attack triggers" % (attacks, fired))
PY
# The reference clips: the description's waveform, frequency, length, amplitude and linear fades.
for name in HeroSwing HeroSwingLow HeroSwingHigh EnemyDeath; do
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
"$python" - "$work/mix.wav" "$work/out" "$work" "$work/EnemyDeath.wav" "$assets" <<'PY' || exit 1
import json, re, sys
import numpy as np

def read_wav(path):
    data = open(path, "rb").read()
    at = data.find(b"data")
    return np.frombuffer(data[at + 8:at + 8 + int.from_bytes(data[at + 4:at + 8], "little")], dtype="<f4")

mix = read_wav(sys.argv[1]).reshape(-1, 2)[:, 0].astype(np.float64)
death = read_wav(sys.argv[4]).astype(np.float64)
lines = open(sys.argv[2]).read().splitlines()
block = 800

def at_pitch(clip, pitch):
    # The mixer's linear resampling: the n-th output frame reads the clip at n x pitch.
    pos = np.arange(0, len(clip) - 1, pitch)
    return np.interp(pos, np.arange(len(clip)), clip)

def band(x, lo_hz, hi_hz):
    # Only the clip's own band: the other sounds (each at its own frequency) drop out.
    spectrum = np.fft.rfft(x)
    hz = np.fft.rfftfreq(len(x), 1.0 / 48000)
    spectrum[(hz < lo_hz) | (hz > hi_hz)] = 0
    return np.fft.irfft(spectrum, len(x))

def best_onset(ref, centre, signal):
    lo, hi = centre - 2 * block, centre + 2 * block
    if lo < 0 or hi + len(ref) > len(signal):
        return None
    seg = signal[lo:hi + len(ref)]
    corr = np.correlate(seg, ref, mode="valid")
    energy = np.sqrt(np.convolve(seg * seg, np.ones(len(ref)), mode="valid"))
    score = corr / (np.maximum(energy, 1e-12) * np.linalg.norm(ref))
    k = int(np.argmax(score))
    return lo + k, float(score[k])

attacks = [int(m.group(1)) for m in (re.match(r"Fight: event 17, Hero \d+ attacks .* at audio sample (\d+)$", l) for l in lines) if m]
if not attacks:
    sys.exit("no hero attack was logged")
# Group 7's clips, by the groups data and the sounds' prefabs, each with its own frequency band.
import soundtables
table = soundtables.load(sys.argv[5])
clips = {s["id"]: s["clip"].split("/")[-1].replace(".sound", "") for s in table["sounds"]}
group7 = [g["sounds"] for g in table["groups"] if g["id"] == 7][0]
swing_clip, swing_band, swing_mix = {}, {}, {}
for sound in group7:
    name = clips[sound]
    freq = float(open("%s/%s.args" % (sys.argv[3], name)).read().split()[2])
    swing_clip[sound] = read_wav("%s/%s.wav" % (sys.argv[3], name)).astype(np.float64)
    swing_band[sound] = (0.9 * freq, 1.1 * freq)
    swing_mix[sound] = band(mix, *swing_band[sound])
plays = [(int(m.group(1)), int(m.group(2)), float(m.group(3))) for m in
         (re.match(r"Sounds: sound (\d+) of group 7 at sample (\d+), pitch ([0-9.]+)$", l) for l in lines) if m]
heard = 0
kinds = set()
for s in attacks:
    near = [p for p in plays if abs(p[1] - s) <= block]
    if len(near) != 1:
        sys.exit("the attack at sample %d: %d swings logged within a block of it" % (s, len(near)))
    sound, _, pitch = near[0]
    if not 0.95 <= pitch <= 1.05:
        sys.exit("the swing of the attack at sample %d: pitch %.4f" % (s, pitch))
    ref = band(at_pitch(swing_clip[sound], pitch), *swing_band[sound])
    found = best_onset(ref, s, swing_mix[sound])
    if found is None:
        continue
    onset, score = found
    if score < 0.9 or abs(onset - s) > block:
        sys.exit("the swing (sound %d) of the attack at sample %d: best match %.3f at sample %d" % (sound, s, score, onset))
    heard += 1
    kinds.add(sound)
if heard == 0:
    sys.exit("no attack far enough from the ends of the mix to check")

# Defeats: the k-th event 13 with the k-th death sample au88's fight sounds logged.
defeats = []
samples = [int(m.group(1)) for m in (re.match(r"Fight sounds: death sound at sample (\d+)$", l) for l in lines) if m]
victims = [m.group(1) for m in (re.match(r"Fight: event 13, (.+) defeated by (.+), floor defeats", l) for l in lines) if m]
if len(samples) != len(victims) or not victims:
    sys.exit("%d defeats and %d death samples" % (len(victims), len(samples)))
death_band = (340, 400)
death_mix = band(mix, *death_band)
death = band(death, *death_band)
found_onsets = []
checked = 0
for victim, s in zip(victims, samples):
    if victim.startswith("Hero"):
        continue
    f = best_onset(death, s, death_mix)
    if f is None:
        continue
    onset, score = f
    playing = sum(1 for o in found_onsets if 0 <= s - o < len(death))
    if score >= 0.9 and abs(onset - s) <= block:
        found_onsets.append(onset)
        checked += 1
    elif playing < 2:
        sys.exit("the death of %s at sample %d: best match %.3f at sample %d" % (victim, s, score, onset))
if checked == 0:
    sys.exit("no enemy's death sound was found")
print("heard %d swings (sounds %s) at their attacks and %d enemy deaths at their defeats" % (heard, sorted(kinds), checked))
PY

# The same fight in a window under Xvfb (-window on the fixed step, half the screen: no pixel is
# read) logs the same lines as a headless run of it on the fixed step, seed and console words the
# same: every line alike, in order, but the few that report the machine (wall-clock durations, a
# context handle, a module address), whose numbers alone may differ, and the calendar's stamps by name
# (fight_log_compare.py), which may differ by the minutes between the two runs. In it each hero attack fires
# the hero model's Attack trigger and the hero animator's swing before the next attack, the swings
# alternating between the even and the odd clips from clip 0, and enemies fall to the hero.
if command -v xvfb-run > /dev/null 2>&1; then
  set -- $half_screen_args -fixed-step -frames 900 -console "fight" -console "triggers" -console "enter 1" -console "later 80 phase Fight"
  mkdir -p "$work/home-window" "$work/home-fixed"
  # A sanitized player's leak checker lists the suppressions it used (the X libraries' own) at exit:
  # a report about the process, not a line of the game's log; leaks still fail the run.
  LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
  export LSAN_OPTIONS
  ORVAN_HOME="$work/home-fixed" timeout 280 "$player" -bundle "$work/bundle" "$@" > "$work/out-fixed" 2>&1 ||
    { tail -40 "$work/out-fixed"; echo "the headless fixed-step run failed"; exit 1; }
  ORVAN_HOME="$work/home-window" timeout 280 xvfb-run -a "$player" -bundle "$work/bundle" -window "$@" > "$work/out-window" 2>&1 ||
    { tail -40 "$work/out-window"; echo "the windowed run failed"; exit 1; }
  grep -qF "orvan: no window can be opened" "$work/out-window" && { echo "no window was opened"; exit 1; }
  if grep -qE "Exception|Assertion failed" "$work/out-window"; then grep -E "Exception|Assertion failed" "$work/out-window" | head; exit 1; fi
  compare="$(dirname "$0")/fight_log_compare.py"
  "$python" "$compare" "$work/out-fixed" "$work/out-window" || exit 1
  # The allowance covers the named stamps only: a mission whose end alone moves, and a ten-digit
  # number on another line, are differences.
  "$python" - "$work/out-window" "$work/out-moved" "$work/out-fixed" "$work/out-fixed-n" "$work/out-window-n" <<'PY' || exit 2
import re, sys
window, moved, fixed, fixed_n, window_n = sys.argv[1:6]
lines = open(window, errors="replace").read().splitlines()
ends = [i for i, l in enumerate(lines) if re.match(r"^Mission: .* from 1[0-9]{9} to 1[0-9]{9}$", l)]
if not ends:
    sys.exit("the window's log starts no mission")
head, end = lines[ends[0]].rsplit(" ", 1)
lines[ends[0]] = "%s %d" % (head, int(end) + 300)
open(moved, "w").write("\n".join(lines) + "\n")
open(fixed_n, "w").write(open(fixed, errors="replace").read() + "Fight: a hit for 1000000000\n")
open(window_n, "w").write(open(window, errors="replace").read() + "Fight: a hit for 1000000300\n")
PY
  for pair in "out-fixed out-moved" "out-fixed-n out-window-n"; do
    set -- $pair
    if "$python" "$compare" "$work/$1" "$work/$2" > /dev/null 2>&1; then echo "the comparison let a changed number through ($2)"; exit 1; fi
  done
  "$python" - "$work/out-window" <<'PY' || exit 1
import re, sys
attacks, swings, deaths, pending = 0, [], 0, None
for line in open(sys.argv[1]).read().splitlines():
    if re.match(r"Fight: event 17, Hero 0 attacks ", line):
        if pending is not None and pending != {"trigger", "swing"}:
            sys.exit("a hero attack without its trigger and swing before the next: %s" % sorted(pending))
        pending, attacks = set(), attacks + 1
    elif pending is not None and re.match(r"Combat views: View knight Hero 0 fires Attack$", line):
        if "trigger" in pending:
            sys.exit("two Attack triggers for one attack")
        pending.add("trigger")
    else:
        m = re.match(r"Hero animator: View knight Hero 0 plays one-shot 1, clip (\d), over ", line)
        if m and pending is not None:
            if "swing" in pending:
                sys.exit("two swings for one attack")
            pending.add("swing")
            swings.append(int(m.group(1)))
        elif re.match(r"Fight: event 13, Unit \d+ defeated by Hero 0,", line):
            deaths += 1
if attacks < 3 or not deaths:
    sys.exit("in the window: %d hero attacks, %d enemies defeated by the hero" % (attacks, deaths))
if swings[0] != 0 or any(a % 2 == b % 2 for a, b in zip(swings, swings[1:])):
    sys.exit("the window's swings do not alternate from clip 0: %s" % swings)
print("in the window: %d hero attacks, each with its trigger and swing (clips %s), %d enemies defeated" % (attacks, swings, deaths))
PY
else
  echo "no xvfb-run: the windowed run is left out"
fi
