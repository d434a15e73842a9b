#!/bin/sh
# The event page's featured event and the HUD's news of it, through the real program on a placed save
# (level 5, three levels completed, the catalogue's first event run and completed, no keys), at the
# screen size of screen_size.sh, with the game's clock moved by the console ("shop clock") to times
# worked out here from the catalogue:
#   - the upcoming event (kind 0, a time and a duration) not looked at yet: the floor's entry gives the
#     HUD's shop button its alert icon and badge (drawn: the sheet's colours where they lie), and the same
#     lines in a window under Xvfb;
#   - the event page shows it with its icon and picture (drawn: their sprites' colours), its start button and its
#     countdown to its time plus its duration:
#     the logged seconds lie in the few minutes the run takes below the worked-out ones, and tesseract
#     reads the countdown's last logged text and the event's title; looked at, the news is cleared, and
#     once the screen is closed the shop button is drawn without its badge;
#   - after that, the open event (kind 1): no start button, its countdown to its time read by OCR;
#   - the clock moved past the open event's time while the page shows it: the page offers the next
#     event, here none but the last run's;
#   - a restart onto another save (every event looked at) forgets the news of the record replaced: the
#     shop button is drawn open, without its alert, once that record is installed, and window 34 shows its
#     event tab unmarked.
#   player_shop_event_countdown_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
. "$(dirname "$0")/player_event_page.sh"
sample_case cipher python3
make_save_folder
# The catalogue's events: the first (run and completed in the save), the first upcoming one with a time
# (its end: time + duration), the first open one (its end: its time); the clock for each page, a few
# hours and half a minute before that end; the upcoming and open countdown texts.
read first upcoming up_end open open_end up_clock open_clock <<EOF2
$("$python" - "$assets/Resources/Config/EventCatalog.json" <<'PY'
import json, sys
entries = json.load(open(sys.argv[1]))["entries"]
first = entries[0]
up = next(e for e in entries[1:] if e.get("kind", 0) == 0 and e.get("startsAt", 0) > 0)
op = next(e for e in entries[1:] if e.get("kind", 0) == 1)
up_end = up["startsAt"] + up.get("durationMinutes", 0) * 60
open_end = op["startsAt"]
# The open event lies after the upcoming one: at the open clock the upcoming one is over.
assert open_end - (3 * 3600 + 40 * 60 + 30) > up_end, "the open event no longer follows the upcoming one"
assert entries.index(up) < entries.index(op)
print(first["key"], up["key"], up_end, op["key"], open_end, up_end - (2 * 3600 + 15 * 60 + 30), open_end - (3 * 3600 + 40 * 60 + 30))
PY
)
EOF2
[ -n "$open_clock" ] || { echo "the catalogue has no upcoming event with a time or no open event"; exit 1; }
text() { grep -o "\"$1\": \"[^\"]*\"" "$assets/Resources/Localization/en.json" | sed 's/.*: "\(.*\)"/\1/'; }
place() {
  "$python" - "$assets/Resources/Config/PlayerTemplate.json" "$first" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
key = sys.argv[2]
save["level"] = 5
save["floorIndex"] = 2
save["rewards"] = []
save.setdefault("levelRecord", {})["completedCount"] = 3
save["modeState"] = {"runs": {key: {"id": key, "floorIndex": 2, "points": 40}}, "lastRunId": key, "completedIds": [key]}
print(json.dumps(save))
PY
}
grep -q '"Keys": 0,' "$assets/Resources/Config/PlayerTemplate.json" || { echo "the template holds keys: the offer alert may light the button"; exit 1; }
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "enter 1" -console "later 80 phase Fight"; }

