#!/bin/sh
# A clip streamed from a download while it arrives, through the real player headless
# with "-audio-out" (Assets/Scenes/AudioStreamSample.scene.json). A local server sends a
# one-second 48 kHz mono clip (440 Hz at 0.5) with its length announced, but only the
# first part (in two writes 0.3 s apart, which the sample's play waits out: the headless
# clock does not wait for the network); the rest waits until the player asks for it, which
# Game.AudioStreamSample does once 0.5 s of the clip has played. So the clip must start
# before the download is complete, run dry, wait silently, and go on.
# The runs are "-paced": unpaced, a headless player spends thousands of refreshes on each wall
# second the server or the connection takes, so a loaded machine ran the whole -frames
# budget (and a mix of minutes) before the first part came. Paced, the budget is minutes of
# the wall clock; what is checked depends only on the order of the bytes, not on when.
#   wav: a 16-bit WAV, the header and the first 0.3 s at once; the clip is its samples.
#   mp3: the same tone encoded by lame here (nothing is committed), its first 30 % at
#        once; the clip is mpg123's float decode of the whole file.
# The source is 2D at volume 1, so each side is the sample times the pan law's centre
# gain sqrt(1/2). Checked: the log's order (play, ask, complete), the first sound before
# the ask, a silent gap before the ask, and the whole mix with its silent frames taken
# out equal to the clip's non-zero samples times sqrt(1/2), in order, within 1e-6.
# With "legacy" the sample fetches through the legacy download object and asks it for its
# clip (the audio module's clip-from-download), in place of the web request's handler.
# A last run asks for a clip of no type from a port where nothing listens: no clip, and
# the failure is still logged.
#   player_audio_stream_test.sh PLAYER WORKDIR DATABUILD ASSETS [wav|mp3] [legacy]
set -u
player=$1 work=$2 databuild=$3 assets=$4 format=${5:-wav} legacy=${6:-}
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
rm -rf "$work" && mkdir -p "$work/home" || exit 2
. "$(dirname "$0")/checker_python.sh"
"$python" -c "import numpy" > /dev/null 2>&1 || { echo "numpy is needed for the mix checks"; exit 77; }
if [ "$format" = mp3 ]; then
  command -v lame > /dev/null 2>&1 && command -v mpg123 > /dev/null 2>&1 || { echo "lame and mpg123 are needed"; exit 77; }
fi
"$python" - "$work" "$format" <<'PY' &
import http.server, os, struct, subprocess, sys, threading, time
import numpy as np
work, form = sys.argv[1], sys.argv[2]
n = np.arange(48000)
pcm = np.round(np.float32(0.5) * np.sin(2 * np.pi * 440 * n / 48000).astype(np.float32) * 32767).astype("<i2")
data = pcm.tobytes()
wav = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, 48000, 96000, 2, 16) + \
      b"data" + struct.pack("<I", len(data)) + data
if form == "mp3":
    open(work + "/tone.wav", "wb").write(wav)
    subprocess.run(["lame", "--quiet", "-b", "128", work + "/tone.wav", work + "/tone.mp3"], check=True)
    subprocess.run(["mpg123", "-q", "-e", "f32", "-O", work + "/tone.raw", work + "/tone.mp3"], check=True)
    np.save(work + "/clip.npy", np.fromfile(work + "/tone.raw", dtype=np.float32).astype(np.float64))
    wav = open(work + "/tone.mp3", "rb").read()
    first = len(wav) * 3 // 10
else:
    np.save(work + "/clip.npy", pcm.astype(np.float64) / 32768.0)
    first = 44 + 2 * 14400
