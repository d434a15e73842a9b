#!/bin/sh
# The mix through the real player (Assets/Scenes/AudioSample.scene.json), headless
# with "-audio-out": the kit's clock follows the player's virtual one, 800 frames a
# refresh at 48 kHz, so 120 refreshes write exactly 96000 stereo float frames. The
# listener sits at the origin facing +z; a 2D source plays the 440 Hz clip at volume
# 0.5 and a 3D source 4 m ahead plays the 660 Hz clip at volume 1 with logarithmic
# rolloff from 1 m, so its gain is 1/4 and, straight ahead, its pan centred. Both
# start at DSP tick 0 and loop their one-second clips. The constant-power pan law
# gives both sides cos(pi/4). The clips are 16-bit: the data builder rounds the
# float sine times 32767, so the reference rounds the same float32 values:
#   left = right = (0.5 * q440[n] + 0.25 * q660[n]) * sqrt(1/2),  q(f)[n] = round(f32(sin(2 pi f (n mod 48000) / 48000)) * 32767) / 32768
# within 1e-5. The 3D source plays into Audio/Ambience.mixer.json, whose description
# routes its master into the "Music" group of Audio/Main.mixer.json (at 0 dB: unchanged);
# Game.AudioSample moves that mixer to its "Quiet" snapshot (Music at -20 dB) once a
# second of audio has played, and logs the sample N it did so at: the Music group's
# fader ramps from 1 to dBToGain(-20) over the block from frame N (the mixer's fast
# power of two, about a tenth), and the 440 Hz part stays. The fourth run ("ducked")
# adds a 2D source of the 440 Hz clip at volume 1 in the "SFX" group: its send feeds
# the Duck Volume on Music, so the music follows a float32 transcription of the
# ducking compressor over the side-chain one block late (Music mixes before SFX),
# the send's level ramping up over the first block, and SFX's fader moves to -3 dB. The run with m_DisableAudio
# set makes no kit, writes no mix and logs no error. The fifth ("restarted") sets the DSP
# buffer length (0, the kit's own, to 1024) at 0.5 s: the output restarts, the sources play on and the file must equal the
# plain mix's model throughout. A third run puts Game.MixGain
# (an audio filter at gain 0.5) on the listener's game object and on the 3D source's:
# the 3D part is a quarter, the 2D part a half of the plain mix's, within 1e-5. The sixth ("devices")
# plugs headphones in beside the software output at frame 20 (the kit takes driver 0 again: scripts
# hear of a device change) and at frame 40 leaves only a device that refuses to take over a running
# output: the warning, a restart in that frame with both sources playing on, scripts told again, and
# the mix file equal to the plain mix's model throughout.
#   player_audio_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
rm -rf "$work" && mkdir -p "$work" || exit 2
PYTHONPATH="$(dirname "$0")${PYTHONPATH:+:$PYTHONPATH}"; export PYTHONPATH
. "$(dirname "$0")/checker_python.sh"
"$python" -c "import numpy" > /dev/null 2>&1 || { echo "numpy is needed for the mix checks"; exit 77; }
cat > "$work/devices.json" <<'JSON'
{ "events": [ { "frame": 20, "do": "audioDevices", "devices": ["Orvan software output", "Headphones"] },
              { "frame": 40, "do": "audioDevices", "devices": [{ "name": "Dock", "refuses": true }, "Headphones"] } ] }
JSON
device_warning="Default audio device was changed, but the audio system failed to initialize it (Error initializing output device. ). \
Attempting to reset sound system."
for run in mixed disabled filtered ducked restarted devices; do
  mkdir -p "$work/$run/home" || exit 2
  cp -r "$assets" "$work/$run/assets" || exit 2
  "$python" - "$work/$run/assets" "$run" <<'PY' || exit 2
import json, sys
root, run = sys.argv[1], sys.argv[2]
path = root + "/ProjectSettings/GlobalGameManagers.json"
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/AudioSample.scene"]
if run == "disabled":
    managers["AudioManager"] = {"m_DisableAudio": True}
json.dump(managers, open(path, "w"), indent=1)
if run == "filtered":
    scene_path = root + "/Scenes/AudioSample.scene.json"
    scene = json.load(open(scene_path))
    for name in ("Camera", "Tone3D"):
        holder = [g for g in scene["gameObjects"] if g["m_Name"] == name][0]
        holder["components"].append({"class": "MonoBehaviour", "script": "Game.MixGain", "gain": 0.5})
    json.dump(scene, open(scene_path, "w"), indent=1)