"$python" - "$assets" "$work" "$W" "$H" <<'PY' || exit 1
import json, sys
assets, work, W, H = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
from prefabanchors import anchors, child, inside
from eventpage import EventPage, centre
page = EventPage(assets, W, H)
point, panel, tabs = page.point, page.panel, page.tabs
p1 = child(panel, "Page1")
page1 = inside(anchors(panel), anchors(p1))
rects = {name: inside(page1, anchors(child(p1, name))) for name in ("Title", "Countdown", "ActionStart", "Description", "Icon", "Picture")}
# Left of the start button, under the description: only the backdrop takes a tap there.
outside = inside(page1, [[0.1, 0.695], [0.1, 0.695]])[0]
for name in ("ActionStart", "Description"):
    (a, b) = rects[name]
    assert not (a[0] <= outside[0] <= b[0] and a[1] <= outside[1] <= b[1]), "the outside point is on " + name
points = {"outside": point(outside)}
page.write(work, points)
json.dump(rects, open(work + "/rects.json", "w"))
PY
read_event_page_points
read ox oy < "$work/outside"
printf '{ "events": [ %s, %s ] }\n' "$(drag_after "HUD: shown at frame" 20 1 "$fx" "$fy" "$tx")" \
  "$(tap_after "Shop: a drag from the right edge brings in window 34" 30 2 "$bx" "$by")" > "$work/page.json"
# The countdown the page logged last (the text drawn from then on) and its seconds.
countdown() { sed -n 's/^Shop: the event page'"'"'s countdown reads "\(.*\)", \([0-9]*\) s left$/\1|\2/p' "$work/out$1" | tail -n 1; }
# Run N's countdown: its seconds at most the worked-out ones and at most ten minutes (far more than a run takes) below;
# its text the key's with the seconds in hours and minutes, upper-cased.
check_countdown() { # run key expected-seconds how (hm: hours and minutes; compact: days and hours from a day on)
  got=$(countdown "$1")
  [ -n "$got" ] || { echo "run $1: no countdown logged"; fail=1; return; }
  "$python" - "$got" "$(text "$2")" "$3" "$4" <<'PY' || { echo "run $1: the countdown: $got"; fail=1; }
import sys
text, seconds = sys.argv[1].rsplit("|", 1)
key, want, how = sys.argv[2], int(sys.argv[3]), sys.argv[4]
s = int(seconds)
if not (want - 600 <= s <= want):
    print("logged %d s, worked out %d s" % (s, want)); sys.exit(1)
d, h, m = s // 86400, s % 86400 // 3600, s % 3600 // 60
time = ("%dh %dm" % (s // 3600, m)) if how == "hm" else ("%dd %dh" % (d, h)) if d >= 1 else ("%dh %dm" % (h, m)) if h >= 1 else "%dm" % m
if text != key.replace("$time$", time).upper():
    print("the text is not %r" % key.replace("$time$", time).upper()); sys.exit(1)
PY
}
crop() { # png rect-name out: the rectangle of rects.json, three times the size, for tesseract
  "$python" - "$work/$1" "$work/rects.json" "$2" "$work/$3.ppm" <<'PY' || exit 1
import json, os, sys
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(sys.argv[1], (W, H))
(a, b) = json.load(open(sys.argv[2]))[sys.argv[3]]
x0, x1, y0, y1 = int(a[0] * W), int(b[0] * W), int((1 - b[1]) * H), int((1 - a[1]) * H)
with open(sys.argv[4], "wb") as out:
    out.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3] * 3) * 3)
