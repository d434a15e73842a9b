#!/bin/sh
# The debug tools of the boot scene in a debug build of the real player: the
# "DebugTools" object (Game.DebugGuiHost and Game.DebugLogOverlay under the app
# object) draws with the engine's immediate-mode GUI and its default skin. Both draw
# from their OnGUI, which only the engine's GUI repaint calls: the overlay's lines
# and the panel's buttons below are there only when it does. With a
# web action endpoint set (ORVAN_WEB_ACTION_ENDPOINT) the web action test panel
# shows its six buttons, and the scenario taps four of them:
#   "Fetch subject": the receiver answers with one record for the panel's subject,
#     which the panel keeps;
#   "Send record": the kept record goes out as the value;
#   "Send list": the receiver answers with a list of two pairs, which the panel logs;
#   "Ping": the receiver answers with an empty record list for the subject, which
#     is an index error in the panel's answer handler; the overlay shows it as one
#     red line.
# The receiver is a Python http.server that keeps every form. Window points are
# half the pixels, y from the top: the button at pixel rows 20 + 40k .. 45 + 40k
# and columns 20 .. 160 is tapped at the point (45, 16.25 + 20k). The player runs
# twice, without and with the last tap, with a console line, so that the main
# screen stays away from the boot scene's tools.
# Pixel checks, worked out by hand from the tools' rectangles:
#   - the six buttons are the default skin's button (docs/gui.md): the opaque face
#     (64, 64, 64) away from their labels, inside a one-pixel border (24, 24, 24);
#   - the overlay's scroll view starts at row H * 0.19 with a font of H * 0.025 pixels
#     (on the portrait 640 x 1136 screen row 215.84, 28.4 pixels), so its line k covers
#     rows H * (0.19 + 0.025 k) .. H * (0.215 + 0.025 k);
#     right of the buttons the middle rows of each line are red (255, 26, 26) or yellow
#     (255, 255, 0) glyphs, the red ones first, with no gap; the second run has one
#     red line more and the same yellow ones.
#   player_debug_gui_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the receiver"; exit 77; }
fresh_home
. "$(dirname "$0")/checker_python.sh"
cp -r "$assets" "$work/assets" || exit 2
for v in http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY; do unset $v; done

python3 - "$work/posts.json" "$work/port" <<'PY' &
import http.server, json, sys, urllib.parse
out, portfile = sys.argv[1], sys.argv[2]
posts = []
answers = {
    "FetchSubject": 'DATA:panel-probe=[{"name":"Fetched","number":7,"amount":1.5,"note":"from the receiver"}]',
    "StoreValue": "OK",
    "StoreList": "LIST:a=1;b=2",
    "Ping": "DATA:panel-probe=[]",
}
class Receiver(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode("utf-8")
        form = urllib.parse.parse_qsl(body, keep_blank_values=True, strict_parsing=True)
        posts.append({"path": self.path, "form": form})
        json.dump(posts, open(out, "w"))
        answer = answers.get(dict(form).get("action", ""), "FAIL").encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Receiver)
open(portfile, "w").write(str(server.server_address[1]))
server.serve_forever()
PY
receiver=$!
for i in $(seq 1 300); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port") || { echo "the receiver did not start"; kill $receiver; exit 1; }

python3 - "$work/assets/ProjectSettings/GlobalGameManagers.json" <<'PY' || { kill $receiver; exit 2; }
import json, sys
path = sys.argv[1]
managers = json.load(open(path))
managers["BuildSettings"]["isDebugBuild"] = True
json.dump(managers, open(path, "w"), indent=1)
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; kill $receiver; exit 1; }

# The first tap after the start-up (the menu side's set-up takes 30 frames). Each
# later tap waits for the game's own line of the answer before it (a scenario "after"
# mark), not for a count of frames: the answer comes on the wall clock, and undrawn
# frames pass faster than it. The run "before" ends after the list's answer, short of
# the last tap, so its overlay holds whatever the boot scene itself logged; the run
# "after" must hold one error line more. Only the last refreshes draw.
step() { # after frame do id x y
  printf '  { "after": "%s", "frame": %d, "do": "%s", "id": %d, "x": %s, "y": %s }' "$@"; }
tap() { # after frame id x y
  step "$1" "$2" touchBegan "$3" "$4" "$5"; printf ',\n'; step "$1" $(($2 + 2)) touchEnded "$3" "$4" "$5"; }