if run == "restarted":
    scene_path = root + "/Scenes/AudioSample.scene.json"
    scene = json.load(open(scene_path))
    for g in scene["gameObjects"]:
        for c in g["components"]:
            if c.get("script") == "Game.AudioSample":
                c["restartAt"] = 0.5
                c["restartBufferSize"] = 1024
    json.dump(scene, open(scene_path, "w"), indent=1)
if run == "ducked":
    scene_path = root + "/Scenes/AudioSample.scene.json"
    scene = json.load(open(scene_path))
    scene["gameObjects"].append({"m_Name": "Effects", "components": [
        {"class": "Transform", "m_LocalPosition": [0, 0, 0]},
        {"class": "AudioSource", "m_audioClip": "Assets/Resources/Audio/Sine440.sound.json", "m_Volume": 1.0, "Loop": True,
         "OutputAudioMixerGroup": "Assets/Resources/Audio/Main.mixer.json/SFX",
         "panLevelCustomCurve": {"m_Curve": [{"time": 0, "value": 0, "inSlope": 0, "outSlope": 0}]}}]})
    json.dump(scene, open(scene_path, "w"), indent=1)
PY
  "$databuild" --assets "$work/$run/assets" --out "$work/$run/bundle" > "$work/$run/build.log" 2>&1 ||
    { cat "$work/$run/build.log"; echo "the data builder failed ($run)"; exit 1; }
  scenario=
  [ "$run" = devices ] && scenario="$work/devices.json"
  ORVAN_HOME="$work/$run/home" timeout 100 "$player" -bundle "$work/$run/bundle" -frames 120 -draw-last 1 -audio-out "$work/$run/mix.wav" \
    ${scenario:+-scenario "$scenario"} > "$work/$run/out" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { cat "$work/$run/out"; echo "exit status $status, expected 0 ($run)"; exit 1; }
  if grep -i "error" "$work/$run/out" | grep -iv "GL_KHR_no_error" | grep -vxF "$device_warning" | grep -i "audio\|sound\|kit"; then
    echo "an audio error was logged ($run)"; exit 1
  fi
done
# Audio disabled: no kit mixed, and the mix file holds the run's 120 x 800 frames of silence.
! grep -q "^Audio: mixed " "$work/disabled/out" || { echo "audio disabled, yet the kit mixed"; exit 1; }
"$python" - "$work/disabled/mix.wav" <<'PY' || exit 1
import sys
import numpy as np
data = open(sys.argv[1], "rb").read()
if data[:4] != b"RIFF" or data[36:40] != b"data" or len(data) != 44 + 120 * 800 * 8:
    sys.exit("audio disabled: %d bytes, not a WAV of 120 x 800 stereo float frames" % len(data))
if np.abs(np.frombuffer(data[44:], dtype="<f4")).max() != 0:
    sys.exit("audio disabled: the mix file is not silent")
PY
# The restarted run changes the DSP buffer length at 0.5 s: the kit restarts, both sources
# play on from where they were and the mix file goes on, so it must equal the plain mix's model.
grep -q "^Audio: the output restarted at sample 24000, 2 of 2 sources playing on$" "$work/restarted/out" ||
  { grep "Audio" "$work/restarted/out"; echo "the output did not restart at 0.5 s with both sources playing"; exit 1; }
grep -q "^Audio sample: configuration changed, device changed false$" "$work/restarted/out" ||
  { echo "the script did not hear of the new configuration"; exit 1; }
# The devices run: told twice of a device change, warned once, restarted once in the update after
# the refusing device came (refresh 40: its clock 40 to 43 refreshes of 800 samples on), both sources on.
[ "$(grep -c "^Audio sample: configuration changed, device changed true$" "$work/devices/out")" -eq 2 ] &&
  ! grep -q "device changed false" "$work/devices/out" ||
  { grep "Audio sample: configuration" "$work/devices/out"; echo "the script was not told of both device changes"; exit 1; }
[ "$(grep -cxF "$device_warning" "$work/devices/out")" -eq 1 ] ||
  { grep -i "device" "$work/devices/out"; echo "no single warning of the refused device"; exit 1; }
