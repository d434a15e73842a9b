#!/bin/sh
# A server message through the real program against the stand-in game server
# (game_server_fixture.py) on a fresh home. The floor-reached trigger's query
# answers one message (id "msg/7", a 4:1 banner, a web and a menu action): it is
# queued with its banner, reported delivered, and opened over the main screen in
# window 27 on content 54, reported shown. Checked: the log lines, the fixture's
# record (the query's trigger, the banner fetched, the statuses on the id's
# percent-encoded path), the frame (the banner's four colour blocks at their
# centres as served, its height a quarter of its width, OCR of the upper-cased
# title), a tap on the web action (the address handed to the platform, the
# window closed, the first action reported, its tracking id counted) and one on the
# menu action (window 9 on the settings, the second action reported); that run's
# promotion download carries the tracking totals the first tap saved.
#   player_server_message_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
here=$(dirname "$0")
. "$here/player_common.sh"
. "$here/checker_python.sh"
server_case tesseract -- 280

# The runs end counted from the message's arrival (its time on the wall clock, so its frame, depends on the machine's load).
# The run ends once the shown status came back from the fixture.
printf '{ "events": [ { "after": "Messages: msg/7 Shown reported", "frame": 100, "do": "terminate" } ] }\n' > "$work/end1.json"
run_checked 1 -bundle "$work/bundle" $screen_args -frames 3000 -draw-last 5 -scenario "$work/end1.json" -console "later 200 messages query floor_reached" \
  -console "when Messages: msg/7 queued then later 60 menu state" -screenshot "$work/message.png"
got=$(grep -o '^Messages: msg.*\|^Message window: .*\|^Menus: top .*' "$work/out1" | grep -v ' reported$' | tr '\n' '|')
want="Messages: msg/7 queued with its banner|Message window: 'Welcome back' with 2 actions (Read, Settings), a banner, height 225|Menus: top 27 content 54 busy false|"
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }
for status in Delivered Shown; do grep -qx "Messages: msg/7 $status reported" "$work/out1" || { echo "run 1: $status was not reported"; fail=1; }; done
"$python" - "$work" <<'PY' || { echo "the fixture's record"; fail=1; }
import json, sys
log = [json.loads(l) for l in open(sys.argv[1] + "/fixture.log")]
queries = [e["body"] for e in log if e["path"] == "/msg/live/orvan/query"]
# The log-in asks for its own trigger's messages (none served), the console line for the floor's.
assert sorted(q["trigger"] for q in queries) == ["floor_reached", "logged_in"], queries
assert any(e["path"] == "/messages/banner.png" for e in log), "no banner fetched"
statuses = [e["body"]["status"] for e in log if e["path"] == "/msg/live/orvan/msg%2F7/status"]
# Each status is its own request, sent without waiting for the one before: the fixture may
# take them in either order.
assert sorted(statuses) == ["Delivered", "Shown"], statuses
PY
# The banner found by its colours: the served blocks (from the fixture) left to right,
# filtered at their borders; each block's centre is its colour. The card's left column
# of red, below the title's dark strip, gives the banner's bottom; its top is where the
# strip (black at 0.6 over the banner, worked out by hand) ends upward.
"$python" - "$work" "$here" <<'PY' || fail=1
import os, sys
work, here = sys.argv[1], sys.argv[2]
sys.path.insert(0, here)
import pngframe
from game_server_fixture import BANNER_BLOCKS
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/message.png", (W, H))
px = lambda x, y: list(rows[y][x * bpp:x * bpp + 3])
near = lambda p, c, tol=4: all(abs(p[k] - c[k]) <= tol for k in range(3))
red, yellow = list(BANNER_BLOCKS[0]), list(BANNER_BLOCKS[3])
reds = [(x, y) for y in range(H) for x in range(W) if near(px(x, y), red)]
yellows = [(x, y) for y in range(H) for x in range(W) if near(px(x, y), yellow)]
if len(reds) < 200 or len(yellows) < 200:
    sys.exit("no banner of the served blocks in the frame (%d red, %d yellow pixels)" % (len(reds), len(yellows)))
left, right = min(x for x, _ in reds), max(x for x, _ in yellows)
width = right - left + 1
column = left + 2
plain = [y for x, y in reds if x == column]
bottom, plain_top = max(plain), min(plain)
strip = [0.4 * c for c in red]
top = plain_top
while top > 0 and near(px(column, top - 1), strip, 6):
    top -= 1
height = bottom - top + 1
if abs(height / width - 0.25) > 0.02:
    sys.exit("the banner is %d x %d pixels, not 4:1" % (width, height))
for k, colour in enumerate(BANNER_BLOCKS):
    x = left + int((k + 0.5) * width / len(BANNER_BLOCKS))
    got = px(x, plain_top + 2)
    if not near(got, colour, 6):
        sys.exit("block %d's centre at %d,%d is %s, not %s" % (k, x, plain_top + 2, got, list(colour)))
