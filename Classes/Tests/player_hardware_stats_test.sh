#!/bin/sh
# The one-time hardware statistics report of the real player, posted to a
# Python ThreadingHTTPServer on loopback named as the bundle's statistics host.
# Run 1 on a fresh home posts one form to /HWStats.cgi: members in their order,
# optional ones as the build has them, and a check field that Python's md5
# recomputes over the salt and six raw values. Run 2 on the same home posts
# nothing ("StatsDone"); a -batchmode run on a fresh home posts nothing and
# leaves "StatsDone" unwritten.
#   player_hardware_stats_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the receiver"; exit 77; }
fresh_home
cp -r "$assets" "$work/assets" || exit 2
for v in http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY; do unset $v; done
salt="Qm7#pX2v9LwZ4tR8yN1cK6bH3sJ0"

python3 - "$work/posts.json" "$work/port" <<'PY' &
import http.server, json, os, sys, time
out, portfile = sys.argv[1], sys.argv[2]
posts = []
class Receiver(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode("latin-1")
        posts.append({"path": self.path, "type": self.headers.get("Content-Type"), "body": body})
        json.dump(posts, open(out, "w"))
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Receiver)
server.timeout = 0.5
open(portfile, "w").write(str(server.server_address[1]))
json.dump(posts, open(out, "w"))
# Until the case's shell that started it has ended, however long a loaded machine makes the case.
starter = os.getppid()
while os.getppid() == starter:
    server.handle_request()
PY
receiver=$!
trap 'kill $receiver 2>/dev/null' EXIT
for i in $(seq 1 300); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port") || { echo "the receiver did not start"; exit 1; }

python3 - "$work/assets/ProjectSettings" "$port" "$salt" <<'PY' || exit 2
import json, sys
folder, port, salt = sys.argv[1], sys.argv[2], sys.argv[3]
managers = json.load(open(folder + "/GlobalGameManagers.json"))
managers["PlayerSettings"]["submitAnalytics"] = True
managers["PlayerSettings"]["cloudProjectId"] = "tower-proj"
json.dump(managers, open(folder + "/GlobalGameManagers.json", "w"), indent=1)
json.dump({"statisticsHost": "http://127.0.0.1:%s" % port, "statisticsSalt": salt}, open(folder + "/CloudServices.json", "w"))
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }

fail=0
# Nothing reads the frames: each run draws only its last. Run 1 ends 10 frames after the report's
# answer is logged (600 at most); the others run 600 frames, time for a post the report should not make.
echo '{"events": [{"after": "Hardware statistics: the report was", "frame": 10, "do": "terminate"}]}' > "$work/answered.json"
run() {
  n=$1 home=$2; shift 2
  ORVAN_HOME="$home" timeout 150 "$player" -bundle "$work/bundle" -paced -frames 600 -draw-last 1 "$@" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { echo "run $n: exit status $status"; tail -5 "$work/out$n"; fail=1; }
  check_run_errors "$n"
}
posts() { python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' "$work/posts.json"; }

run 1 "$work/home" -scenario "$work/answered.json"
grep -qF "Hardware statistics: the report was delivered" "$work/out1" || { echo "run 1: the report's answer was not logged"; fail=1; }
python3 - "$work/posts.json" "$salt" <<'PY' || { echo "run 1: the report"; fail=1; }
import hashlib, json, sys, urllib.parse
posts, salt = json.load(open(sys.argv[1])), sys.argv[2]
assert len(posts) == 1, "%d posts" % len(posts)
p = posts[0]
assert p["path"] == "/HWStats.cgi", p["path"]
assert p["type"] == "application/x-www-form-urlencoded", p["type"]
form = urllib.parse.parse_qsl(p["body"], keep_blank_values=True, strict_parsing=True, encoding="latin-1")
names = [k for k, _ in form]
expected = ["os", "cpu", "gfxname", "gfxvendor", "gfxversion", "gfxdriver", "gfxshader", "gfxapi", "gfxtex", "gfxrt",
            "gfxflags", "cpucount", "cpufreq", "ram", "vram", "screen", "dpi", "platform", "lang", "sensors", "flags",
            "hash", "appId", "debug", "uuid", "model", "orvan", "build", "projectId", "localProjectId", "orvanId"]
assert names == expected, names
v = dict(form)
digest = hashlib.md5((salt + v["uuid"] + v["os"] + v["cpu"] + v["gfxname"] + v["gfxvendor"] + v["gfxversion"]).encode("latin-1")).hexdigest()
assert v["hash"] == digest, (v["hash"], digest)
assert v["appId"] == "org.orvan.towerfloors" and v["projectId"] == "tower-proj" and v["orvan"] == "5.4.2f2", v
assert v["platform"] == "8" and v["cpufreq"] == "0" and v["build"] == "0.1.0", v
w, x, h = v["screen"].split(" ")
assert x == "x" and int(w) > 0 and int(h) > 0, v["screen"]
assert "+x+" in p["body"], "the screen's blanks are not plus signs"
assert len(v["localProjectId"]) == 32, v["localProjectId"]
assert len(v["orvanId"]) == 32, "the connect settings' cloud user identifier: " + v["orvanId"]
PY
grep -q '"StatsDone"' "$work/home/Library/Preferences/"*.json || { echo "run 1: StatsDone not stored"; fail=1; }

run 2 "$work/home"
[ "$(posts)" = 1 ] || { echo "run 2: a second start posted a report"; fail=1; }
grep -F "Hardware statistics:" "$work/out2" && { echo "run 2: a report was answered"; fail=1; }

mkdir -p "$work/home-batch"
run 3 "$work/home-batch" -batchmode
[ "$(posts)" = 1 ] || { echo "run 3: a batch-mode run posted a report"; fail=1; }
grep -F "Hardware statistics:" "$work/out3" && { echo "run 3: a report was answered"; fail=1; }
if grep -qs '"StatsDone"' "$work/home-batch/Library/Preferences/"*.json; then echo "run 3: a batch-mode run wrote StatsDone"; fail=1; fi
[ "$fail" -eq 0 ] && echo "the hardware statistics report: posted once, checked, and not again"
exit $fail
