#!/bin/sh
# The side menu's buttons click, through the real program on a placed save over floor 1's
# fight: a drag over the left half brings window 33 in, a tap on its settings button opens
# the settings (window 9 with content 47, "menu state"), and the tap plays the click (sound
# 39) once, as no sound of a group, and nothing else plays it. In the headless mix
# (-audio-out) the click is found at the sample its line names: above 1 kHz the mix follows
# the clip worked out from its description (the noise generator, its envelope, 16-bit samples,
# the output's linear resampling to 48 kHz). The same taps in a window under Xvfb click once too.
#   player_button_click_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "enter 1" -console "later 80 phase Fight"; }
place() { sed -e 's/"level": 1,/"level": 5,/' "$template" | put_save; }
make_save_folder

place
run 1 -batchmode -frames 300
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "the HUD was not shown when the floor was fought"; exit 1; }
grep -q "^Sounds: sound 39 " "$work/out1" && { echo "run 1: a click without a tap"; fail=1; }

# The drag in from the left half, then a tap on the settings button where window 33's prefab puts it (window points).
d=$((shown + 20)) h=$((shown + 80)) b=$((shown + 140))
"$python" - "$assets" "$d" "$h" "$work/tap-after.json" > "$work/tap.json" <<'PY' || exit 1
import json, os, sys
from prefabanchors import anchors, child, inside
assets, d, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
point = lambda f: (round(f[0] * W / 2, 2), round((1 - f[1]) * H / 2, 2))
panel = child(json.load(open(assets + "/Resources/Menus/Window33.prefab.json")), "Panel")
r = inside(anchors(panel), anchors(child(panel, "Settings")))
sx, sy = point([(r[0][k] + r[1][k]) / 2 for k in range(2)])
(fx, fy), (tx, _) = point([0.25, 0.5]), point([0.45, 0.5])
events = [{"frame": d, "do": "touchBegan", "id": 1, "x": fx, "y": fy}]
events += [{"frame": d + k, "do": "touchMoved", "id": 1, "x": round(fx + (tx - fx) * k / 10, 2), "y": fy} for k in range(1, 11)]
events += [{"frame": d + 11, "do": "touchEnded", "id": 1, "x": tx, "y": fy}]
events += [{"frame": h, "do": "touchBegan", "id": 2, "x": sx, "y": sy}, {"frame": h + 2, "do": "touchEnded", "id": 2, "x": sx, "y": sy}]
print(json.dumps({"events": events}))
# The same steps counted from the HUD's showing, for a window's run (its frames are its own).
for e in events:
    e["frame"] -= d - 20
    e["after"] = "HUD: shown at frame"
json.dump({"events": events}, open(sys.argv[4], "w"))
PY
at() { echo $(($1 - shown + 80)); }
place
run 2 -frames $((b + 20)) -draw-last 1 -scenario "$work/tap.json" -console "later $(at $b) menu state" -console "later $(at $b) audio state" \
  -audio-out "$work/mix.wav"
grep -q "^Menus: top 9 content 47" "$work/out2" || { grep "Menus:" "$work/out2"; echo "run 2: the settings are not in front"; fail=1; }
grep -qxF "Side menu: settings" "$work/out2" || { grep "Side menu:" "$work/out2"; echo "run 2: the settings button was not tapped"; fail=1; }
"$python" - "$work" "$assets" <<'PY' || fail=1
import json, re, sys
import numpy as np
work, assets = sys.argv[1], sys.argv[2]
lines = open(work + "/out2").read().splitlines()
import soundtables
table = soundtables.load(assets)
clip_of = {s["id"]: (s["clip"], s.get("volume", 1)) for s in table["sounds"]}
clicks = [m for m in (re.match(r"Sounds: sound 39 of group (\d+) at sample (\d+), pitch", l) for l in lines) if m]
if len(clicks) != 1 or clicks[0].group(1) != "0":
    print("run 2: the click lines: %s" % [m.group(0) for m in clicks])
    sys.exit(1)
