#!/bin/sh
# How long a server competition's run still goes, on window 34's event page, through the real program
# against the stand-in game server: a placed save whose active run belongs to the running competition
# cup-spring (the shop's own catalogue does not list it). After the first exchange "shop clock" sets the
# game's clock to 50 m 55 s before the competition's end (worked out here from the fixture's start and
# duration), then to a minute after it:
#   - before the end: the page logs the time left as the label writes it, tesseract reads it in the
#     label's box (from the prefab's anchors), the name label and the page's title read the
#     competition's name (never the page's "no event" title);
#   - after the end: the page logs no end ahead.
#   player_competition_ends_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
. "$here/checker_python.sh"
. "$here/event_ends.sh"
game_server_case --no-promotions 280 --competitions

# The fixture's cup-spring: started an hour before the server's time, for 1440 minutes.
read end t1 t2 want name <<EOF2
$("$python" - "$here" "$assets" <<'PY'
import json, sys
sys.path.insert(0, sys.argv[1])
import game_server_fixture as f
english = json.load(open(sys.argv[2] + "/Resources/Localization/en.json"))
end = f.SERVER_TIME - 3600 + 1440 * 60
print(end, end - (50 * 60 + 55), end + 60, "0%s_0%s_50%s" % (english["time.days"], english["time.hours"], english["time.minutes"]),
      english["competition.cup-spring"].replace(" ", "_"))
PY
)
EOF2
want=$(echo "$want" | tr '_' ' ') name=$(echo "$name" | tr '_' ' ')

run_checked 1 -batchmode -bundle "$work/bundle" -frames 30
find_save_folder
printf '%s' '{"version":9,"chosenIdentifier":"local","level":12,"activeCharacterIndex":0,"currencies":{"Coins":500},
"levelRecord":{"completedCount":3},
"modeState":{"runs":{"cup-spring":{"id":"cup-spring","state":4}},"activeRunId":"cup-spring","seenIds":["cup-summer"]},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save

# The server answers on the wall clock: the page opens from the game's line of the first exchange (the
# scenario's marks are texts the console's own echo of its lines does not hold).
ex="when Competitions: exchange 1 delivered then"
cat > "$work/shots.json" <<JSON
{ "events": [ { "after": "exchange 1 delivered 0 and holds", "frame": 150, "do": "screenshot", "file": "$work/ends.png" },
  { "after": "cup-spring has no end ahead", "frame": 20, "do": "terminate" } ] }
JSON
run_checked 2 -bundle "$work/bundle" $screen_args -frames 3000 -draw-last 10 -scenario "$work/shots.json" \
  -console "$ex later 10 shop clock $t1" -console "$ex later 11 shop open 1" -console "$ex later 140 menu state" \
  -console "$ex later 200 shop clock $t2"
ends_lines 2 cup-spring "Shop: the event cup-spring ends in $want|Shop: the event cup-spring has no end ahead|"
"$python" - "$assets" "$work" <<'PY' || fail=1
import sys
import pngframe
from prefabanchors import anchors, child, inside
from eventends import crop_twice, ends_boxes, pixels
assets, work = sys.argv[1:3]
W, H = pngframe.screen()
panel, page, ends, box = ends_boxes(assets)
w, h, bpp, rows = pngframe.read_rows(work + "/ends.png", (W, H))
parts = {part: inside(box, anchors(child(ends, part))) for part in ("Time", "Name")}
parts["Title"] = inside(page, anchors(child(child(panel, "Page1"), "Title")))
for part, r in parts.items():
    crop_twice(rows, bpp, pixels(r, W, H), work + "/ends-%s.ppm" % part)
PY
for part in Time Name Title; do
  ends_ocr "$work/ends-$part" "$part" "$([ "$part" = Time ] && echo "$want" || echo "$name")"
done
[ "$fail" -eq 0 ] || tail -40 "$work/out2"
exit $fail
