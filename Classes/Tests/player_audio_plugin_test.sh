#!/bin/sh
# The kit's effect units as a mixer names them, through the real player headless with
# "-audio-out". The audio sample's 2D source (the 440 Hz clip at volume 0.5) plays alone
# into a mixer whose master runs "Orvan Gain" at -6 dB, then "Orvan Lowpass" at 1000 Hz,
# both set by its snapshot. Each side is then, in float32 as the units compute it:
#   x[n] = 0.5 q440[n] sqrt(1/2) 10^(-6/20),  y[n] = y[n-1] + a (x[n] - y[n-1]),  a = 1 - exp(-2 pi 1000 / 48000)
# from y[-1] = 0, within 1e-5 over 60 refreshes. A mixer naming a unit the kit does not
# have is refused by the data builder with the file and the field.
#   player_audio_plugin_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
rm -rf "$work" && mkdir -p "$work/home" || exit 2
PYTHONPATH="$(dirname "$0")${PYTHONPATH:+:$PYTHONPATH}"; export PYTHONPATH
. "$(dirname "$0")/checker_python.sh"
"$python" -c "import numpy" > /dev/null 2>&1 || { echo "numpy is needed for the mix checks"; exit 77; }
for run in good bad; do
  cp -r "$assets" "$work/$run" || exit 2
  "$python" - "$work/$run" "$run" <<'PY' || exit 2
import json, sys
root, run = sys.argv[1], sys.argv[2]
path = root + "/ProjectSettings/GlobalGameManagers.json"
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/AudioSample.scene"]
json.dump(managers, open(path, "w"), indent=1)
unit = "Orvan Lowpass" if run == "good" else "Orvan Flanger"
mixer = {"groups": [{"name": "Master"}],
         "effects": [{"name": "Trim", "type": "Orvan Gain", "group": "Master"},
                     {"name": "Soft", "type": unit, "group": "Master"}],
         "snapshots": [{"name": "Normal", "effects": {"Trim": {"Gain": -6}, "Soft": {"Cutoff": 1000}}}],
         "startSnapshot": "Normal", "enableSuspend": False}
json.dump(mixer, open(root + "/Resources/Audio/Filtered.mixer.json", "w"), indent=1)
scene_path = root + "/Scenes/AudioSample.scene.json"
scene = json.load(open(scene_path))
scene["gameObjects"] = [g for g in scene["gameObjects"] if g["m_Name"] != "Tone3D"]
for g in scene["gameObjects"]:
    for c in g["components"]:
        if c.get("class") == "AudioSource":
            c["OutputAudioMixerGroup"] = "Assets/Resources/Audio/Filtered.mixer.json/Master"
json.dump(scene, open(scene_path, "w"), indent=1)
PY
done
if "$databuild" --assets "$work/bad" --out "$work/bad-bundle" > "$work/bad.log" 2>&1; then
  echo "a mixer naming an unknown unit was built"; exit 1
fi
grep -q "Filtered.mixer.json.*effects\[1\].type: not Duck Volume, Receive, Send, EmbeddedFader, Orvan Gain, Orvan Lowpass, Orvan Reverb" "$work/bad.log" ||
  { cat "$work/bad.log"; echo "the refusal does not name the file and the field"; exit 1; }
"$databuild" --assets "$work/good" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }
ORVAN_HOME="$work/home" timeout 100 "$player" -bundle "$work/bundle" -frames 60 -draw-last 1 -audio-out "$work/mix.wav" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/out"; echo "exit status $status, expected 0"; exit 1; }
if grep -i "error\|could not be found" "$work/out" | grep -iv "GL_KHR_no_error" | grep -i "audio\|sound\|kit\|effect\|mixer"; then
  echo "an audio error was logged"; exit 1
fi
"$python" - "$work/mix.wav" <<'PY' || exit 1
import sys
import numpy as np
from mixmodel import f32, tone
mix = np.frombuffer(open(sys.argv[1], "rb").read()[44:], dtype="<f4").reshape(-1, 2)
frames = 60 * 800
if len(mix) != frames:
    sys.exit("%d frames, expected %d" % (len(mix), frames))
n = np.arange(frames) % 48000
x = (f32(0.5) * tone(440, n).astype(np.float32) * f32(np.sqrt(0.5))).astype(np.float32)
x = (x * f32(10.0) ** f32(-6.0 / 20.0)).astype(np.float32)
a = f32(1.0 - np.exp(-2 * np.pi * 1000 / 48000))
y = np.empty(frames, dtype=np.float32)
prev = f32(0)
for i in range(frames):
    prev = f32(prev + a * f32(x[i] - prev))
    y[i] = prev
for side in (0, 1):
    error = np.abs(mix[:, side].astype(np.float64) - y.astype(np.float64))
    worst = int(np.argmax(error))
    if error[worst] > 1e-5:
        sys.exit("side %d: frame %d is %.7f, expected %.7f" % (side, worst, mix[worst, side], y[worst]))
# The filter does something: the plain tone differs by far more.
if np.abs(mix[:, 0] - x).max() < 0.01:
    sys.exit("the mix is the unfiltered tone")
print("filtered within %.2g" % np.abs(mix[:, 0] - y).max())
PY