# The title over the dark strip, three times larger for OCR; the buttons' centres as points.
with open(work + "/title.ppm", "wb") as out:
    x0, x1 = left + width // 10, right
    out.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (plain_top - top)))
    for y in range(top, plain_top):
        line = bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3])
        out.write(b"".join(line[i:i + 3] * 3 for i in range(0, len(line), 3)) * 3)
by = bottom - 0.19 * height
open(work + "/read-point", "w").write("%.2f %.2f\n" % ((left + 0.26 * width) / 2, by / 2))
open(work + "/settings-point", "w").write("%.2f %.2f\n" % ((left + 0.74 * width) / 2, by / 2))
print("banner %d x %d at %d,%d" % (width, height, left, top))
PY
tesseract "$work/title.ppm" "$work/ocr-title" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "WELCOME BACK" "$work/ocr-title.txt" || { echo "OCR did not read the title:"; cat "$work/ocr-title.txt"; fail=1; }

# A tap on each action, once the message is shown.
tap_run() { # run point-file status-that-ends-it
  read x y < "$work/$2"
  printf '{ "events": [ { "after": "a banner, height 225", "frame": 90, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "after": "a banner, height 225", "frame": 92, "do": "touchEnded", "id": 1, "x": %s, "y": %s },
  { "after": "Messages: msg/7 %s reported", "frame": 100, "do": "terminate" } ] }\n' \
    "$x" "$y" "$x" "$y" "$3" > "$work/tap$1.json"
  : > "$work/fixture.log"
  # The message is asked for once the run's promotions arrived: their download carries the
  # totals saved before this run's tap, which counts the message's tracking id again.
  run_checked "$1" -batchmode -bundle "$work/bundle" $screen_args -frames 3000 -scenario "$work/tap$1.json" \
    -console "when Promotions: 3 running then later 1 messages query floor_reached" \
    -console "when Message window: action then later 60 menu state"
}
if [ -s "$work/read-point" ]; then
  tap_run 2 read-point FirstAction
  grep -qF "orvan: open URL https://example.invalid/news?ref=app&track=msg-summer_2" "$work/out2" || { echo "run 2: the web action was not handed to the platform"; fail=1; }
  grep -qxF "Link tracking: summer counted" "$work/out2" || { echo "run 2: the action's tracking id was not counted"; fail=1; }
  grep -qF "Menus: top 0 content 0 busy false" "$work/out2" || { grep "Menus:" "$work/out2"; echo "run 2: the window did not close"; fail=1; }
  cp "$work/fixture.log" "$work/fixture2.log"
  tap_run 3 settings-point SecondAction
  grep -qF "Menus: top 9 content 47 busy false" "$work/out3" || { grep "Menus:" "$work/out3"; echo "run 3: the menu action did not open the settings"; fail=1; }
  "$python" - "$work" <<'PY' || { echo "the fixture's record of the actions"; fail=1; }
import json, sys
def statuses(name):
    log = [json.loads(l) for l in open(sys.argv[1] + "/" + name)]
    return [e["body"]["status"] for e in log if e["path"] == "/msg/live/orvan/msg%2F7/status"]
assert sorted(statuses("fixture2.log")) == ["Delivered", "FirstAction", "Shown"], statuses("fixture2.log")
statuses = statuses("fixture.log")
# Run 3's record: delivered, shown, its second action; no dismissal after an action.
assert sorted(statuses) == ["Delivered", "SecondAction", "Shown"], statuses
# Its promotion downloads carry what run 2's tap counted and saved.
log = [json.loads(l) for l in open(sys.argv[1] + "/fixture.log")]
downloads = [e["body"] for e in log if e["path"] == "/v1/promotions"]
assert downloads and all(d["trackingTotal"] == 1 and d["tracking"] == "summer:1" for d in downloads), downloads
PY
fi

# Run 4: a message whose body is 20 000 characters after an unclosed "<size=500>": window 54 opens with what
# fits, and the one warning names the message.
printf '{ "events": [ { "after": "Messages: msg-long Shown reported", "frame": 30, "do": "terminate" } ] }\n' > "$work/end4.json"
run_checked 4 -batchmode -bundle "$work/bundle" $screen_args -frames 3000 -scenario "$work/end4.json" \
  -console "when Promotions: 3 running then later 1 messages query long_body" -console "when Messages: msg-long queued then later 30 menu state"
grep -qF "Message window: '<size=500>Long' with 1 actions (Read)" "$work/out4" || { grep "Message window" "$work/out4"; echo "run 4: the long message was not shown"; fail=1; }
grep -qF "Menus: top 27 content 54 busy false" "$work/out4" || { echo "run 4: window 54 is not on top"; fail=1; }
[ "$(grep -c 'cut to what fits' "$work/out4")" -eq 1 ] && grep -qxF "Messages: the body of msg-long cut to what fits (4000 bytes a text, 64 a label)" "$work/out4" ||
  { grep "cut to" "$work/out4"; echo "run 4: not one warning for the long body"; fail=1; }
[ "$fail" -eq 0 ] || tail -30 "$work/out1"
exit $fail
