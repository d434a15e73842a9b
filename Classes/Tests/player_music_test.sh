#!/bin/sh
# The floor's music heard through the real program, on a placed save, twice: with
# the music setting on and with it off (MusicEnabled false in the save). Floor 1
# is fought headless ("fight", "enter 1", its fight phase at 80), its boss phase
# comes at 700 and the fight goes on until the boss falls and the floor ends;
# "-audio-out" writes each run's mix. The two tunes (Audio/FloorMusic and
# Audio/BossMusic, notes laid end to end) are made again, independently of the
# game, by sox from their descriptions, and looked for in the mix in numpy:
#   - setting on: the floor's tune, looped, is in the mix from its entry to the
#     boss phase, the boss's tune from then to the floor's end (normalised
#     cross-correlation of each tune's band, at a start within a block of the
#     sample the game logged, far above the tune a quarter loop on); after the end's
#     fade neither is left;
#   - setting off: the game logs no fade and neither tune is in the same span of
#     the mix (its share of the tune, at the lag found in the first run, under 5 %
#     of the first run's);
#   - the music moves no figure of the fight: both runs log the same fight lines;
#   - the floor's ambience plays in both runs (below).
#   player_music_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
need_data_builder
need_cipher
"$python" -c "import numpy" > /dev/null 2>&1 || { echo "numpy is needed for the mix checks"; exit 77; }
command -v sox > /dev/null 2>&1 || { echo "sox is needed to make the reference tunes"; exit 77; }
fresh_home
# The sounds are judged dry: the reverb's tail would blur their edges.
build_dry_sample_bundle
fail=0
make_save_folder
template="$assets/Resources/Config/PlayerTemplate.json"
for n in 1 2; do
  [ "$n" -eq 1 ] && music=true || music=false
  "$python" -c "import json, sys; d = json.load(open(sys.argv[1])); d['MusicEnabled'] = $( [ $music = true ] && echo True || echo False ); print(json.dumps(d))" \
    "$template" | put_save
  run_on_placed_save "$n" -batchmode -bundle "$work/bundle" -frames 3600 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
    -console "later 700 phase Reward" -console "later 720 phase Fight" -audio-out "$work/mix$n.wav"
  grep -q "^Floor finish: outcome 0 on floor 1$" "$work/out$n" || { echo "run $n: the floor did not end in a win"; fail=1; }
done
[ "$fail" -eq 0 ] || exit 1
if grep -q "^Sounds: music [0-9]* fades\|^Sounds: music [0-9]* alone" "$work/out2"; then
  echo "run 2 (music off): music faded in"; grep "^Sounds: music" "$work/out2" | head; exit 1
fi
# The same fight either way: every fight line, in order (audio samples aside, which the log prints with attacks).
for n in 1 2; do grep "^Fight: " "$work/out$n" | sed 's/ at audio sample [0-9]*$//' > "$work/fight$n"; done
cmp -s "$work/fight1" "$work/fight2" || { diff "$work/fight1" "$work/fight2" | head; echo "the music changed the fight"; exit 1; }
[ -s "$work/fight1" ] || { echo "no fight lines"; exit 1; }
# The reference tunes: each note a sox tone with the description's linear fades, the notes joined.
for name in FloorMusic BossMusic; do
  "$python" - "$assets/Resources/Audio/$name.sound.json" > "$work/$name.notes" <<'PY' || exit 1
import json, sys
d = json.load(open(sys.argv[1]))
env = d.get("envelope", {})
for note in d["notes"]:
    print("%g %s %g %g %g %g" % (note["duration"], d.get("waveform", "sine"), note["frequency"], d.get("amplitude", 1),
                                 env.get("attack", 0), env.get("release", 0)))
