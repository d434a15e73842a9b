#!/bin/sh
# A clip made by script code, through the real player headless with "-audio-out"
# (Assets/Scenes/AudioGeneratedSample.scene.json): Game.GeneratedToneSample makes a
# 24000-frame 48 kHz mono clip with AudioClip::Create, whose reader writes a 330 Hz sine
# at 0.5 when the engine calls it, after its position setter was called with 0, and plays
# it on a 2D source at volume 1. Checked: the log (6 reads of at most 4096 frames, one
# position set), and the mix: every sounding frame, in order, is the float32 sine times the
# pan law's centre gain sqrt(1/2) within 1e-6, as many as the sine's non-zero samples.
#   player_audio_generated_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
rm -rf "$work" && mkdir -p "$work/home" || exit 2
. "$(dirname "$0")/checker_python.sh"
"$python" -c "import numpy" > /dev/null 2>&1 || { echo "numpy is needed for the mix checks"; exit 77; }
cp -r "$assets" "$work/assets" || exit 2
"$python" - "$work/assets" <<'PY' || exit 2
import json, sys
path = sys.argv[1] + "/ProjectSettings/GlobalGameManagers.json"
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/AudioGeneratedSample.scene"]
json.dump(managers, open(path, "w"), indent=1)
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }
ORVAN_HOME="$work/home" timeout 120 "$player" -bundle "$work/bundle" -frames 60 -draw-last 1 -audio-out "$work/mix.wav" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/out"; echo "exit status $status, expected 0"; exit 1; }
if grep -i "error\|failed" "$work/out" | grep -iv "GL_KHR_no_error" | grep -i "audio\|sound\|clip\|kit"; then
  echo "an audio error was logged"; exit 1
fi
grep -q "^Generated tone: 6 reads filled 24000 samples, position set 1 times$" "$work/out" || { cat "$work/out"; echo "the reads were not as expected"; exit 1; }
"$python" - "$work/mix.wav" <<'PY' || exit 1
import struct, sys
import numpy as np
data = open(sys.argv[1], "rb").read()
tag, channels, rate, bits = struct.unpack("<H H I 6x H", data[20:36])
if (tag, channels, rate, bits) != (3, 2, 48000, 32):
    sys.exit("not a 48 kHz stereo float WAV")
mix = np.frombuffer(data[44:], dtype="<f4").reshape(-1, 2).astype(np.float64)
if len(mix) != 60 * 800:
    sys.exit("%d frames mixed, expected %d" % (len(mix), 60 * 800))
n = np.arange(24000)
tone = (np.float32(0.5) * np.sin(2 * np.pi * 330.0 * n / 48000.0).astype(np.float32)).astype(np.float64)
if not np.array_equal(mix[:, 0], mix[:, 1]):
    sys.exit("the sides differ")
heard = np.nonzero(mix[:, 0])[0]
expected = tone[tone != 0] * np.float32(np.sqrt(0.5))
got = mix[heard, 0]
if len(got) != len(expected):
    sys.exit("%d sounding frames, expected %d" % (len(got), len(expected)))
worst = int(np.argmax(np.abs(got - expected)))
if abs(got[worst] - expected[worst]) > 1e-6:
    sys.exit("sounding frame %d is %.7f, expected %.7f" % (worst, got[worst], expected[worst]))
print("generated: %d frames heard from %d" % (len(got), int(heard[0])))
PY