restart=$(sed -n 's/^Audio: the output restarted at sample \([0-9]*\), 2 of 2 sources playing on$/\1/p' "$work/devices/out")
[ "$(printf '%s\n' "$restart" | grep -c .)" -eq 1 ] && [ "$restart" -ge 32000 ] && [ "$restart" -le 34400 ] ||
  { grep "Audio" "$work/devices/out"; echo "the output did not restart once after refresh 40 with both sources"; exit 1; }
for checked in mixed restarted devices; do
quiet=$(sed -n 's/^Audio sample: Quiet at sample \([0-9]*\)$/\1/p' "$work/$checked/out")
[ -n "$quiet" ] || { echo "the sample did not move its mixer to Quiet ($checked)"; exit 1; }
"$python" - "$work/$checked/mix.wav" "$quiet" <<'PY' || { echo "($checked)"; exit 1; }
import struct, sys
import numpy as np
data = open(sys.argv[1], "rb").read()
tag, channels, rate, bits = struct.unpack("<H H I 6x H", data[20:36])
if (tag, channels, rate, bits) != (3, 2, 48000, 32) or data[36:40] != b"data":
    sys.exit("not a 48 kHz stereo float WAV: %r" % ((tag, channels, rate, bits),))
mix = np.frombuffer(data[44:], dtype="<f4").reshape(-1, 2).astype(np.float64)
if len(mix) != 120 * 800:
    sys.exit("%d frames, expected %d" % (len(mix), 120 * 800))
n = np.arange(len(mix)) % 48000
from mixmodel import db_to_gain, f32, fader, ramp_block, tone
def q(f):
    return tone(f, n)
quiet = int(sys.argv[2])
if not 48000 <= quiet <= 48000 + 800:
    sys.exit("the switch to Quiet at sample %d, expected in the refresh after one second" % quiet)
model = lambda L: (0.5 * q(440) + 0.25 * fader(len(mix), quiet, db_to_gain(-20), L) * q(660)) * np.sqrt(0.5)
expected = model(ramp_block(mix[:, 0], quiet, model))
for side, name in ((0, "left"), (1, "right")):
    error = np.abs(mix[:, side] - expected)
    worst = int(np.argmax(error))
    if error[worst] > 1e-5:
        sys.exit("%s side: frame %d is %.7f, expected %.7f" % (name, worst, mix[worst, side], expected[worst]))
PY
done
filtered_quiet=$(sed -n 's/^Audio sample: Quiet at sample \([0-9]*\)$/\1/p' "$work/filtered/out")
[ -n "$filtered_quiet" ] || { echo "the filtered run did not move its mixer to Quiet"; exit 1; }
"$python" - "$work/filtered/mix.wav" "$filtered_quiet" <<'PY' || exit 1
import sys
import numpy as np
mix = np.frombuffer(open(sys.argv[1], "rb").read()[44:], dtype="<f4").reshape(-1, 2).astype(np.float64)
if len(mix) != 120 * 800:
    sys.exit("the filtered run wrote %d frames" % len(mix))
n = np.arange(len(mix)) % 48000
from mixmodel import db_to_gain, f32, fader, ramp_block, tone
def q(f):
    return tone(f, n)
quiet = int(sys.argv[2])
# The 3D source's own filter halves it, the listener's halves the whole mix.
model = lambda L: 0.5 * (0.5 * q(440) + 0.5 * 0.25 * fader(len(mix), quiet, db_to_gain(-20), L) * q(660)) * np.sqrt(0.5)
expected = model(ramp_block(mix[:, 0], quiet, model))
for side in (0, 1):
    error = np.abs(mix[:, side] - expected)
    worst = int(np.argmax(error))
    if error[worst] > 1e-5:
        sys.exit("filtered side %d: frame %d is %.7f, expected %.7f" % (side, worst, mix[worst, side], expected[worst]))
PY
ducked_quiet=$(sed -n 's/^Audio sample: Quiet at sample \([0-9]*\)$/\1/p' "$work/ducked/out")
[ -n "$ducked_quiet" ] || { echo "the ducked run did not move its mixer to Quiet"; exit 1; }
"$python" - "$work/ducked/mix.wav" "$ducked_quiet" <<'PY' || exit 1
import sys
import numpy as np
mix = np.frombuffer(open(sys.argv[1], "rb").read()[44:], dtype="<f4").reshape(-1, 2).astype(np.float64)
frames = 120 * 800
if len(mix) != frames:
    sys.exit("the ducked run wrote %d frames" % len(mix))