PY
  k=0 parts=""
  while read -r dur wave freq amp att rel; do
    sox -n -r 48000 -c 1 -e floating-point -b 32 "$work/$name.$k.wav" synth "$dur" "$wave" "$freq" vol "$amp" fade t "$att" "$dur" "$rel" ||
      { echo "sox failed for $name"; exit 1; }
    parts="$parts $work/$name.$k.wav" k=$((k + 1))
  done < "$work/$name.notes"
  sox $parts "$work/$name.wav" || { echo "sox could not join $name"; exit 1; }
done
"$python" - "$work" <<'PY' || exit 1
import re, sys
import numpy as np
work = sys.argv[1]
block = 800

def read_wav(path):
    data = open(path, "rb").read()
    at = data.find(b"data")
    return np.frombuffer(data[at + 8:at + 8 + int.from_bytes(data[at + 4:at + 8], "little")], dtype="<f4")

def band(x, lo_hz, hi_hz):
    spectrum = np.fft.rfft(x)
    hz = np.fft.rfftfreq(len(x), 1.0 / 48000)
    spectrum[(hz < lo_hz) | (hz > hi_hz)] = 0
    return np.fft.irfft(spectrum, len(x))

lines = open(work + "/out1").read().splitlines()
def logged(pattern):
    found = [int(m.group(1)) for m in (re.match(pattern, l) for l in lines) if m]
    if len(found) != 1:
        sys.exit("run 1: %d lines match %s" % (len(found), pattern))
    return found[0]
floor_start = logged(r"Sounds: music 0 fades to 2 at sample (\d+)$")
floor_full = logged(r"Sounds: music 2 alone at sample (\d+)$")
boss_start = logged(r"Sounds: music 2 fades to 1 at sample (\d+)$")
boss_full = logged(r"Sounds: music 1 alone at sample (\d+)$")
end_start = logged(r"Sounds: music 1 fades to 0 at sample (\d+)$")
silent = logged(r"Sounds: no music at sample (\d+)$")
if not floor_start < floor_full < boss_start < boss_full < end_start < silent:
    sys.exit("the music's fades out of order: %s" % [floor_start, floor_full, boss_start, boss_full, end_start, silent])

mixes = [read_wav("%s/mix%d.wav" % (work, n)).reshape(-1, 2)[:, 0].astype(np.float64) for n in (1, 2)]
if len(mixes[0]) < silent + 48000:
    sys.exit("the mix ends %d frames in, before a second of the silence after the floor" % len(mixes[0]))
