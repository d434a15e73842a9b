#!/bin/sh
# A clip made by script code, through the real player headless with "-audio-out"
# (Assets/Scenes/AudioGeneratedSample.scene.json): Game.GeneratedToneSample makes a
# 24000-frame 48 kHz mono clip with AudioClip::Create, whose reader writes a 330 Hz sine
# at 0.5 when the engine calls it, after its position setter was called with 0, and plays
# it on a 2D source at volume 1. Checked: the log (6 reads of at most 4096 frames, one
# position set), and the mix: every sounding frame, in order, is the float32 sine times the
# pan law's centre gain sqrt(1/2) within 1e-6, as many as the sine's non-zero samples, without a gap.
#   player_audio_generated_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
rm -rf "$work" && mkdir -p "$work" || exit 2
. "$(dirname "$0")/checker_python.sh"
"$python" -c "import numpy" > /dev/null 2>&1 || { echo "numpy is needed for the mix checks"; exit 77; }
# The streamed run: 240000 frames (5 s) with `stream`, read while it plays. Its reads come in
# blocks of at most 4096 frames over the run, none more than a second and a block ahead of the audio
# clock it came at, the last one past 3.5 s of audio, and the tone sounds without a gap.
for run in whole streamed; do
mkdir -p "$work/$run/home" || exit 2
cp -r "$assets" "$work/$run/assets" || exit 2
"$python" - "$work/$run/assets" "$run" <<'PY' || exit 2
import json, sys
root, run = sys.argv[1], sys.argv[2]
path = root + "/ProjectSettings/GlobalGameManagers.json"
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/AudioGeneratedSample.scene"]
json.dump(managers, open(path, "w"), indent=1)
if run == "streamed":
    scene_path = root + "/Scenes/AudioGeneratedSample.scene.json"
    scene = json.load(open(scene_path))
    for g in scene["gameObjects"]:
        for c in g["components"]:
            if c.get("script") == "Game.GeneratedToneSample":
                c["lengthSamples"] = 240000
                c["stream"] = 1
    json.dump(scene, open(scene_path, "w"), indent=1)
PY
frames=60 length=24000
[ "$run" = streamed ] && frames=360 length=240000
"$databuild" --assets "$work/$run/assets" --out "$work/$run/bundle" > "$work/$run/build.log" 2>&1 ||
  { cat "$work/$run/build.log"; echo "the data builder failed ($run)"; exit 1; }
ORVAN_HOME="$work/$run/home" timeout 120 "$player" -bundle "$work/$run/bundle" -frames $frames -draw-last 1 -audio-out "$work/$run/mix.wav" > "$work/$run/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/$run/out"; echo "exit status $status, expected 0 ($run)"; exit 1; }
if grep -i "error\|failed\|warning" "$work/$run/out" | grep -iv "GL_KHR_no_error" | grep -i "audio\|sound\|clip\|kit"; then
  echo "an audio error was logged ($run)"; exit 1
fi
if [ "$run" = whole ]; then
  grep -q "^Generated tone: 6 reads filled 24000 samples, position set 1 times$" "$work/$run/out" || { cat "$work/$run/out"; echo "the reads were not as expected"; exit 1; }
else
  grep -q "^Generated tone: 0 reads filled 0 samples, position set 1 times$" "$work/$run/out" ||
    { grep "Generated tone" "$work/$run/out" | head; echo "the streamed clip was read when made"; exit 1; }
  sed -n 's/^Generated tone: read to sample \([0-9]*\) at audio sample \([0-9]*\)$/\1 \2/p' "$work/$run/out" > "$work/$run/reads"
  "$python" - "$work/$run/reads" <<'PY' || exit 1
import sys
reads = [tuple(map(int, line.split())) for line in open(sys.argv[1])]
if not reads or reads[-1][0] != 240000 or len(reads) < 240000 // 4096:
    sys.exit("reads: %r" % reads[-3:])
last = 0
for sample, clock in reads:
    if sample - last > 4096 or sample <= last:
        sys.exit("a read of %d frames to %d" % (sample - last, sample))
    if sample > clock + 48000 + 4096:
        sys.exit("read to sample %d at audio sample %d: more than a second ahead" % (sample, clock))
    last = sample
if reads[-1][1] < 168000:
    sys.exit("the last read came at audio sample %d: not while it played" % reads[-1][1])
PY
fi
"$python" - "$work/$run/mix.wav" $frames $length <<'PY' || { echo "($run)"; exit 1; }
import struct, sys
import numpy as np
data = open(sys.argv[1], "rb").read()
frames, length = int(sys.argv[2]), int(sys.argv[3])
tag, channels, rate, bits = struct.unpack("<H H I 6x H", data[20:36])
if (tag, channels, rate, bits) != (3, 2, 48000, 32):
    sys.exit("not a 48 kHz stereo float WAV")
mix = np.frombuffer(data[44:], dtype="<f4").reshape(-1, 2).astype(np.float64)
if len(mix) != frames * 800:
    sys.exit("%d frames mixed, expected %d" % (len(mix), frames * 800))
n = np.arange(length)
tone = (np.float32(0.5) * np.sin(2 * np.pi * 330.0 * n / 48000.0).astype(np.float32)).astype(np.float64)
if not np.array_equal(mix[:, 0], mix[:, 1]):
    sys.exit("the sides differ")
heard = np.nonzero(mix[:, 0])[0]
expected = tone[tone != 0] * np.float32(np.sqrt(0.5))
got = mix[heard, 0]
if len(got) != len(expected):
    sys.exit("%d sounding frames, expected %d" % (len(got), len(expected)))
# Only the sine's own zero (its first sample) is silent: no gap inside.
if heard[-1] - heard[0] + 1 != len(got):
    sys.exit("a gap: %d frames from %d to %d" % (len(got), heard[0], heard[-1]))
worst = int(np.argmax(np.abs(got - expected)))
if abs(got[worst] - expected[worst]) > 1e-6:
    sys.exit("sounding frame %d is %.7f, expected %.7f" % (worst, got[worst], expected[worst]))
print("generated: %d frames heard from %d" % (len(got), int(heard[0])))
PY
done