open(work + "/parts", "w").write("%d %d" % (first, len(wav)))
release = threading.Event()
class Server(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # The player keeps connections open: without this its answers' bodies wait for a delayed ACK.
    disable_nagle_algorithm = True
    def log_message(self, *args):
        pass
    def do_GET(self):
        if self.path == "/more":
            release.set()
            self.send_response(200); self.send_header("Content-Length", "2"); self.end_headers(); self.wfile.write(b"ok")
            return
        self.send_response(200)
        self.send_header("Content-Type", "audio/wav")
        self.send_header("Content-Length", str(len(wav)))
        self.end_headers()
        # The first part in two writes apart: a player asked to wait for it whole must not
        # start on the first half (its clock does not wait for the wall's).
        self.wfile.write(wav[:first // 2]); self.wfile.flush()
        time.sleep(0.3)
        self.wfile.write(wav[first // 2:first]); self.wfile.flush()
        open(work + "/sent-first", "w").close()
        release.wait()
        self.wfile.write(wav[first:]); self.wfile.flush()
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Server)
open(work + "/port.tmp", "w").write(str(server.server_address[1]))
os.rename(work + "/port.tmp", work + "/port")
# Until the case's shell that started it has ended, however long a loaded machine makes the case.
def until_starter_ends(starter):
    while os.getppid() == starter:
        time.sleep(0.2)
    server.shutdown()
threading.Thread(target=until_starter_ends, args=(os.getppid(),), daemon=True).start()
server.serve_forever()
PY
server=$!
trap 'kill $server 2>/dev/null' EXIT
i=0
while [ ! -s "$work/port" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
port=$(cat "$work/port") || { echo "no server"; exit 2; }
cp -r "$assets" "$work/assets" || exit 2
"$python" - "$work/assets" "$port" "$format" "$legacy" "$work/parts" <<'PY' || exit 2
import json, sys
import numpy as np
root, port, form, legacy = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "legacy"
first, total = (int(v) for v in open(sys.argv[5]).read().split())
path = root + "/ProjectSettings/GlobalGameManagers.json"
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/AudioStreamSample.scene"]
json.dump(managers, open(path, "w"), indent=1)
scene_path = root + "/Scenes/AudioStreamSample.scene.json"
scene = json.load(open(scene_path))
for g in scene["gameObjects"]:
    for c in g["components"]:
        if c.get("script") == "Game.AudioStreamSample":
            c["url"] = "http://127.0.0.1:%s/clip.%s" % (port, form)
            c["releaseUrl"] = "http://127.0.0.1:%s/more" % port
            c["audioType"] = 13 if form == "mp3" else 20
            c["legacy"] = 1 if legacy else 0
            # The play waits for the whole first part: the same float the download's progress reads then.
            c["playAfterProgress"] = float(np.float32(first / total))
json.dump(scene, open(scene_path, "w"), indent=1)
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }
printf '{ "events": [ { "after": "Audio stream: download complete", "frame": 90, "do": "terminate" } ] }\n' > "$work/end.json"
ORVAN_HOME="$work/home" timeout 120 "$player" -bundle "$work/bundle" -paced -frames 20000 -draw-last 1 -scenario "$work/end.json" \
  -audio-out "$work/mix.wav" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/out"; echo "exit status $status, expected 0"; exit 1; }
if grep -i "error\|failed" "$work/out" | grep -iv "GL_KHR_no_error" | grep -i "audio\|sound\|kit\|stream"; then
  echo "an audio error was logged"; exit 1
fi
played=$(sed -n 's/^Audio stream: play asked at sample \([0-9]*\)$/\1/p' "$work/out")
asked=$(sed -n 's/^Audio stream: asked for the rest at sample \([0-9]*\)$/\1/p' "$work/out")
complete=$(sed -n 's/^Audio stream: download complete at sample \([0-9]*\)$/\1/p' "$work/out")
[ -n "$played" ] && [ -n "$asked" ] && [ -n "$complete" ] || { cat "$work/out"; echo "missing log lines"; exit 1; }
[ "$played" -lt "$asked" ] && [ "$asked" -le "$complete" ] || { echo "order: play $played, ask $asked, complete $complete"; exit 1; }
"$python" - "$work/mix.wav" "$work/clip.npy" "$asked" "$format" <<'PY' || exit 1
import struct, sys
import numpy as np
data = open(sys.argv[1], "rb").read()
tag, channels, rate, bits = struct.unpack("<H H I 6x H", data[20:36])
if (tag, channels, rate, bits) != (3, 2, 48000, 32):
    sys.exit("not a 48 kHz stereo float WAV")
mix = np.frombuffer(data[44:], dtype="<f4").reshape(-1, 2).astype(np.float64)
clip = np.load(sys.argv[2])
asked = int(sys.argv[3])
form = sys.argv[4]
if not np.array_equal(mix[:, 0], mix[:, 1]):
    sys.exit("the sides differ")
heard = np.nonzero(mix[:, 0])[0]
if len(heard) == 0:
    sys.exit("nothing was heard")
start = int(heard[0])
if start >= asked:
    sys.exit("the clip started at %d, after the rest was asked for at %d" % (start, asked))
if form == "wav":
    # The first 0.3 s arrived at once: heard without a break, then the voice waits.
    if not np.all(mix[start + 14400:asked, 0] == 0):
        sys.exit("sound between the end of the first part and the ask")
    if np.count_nonzero(mix[start:start + 14400, 0]) != np.count_nonzero(clip[:14400]):
        sys.exit("the first part was not heard whole")
else:
    # What the first bytes decoded to is heard, then at least 0.05 s of silence up to the ask.
    before = heard[heard < asked]
    if len(before) == 0 or asked - int(before[-1]) < 2400:
        sys.exit("no silent wait before the ask (last sound at %d, ask at %d)" % (int(before[-1]) if len(before) else -1, asked))
    if len(before) >= np.count_nonzero(clip):
        sys.exit("the whole clip was heard before the rest was asked for")
expected = clip[clip != 0] * np.float32(np.sqrt(0.5))
got = mix[heard, 0]
if len(got) != len(expected):
    sys.exit("%d sounding frames, expected %d" % (len(got), len(expected)))
worst = int(np.argmax(np.abs(got - expected)))
if abs(got[worst] - expected[worst]) > 1e-6:
    sys.exit("sounding frame %d is %.7f, expected %.7f" % (worst, got[worst], expected[worst]))
print("streamed %s: start %d, gap to %d, %d frames heard" % (form, start, asked, len(got)))
PY
[ "$format" = wav ] && [ -z "$legacy" ] || exit 0
# No clip at all (an address without a type, which the clip refuses) from a port where
# nothing listens: the request fails before any byte, and the sample still says so.
"$python" - "$work/assets" <<'PY' || exit 2
import json, sys
path = sys.argv[1] + "/Scenes/AudioStreamSample.scene.json"
scene = json.load(open(path))
for g in scene["gameObjects"]:
    for c in g["components"]:
        if c.get("script") == "Game.AudioStreamSample":
            c["url"] = "http://127.0.0.1:1/clip"
            c["audioType"] = 0
json.dump(scene, open(path, "w"), indent=1)
PY
"$databuild" --assets "$work/assets" --out "$work/bundle-failed" > "$work/build-failed.log" 2>&1 || { cat "$work/build-failed.log"; exit 1; }
printf '{ "events": [ { "after": "Audio stream: no clip came from the download", "frame": 2, "do": "terminate" } ] }\n' > "$work/end-failed.json"
ORVAN_HOME="$work/home" timeout 60 "$player" -bundle "$work/bundle-failed" -paced -frames 2000 -draw-last 1 -scenario "$work/end-failed.json" \
  > "$work/out-failed" 2>&1 || { cat "$work/out-failed"; echo "the failed run did not end well"; exit 1; }
grep -q "^Audio stream: the download failed: " "$work/out-failed" || { cat "$work/out-failed"; echo "the failure was not logged"; exit 1; }
grep -q "^Audio stream: play asked" "$work/out-failed" && { echo "a play was asked without a clip"; exit 1; }
exit 0
