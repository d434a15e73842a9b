#!/bin/sh
# The analytics session of the real player against a Python ThreadingHTTPServer on
# loopback, on a copy of the sample whose connect settings are on in test mode (both
# addresses on the server) with the statistics host there too, two runs on one home.
# Run 1: the configuration is fetched without If-None-Match (200, ETag "v1", protocol 1,
# retries [1, 1]); the events endpoint answers 500, so the first body (NDJSON, a first
# line {"common": H}) is sent again after a second with the same block id and retry
# count 2. appStart closes its block, so that body holds appStart alone; appInstall and
# deviceInfo follow in blocks of their own, archived in that order under the same header.
# One statistics report. Run 2 (the endpoint answers 200): If-None-Match "v1", the 304
# leaves the cached configuration byte for byte and protocol-1 bodies go out again;
# run 1's archived blocks are posted with run 1's header; no appInstall, no report.
#   player_analytics_connect_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the server"; exit 77; }
fresh_home
cp -r "$assets" "$work/assets" || exit 2
for v in http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY; do unset $v; done
salt="Zq4#nV8m1LwX6tR3yB9cK2hJ5sD0"
echo 500 > "$work/answer"

python3 - "$work/log.json" "$work/port" "$work/answer" <<'PY' &
import http.server, json, os, sys, threading, time
out, portfile, answerfile = sys.argv[1], sys.argv[2], sys.argv[3]
log, lock = [], threading.Lock()
config = json.dumps({"connect": {"protocol_version": 1, "session": {"dispatch_retry_in_sec": [1, 1]}}}).encode()
def record(entry):
    with lock:
        log.append(entry)
        json.dump(log, open(out + ".tmp", "w"))
        os.replace(out + ".tmp", out)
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
        match = self.headers.get("If-None-Match")
        record({"method": "GET", "path": self.path, "headers": dict(self.headers.items())})
        if match == '"v1"':
            self.reply(304, headers=[("ETag", '"v1"')])
        else:
            self.reply(200, config, [("ETag", '"v1"'), ("Content-Type", "application/json")])
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode("latin-1")
        code = int(open(answerfile).read().strip()) if self.path == "/v1/events" else 200
        record({"method": "POST", "path": self.path, "headers": dict(self.headers.items()), "body": body, "code": code})
        self.reply(code)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Server)
server.daemon_threads = True
open(portfile, "w").write(str(server.server_address[1]))
record({"method": "START"})
threading.Thread(target=server.serve_forever, daemon=True).start()
# Until the case's shell that started it has ended, however long a loaded machine makes the case.
starter = os.getppid()
while os.getppid() == starter:
    time.sleep(0.2)
PY
server=$!
trap 'kill $server 2>/dev/null' EXIT
for i in $(seq 1 300); do [ -s "$work/port" ] && [ -s "$work/log.json" ] && break; sleep 0.1; done
port=$(cat "$work/port") || { echo "the server did not start"; exit 1; }

python3 - "$work/assets/ProjectSettings" "$port" "$salt" <<'PY' || exit 2
import json, sys
folder, port, salt = sys.argv[1], sys.argv[2], sys.argv[3]
base = "http://127.0.0.1:%s" % port
managers = json.load(open(folder + "/GlobalGameManagers.json"))
managers["PlayerSettings"]["submitAnalytics"] = True
managers["PlayerSettings"]["cloudProjectId"] = "tower-proj"
managers["OrvanConnectSettings"].update({"m_Enabled": True, "m_TestMode": True, "m_TestConfigUrl": base + "/config", "m_TestEventUrl": base + "/v1/events"})
json.dump(managers, open(folder + "/GlobalGameManagers.json", "w"), indent=1)
json.dump({"statisticsHost": base, "statisticsSalt": salt}, open(folder + "/CloudServices.json", "w"))
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }

fail=0
# Each run ends 10 frames after the dispatcher's line it needs (600 frames at most): run 1 once the
# resend is answered, run 2 once no closed block is left to post.
echo '{"events": [{"after": "Analytics: events post (try 2) not delivered", "frame": 10, "do": "terminate"}]}' > "$work/resent.json"
echo '{"events": [{"after": "Analytics: no closed block left to post", "frame": 10, "do": "terminate"}]}' > "$work/posted.json"
run() {
  n=$1; shift
  timeout 200 "$player" -bundle "$work/bundle" -paced -frames 600 "$@" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { echo "run $n: exit status $status"; tail -5 "$work/out$n"; fail=1; }
  check_run_errors "$n"
}

