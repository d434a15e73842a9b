#!/bin/sh
# The device error reporter through the data builder and the real player: a
# bundle whose scene holds a reporter with its log hook and three failing
# checks (three logged exceptions). A Python http.server on loopback receives
# the posts over the engine's own download: two reports of three recipients
# each (the third error is not sent), every one a URL-encoded form with the
# basic-authentication header of the build's credential. The second recipient's
# posts are answered with 500, which the player logs as a failed report.
#   player_device_reports_test.sh PLAYER WORKDIR DATABUILD ASSETS
# The player draws here although nothing reads a frame: without drawing its frames run far
# faster than the receiver answers, and the second recipient's failure came after the last frame.
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the receiver"; exit 77; }
fresh_home
cp -r "$assets" "$work/assets" || exit 2
for v in http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY; do unset $v; done

python3 - "$work/posts.json" "$work/port" <<'PY' &
import http.server, json, sys, urllib.parse
out, portfile = sys.argv[1], sys.argv[2]
posts = []
class Receiver(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode("utf-8")
        form = urllib.parse.parse_qsl(body, keep_blank_values=True, strict_parsing=True)
        posts.append({"path": self.path, "type": self.headers.get("Content-Type"),
                      "auth": self.headers.get("Authorization"), "form": form})
        json.dump(posts, open(out, "w"))
        status = 500 if dict(form).get("to", "").startswith("qa-") else 200
        self.send_response(status)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"ok")
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Receiver)
open(portfile, "w").write(str(server.server_address[1]))
server.serve_forever()
PY
receiver=$!
for i in $(seq 1 300); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port") || { echo "the receiver did not start"; kill $receiver; exit 1; }

mkdir -p "$work/assets/Resources/Testing"
for n in 1 2 3; do
  cat > "$work/assets/Resources/Testing/ReportCheck$n.asset.json" <<JSON
{ "class": "Game.IntComparison", "fields": { "path": "CheckComponent.delayFrames", "operandMode": 1, "constant": 10$n, "mode": 0 } }
JSON
done
cat > "$work/assets/Scenes/DeviceReports.scene.json" <<'JSON'
{
  "gameObjects": [
    { "m_Name": "Reports",
      "components": [ { "class": "Transform" }, { "class": "MonoBehaviour", "script": "Game.DeviceReporter" },
                      { "class": "MonoBehaviour", "script": "Game.DeviceReportHook" } ] },
    { "m_Name": "Check 1", "components": [ { "class": "Transform" },
        { "class": "MonoBehaviour", "script": "Game.CheckComponent", "check": "Assets/Resources/Testing/ReportCheck1.asset.json" } ] },
    { "m_Name": "Check 2", "components": [ { "class": "Transform" },
        { "class": "MonoBehaviour", "script": "Game.CheckComponent", "check": "Assets/Resources/Testing/ReportCheck2.asset.json" } ] },
    { "m_Name": "Check 3", "components": [ { "class": "Transform" },
        { "class": "MonoBehaviour", "script": "Game.CheckComponent", "check": "Assets/Resources/Testing/ReportCheck3.asset.json" } ] }
  ]
}
JSON
python3 - "$work/assets/ProjectSettings/GlobalGameManagers.json" <<'PY' || exit 2
import json, sys
path = sys.argv[1]
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/DeviceReports.scene"]
managers["BuildSettings"]["isDebugBuild"] = True
json.dump(managers, open(path, "w"), indent=1)
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; kill $receiver; exit 1; }

ORVAN_REPORT_ENDPOINT="http://127.0.0.1:$port/send" ORVAN_REPORT_CREDENTIAL="reporter:s3cret" \
  timeout 280 "$player" -bundle "$work/bundle" -paced -frames 2000 -draw-last 10 > "$work/out" 2>&1
status=$?
cat "$work/out"
kill $receiver 2> /dev/null
wait $receiver 2> /dev/null
fail=0
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
n=$(grep -c "CheckFailedException: Game.IntComparison failed" "$work/out")
[ "$n" -eq 3 ] || { echo "$n failed checks logged, expected 3"; fail=1; }
n=$(grep -c "Device report not sent: " "$work/out")
[ "$n" -eq 2 ] || { echo "$n failed-report lines, expected 2 (the second recipient of each report)"; fail=1; }
python3 - "$work/posts.json" <<'PY' || fail=1
import base64, json, sys
posts = json.load(open(sys.argv[1]))
if len(posts) != 6:
    sys.exit("%d posts, expected 6 (two reports to three recipients; the third error is not sent)" % len(posts))
auth = "Basic " + base64.b64encode(b"reporter:s3cret").decode("ascii")
bodies = set()
for p in posts:
    if p["path"] != "/send" or p["auth"] != auth or p["type"] != "application/x-www-form-urlencoded":
        sys.exit("a post with a wrong path, type or authorization: %s" % {k: p[k] for k in ("path", "type", "auth")})
    names = [k for k, _ in p["form"]]
    if names != ["from", "to", "subject", "text"]:
        sys.exit("form fields %s" % names)
    form = dict(p["form"])
    if not form["subject"].endswith(" - Error"):
        sys.exit("subject %r" % form["subject"])
    if "Build kind: " not in form["text"] or "\nOperating system: " not in form["text"]:
        sys.exit("body without the device description: %r" % form["text"])
    # The renderer kind and the device type go by their names, the flag as a word.
    lines = dict(l.split(": ", 1) for l in form["text"].split("\n") if ": " in l)
    if lines.get("Graphics device type") not in ("Null", "OpenGLES2", "OpenGLES3", "Metal", "OpenGLCore"):
        sys.exit("graphics device type %r" % lines.get("Graphics device type"))
    if lines.get("Device type") not in ("Unknown", "Handheld", "Console", "Desktop") or lines.get("Graphics multithreaded") not in ("True", "False"):
        sys.exit("device type %r, multithreaded %r" % (lines.get("Device type"), lines.get("Graphics multithreaded")))
    bodies.add(form["text"].split("\n")[0])
tos = sorted(dict(p["form"])["to"] for p in posts)
if tos != sorted(["dev-reports@orvan.example", "qa-reports@orvan.example", "lead@orvan.example"] * 2):
    sys.exit("recipients %s" % tos)
if len(bodies) != 2:
    sys.exit("report messages %s, expected two different ones" % bodies)
print("the receiver saw %d posts of two reports" % len(posts))
PY
exit $fail