PY
  tesseract "$work/$3.ppm" "$work/$3" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed on $3"; fail=1; }
}
# The HUD's shop button in frame PNG: its icon and the badge's place in the colours the look gives.
check_badge() { # png lit(1/0)
  "$python" - "$assets" "$work/$1" "$2" <<'PY' || { echo "$1: the HUD's shop button"; fail=1; }
import json, os, sys
import pngframe
from prefabanchors import anchors, child, inside
assets, png, lit = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
content = child(hud, "Content")
side = child(content, "SideButtons")
button = child(side, "ButtonE")
rect = inside(inside(anchors(content), anchors(side)), anchors(button))
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/HudSheet.sheet.json"))["sprites"]}
def sprite_of(node):
    image = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
    return [sheet[image["m_Sprite"].split("/")[-1]][k] * image["m_Color"]["rgb"[k]] for k in range(3)]
controller = next(c for c in hud["components"] if c.get("script") == "Game.HudController")
alert = sheet[controller["ShopAlertSprite"].split("/")[-1]][:3]
icon_box, badge_box = anchors(child(button, "Icon")), anchors(child(button, "Badge"))
centre = lambda b: [(b[0][k] + b[1][k]) / 2 for k in range(2)]
points = {"icon": centre(icon_box), "badge": centre(badge_box)}
assert not (icon_box[0][0] <= points["badge"][0] <= icon_box[1][0] and icon_box[0][1] <= points["badge"][1] <= icon_box[1][1]), "the badge's centre is on the icon"
# Lit: the alert sprite and the badge; else the plain icon and, where the badge was, the button's face.
wanted = {"icon": alert if lit else sprite_of(child(button, "Icon")), "badge": sprite_of(child(button, "Badge")) if lit else sprite_of(button)}
w, h, bpp, rows = pngframe.read_rows(png, (W, H))
ok = True
for name, at in points.items():
    x = int((rect[0][0] + (rect[1][0] - rect[0][0]) * at[0]) * W)
    y = int((1 - (rect[0][1] + (rect[1][1] - rect[0][1]) * at[1])) * H)
    colour = [round(255 * v) for v in wanted[name]]
    for yy in range(y - 1, y + 2):
        for xx in range(x - 1, x + 2):
            got = list(rows[yy][xx * bpp:xx * bpp + 3])
            if any(abs(g - e) > 3 for g, e in zip(got, colour)):
                print("the shop button's %s at %d %d is %s, worked out %s" % (name, xx, yy, got, colour)); ok = False
sys.exit(0 if ok else 1)
PY
}
need_tesseract

# Run 1: the upcoming event not looked at: the floor's entry lights the shop button (drawn).
place
run 1 -frames 500 -draw-last 10 -screenshot "$work/lit.png" -console "shop clock $up_clock"
grep -E "^(Shop: the (clock|event badge)|HUD: shop button)" "$work/out1"
expect 1 "Shop: the event badge has news: an event not looked at yet"
grep -q "^HUD: shop button open, with its alert" "$work/out1" || { echo "run 1: the shop button has no alert"; fail=1; }
grep -qF "$(frame_line "$work/lit.png")" "$work/out1" || { echo "run 1: no frame written"; exit 1; }
check_badge lit.png 1
# Run 1 in a window under Xvfb (half the screen: no pixel is read): the same news and button lines.
news_lines() { grep -E "^(Shop: the event badge|HUD: shop button)" "$work/out$1" | sed 's/, at frame [0-9]*$//' | tr '\n' '|'; }
if command -v xvfb-run > /dev/null 2>&1; then
  place
  timeout 280 xvfb-run -a "$player" -bundle "$work/bundle" $half_screen_args -window -fixed-step -frames 500 -console "shop clock $up_clock" \
    -console "enter 1" -console "later 80 phase Fight" > "$work/out6" 2>&1 || { tail -40 "$work/out6"; echo "run 6 (in a window) failed"; exit 1; }
  check_run_errors 6
  [ "$(news_lines 6)" = "$(news_lines 1)" ] || { echo "run 6 (in a window): $(news_lines 6)"; echo "run 1: $(news_lines 1)"; fail=1; }
else
  echo "no xvfb-run: the windowed run is left out"
fi