start = int(clicks[0].group(2))
opened = next(i for i, l in enumerate(lines) if l == "Side menu: settings")
heard = next(i for i, l in enumerate(lines) if l.startswith("Sounds: sound 39 "))
if abs(heard - opened) > 40:
    print("run 2: the click (line %d) is not the tap's (line %d)" % (heard, opened))
    sys.exit(1)

def read_wav(path):
    data = open(path, "rb").read()
    at = data.find(b"data")
    return np.frombuffer(data[at + 8:at + 8 + int.from_bytes(data[at + 4:at + 8], "little")], dtype="<f4")

def reference(d):
    rate, duration, amp = d["rate"], d["duration"], d["amplitude"]
    env = d.get("envelope", {})
    attack, release = env.get("attack", 0), env.get("release", 0)
    n = int(round(duration * rate))
    out, noise = np.zeros(n), 0x12345678
    for i in range(n):
        noise = (noise * 1664525 + 1013904223) & 0xFFFFFFFF
        t = i / rate
        gain = amp
        if attack > 0 and t < attack:
            gain *= t / attack
        if release > 0 and duration - t < release:
            gain *= (duration - t) / release
        out[i] = round(max(-1.0, min(1.0, ((noise >> 8) / float(1 << 23) - 1.0) * gain)) * 32767) / 32767
    at = np.arange(int(n * 48000 / rate)) * rate / 48000.0
    return np.interp(at, np.arange(n), out)

def above(x, hz_from):
    spectrum = np.fft.rfft(x)
    spectrum[np.fft.rfftfreq(len(x), 1.0 / 48000) < hz_from] = 0
    return np.fft.irfft(spectrum, len(x))

clip, volume = clip_of[39]
d = json.load(open("%s/Resources/%s.json" % (assets, clip)))
if d.get("waveform") != "noise":
    print("run 2: %s is not the noise this check works out" % clip)
    sys.exit(1)
mix = read_wav(work + "/mix.wav").reshape(-1, 2)[:, 0].astype(np.float64)
ref = above(reference(d), 1000)
best = (-2.0, 0, 0.0)
for lag in range(0, 2):
    seg = mix[start + lag:start + lag + len(ref)]
    if len(seg) < len(ref):
        continue
    seg = above(seg, 1000)
    c = float(np.dot(seg, ref) / (np.linalg.norm(seg) * np.linalg.norm(ref) + 1e-12))
    best = max(best, (c, lag, float(np.dot(seg, ref) / np.dot(ref, ref))))
c, lag, gain = best
print("run 2: the click at sample %d (+%d): correlation %.3f, gain %.3f" % (start, lag, c, gain))
if c < 0.9 or gain < 0.25 * volume:
    print("run 2: the mix from sample %d does not carry %s" % (start, clip))
    sys.exit(1)
PY

# Run 3: the same taps in a window under Xvfb, counted from the HUD's showing: one click, the settings opened.
# No pixel is read: the window is half the screen, the taps at half the points.
if command -v xvfb-run > /dev/null 2>&1; then
  place
  half_scenario "$work/tap-after.json" "$work/tap-after-half.json"
  timeout 280 xvfb-run -a "$player" -bundle "$work/bundle" $half_screen_args -window -fixed-step -frames 600 -scenario "$work/tap-after-half.json" \
    -console "enter 1" -console "later 80 phase Fight" > "$work/out3" 2>&1 || { tail -40 "$work/out3"; echo "run 3 failed"; exit 1; }
  check_run_errors 3
  check_in_window 3
  [ "$(grep -c '^Sounds: sound 39 of group 0 ' "$work/out3")" = 1 ] || { grep "^Sounds: sound 39" "$work/out3"; echo "run 3: not one click"; fail=1; }
  grep -qxF "Side menu: settings" "$work/out3" || { grep "Side menu:" "$work/out3"; echo "run 3: the settings button was not tapped"; fail=1; }
fi
exit $fail
