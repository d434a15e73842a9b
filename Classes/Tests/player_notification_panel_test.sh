#!/bin/sh
# The tester's notification panel in a debug build of the real player, put up by the
# console word "notifications panel ADDRESS" against a Python test server that keeps
# what it gets. The scenario waits on the panel's own lines:
#   - a tap on the push button: the server gets a GET whose query Python's parse_qsl
#     reads back into the panel's title, text (with the device's model), kind 4,
#     badge 1 and profile;
#   - a device token: the panel registers it by a form (device, provider, id = the
#     token in lower-case hex), and the token is in no log line;
#   - a tap on "Post now": the notification comes back as received and the panel
#     shows it in front; a tap on it hides it and the main view is back.
# A release build's player refuses the word (second run).
# The main view's last frame (rows are H / 10 pixels, the margin H / 160; window
# points are half the pixels): tesseract reads the box's title in row 0 and the two
# captions that carry the answers in rows 2 and 3; the face of "Schedule" (row 5) is
# the default skin's button (64, 64, 64) inside its border (24, 24, 24).
#   player_notification_panel_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
need_python3
need_tesseract
fresh_home
cp -r "$assets" "$work/assets" || exit 2
for v in http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY; do unset $v; done

python3 - "$work/requests.json" "$work/port" <<'PY' &
import http.server, json, sys, urllib.parse
out, portfile = sys.argv[1], sys.argv[2]
got = []
class TestServer(http.server.BaseHTTPRequestHandler):
    def answer(self, text):
        body = text.encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        path, _, query = self.path.partition("?")
        got.append({"method": "GET", "path": path, "fields": urllib.parse.parse_qsl(query, keep_blank_values=True, strict_parsing=True)})
        json.dump(got, open(out, "w"))
        self.answer("pushed")
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode("utf-8")
        got.append({"method": "POST", "path": self.path, "fields": urllib.parse.parse_qsl(body, keep_blank_values=True, strict_parsing=True)})
        json.dump(got, open(out, "w"))
        self.answer("registered")
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), TestServer)
open(portfile, "w").write(str(server.server_address[1]))
server.serve_forever()
PY
receiver=$!
trap 'kill $receiver 2>/dev/null' EXIT
for i in $(seq 1 300); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port") || { echo "the test server did not start"; exit 1; }
address="http://127.0.0.1:$port"

"$databuild" --assets "$work/assets" --out "$work/release" > "$work/build-release.log" 2>&1 || { cat "$work/build-release.log"; echo "the data builder failed"; exit 1; }
python3 - "$work/assets/ProjectSettings/GlobalGameManagers.json" <<'PY' || exit 2
import json, sys
path = sys.argv[1]
managers = json.load(open(path))
managers["BuildSettings"]["isDebugBuild"] = True
json.dump(managers, open(path, "w"), indent=1)
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }

# Row k's button is at pixel rows 113 k + 7 .. 113 k + 106; its middle in window points
# is (160, (113 k + 56.5) / 2). The shown notification's button spans rows 1 to 4.
step() { # after frame do id x y
  printf '  { "after": "%s", "frame": %d, "do": "%s", "id": %d, "x": %s, "y": %s }' "$@"; }
tap() { # after frame id x y
  step "$1" "$2" touchBegan "$3" "$4" "$5"; printf ',\n'; step "$1" $(($2 + 2)) touchEnded "$3" "$4" "$5"; }
{
  printf '{ "events": [\n'
  tap "Notification test panel: initialised: true" 10 1 160 141.25; printf ',\n'
  printf '  { "after": "Notification test panel: Push: pushed", "frame": 5, "do": "deviceToken", "token": "orvan-token-1" },\n'
  tap "Notification test panel: Registered: registered" 10 2 160 254.25; printf ',\n'
  tap "Notification test panel: received 1, 1 shown" 10 3 160 169.5; printf ',\n'
  printf '  { "after": "Notification test panel: hid notification 1", "frame": 20, "do": "terminate" } ] }\n'
} > "$work/scenario.json"

fail=0
# The frame limit only bounds a run whose line never comes.
timeout 200 "$player" -bundle "$work/bundle" $screen_args -paced -frames 4000 -draw-last 10 -console "notifications panel $address" \
  -console "later 100000 menu state" -scenario "$work/scenario.json" -screenshot "$work/panel.png" > "$work/out1" 2>&1