# Run 2: the page shows it to start, counting down to its end (drawn); the news is cleared.
place
run 2 -frames 700 -draw-last 10 -scenario "$work/page.json" -screenshot "$work/upcoming.png" -console "shop clock $up_clock"
grep -E "^Shop: the (event page|event badge|clock)" "$work/out2"
expect 2 "Shop: the event page shows the event $upcoming, to start"
expect 2 "Shop: the event page's start buttons take taps"
expect 2 "Shop: the event badge's news is cleared: the event page is looked at"
check_countdown 2 shop.event.countdown.upcoming $((up_end - up_clock)) hm
grep -qF "$(frame_line "$work/upcoming.png")" "$work/out2" || { echo "run 2: no frame written"; exit 1; }
crop upcoming.png Countdown up_countdown
crop upcoming.png Title up_title
want=$(countdown 2 | cut -d'|' -f1)
grep -qF "$want" "$work/up_countdown.txt" || { echo "OCR of the upcoming countdown (logged $want):"; cat "$work/up_countdown.txt"; fail=1; }
title=$(text "shop.event.$upcoming" | tr 'a-z' 'A-Z')
grep -qF "$title" "$work/up_title.txt" || { echo "OCR of the event's title (expected $title):"; cat "$work/up_title.txt"; fail=1; }
# The event's icon and picture: its catalogue sprites' flat colours (the images' colour white) at their centres.
"$python" - "$assets" "$work" "$upcoming" <<'PY' || fail=1
import json, os, sys
import pngframe
assets, work, key = sys.argv[1], sys.argv[2], sys.argv[3]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
entry = next(e for e in json.load(open(assets + "/Resources/Config/EventCatalog.json"))["entries"] if e["key"] == key)
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Shop.sheet.json"))["sprites"]}
rects = json.load(open(work + "/rects.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/upcoming.png", (W, H))
bad = 0
for name, sprite in (("Icon", entry["icon"]), ("Picture", entry["picture"])):
    (a, b) = rects[name]
    x, y = int((a[0] + b[0]) / 2 * W), int((1 - (a[1] + b[1]) / 2) * H)
    want = [round(255 * v) for v in sheet[sprite][:3]]
    got = list(rows[y][x * bpp:x * bpp + 3])
    if any(abs(g - e) > 3 for g, e in zip(got, want)):
        print("run 2: the event's %s at %d %d is %s, its sprite %s %s" % (name.lower(), x, y, got, sprite, want)); bad = 1
sys.exit(bad)
PY

# Run 3: looked at and closed by a tap outside the screen's elements: the button is drawn plain again.
printf '{ "events": [ %s, %s, %s ] }\n' "$(drag_after "HUD: shown at frame" 20 1 "$fx" "$fy" "$tx")" \
  "$(tap_after "Shop: a drag from the right edge brings in window 34" 30 2 "$bx" "$by")" \
  "$(tap_after "Shop: the event page's countdown reads" 30 3 "$ox" "$oy")" > "$work/close.json"
place
run 3 -frames 800 -draw-last 10 -scenario "$work/close.json" -screenshot "$work/plain.png" -console "shop clock $up_clock" -console "later 700 menu state"
grep -E "^(Shop: (the event badge|a tap outside)|HUD: shop button|Menus: top)" "$work/out3"
expect 3 "Shop: a tap outside the screen's elements closes it"
grep -q "^Menus: top 0 " "$work/out3" || { echo "run 3: the screen is still open"; fail=1; }
awk '/^Shop: the event badge.s news is cleared/ { seen = 1 } seen && /^HUD: shop button open, at frame/ { found = 1 } END { exit !found }' "$work/out3" ||
  { echo "run 3: the shop button was not drawn plain after the news was cleared"; fail=1; }
grep -qF "$(frame_line "$work/plain.png")" "$work/out3" || { echo "run 3: no frame written"; exit 1; }
check_badge plain.png 0

# Run 4: the upcoming one over, the open event shows without a start button, counting down to its time (drawn).
place
run 4 -frames 700 -draw-last 10 -scenario "$work/page.json" -screenshot "$work/open.png" -console "shop clock $open_clock"
grep -E "^Shop: the (event page|clock)" "$work/out4"
expect 4 "Shop: the event page shows the event $open, open until it ends"
grep -q "^Shop: the event page's start buttons" "$work/out4" && { echo "run 4: the open event shows a start button"; fail=1; }
check_countdown 4 shop.event.countdown.open $((open_end - open_clock)) compact
grep -qF "$(frame_line "$work/open.png")" "$work/out4" || { echo "run 4: no frame written"; exit 1; }
crop open.png Countdown open_countdown
want=$(countdown 4 | cut -d'|' -f1)
grep -qF "$want" "$work/open_countdown.txt" || { echo "OCR of the open countdown (logged $want):"; cat "$work/open_countdown.txt"; fail=1; }

# Run 5: the clock moved past the open event's time while the page shows it: the page offers the
# next event, none here, so the last run's event shows. The move waits long after the page showed.
place
run 5 -batchmode -frames 2600 -scenario "$work/page.json" -console "shop clock $open_clock" -console "later 2200 shop clock $((open_end + 5))" \
  -console "later 2500 menu state"
grep -E "^(Shop: the (event page shows|open event|clock)|Menus: top)" "$work/out5"
grep -oE "^Shop: (the event page shows .*|the open event [a-z_]* is over.*|the clock reads [0-9]*)" "$work/out5" | sed 's/reads [0-9]*/reads/' > "$work/lines5"
printf '%s\n' "Shop: the clock reads" "Shop: the event page shows the event $open, open until it ends" "Shop: the clock reads" \
  "Shop: the open event $open is over; the page offers the next event" "Shop: the event page shows the event $first" > "$work/lines5.expected"
cmp -s "$work/lines5" "$work/lines5.expected" || { echo "run 5: the open event's end:"; diff "$work/lines5.expected" "$work/lines5"; fail=1; }
grep -q "^Menus: top 34 " "$work/out5" || { echo "run 5: window 34 is not on top"; fail=1; }

# Run 7: run 1's news, then a restart onto another save, one that has looked at every event of the
# catalogue: the news was the record replaced's. Once the other record is installed the shop button is
# drawn from its own alerts, open without the news; its floor brings none, and window 34 brought in
# by the edge shows its event tab unmarked.
place
"$python" - "$assets/Resources/Config/PlayerTemplate.json" "$assets/Resources/Config/EventCatalog.json" "$first" <<'PY' | save_file "$work/seen.json"
import json, sys
save = json.load(open(sys.argv[1]))
keys = [e["key"] for e in json.load(open(sys.argv[2]))["entries"]]
save["level"] = 5
save["floorIndex"] = 2
save["rewards"] = []
save.setdefault("levelRecord", {})["completedCount"] = 3
save["modeState"] = {"runs": {sys.argv[3]: {"id": sys.argv[3], "floorIndex": 2, "points": 40}}, "lastRunId": sys.argv[3], "completedIds": [sys.argv[3]],
                     "seenIds": keys}
print(json.dumps(save))
PY
printf '{ "events": [ %s ] }\n' "$(drag_after "^Console: part 1 of the lines runs" 250 1 "$fx" "$fy" "$tx")" > "$work/other.json"
run_on_placed_save 7 -bundle "$work/bundle" $screen_args -batchmode -frames 1100 -scenario "$work/other.json" -console "shop clock $up_clock" \
  -console "enter 1" -console "later 80 phase Fight" -console "later 300 restart $work/seen.json" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 400 menu state"
grep -E "^(Shop: (the event badge|the event tab|a drag|window 34 shows)|HUD: shop button|Player start-up: the player is installed|Game restart [0-9]*: |Floor entry: event 1,|Menus: top)" \
  "$work/out7" | sed -e 's/, at frame [0-9]*$//' -e 's/ in the party (.*)$//' -e 's/^\(Game restart [0-9]*\): .*/\1/' -e 's/^\(Menus: top [0-9]*\).*/\1/' | uniq > "$work/lines7"
printf '%s\n' "HUD: shop button locked" "Player start-up: the player is installed with 1 character" "HUD: shop button open" \
  "Shop: the event badge has news: an event not looked at yet" "HUD: shop button open, with its alert" "Floor entry: event 1, floor 1 entered with 1 characters at anchor 0" \
  "Game restart 1" "HUD: shop button locked" "Player start-up: the player is installed with 1 character" "HUD: shop button open" \
  "Floor entry: event 1, floor 1 entered with 1 characters at anchor 0" "Shop: a drag from the right edge brings in window 34" "Shop: window 34 shows main tab 0" \
  "Menus: top 34" > "$work/lines7.expected"
cmp -s "$work/lines7" "$work/lines7.expected" || { echo "run 7: the news across the restart onto another save:"; diff "$work/lines7.expected" "$work/lines7"; fail=1; }
exit $fail