run 1 -scenario "$work/resent.json"
grep -qF "Analytics: events post (try 2) not delivered (500)" "$work/out1" || { echo "run 1: the resend's answer was not logged"; fail=1; }
cp "$work/log.json" "$work/run1.json"
found=$(find "$work/home" -path '*Orvan/tower-proj/Analytics/config' | head -1)
[ -n "$found" ] || { echo "run 1: no cached configuration"; fail=1; }
[ -n "$found" ] && cp "$found" "$work/config1"
python3 - "$work/run1.json" "$salt" <<'PY' || { echo "run 1: the requests"; fail=1; }
import hashlib, json, re, sys, urllib.parse
log, salt = json.load(open(sys.argv[1])), sys.argv[2]
gets = [e for e in log if e["method"] == "GET"]
assert len(gets) == 1, "%d configuration requests" % len(gets)
g = gets[0]
assert g["path"] == "/config/tower-proj.json", g["path"]
assert "If-None-Match" not in g["headers"], g["headers"]
assert g["headers"].get("platform") == "iPhonePlayer" and len(g["headers"].get("userid", "")) == 32, g["headers"]
events = [e for e in log if e["method"] == "POST" and e["path"] == "/v1/events"]
assert len(events) >= 2, "%d event posts" % len(events)
first = events[0]
lines = first["body"].split("\n")
assert lines[-1] == "", "the body ends with a newline"
docs = [json.loads(l) for l in lines[:-1]]
assert list(docs[0].keys()) == ["common"], docs[0]
h = docs[0]["common"]
keys = list(h.keys())
assert keys[:5] == ["appid", "userid", "sessionid", "platform", "sdk_ver"], keys
assert keys[5:] in ([], ["localprojectid"], ["deviceid"], ["localprojectid", "deviceid"]), keys
assert h["appid"] == "tower-proj" and h["sdk_ver"] == "u5.4.2f2" and h["platform"] == "iPhonePlayer", h
assert int(first["headers"]["event_count"]) == len(docs) - 1, (first["headers"]["event_count"], len(docs))
assert re.fullmatch("[0-9a-f]{32}", first["headers"]["data_block_id"]), first["headers"]["data_block_id"]
assert first["headers"]["data_retry_count"] == "1" and first["headers"]["Content-Type"] == "application/json"
assert docs[1]["type"] == "analytics.appStart.v1" and docs[1]["msg"]["type"] == "appStart", docs[1]
assert len(docs) == 2, "appStart closes its block: %s" % [d.get("msg", {}).get("type") for d in docs[1:]]
resend = events[1]
assert resend["body"] == first["body"], "the resend carries another body"
assert resend["headers"]["data_block_id"] == first["headers"]["data_block_id"]
assert resend["headers"]["data_retry_count"] == "2", resend["headers"]["data_retry_count"]
stats = [e for e in log if e["method"] == "POST" and e["path"] == "/HWStats.cgi"]
assert len(stats) == 1, "%d statistics reports" % len(stats)
v = dict(urllib.parse.parse_qsl(stats[0]["body"], keep_blank_values=True, encoding="latin-1"))
digest = hashlib.md5((salt + v["uuid"] + v["os"] + v["cpu"] + v["gfxname"] + v["gfxvendor"] + v["gfxversion"]).encode("latin-1")).hexdigest()
assert v["hash"] == digest, (v["hash"], digest)
PY
# Blocks in the order they were opened (folder ids grow with time and a counter): the
# session's own events in order, each opening block under the first body's header.
python3 - "$work/home" "$work/run1.json" "$work/blocks1.json" <<'PY' || { echo "run 1: the archived blocks"; fail=1; }
import glob, json, os, sys
home, log, out = sys.argv[1], json.load(open(sys.argv[2])), sys.argv[3]
first = next(e for e in log if e["method"] == "POST" and e["path"] == "/v1/events")
header = list(json.loads(first["body"].split("\n")[0])["common"].items())
folders = [f for f in glob.glob(home + "/**/tower-proj/Analytics/ArchivedEvents/*", recursive=True) if os.path.isdir(f)]
folders.sort(key=lambda f: int(os.path.basename(f).split(".")[0]))
blocks, kept = [], []
for f in folders:
    lines = [l.split(")", 1)[1] if l.startswith("(") else l for l in open(f + "/e").read().split("\n") if l]
    s = list(json.loads(open(f + "/s").read()).items()) if os.path.exists(f + "/s") else None
    blocks.append((s, [json.loads(l)["msg"]["type"] for l in lines]))
    kept.append([s, lines])
