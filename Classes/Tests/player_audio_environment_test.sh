#!/bin/sh
# The game's sounds in their room, through the real program: the mixer's SFX group ends in
# the kit's reverb ("Orvan Reverb"), whose room level and decay are the mixer's environment
# pair. The audio controller sets the pair with each snapshot it applies: at the start
# (snapshot 1, no floor) -1800 mB and 1.8 s; in floor 1's fight (snapshot 2; floor 1's block
# set, its area type, is 1) -2500 mB and 6 s. "audio state" reads both back from the mixer.
# Floor 1 is entered from the main screen and fought headless on a placed save with the music off, so every sound heard goes
# through the SFX group, and "-audio-out" writes the mix. A second run of the same fight is
# built with the reverb taken out of the mixer (the controller then logs that the pair is
# missing). Since the runs replay exactly, the first mix less the second is the reverb's tail
# alone, and it must equal, within 1e-5, the reverb worked out here in numpy from the second
# mix: the two channels' mean through four feedback combs (1557, 1617, 1491 and 1422 frames,
# each losing 60 dB over the decay) and two allpasses (556 and 441 frames, gain 0.5), times
# 10^(room / 2000), the same in both channels; nothing before the first room is set.
#   player_audio_environment_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
need_data_builder
need_cipher
. "$(dirname "$0")/checker_python.sh"
"$python" -c "import numpy" > /dev/null 2>&1 || { echo "numpy is needed for the mix checks"; exit 77; }
fresh_home
fail=0
mkdir -p "$work/dry" || exit 2
cp -r "$assets" "$work/dry/assets" || exit 2
strip_reverb "$work/dry/assets"
build_sample_bundle
"$databuild" --assets "$work/dry/assets" --out "$work/dry/bundle" > "$work/dry/build.log" 2>&1 ||
  { cat "$work/dry/build.log"; echo "the data builder failed (no reverb)"; exit 1; }
for run in wet dry; do
  bundle=$work/bundle
  [ "$run" = dry ] && bundle=$work/dry/bundle
  ORVAN_HOME="$work/$run/home"; export ORVAN_HOME
  mkdir -p "$ORVAN_HOME" || exit 2
  timeout 100 "$player" -batchmode -bundle "$bundle" -frames 30 > "$work/$run/out0" 2>&1
  stored=$(find "$work/$run/home" -name GameConfig.json | head -n 1)
  [ -n "$stored" ] || { echo "no persistent folder under the $run run's home"; exit 1; }
  folder=$(dirname "$stored")
  "$python" -c "import json, sys; d = json.load(open(sys.argv[1])); d['MusicEnabled'] = False; print(json.dumps(d))" \
    "$assets/Resources/Config/PlayerTemplate.json" | put_save
  timeout 250 "$player" -batchmode -bundle "$bundle" -frames 700 -console "later 20 audio state" -console "fight" -console "later 40 enter 1" \
    -console "later 80 phase Fight" -console "later 300 audio state" -audio-out "$work/$run/mix.wav" > "$work/$run/out" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -40 "$work/$run/out"; echo "$run run: exit status $status"; exit 1; }
  grep -qF "Player save: the primary save is used" "$work/$run/out" || { echo "the $run run did not start on the placed save"; exit 1; }
  if grep -qE "Exception|Assertion failed|Script error" "$work/$run/out"; then
    grep -E "Exception|Assertion failed|Script error" "$work/$run/out" | head; fail=1
  fi
done
got=$(grep -E '^Sounds: environment|^Audio: environment' "$work/wet/out" | sed 's/ at sample [0-9]*//' | tr '\n' '|')
want="Sounds: environment level -1800 mB, decay 1.8 s (area type -1)|Audio: environment level -1800 mB, decay 1.8 s|\
Sounds: environment level -2500 mB, decay 6 s (area type 1)|Audio: environment level -2500 mB, decay 6 s|"
[ "$got" = "$want" ] || { echo "environment lines: $got"; echo "expected:          $want"; fail=1; }
grep -q '^Sounds: environment level -1800 mB, decay 1.8 s (area type -1) at sample [0-9]* (the mixer lacks the environment pair)$' "$work/dry/out" ||
  { grep "environment" "$work/dry/out"; echo "the run without the reverb does not say the mixer lacks the pair"; fail=1; }