quiet = int(sys.argv[2])
n = np.arange(frames) % 48000
from mixmodel import db_to_gain, f32, fader, ramp_block, tone
def q(f):
    return tone(f, n)
c = np.sqrt(0.5)
effects = q(440) * c                       # the SFX group's signal, each side
music_in = 0.25 * q(660) * c               # the Music group's signal before its units
# The send's level ramps from 0 to 1 over the first block's 1600 samples; the duck reads
# what the send wrote in the block before its own.
inter = np.repeat(effects, 2)
level = np.ones_like(inter)
level[:1600] = np.arange(1600, dtype=np.float64) / 1600
side = np.zeros_like(inter)
side[1600:] = (level * inter)[:-1600]
x = np.repeat(music_in, 2)
# Duck Volume: threshold -30, ratio 4, attack 0.01 s, release 0.25 s, knee 6 dB, no make-up.
th, ratio, attack, release, knee = f32(-30), f32(4), f32(0.01), f32(0.25), f32(6)
base = f32(0.0099999905)
A = f32(1) - np.power(base, f32(1) / (f32(2) * attack * f32(48000)))
R = f32(1) - np.power(base, f32(1) / (f32(2) * release * f32(48000)))
T = np.power(f32(10), th * f32(-0.1))
K = np.power(f32(10), knee * f32(-0.1))
e = (f32(1) / ratio - f32(1)) * f32(0.5)
cc = e * f32(0.025) / knee
env = f32(0)
gain = np.empty(len(x))
xs, ss = x.astype(np.float32), side.astype(np.float32)
for i in range(len(x)):
    d = ss[i]
    p = f32(d * d + f32(1e-11))
    env = f32(env + (f32((p - env) * (A if p > env else R)) + f32(1e-16)))
    qq = f32(T * env)
    if qq < K:
        g = f32(1)
    elif qq < f32(1) / K:
        L = f32(f32(10) * np.log10(qq) + knee)
        g = np.power(f32(10), f32(cc * L * L))
    else:
        g = np.power(qq, e)
    gain[i] = g
# Before the snapshot the music's 660 Hz amplitude (a least-squares fit beside the 440 Hz parts)
# is what the transcription gives the music over the same window, within 3 %; the kit's block
# lengths shift the side-chain by a few hundred samples, which moves the detector's ripple only.
window = np.arange(24000, 47000)
t = window / 48000.0
basis = np.stack([np.sin(2 * np.pi * 440 * t), np.cos(2 * np.pi * 440 * t), np.sin(2 * np.pi * 660 * t), np.cos(2 * np.pi * 660 * t)], 1)
fit = np.linalg.lstsq(basis, mix[window, 0], rcond=None)[0]
measured = np.hypot(fit[2], fit[3]) / (0.25 * c * 32767 / 32768)
ducked_music = (x * gain).reshape(-1, 2)[window, 0]
pfit = np.linalg.lstsq(basis, ducked_music, rcond=None)[0]
predicted = np.hypot(pfit[2], pfit[3]) / (0.25 * c * 32767 / 32768)
if not 0.05 < predicted < 0.3 or abs(measured / predicted - 1) > 0.03:
    sys.exit("ducked: the music plays at %.4f of itself, the transcription says %.4f" % (measured, predicted))
if abs(np.hypot(fit[0], fit[1]) / (1.5 * c * 32767 / 32768) - 1) > 1e-3:
    sys.exit("ducked: the 440 Hz parts are not both whole")
# After the snapshot the music is down a further -20 dB and the effects by -3 dB.
late = np.arange(60000, 95000)
t = late / 48000.0
basis = np.stack([np.sin(2 * np.pi * 440 * t), np.cos(2 * np.pi * 440 * t), np.sin(2 * np.pi * 660 * t), np.cos(2 * np.pi * 660 * t)], 1)
fit = np.linalg.lstsq(basis, mix[late, 0], rcond=None)[0]
effects440 = (np.hypot(fit[0], fit[1]) / (c * 32767 / 32768) - 0.5)
if abs(effects440 - db_to_gain(-3)) > 1e-3:
    sys.exit("ducked: the effects play at %.4f after Quiet, expected %.4f" % (effects440, db_to_gain(-3)))
PY
echo "audio: the two sources' mix sample for sample, the music a tenth from the snapshot on, halved by the listener's and the source's filters, ducked under the effects' send, silence with audio disabled"
