#!/bin/sh
# Exception reports of the real player: a copy of the sample whose connect
# settings have crash reporting on (its address on a Python ThreadingHTTPServer on
# loopback) and whose scene holds three failing checks, each logging an exception.
# Once the session starts, each distinct exception is posted at once to
# <address>/<cloud project> as one JSON document with counter 1 and its members in
# their order; a run whose project has no cloud identifier posts nothing.
#   player_crash_reports_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the server"; exit 77; }
fresh_home
for v in http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY; do unset $v; done

python3 - "$work/posts.json" "$work/port" <<'PY' &
import http.server, json, os, sys, threading, time
out, portfile = sys.argv[1], sys.argv[2]
posts, lock = [], threading.Lock()
class Server(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # The player keeps connections open: without this its answers' bodies wait for a delayed ACK.
    disable_nagle_algorithm = True
    def reply(self, code):
        self.send_response(code)
        self.send_header("Content-Length", "0")
        self.end_headers()
    def do_GET(self):
        self.reply(404)
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode("utf-8", "replace")
        with lock:
            posts.append({"path": self.path, "type": self.headers.get("Content-Type"), "body": body})
            json.dump(posts, open(out + ".tmp", "w"))
            os.replace(out + ".tmp", out)
        self.reply(200)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Server)
server.daemon_threads = True
json.dump(posts, open(out, "w"))
open(portfile, "w").write(str(server.server_address[1]))
threading.Thread(target=server.serve_forever, daemon=True).start()
# Until the case's shell that started it has ended, however long a loaded machine makes the case.
starter = os.getppid()
while os.getppid() == starter:
    time.sleep(0.2)
PY
server=$!
trap 'kill $server 2>/dev/null' EXIT
for i in $(seq 1 300); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port") || { echo "the server did not start"; exit 1; }

# Two bundles: one with the cloud project, one without.
make_bundle() {
  name=$1 project=$2
  cp -r "$assets" "$work/assets-$name" || exit 2
  mkdir -p "$work/assets-$name/Resources/Testing"
  for n in 1 2 3; do
    cat > "$work/assets-$name/Resources/Testing/CrashCheck$n.asset.json" <<JSON
{ "class": "Game.IntComparison", "fields": { "path": "CheckComponent.delayFrames", "operandMode": 1, "constant": 10$n, "mode": 0 } }
JSON
  done
  cat > "$work/assets-$name/Scenes/CrashReports.scene.json" <<'JSON'
{
  "gameObjects": [
    { "m_Name": "Check 1", "components": [ { "class": "Transform" },
        { "class": "MonoBehaviour", "script": "Game.CheckComponent", "check": "Assets/Resources/Testing/CrashCheck1.asset.json" } ] },
    { "m_Name": "Check 2", "components": [ { "class": "Transform" },
        { "class": "MonoBehaviour", "script": "Game.CheckComponent", "check": "Assets/Resources/Testing/CrashCheck2.asset.json" } ] },
    { "m_Name": "Check 3", "components": [ { "class": "Transform" },
        { "class": "MonoBehaviour", "script": "Game.CheckComponent", "check": "Assets/Resources/Testing/CrashCheck3.asset.json" } ] }
  ]
}
JSON
  python3 - "$work/assets-$name/ProjectSettings/GlobalGameManagers.json" "$port" "$project" <<'PY' || exit 2
import json, sys
path, port, project = sys.argv[1], sys.argv[2], sys.argv[3]
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/CrashReports.scene"]
managers["BuildSettings"]["isDebugBuild"] = True
managers["PlayerSettings"]["cloudProjectId"] = project
managers["OrvanConnectSettings"]["CrashReportingSettings"] = {"m_EventUrl": "http://127.0.0.1:%s/crash" % port, "m_Enabled": True}
json.dump(managers, open(path, "w"), indent=1)
PY
  "$databuild" --assets "$work/assets-$name" --out "$work/bundle-$name" > "$work/build-$name.log" 2>&1 ||
    { cat "$work/build-$name.log"; echo "the data builder failed"; exit 1; }
}
make_bundle project tower-crash
make_bundle none ""

fail=0
# Every refresh drawn: the posts go out on the wall clock, and undrawn refreshes could end the run before a loaded
# machine has sent them.
timeout 100 "$player" -bundle "$work/bundle-none" -frames 400 > "$work/out-none" 2>&1 || { echo "the run without a project failed"; fail=1; }
[ "$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' "$work/posts.json")" = 0 ] ||
  { echo "a run without a cloud project posted reports"; fail=1; }
timeout 100 "$player" -bundle "$work/bundle-project" -frames 400 > "$work/out" 2>&1 || { echo "the run failed"; tail -5 "$work/out"; fail=1; }
wait_for_entries "$work/posts.json" 3 || echo "the server recorded fewer than three reports"
python3 - "$work/out" "$work/posts.json" <<'PY' || { echo "the exception reports"; fail=1; }
import json, sys
logged = [l.rstrip("\n") for l in open(sys.argv[1], encoding="utf-8", errors="replace") if l.startswith("CheckFailedException: ")]
posts = json.load(open(sys.argv[2]))
assert len(set(logged)) == 3, logged
assert len(posts) == 3, "%d reports: %s" % (len(posts), [p["body"][:80] for p in posts])
messages = []
for p in posts:
    assert p["path"] == "/crash/tower-crash" and p["type"] == "application/json", (p["path"], p["type"])
    doc = json.loads(p["body"])
    assert list(doc) == ["project_id", "message", "stack_trace", "version", "os", "cpu", "gfx", "counter"], list(doc)
    assert doc["project_id"] == "tower-crash" and doc["counter"] == 1 and doc["version"] == "0.1.0", doc
    assert len(doc["message"].encode()) <= 255 and doc["os"] and doc["cpu"], doc
    messages.append(doc["message"])
for m in messages:
    assert any(l.startswith(m) for l in logged), m
assert len(set(messages)) == 3, messages
PY
[ "$fail" -eq 0 ] && echo "three exceptions reported once each"
exit $fail
