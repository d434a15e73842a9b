#!/bin/sh
# A fight cue the sound mapper plays from data of its own, heard in the real program. The
# hero's Whirl (ability button 0 on the placed template save), tapped on the HUD once the
# buttons stand in the bar, ends as event 28 of kind 2, which the mapper answers with group
# 12: Audio/FightCue12.sound.json, a sine the builder makes from its description.
#   - the run logs one play of group 12 (sound 20012) after the hero uses Whirl, and no group
#     the data lacks ("is not in the groups data");
#   - the headless mix (-audio-out) carries the cue from the sample its line names: around
#     its pitch the mix follows a reference worked out here from the description (the sine,
#     its linear attack and release, 16-bit samples), correlation above 0.9, at a gain near
#     the prefab's volume. The music is off in the placed save; the floor's ambience is a
#     55 Hz loop, far below the cue's band.
#   player_fight_cue_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
"$python" -c "import numpy" > /dev/null 2>&1 || { echo "numpy is needed for the mix check"; exit 77; }
need_data_builder
need_cipher
fresh_home
build_dry_sample_bundle
make_save_folder
fail=0
place() {
  "$python" -c "import json, sys; d = json.load(open(sys.argv[1])); d['MusicEnabled'] = False; print(json.dumps(d))" \
    "$assets/Resources/Config/PlayerTemplate.json" | put_save
}
run() { n=$1; shift; run_on_placed_save "$n" -batchmode -bundle "$work/bundle" $screen_args "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight"; }
place
run 1 -frames 400
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
ready=$(ability_buttons_in "$work/out1")
[ -n "$shown" ] && [ -n "$ready" ] || { grep "^HUD:" "$work/out1" | head; echo "the HUD or its ability buttons did not come"; exit 1; }
# Button 0's centre in window points (half the pixels, y from the top), from the prefabs' anchors.
"$python" - "$assets" > "$work/button0" <<'PY' || exit 1
import json, os, sys
from prefabanchors import anchors, child, inside
assets = sys.argv[1]
W, H = int(os.environ["screen_w"]), int(os.environ["screen_h"])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
button = json.load(open(assets + "/Resources/Ui/HudAbilityButton.prefab.json"))
content = anchors(child(hud, "Content"))
bar = inside(content, anchors(child(child(hud, "Content"), "AbilityBar")))
slot0 = inside(bar, anchors(child(child(child(hud, "Content"), "AbilityBar"), "Slot0")))
r = inside(slot0, anchors(button))
c = [(r[0][k] + r[1][k]) / 2 for k in range(2)]
print("%.2f %.2f" % (c[0] * W / 2, (1 - c[1]) * H / 2))
PY
read bx by < "$work/button0"
tap=$((ready + 10))
printf '{ "events": [ { "frame": %d, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$tap" "$bx" "$by" $((tap + 2)) "$bx" "$by" > "$work/tap.json"
place
run 2 -frames $((tap + 400)) -scenario "$work/tap.json" -audio-out "$work/mix.wav"
[ "$(grep -c "^Fight: event 27, Hero 0 uses Whirl$" "$work/out2")" -eq 1 ] || { grep "event 27" "$work/out2"; echo "the tap did not make the hero use Whirl once"; exit 1; }
if grep -q "is not in the groups data" "$work/out2"; then grep "is not in the groups data" "$work/out2"; echo "the fight asked for a group without data"; fail=1; fi
"$python" - "$work" "$assets" <<'PY' || fail=1
import json, re, sys
import numpy as np
import soundtables
work, assets = sys.argv[1], sys.argv[2]
lines = open(work + "/out2").read().splitlines()
used = next(i for i, l in enumerate(lines) if l == "Fight: event 27, Hero 0 uses Whirl")
plays = [(i, re.match(r"Sounds: sound 20012 of group 12 at sample (\d+), pitch", l)) for i, l in enumerate(lines)]
plays = [(i, m) for i, m in plays if m]
if len(plays) != 1 or plays[0][0] < used:
    sys.exit("one play of group 12 after the Whirl expected: %d" % len(plays))
start = int(plays[0][1].group(1))
table = soundtables.load(assets)
clip, volume = next((s["clip"], s.get("volume", 1)) for s in table["sounds"] if s["id"] == 20012)
d = json.load(open("%s/Resources/%s.json" % (assets, clip)))
assert d["waveform"] == "sine"
rate, duration, amp, f = d["rate"], d["duration"], d["amplitude"], d["frequency"]
attack, release = d["envelope"]["attack"], d["envelope"]["release"]
n = int(round(duration * rate))
t = np.arange(n) / rate
gain = np.full(n, float(amp))
gain[t < attack] *= t[t < attack] / attack
left = duration - t
gain[left < release] *= left[left < release] / release
ref = np.round(np.clip(np.sin(2 * np.pi * f * np.arange(n) / rate) * gain, -1, 1) * 32767) / 32767
if rate != 48000:
    ref = np.interp(np.arange(int(n * 48000 / rate)) * rate / 48000.0, np.arange(n), ref)
def band(x):
    s = np.fft.rfft(x)
    hz = np.fft.rfftfreq(len(x), 1.0 / 48000)
    s[(hz < f - 60) | (hz > f + 60)] = 0
    return np.fft.irfft(s, len(x))
data = open(work + "/mix.wav", "rb").read()
at = data.find(b"data")
mix = np.frombuffer(data[at + 8:at + 8 + int.from_bytes(data[at + 4:at + 8], "little")], dtype="<f4").reshape(-1, 2)[:, 0].astype(np.float64)
seg = mix[start:start + len(ref)]
if len(seg) < len(ref):
    sys.exit("the mix ends before the cue")
a, b = band(seg), band(ref)
c = float(np.dot(a, b) / (np.linalg.norm(a) * np.linalg.norm(b) + 1e-12))
g = float(np.dot(a, b) / np.dot(b, b))
print("group 12 (%s, %.0f Hz) at sample %d: correlation %.3f, gain %.3f" % (clip, f, start, c, g))
if c < 0.9 or g < 0.25 * volume:
    sys.exit("the mix from sample %d does not carry %s" % (start, clip))
PY
exit $fail