tunes = {
    "FloorMusic": (read_wav(work + "/FloorMusic.wav").astype(np.float64), (120, 180), floor_start, floor_full, boss_start),
    "BossMusic": (read_wav(work + "/BossMusic.wav").astype(np.float64), (265, 325), boss_start, boss_full, end_start),
}
for name, (tune, (lo, hi), start, full, stop) in tunes.items():
    on, off = band(mixes[0], lo, hi), band(mixes[1], lo, hi)
    # The tune looped from its start, checked a second at a time while it plays alone.
    span = np.arange(full, stop - 48000, 48000)
    if len(span) == 0:
        sys.exit("%s: no whole second alone" % name)
    ref_band = band(np.tile(tune, (stop - start) // len(tune) + 3), lo, hi)
    best_lags = []
    shares = []
    for at in span:
        seg = on[at:at + 48000]
        scores = []
        for lag in range(-block, block + 1, 8):
            k = at - (start + lag)
            ref = ref_band[k % len(tune):k % len(tune) + 48000]
            scores.append((float(np.dot(seg, ref) / (np.linalg.norm(seg) * np.linalg.norm(ref) + 1e-12)), lag, ref))
        score, lag, ref = max(scores, key=lambda s: s[0])
        # The mixer ducks the music under the fight's sounds, so the match is not whole; the
        # tune a quarter loop on (other notes at the same times) matches far worse.
        k = at - (start + lag) + len(tune) // 4
        other = ref_band[k % len(tune):k % len(tune) + 48000]
        wrong = float(np.dot(seg, other) / (np.linalg.norm(seg) * np.linalg.norm(other) + 1e-12))
        if score < 0.7 or score - wrong < 0.5:
            sys.exit("%s: the second at sample %d matches the tune at best %.3f (lag %d), a quarter loop on %.3f" % (name, at, score, lag, wrong))
        best_lags.append(lag)
        # Its share of the tune in each run, at that lag.
        share_on = np.dot(seg, ref) / np.dot(ref, ref)
        share_off = np.dot(off[at:at + 48000], ref) / np.dot(ref, ref)
        if share_on <= 0 or abs(share_off) > 0.05 * share_on:
            sys.exit("%s at sample %d: a share of %.4f with the music on, %.4f with it off" % (name, at, share_on, share_off))
        shares.append(share_on)
    # After the last fade: the band holds nothing of the tune.
    quiet = on[silent:silent + 48000]
    loud = on[full:full + 48000]
    if np.sqrt(np.mean(quiet ** 2)) > 0.05 * np.sqrt(np.mean(loud ** 2)):
        sys.exit("%s: the band after the floor's end is still %.4f of its level while playing" %
                 (name, np.sqrt(np.mean(quiet ** 2)) / np.sqrt(np.mean(loud ** 2))))
    print("%s: %d seconds heard (lags %d..%d, shares %.3f..%.3f), none with the music off, silent after the end" %
          (name, len(span), min(best_lags), max(best_lags), min(shares), max(shares)))
PY
# The floor's ambience (a crypt's: its block set is area type 1, so the mapper asks for loop 8,
# a 55 Hz sine at 0.15, Audio/CryptAmbience, served by the floor's own pool made for that type)
# follows the music or the
# sound setting: in both runs, the music off in the second, it fades in over 0.3 s (18 refreshes of
# 800 frames) from the fight's start, and a sine fitted over the second after its fade stands at the
# loop's level through the pan law's centre, with none of it before the fade began.
"$python" - "$work" <<'PY' || exit 1
import re, sys
import numpy as np
work = sys.argv[1]
def read_wav(path):
    data = open(path, "rb").read()
    at = data.find(b"data")
    return np.frombuffer(data[at + 8:at + 8 + int.from_bytes(data[at + 4:at + 8], "little")], dtype="<f4")
def level(x, lo):
    t = np.arange(lo, lo + len(x)) * 2 * np.pi * 55 / 48000
    basis = np.stack([np.sin(t), np.cos(t)], axis=1)
    return float(np.hypot(*np.linalg.lstsq(basis, x.astype(np.float64), rcond=None)[0]))
want = 0.15 * np.sqrt(0.5)
for n in (1, 2):
    lines = open("%s/out%d" % (work, n)).read().splitlines()
    pools = [l for l in lines if l.startswith("Sounds: the floor's sound pool")]
    if pools != ["Sounds: the floor's sound pool, area type 1"]:
        sys.exit("run %d: the floor's pools: %s" % (n, pools))
    fades = [int(m.group(1)) for m in (re.match(r"Sounds: ambience 0 fades to 8 at sample (\d+)$", l) for l in lines) if m]
    alone = [int(m.group(1)) for m in (re.match(r"Sounds: ambience 8 alone at sample (\d+)$", l) for l in lines) if m]
    if not fades or not alone or alone[0] - fades[0] != 18 * 800:
        sys.exit("run %d: the ambience's fade lines: %s, %s" % (n, fades, alone))
    mix = read_wav("%s/mix%d.wav" % (work, n)).reshape(-1, 2)[:, 0]
    heard, before = level(mix[alone[0]:alone[0] + 48000], alone[0]), level(mix[max(0, fades[0] - 48000):fades[0]], max(0, fades[0] - 48000))
    if abs(heard - want) > 0.1 * want or before > 0.05 * want:
        sys.exit("run %d: the ambience at %.4f after its fade (%.4f expected), %.4f before it" % (n, heard, want, before))
    print("run %d: the ambience faded in at sample %d, heard at %.4f" % (n, fades[0], heard))
PY