status=$?
cat "$work/out1"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; fail=1; }
grep -qF "$(frame_line "$work/panel.png")" "$work/out1" || { echo "no frame written"; exit 1; }
check_run_errors 1
last=0
for line in "Notification test panel: shown" "Notification test panel: initialised: true" "Notification test panel: Asking $address for a push" \
    "Notification test panel: Push: pushed" "Notification test panel: Registering with $address" "Notification test panel: Registered: registered" \
    "Notification test panel: posted notification 1" "Notification test panel: received 1, 1 shown" "Notification test panel: hid notification 1"; do
  at=$(grep -nF -- "$line" "$work/out1" | head -n 1 | cut -d: -f1)
  [ -n "$at" ] || { echo "missing line: $line"; fail=1; continue; }
  [ "$at" -gt "$last" ] || { echo "out of order: $line"; fail=1; }
  last=$at
done
hex=$(python3 -c 'print(b"orvan-token-1".hex())')
grep -qF -e "$hex" -e "orvan-token-1" "$work/out1" && { echo "the token is in the log"; fail=1; }

python3 - "$work/requests.json" "$hex" <<'PY' || fail=1
import json, sys
got = json.load(open(sys.argv[1]))
if [g["method"] + " " + g["path"] for g in got] != ["GET /push", "POST /register"]:
    sys.exit("the test server got %s" % json.dumps(got))
push = dict(got[0]["fields"])
if [k for k, _ in got[0]["fields"]] != ["kind", "title", "text", "badge", "profile", "nocache"]:
    sys.exit("the push query's fields: %s" % got[0]["fields"])
if push["kind"] != "4" or push["badge"] != "1" or push["title"] != "Test push" or push["profile"] != "default" or not push["text"].startswith("Sent to "):
    sys.exit("the push query: %s" % push)
if not 0 <= float(push["nocache"]) <= 1:
    sys.exit("the push query's random number: %s" % push["nocache"])
form = got[1]["fields"]
if [k for k, _ in form] != ["device", "provider", "id"] or form[1][1] != "apns" or form[2][1] != sys.argv[2] or not form[0][1]:
    sys.exit("the registration form: %s" % form)
PY

# The frame: the title and the two answer captions read by tesseract, light text made
# black on white at twice the size; the Schedule button's face and border by hand.
python3 - "$work/panel.png" "$(dirname "$0")" "$work" <<'PY' || fail=1
import subprocess, sys
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = pngframe.screen()
width, height, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
at = lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])
row, margin = H // 10, H // 160
def read(k, name):
    ya, yb = k * row + margin, (k + 1) * row - margin
    xa, xb = 2 * margin + 2, W - 2 * margin - 2
    path = "%s/%s.pgm" % (sys.argv[3], name)
    with open(path, "wb") as pgm:
        pgm.write(b"P5 %d %d 255\n" % (2 * (xb - xa), 2 * (yb - ya)))
        for y in range(ya, yb):
            line = bytes(0 if min(at(x, y)) > 160 else 255 for x in range(xa, xb))
            pgm.write(bytes(v for v in line for _ in (0, 1)) * 2)
    return subprocess.run(["tesseract", path, "-", "--psm", "6"], capture_output=True, text=True).stdout
for k, name, want in ((0, "title", "Notification test"), (2, "push", "Push: pushed"), (3, "register", "Registered: registered")):
    text = read(k, name)
    if want.lower() not in " ".join(text.split()).lower():
        sys.exit("row %d reads %r, expected %r" % (k, text, want))
top = 5 * row + margin
for x, y in ((2 * margin + 3, top + 3), (W - 2 * margin - 4, top + 3), (2 * margin + 3, top + row - 2 * margin - 4)):
    if at(x, y) != (64, 64, 64):
        sys.exit("the Schedule button's pixel (%d, %d) is %s, expected the face (64, 64, 64)" % (x, y, at(x, y)))
if at(2 * margin, top + row // 2) != (24, 24, 24):
    sys.exit("the Schedule button's left edge is %s, expected the border (24, 24, 24)" % (at(2 * margin, top + row // 2),))
print("the panel's title and answers read; the Schedule button's face and border as the skin says")
PY

# A release build does not put the panel up.
rm -rf "$work/home" && mkdir -p "$work/home"
printf '{ "events": [ { "after": "Notifications: the test panel is in debug builds only", "frame": 5, "do": "terminate" } ] }\n' > "$work/release.json"
# The frame limit only bounds a run whose line never comes.
timeout 100 "$player" -batchmode -bundle "$work/release" -frames 3000 -console "notifications panel $address" -scenario "$work/release.json" \
  > "$work/out2" 2>&1 || { echo "run 2: exit status $?"; fail=1; }
grep -qF "Notifications: the test panel is in debug builds only" "$work/out2" || { echo "run 2: the release build did not refuse the panel"; fail=1; }
grep -qF "Notification test panel: shown" "$work/out2" && { echo "run 2: a release build showed the panel"; fail=1; }
exit $fail
