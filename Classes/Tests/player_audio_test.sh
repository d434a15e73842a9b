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
# within 1e-5. The 3D source plays into the "Music" group of Audio/Main.mixer.json;
# Game.AudioSample moves that mixer to its "Quiet" snapshot (Music at -20 dB) once a
# second of audio has played, and logs the sample N it did so at: from frame N on the
# 660 Hz part is a tenth, 0.025, and the 440 Hz part stays. The run with m_DisableAudio
# set makes no kit, writes no mix and logs no error. A third run puts Game.MixGain
# (an audio filter at gain 0.5) on the listener's game object and on the 3D source's:
# the 3D part is a quarter, the 2D part a half of the plain mix's, within 1e-5.
#   player_audio_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
rm -rf "$work" && mkdir -p "$work" || exit 2
. "$(dirname "$0")/checker_python.sh"
"$python" -c "import numpy" > /dev/null 2>&1 || { echo "numpy is needed for the mix checks"; exit 77; }
for run in mixed disabled filtered; do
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
PY
  "$databuild" --assets "$work/$run/assets" --out "$work/$run/bundle" > "$work/$run/build.log" 2>&1 ||
    { cat "$work/$run/build.log"; echo "the data builder failed ($run)"; exit 1; }
  ORVAN_HOME="$work/$run/home" timeout 100 "$player" -bundle "$work/$run/bundle" -frames 120 -audio-out "$work/$run/mix.wav" > "$work/$run/out" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { cat "$work/$run/out"; echo "exit status $status, expected 0 ($run)"; exit 1; }
  if grep -i "error" "$work/$run/out" | grep -iv "GL_KHR_no_error" | grep -i "audio\|sound\|kit"; then
    echo "an audio error was logged ($run)"; exit 1
  fi
done
[ ! -e "$work/disabled/mix.wav" ] || { echo "audio disabled, yet a mix was written"; exit 1; }
quiet=$(sed -n 's/^Audio sample: Quiet at sample \([0-9]*\)$/\1/p' "$work/mixed/out")
[ -n "$quiet" ] || { echo "the sample did not move its mixer to Quiet"; exit 1; }
"$python" - "$work/mixed/mix.wav" "$quiet" <<'PY' || exit 1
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
def q(f):
    s = np.sin(2 * np.pi * f * n / 48000).astype(np.float32)
    return np.round(s * np.float32(32767)).astype(np.float64) / 32768
quiet = int(sys.argv[2])
if not 48000 <= quiet <= 48000 + 800:
    sys.exit("the switch to Quiet at sample %d, expected in the refresh after one second" % quiet)
music = np.where(np.arange(len(mix)) < quiet, 0.25, 0.25 * 10 ** (-20 / 20))
expected = (0.5 * q(440) + music * q(660)) * np.sqrt(0.5)
for side, name in ((0, "left"), (1, "right")):
    error = np.abs(mix[:, side] - expected)
    worst = int(np.argmax(error))
    if error[worst] > 1e-5:
        sys.exit("%s side: frame %d is %.7f, expected %.7f" % (name, worst, mix[worst, side], expected[worst]))
PY
filtered_quiet=$(sed -n 's/^Audio sample: Quiet at sample \([0-9]*\)$/\1/p' "$work/filtered/out")
[ -n "$filtered_quiet" ] || { echo "the filtered run did not move its mixer to Quiet"; exit 1; }
"$python" - "$work/filtered/mix.wav" "$filtered_quiet" <<'PY' || exit 1
import sys
import numpy as np
mix = np.frombuffer(open(sys.argv[1], "rb").read()[44:], dtype="<f4").reshape(-1, 2).astype(np.float64)
if len(mix) != 120 * 800:
    sys.exit("the filtered run wrote %d frames" % len(mix))
n = np.arange(len(mix)) % 48000
def q(f):
    s = np.sin(2 * np.pi * f * n / 48000).astype(np.float32)
    return np.round(s * np.float32(32767)).astype(np.float64) / 32768
music = np.where(np.arange(len(mix)) < int(sys.argv[2]), 0.25, 0.25 * 10 ** (-20 / 20))
# The 3D source's own filter halves it, the listener's halves the whole mix.
expected = 0.5 * (0.5 * q(440) + 0.5 * music * q(660)) * np.sqrt(0.5)
for side in (0, 1):
    error = np.abs(mix[:, side] - expected)
    worst = int(np.argmax(error))
    if error[worst] > 1e-5:
        sys.exit("filtered side %d: frame %d is %.7f, expected %.7f" % (side, worst, mix[worst, side], expected[worst]))
PY
echo "audio: the two sources' mix sample for sample, the music a tenth from the snapshot on, halved by the listener's and the source's filters, nothing with audio disabled"
