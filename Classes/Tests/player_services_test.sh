#!/bin/sh
# The services of a script in the real player: a form posted to an echo server on
# loopback that this script starts, a local notification dated in local time
# delivered by the platform clock, and a sign-in to the absent game service.
#   player_services_test.sh PLAYER WORKDIR TESTBUNDLE
set -u
player=$1 work=$2 testbundle=$3
rm -rf "$work" && mkdir -p "$work/home" || exit 2
export ORVAN_HOME="$work/home"
command -v python3 > /dev/null || { echo "no python3 for the echo server"; exit 77; }
fail=0
expect() {
  grep -qF -- "$1" "$work/out" || { echo "missing line: $1"; fail=1; }
}
refuse() {
  if grep -qF -- "$1" "$work/out"; then echo "unexpected line: $1"; fail=1; fi
}

"$testbundle" "$work/bundle" EndToEndScripts.dll Test.ServicesRun.Begin || { echo "the test bundle could not be written"; exit 1; }

# The echo server: 127.0.0.1 on a port the system picks, written to a file; each
# POST answers "<content type>|<body>" and is logged to requests.log.
cat > "$work/echo.py" <<'PY'
import http.server, sys
log = open(sys.argv[2], "w")
class Echo(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if 0 <= length <= 65536 else b""
        kind = self.headers.get("Content-Type", "")
        log.write("POST %s %s %s\n" % (self.path, kind, body.decode("latin-1"))); log.flush()
        answer = (kind + "|").encode() + body
        self.send_response(200)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Echo)
with open(sys.argv[1], "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
PY
python3 "$work/echo.py" "$work/port" "$work/requests.log" &
server=$!
trap 'kill $server 2> /dev/null' EXIT
i=0
while [ ! -s "$work/port" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
[ -s "$work/port" ] || { echo "the echo server did not start"; exit 1; }
# Two hours east of UTC: the reminder's local date must be sent as the instant it names.
TZ=TST-2 ORVAN_TEST_ECHO_URL="http://127.0.0.1:$(cat "$work/port")/echo" timeout 100 "$player" -bundle "$work/bundle" -frames 0 > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; fail=1; }
# The form, URL-encoded, as the server received it and as the script read it back.
expect "services echo: application/x-www-form-urlencoded|greeting=hello+world&mark=a%26b"
grep -qF "POST /echo application/x-www-form-urlencoded greeting=hello+world&mark=a%26b" "$work/requests.log" ||
  { echo "the server saw no such request:"; cat "$work/requests.log"; fail=1; }
expect "services notification: the gates open at dawn"
expect "services sign-in failed: no game service answered"
refuse "services echo failed"
refuse "services notification: nothing was delivered"
# Every internal call the script reached was there.
for cls in OrvanEngine.WWW OrvanEngine.iOS OrvanEngine.SocialPlatforms; do
  refuse "MissingMethodException: $cls"
done
exit $fail