taps="  { \"frame\": 60, \"do\": \"touchBegan\", \"id\": 1, \"x\": 45, \"y\": 96.25 },
  { \"frame\": 62, \"do\": \"touchEnded\", \"id\": 1, \"x\": 45, \"y\": 96.25 },
$(tap "Record: name Fetched" 10 2 45 36.25),
$(tap "Action done" 10 3 45 16.25)"
printf '{ "events": [\n%s,\n  { "after": "key b value 2", "frame": 40, "do": "terminate" } ] }\n' "$taps" > "$work/before.json"
printf '{ "events": [\n%s,\n%s,\n  { "after": "IndexOutOfRangeException", "frame": 40, "do": "terminate" } ] }\n' "$taps" \
  "$(tap "key b value 2" 10 4 45 116.25)" > "$work/after.json"
fail=0
for run in before after; do
  rm -rf "$work/home" && mkdir -p "$work/home"
  # The frame limit only bounds a run whose line never comes.
  ORVAN_WEB_ACTION_ENDPOINT="http://127.0.0.1:$port/act" timeout 100 "$player" -bundle "$work/bundle" $screen_args -paced -frames 3000 -draw-last 10 \
    -scenario "$work/$run.json" -console "menu state" -screenshot "$work/$run.png" > "$work/$run.out" 2>&1
  status=$?
  cat "$work/$run.out"
  [ "$status" -eq 0 ] || { echo "exit status $status, expected 0 ($run)"; fail=1; }
  grep -qF "orvan-player: -draw-last 10: 10 of the display refreshes drew" "$work/$run.out" || { echo "the run did not end on its scenario's step ($run)"; fail=1; }
  grep -qF "$(frame_line "$work/$run.png")" "$work/$run.out" || { echo "no frame written ($run)"; kill $receiver; exit 1; }
done
kill $receiver
for line in "Debug GUI: web action panel for http://127.0.0.1:$port/act" "Fetching the subject" \
    "Record: name Fetched, number 7, amount 1.5, note from the receiver" \
    'Sending the record {"name":"Fetched","number":7,"amount":1.5,"note":"from the receiver"}' \
    "Sending a list" "List answer:" "key a value 1" "key b value 2" "Pinging" "IndexOutOfRangeException"; do
  grep -qF -- "$line" "$work/after.out" || { echo "missing line: $line"; fail=1; }
done
grep -qF "Pinging" "$work/before.out" && { echo "the run before the last tap pinged"; fail=1; }
"$python" - "$work/posts.json" "$(dirname "$0")" "$work/before.png" "$work/after.png" <<'PY' || fail=1
import json, sys
posts = json.load(open(sys.argv[1]))
sys.path.insert(0, sys.argv[2])
import pngframe
got = [(p["path"], p["form"]) for p in posts]
client = [["client", ""], ["platform", "orvan"]]
record = '{"name":"Fetched","number":7,"amount":1.5,"note":"from the receiver"}'
fetch = ("/act", [["action", "FetchSubject"], ["subject", "panel-probe"]] + client)
store = ("/act", [["action", "StoreValue"], ["raw", "True"], ["subject", "panel-probe"], ["value", record]] + client)
listed = ("/act", [["action", "StoreList"], ["subject", "panel-probe"], ["count", "4"], ["item0", "first"], ["item1", "second"],
                   ["item2", "third"], ["item3", "fourth"]] + client)
ping = ("/act", [["action", "Ping"]] + client)
want = [fetch, store, listed] + [fetch, store, listed, ping]
if got != [(path, form) for path, form in want]:
    sys.exit("the receiver got %s,\nexpected %s" % (json.dumps(got), json.dumps(want)))
W, H = pngframe.screen()
def frame(path):
    width, height, bpp, rows = pngframe.read_rows(path, (W, H))
    return lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])   # y from the top
def red(p):
    return p[0] >= 200 and p[1] <= 70 and p[2] <= 70
def yellow(p):
    return p[0] >= 200 and p[1] >= 200 and p[2] <= 70
def bands(at):
    # Line k of the scroll view covers rows H (0.19 + 0.025 k) .. H (0.215 + 0.025 k); right of
    # the buttons only.
    out = []
    top, line = H * 0.19, H * 0.025
    for k in range(int((H - top) / line) - 1):
        # The middle rows only (5/16 to 12/16 of the line): ascenders and descenders reach
        # into the lines beside.
        rows = range(int(top + line * k + line * 5 / 16), int(top + line * k + line * 12 / 16))
        r = sum(1 for y in rows for x in range(170, W) if red(at(x, y)))
        yl = sum(1 for y in rows for x in range(170, W) if yellow(at(x, y)))
        out.append("R" if r >= 20 and yl <= r // 20 else "Y" if yl >= 20 and r <= yl // 20 else "-" if r + yl < 5 else "?")
    return "".join(out).rstrip("-")
before, after = frame(sys.argv[3]), frame(sys.argv[4])
lb, la = bands(before), bands(after)
def shape(lines):
    errors = len(lines) - len(lines.lstrip("R"))
    return errors, lines[errors:]
eb, restb = shape(lb)
ea, resta = shape(la)
if "R" in restb or "R" in resta or "-" in lb or "-" in la or "?" in lb + la:
    sys.exit("the overlay's lines are not errors, then warnings, one a line: before %r, after %r" % (lb, la))
if ea != eb + 1 or resta != restb:
    sys.exit("the last tap's error is not one red line more: before %r, after %r" % (lb, la))
face = (64, 64, 64)
for k in range(6):
    top = 20 + 40 * k
    for x, y in ((22, top + 2), (158, top + 2), (22, top + 23), (158, top + 23), (30, top + 12)):
        if after(x, y) != face:
            sys.exit("button %d: pixel (%d, %d) is %s, expected the face %s" % (k, x, y, after(x, y), face))
    for x, y in ((20, top + 12), (159, top + 12), (90, top), (90, top + 24)):
        if after(x, y) != (24, 24, 24):
            sys.exit("button %d: pixel (%d, %d) is %s, expected the border (24, 24, 24)" % (k, x, y, after(x, y)))
print("the receiver kept %d forms; the overlay's lines before %s, after %s" % (len(posts), lb, la))
PY
exit $fail
