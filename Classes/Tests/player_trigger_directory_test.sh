#!/bin/sh
# The trigger directory in the real program, against the stand-in game server
# (game_server_fixture.py) serving two promotions: an announcement under the
# trigger key "floor_reached" and a triggered offer with no trigger key, whose
# only trigger is its value key "gems_offer1" (the shop's 40 gems for 80). The
# directory starts at the services' set-up and is refreshed by the session when
# the feed arrives; the offer's window (window 27, content 63) then sells the
# entry its value key names: its title and reward row read by tesseract. The
# quit stops the directory in the teardown's order.
#   player_trigger_directory_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
. "$here/checker_python.sh"
need_data_builder
need_cipher
need_python3
need_tesseract
fresh_home
cat > "$work/promotions.json" <<'JSON'
[
  {"id": "promo-news", "data": {"kind": "announcement", "priority": "1", "trigger": "floor_reached"},
   "texts": {"text1": "News"}},
  {"id": "promo-keyed", "data": {"kind": "triggered", "priority": "2", "gems_offer1": "on"},
   "texts": {"text1": "Keyed pack"}}
]
JSON
start_game_server "$work/fixture.log" --seconds 300 --promotions "$work/promotions.json"
build_game_server_bundle
fail=0

"$python" - "$assets" "$work" <<'PY' || exit 1
import json, os, sys
assets, work = sys.argv[1], sys.argv[2]
from prefabanchors import anchors, child, inside
window = json.load(open(assets + "/Resources/Menus/Window27.prefab.json"))
offer = json.load(open(assets + "/Resources/Menus/Content63.prefab.json"))
content = inside(anchors(child(window, "Panel")), anchors(child(child(window, "Panel"), "Content")))
json.dump({"title": inside(content, anchors(child(offer, "Title"))),
           "row0": inside(inside(content, anchors(child(offer, "Rewards"))), anchors(child(child(offer, "Rewards"), "Row0")))},
          open(work + "/rects.json", "w"))
PY
ocr() { # rect want
"$python" - "$work" "$1" <<'PY' || fail=1
import json, os, sys
import pngframe
work, rect = sys.argv[1:3]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
(mn, mx) = json.load(open(work + "/rects.json"))[rect]
w, h, bpp, rows = pngframe.read_rows(work + "/keyed.png", (W, H))
x0, x1 = int(mn[0] * W), int(mx[0] * W)
y0, y1 = int((1 - mx[1]) * H), int((1 - mn[1]) * H)
with open(work + "/" + rect + ".ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
  tesseract "$work/$1.ppm" "$work/$1" --psm 7 > /dev/null 2>&1
  grep -qF "$2" "$work/$1.txt" || { echo "OCR of $1 (expected '$2'):"; cat "$work/$1.txt"; fail=1; }
}

# The download's frame depends on the machine's load: the lines count from its arrival, and
# the run ends on the offer's own line.
arrived="when Promotions: 2 running then"
printf '{ "events": [ { "after": "Promotion offer: promo-keyed sells", "frame": 100, "do": "terminate" } ] }\n' > "$work/end.json"
run_checked 1 -bundle "$work/bundle" $screen_args -frames 4000 -draw-last 10 -scenario "$work/end.json" -screenshot "$work/keyed.png" \
  -console "services triggers" -console "$arrived later 60 services triggers" \
  -console "$arrived later 100 promotions show promo-keyed" -console "$arrived later 130 menu state"
expect 1 "Trigger directory: started"
expect 1 "Triggers: started true contents [] values []"
expect 1 "Trigger directory: 1 content names and 1 value names from 2 promotions"
expect 1 "Triggers: started true contents [floor.reached] values [gems.offer1]"
expect 1 "Promotions: 2 running (promo-keyed, promo-news)"
expect 1 "Promotion offer: promo-keyed sells gems.offer1 for 80, 1 reward rows"
expect 1 "Menus: top 27 content 63 busy false"
expect 1 "$(frame_line "$work/keyed.png")"
expect 1 "App services: torn down: Log, Coroutines, TriggerDirectory, Promotions, PromotionFeed, Notices, SessionInfo, LinkTracker"
# Started once, and the feed's one list built once after the empty start.
[ "$(count 1 "Trigger directory: started")" -eq 1 ] || { echo "run 1: the directory started more than once"; fail=1; }
[ "$(count 1 "value names from 2 promotions")" -eq 1 ] || { echo "run 1: the feed's list was built more than once"; fail=1; }
ocr title "KEYED PACK"
ocr row0 "40 Gems"
exit $fail