json.dump(kept, open(out, "w"))
types = [t for _, ts in blocks for t in ts]
assert [t for t in types if t in ("appStart", "appInstall", "deviceInfo")] == ["appStart", "appInstall", "deviceInfo"], blocks
assert [ts for _, ts in blocks[:2]] == [["appStart"], ["appInstall"]] and blocks[2][1][0] == "deviceInfo", blocks
assert all(s == header for s, _ in blocks[:3]), blocks
PY
archived=$(find "$work/home" -path '*tower-proj/Analytics/ArchivedEvents/*' -name e | wc -l)
[ "$archived" -ge 1 ] || { echo "run 1: no archived block left for the next run"; fail=1; }
grep -h '' $(find "$work/home" -path '*tower-proj/Analytics/ArchivedEvents/*' -name e) > "$work/archived1" 2>/dev/null

echo 200 > "$work/answer"
run 2 -scenario "$work/posted.json"
grep -qF "Analytics: no closed block left to post" "$work/out2" || { echo "run 2: the dispatch did not end"; fail=1; }
python3 - "$work/log.json" "$work/run1.json" "$work/archived1" "$work/blocks1.json" <<'PY' || { echo "run 2: the requests"; fail=1; }
import json, sys
log, before = json.load(open(sys.argv[1])), len(json.load(open(sys.argv[2])))
blocks1 = json.load(open(sys.argv[4]))
archived = [l.split(")", 1)[1] if l.startswith("(") else l for l in open(sys.argv[3]).read().split("\n") if l]
run1 = json.load(open(sys.argv[2]))
header1 = json.loads(next(e for e in run1 if e["method"] == "POST" and e["path"] == "/v1/events")["body"].split("\n")[0])["common"]
log = log[before:]
gets = [e for e in log if e["method"] == "GET"]
assert len(gets) == 1 and gets[0]["headers"].get("If-None-Match") == '"v1"', gets
events = [e for e in log if e["method"] == "POST" and e["path"] == "/v1/events"]
assert events, "no event posts"
types, bodies = [], []
for e in events:
    lines = [l for l in e["body"].split("\n") if l]
    assert list(json.loads(lines[0]).keys()) == ["common"], "not a protocol-1 body: " + lines[0]
    bodies.append((json.loads(lines[0])["common"], lines[1:]))
    for l in lines[1:]:
        d = json.loads(l)
        assert d["type"].startswith("analytics.") and d["type"].endswith(".v1"), d["type"]
        types.append(d["msg"]["type"])
posted = [l for _, ls in bodies for l in ls]
# The installation was reported in run 1 (its block archived there): run 2 reports none of its own.
for l in posted:
    if json.loads(l)["msg"]["type"] == "appInstall":
        assert l in archived, "run 2 reported the installation again: " + l
assert "appStart" in types, types
for line in archived:
    assert line in posted, "an archived event of run 1 was not posted: " + line
# Each archived block goes out under the header it was saved with.
for saved, lines in blocks1:
    for l in lines:
        under = [[list(m) for m in h.items()] for h, ls in bodies if l in ls]
        assert under and all(saved is None or h == saved for h in under), "posted under another header: " + l
with_run1_header = [ls for h, ls in bodies if h == header1]
assert with_run1_header, "no body carries run 1's header"
assert not [e for e in log if e["method"] == "POST" and e["path"] == "/HWStats.cgi"], "a second statistics report"
PY
found=$(find "$work/home" -path '*Orvan/tower-proj/Analytics/config' | head -1)
cmp -s "$found" "$work/config1" || { echo "run 2: the 304 changed the cached configuration"; fail=1; }
[ -s "$found" ] || { echo "run 2: the cached configuration is empty"; fail=1; }
[ "$fail" -eq 0 ] && echo "the analytics session: configured, posted, resent, archived, and posted again with the cached configuration"
exit $fail