# The same fight in both runs: the reverb moves no figure of it.
grep '^Fight: ' "$work/wet/out" > "$work/wet/fight"
grep '^Fight: ' "$work/dry/out" > "$work/dry/fight"
[ -s "$work/wet/fight" ] || { echo "no fight lines"; fail=1; }
cmp -s "$work/wet/fight" "$work/dry/fight" || { diff "$work/wet/fight" "$work/dry/fight" | head; echo "the two runs fought differently"; fail=1; }
"$python" - "$work/wet" "$work/dry" <<'PY' || fail=1
import re, sys
import numpy as np
f32 = np.float32
def mix(folder):
    return np.frombuffer(open(folder + "/mix.wav", "rb").read()[44:], dtype="<f4").reshape(-1, 2)
wet, dry = mix(sys.argv[1]), mix(sys.argv[2])
if wet.shape != dry.shape or len(wet) != 700 * 800:
    sys.exit("mixes of %s and %s frames, expected %d" % (len(wet), len(dry), 700 * 800))
settings = [(float(m.group(1)), float(m.group(2)), int(m.group(3))) for m in
            re.finditer(r"^Sounds: environment level (-?[0-9.]+) mB, decay ([0-9.]+) s \(area type -?[0-9]+\) at sample ([0-9]+)$",
                        open(sys.argv[1] + "/out").read(), re.M)]
if len(settings) != 2:
    sys.exit("%d environment settings logged, expected 2" % len(settings))
tail = (wet.astype(np.float64) - dry.astype(np.float64))
if np.abs(tail[:, 0] - tail[:, 1]).max() > 1e-6:
    sys.exit("the tail differs between the channels by %.3g" % np.abs(tail[:, 0] - tail[:, 1]).max())
n = len(dry)
x = ((dry[:, 0] + dry[:, 1]) * f32(0.5)).astype(np.float32)

def delayed(signal, gains, d):
    # v[n] = signal[n] + gains[n] v[n - d], one stretch of d frames at a time.
    v = np.zeros(n, dtype=np.float32)
    previous = np.zeros(d, dtype=np.float32)
    for at in range(0, n, d):
        end = min(n, at + d)
        v[at:end] = signal[at:end] + gains[at:end] * previous[:end - at]
        previous = v[at:end]
    late = np.zeros(n, dtype=np.float32)
    late[d:] = v[:n - d]
    return v, late

def reverb(starts):
    # starts: (first frame, room, decay) in order; the mixer's defaults (-10000 mB, 1.8 s) before.
    room = np.zeros(n, dtype=np.float32)
    decay = np.full(n, float(f32(1.8)))
    for at, level, seconds in starts:
        room[at:] = f32(10.0) ** f32(level / 2000.0)
        decay[at:] = float(f32(seconds))
    total = np.zeros(n, dtype=np.float32)
    for d in (1557, 1617, 1491, 1422):
        gains = (10.0 ** (-3.0 * d / (decay * 48000.0))).astype(np.float32)
        total = (total + delayed(x, gains, d)[1]).astype(np.float32)
    w = (total * f32(0.25)).astype(np.float32)
    for d in (556, 441):
        v, late = delayed(w, np.full(n, 0.5, dtype=np.float32), d)
        w = (late - f32(0.5) * v).astype(np.float32)
    return (room * w).astype(np.float64)

# Each setting reaches the mix at the start of a block of 800 frames near the sample logged with it.
best = None
for a in (-1, 0, 1):
    for b in (-1, 0, 1):
        starts = [(max(0, (s[2] // 800 + k) * 800), s[0], s[1]) for s, k in zip(settings, (a, b))]
        error = np.abs(tail[:, 0] - reverb(starts)).max()
        if best is None or error < best[0]:
            best = (error, starts)
error, starts = best
print("tail within %.3g of the model, settings from frames %s" % (error, [s[0] for s in starts]))
if error > 1e-5:
    sys.exit("the tail is off the reverb's by %.3g" % error)
if np.abs(tail[:starts[0][0]]).max() != 0:
    sys.exit("a tail before the first room was set")
heard = np.abs(tail[starts[1][0]:, 0]).max()
if heard < 1e-3:
    sys.exit("the fight's tail peaks at only %.3g" % heard)
PY
exit $fail
