#!/bin/sh
# Web requests of a script in the real player, against a recording server on
# loopback that this script starts: redirects, POSTs answered 303, 307 and 301, a
# simple and a multipart form, a PUT, a 404, a PNG, an asset bundle (built here by the
# data builder) streamed into the bundle cache and asked for again under the same
# version, an abort and a host that cannot resolve. The server writes every raw request
# to requests.log: the bundle's second request never reaches it.
#   player_webrequest_test.sh PLAYER WORKDIR TESTBUNDLE DATABUILD
set -u
player=$1 work=$2 testbundle=$3 databuild=${4:-}
rm -rf "$work" && mkdir -p "$work/home" || exit 2
export ORVAN_HOME="$work/home"
command -v python3 > /dev/null || { echo "no python3 for the server"; exit 77; }
[ -n "$databuild" ] && [ -x "$databuild" ] || { echo "no data builder"; exit 77; }
mkdir -p "$work/news" || exit 2
printf 'the cellar is open' > "$work/news/news.txt"
"$databuild" --bundle "$work/news" --out "$work/news.bundle" --compression lzma || { echo "the data builder failed"; exit 1; }
fail=0
expect() {
  grep -qF -- "$1" "$work/out" || { echo "missing line: $1"; fail=1; }
}
seen() {
  grep -qF -- "$1" "$work/requests.log" || { echo "the server saw no: $1"; fail=1; }
}

"$testbundle" "$work/bundle" EndToEndScripts.dll Test.WebRequestRun.Begin || { echo "the test bundle could not be written"; exit 1; }

cat > "$work/server.py" <<'PY'
import http.server, sys, struct, zlib, time, email.parser, email.policy
log = open(sys.argv[2], "w")

def png(width, height):
    raw = b"".join(b"\0" + b"\xff\x00\x00" * width for _ in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))

class Recorder(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
    def handle_any(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if 0 <= length <= 65536 else b""
        log.write("%s %s version=%s type=%s body=%s\n" % (self.command, self.path, self.headers.get("X-Orvan-Version", ""),
                                                        self.headers.get("Content-Type", ""), body.decode("latin-1").replace("\r\n", "|")))
        p = self.path
        if p.startswith("/hop/"):
            n = int(p[5:])
            if n == 0:
                self.answer(200, b"arrived")
            else:
                self.answer(302, b"redirect body", [("Location", "/hop/%d" % (n - 1))])
        elif p.startswith("/moved/"):
            self.answer(int(p[7:]), b"", [("Location", "/landed")])
        elif p == "/missing":
            self.answer(404, b"no such page")
        elif p == "/picture.png":
            self.answer(200, png(3, 2), [("Content-Type", "image/png")])
        elif p == "/news.bundle":
            self.answer(200, open(sys.argv[3], "rb").read(), [("Content-Type", "application/octet-stream")])
        elif p == "/slow":
            time.sleep(3)
            self.answer(200, b"late")
        elif p == "/multipart":
            kind = self.headers.get("Content-Type", "")
            msg = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(b"Content-Type: " + kind.encode() + b"\r\n\r\n" + body)
            parts = ["%s=%s" % (part.get_param("name", header="content-disposition"), part.get_payload(decode=True).decode())
                     for part in msg.iter_parts()]
            log.write("MULTIPART %s defects=%d\n" % (";".join(parts), len(msg.defects)))
            self.answer(200, ";".join(parts).encode())
        else:
            self.answer(200, (self.command + ":").encode() + body)
        log.flush()
    do_GET = do_POST = do_PUT = do_HEAD = handle_any
    def log_message(self, *args):
        pass

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Recorder)
server.daemon_threads = True
with open(sys.argv[1], "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
PY
python3 "$work/server.py" "$work/port" "$work/requests.log" "$work/news.bundle" &
server=$!
trap 'kill $server 2> /dev/null' EXIT
i=0
while [ ! -s "$work/port" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
[ -s "$work/port" ] || { echo "the server did not start"; exit 1; }
ORVAN_TEST_WEB_URL="http://127.0.0.1:$(cat "$work/port")" timeout 100 "$player" -bundle "$work/bundle" -frames 0 > "$work/out" 2>&1
status=$?
cat "$work/out"
echo "--- requests"
cat "$work/requests.log"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; fail=1; }
# What the script read.
expect "web chain: code 200 error none text arrived"
expect "web post 303: code 200 error none text GET:"
expect "web post 307: code 200 error none text POST:payload"
expect "web post 301: code 200 error none text POST:"
expect "web form: code 200 error none text POST:greeting=hello%20world&name=%C3%A9"
expect "web multipart: code 200 error none text field=value one;upload=file bytes"
expect "web put: code 200 error none text PUT:stored text"
expect "web missing: code 404 error Unknown Error text no such page"
expect "web texture: 3x2"
expect "web bundle 0: code 200 error none bytes $(wc -c < "$work/news.bundle" | tr -d ' ')"
expect "web bundle 0 news: the cellar is open"
expect "web bundle 1 news: the cellar is open"
grep -q "^web bundle 1: code 0 error none bytes 0$" "$work/out" || { echo "the second bundle request should finish from the cache without a transfer"; fail=1; }
[ "$(grep -c "^GET /news.bundle " "$work/requests.log")" -eq 1 ] || { echo "the server should see the bundle asked for once"; fail=1; }
expect "web abort: code"
expect "error Request aborted"
expect "web unresolved: code -1003 error Cannot resolve destination host"
# What the server received: methods, bodies, headers.
seen "GET /hop/3 version=5.4.2f2"
seen "GET /hop/0 version=5.4.2f2"
seen "POST /moved/303 version=5.4.2f2 type=application/octet-stream body=payload"
# The headers go again with a redirect; only the body and the method change.
seen "GET /landed version=5.4.2f2 type=application/octet-stream body="
seen "POST /landed version=5.4.2f2 type=application/octet-stream body=payload"
seen "POST /form version=5.4.2f2 type=application/x-www-form-urlencoded body=greeting=hello%20world&name=%C3%A9"
seen "PUT /put version=5.4.2f2 type=application/octet-stream body=stored text"
seen "MULTIPART field=value one;upload=file bytes defects=0"
grep -q "^POST /multipart version=5.4.2f2 type=multipart/form-data; boundary=[0-9A-Za-z]\{40\} " "$work/requests.log" ||
  { echo "the multipart request had no 40-character boundary"; fail=1; }
for cls in OrvanEngine.Networking; do
  if grep -qF "MissingMethodException: $cls" "$work/out"; then echo "unresolved internal call of $cls"; fail=1; fi
done
exit $fail
