#!/bin/sh
# The survival mode's analytics in the real player, on a copy of the sample whose
# connect settings are on in test mode against a Python ThreadingHTTPServer on
# loopback: each event the mode logs is sent as a custom analytics event through
# the script API and is posted by the connect client with the parameters of its
# log line, in order; the reward event, with more parameters than the limit of
# ten, is refused (status 3) and never posted. A second short run on the same
# home posts what the first left archived.
#   player_mode_analytics_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the server"; exit 77; }
fresh_home
cp -r "$assets" "$work/assets" || exit 2
for v in http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY; do unset $v; done

python3 - "$work/posts.json" "$work/port" <<'PY' &
import http.server, json, os, sys, threading, time
out, portfile = sys.argv[1], sys.argv[2]
posts, lock = [], threading.Lock()
config = json.dumps({"connect": {"protocol_version": 1, "session": {"dispatch_retry_in_sec": [1, 1]}}}).encode()
class Server(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # The player keeps connections open: without this its answers' bodies wait for a delayed ACK.
    disable_nagle_algorithm = True
    def reply(self, code, body=b"", headers=()):
        self.send_response(code)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body:
            self.wfile.write(body)
    def do_GET(self):
        self.reply(200, config, [("ETag", '"m1"'), ("Content-Type", "application/json")])
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode("utf-8", "replace")
        with lock:
            posts.append({"path": self.path, "body": body})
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

python3 - "$work/assets/ProjectSettings" "$port" <<'PY' || exit 2
import json, sys
folder, port = sys.argv[1], sys.argv[2]
base = "http://127.0.0.1:%s" % port
managers = json.load(open(folder + "/GlobalGameManagers.json"))
managers["PlayerSettings"]["cloudProjectId"] = "tower-mode"
managers["OrvanConnectSettings"].update({"m_Enabled": True, "m_TestMode": True, "m_TestConfigUrl": base + "/config", "m_TestEventUrl": base + "/v1/events"})
json.dump(managers, open(folder + "/GlobalGameManagers.json", "w"), indent=1)
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }

fail=0
timeout 250 "$player" -batchmode -bundle "$work/bundle" -paced -frames 900 -console "debug 1" -console "later 5 mode on" -console "later 20 enter 1" \
  -console "later 90 phase Fight" -console "later 130 announce 1" -console "later 160 defeatall" -console "later 300 defeatall" \
  -console "later 430 damage 1000000" -console "later 440 damage 1000000" -console "later 450 damage 1000000" > "$work/out1" 2>&1 ||
  { echo "run 1 failed"; tail -5 "$work/out1"; fail=1; }
check_run_errors 1
timeout 150 "$player" -batchmode -bundle "$work/bundle" -frames 300 > "$work/out2" 2>&1 || { echo "run 2 failed"; tail -5 "$work/out2"; fail=1; }
check_run_errors 2
python3 - "$work/out1" "$work/posts.json" <<'PY' || { echo "the posted custom events"; fail=1; }
import json, re, sys, time
logged, refused = [], []
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    line = line.rstrip("\n")
    m = re.match(r"^Analytics: (\S+) not recorded \(status (\d+)\)$", line)
    if m:
        refused.append((m.group(1), int(m.group(2))))
        continue
    m = re.match(r"^Analytics: (survival_\S+)((?: \S+=\S*)*)$", line)
    if m:
        logged.append((m.group(1), [tuple(p.split("=", 1)) for p in m.group(2).split()]))
def posted():
    custom = []
    for post in json.load(open(sys.argv[2])):
        if post["path"] != "/v1/events":
            continue
        for text in post["body"].split("\n"):
            if not text.strip():
                continue
            entry = json.loads(text)
            msg = entry.get("msg", entry)
            if entry.get("type") == "analytics.custom.v1" and msg.get("type") == "custom":
                custom.append(msg)
    return custom
# The server records a batch once its thread has read it, which on a loaded machine may come well after
# run 2 has ended: up to 10 s for every event logged and not refused to be there.
expected = {n for n, _ in logged} - {r[0] for r in refused}
for _ in range(100):
    custom = posted()
    if expected <= {m.get("name") for m in custom}:
        break
    time.sleep(0.1)
sections = [e for e in logged if e[0] == "survival_section_completed"]
assert sections, "no section event was logged"
name, params = sections[0]
sent = [m for m in custom if m.get("name") == name]
assert sent, "the section event was not posted; custom events posted: %s" % [m.get("name") for m in custom]
assert list(sent[0]["custom_params"].items()) == [(k, int(v)) for k, v in params], (sent[0]["custom_params"], params)
assert isinstance(sent[0].get("ts"), int), sent[0]
assert ("survival_reward_queued", 3) in refused, refused
assert not [m for m in custom if m.get("name") == "survival_reward_queued"], "a refused event was posted"
for n, _ in logged:
    assert any(m.get("name") == n for m in custom) or any(r[0] == n for r in refused), n
PY
[ "$fail" -eq 0 ] && echo "the survival mode's events were posted as custom analytics events"
exit $fail
