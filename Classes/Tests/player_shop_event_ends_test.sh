#!/bin/sh
# How long the shop's featured event still runs, on window 34's event page, through the real program:
# a placed save has the catalogue's first event completed, so the page features the second (an
# event with a start and a duration in the catalogue). "shop clock" sets the game's clock to two
# times before that entry's end (the end worked out here from the catalogue: start plus duration)
# and to one after it:
#   - before the end: the page logs the time left as the label writes it (days, hours and minutes
#     from the English table, each time the text changes), tesseract reads it in the label's box
#     (from the prefab's anchors), and the name label reads the entry's name;
#   - after the end: the page logs no end ahead and the label's box is the panel's colour.
#   player_shop_event_ends_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
. "$here/checker_python.sh"
. "$here/event_ends.sh"
sample_case cipher tesseract
make_save_folder
# The entry, its end and the three clocks: 2 d 3 h 4 m and 50 m (and 30 s, so no minute turns during
# the run) before the end, and a minute after it; the label's English texts for the first two.
read ekey name end t1 t2 t3 want1 want2 <<EOF2
$("$python" - "$assets" <<'PY'
import json, sys
assets = sys.argv[1]
entries = json.load(open(assets + "/Resources/Config/EventCatalog.json"))["entries"]
e = entries[1]
assert e.get("startsAt", 0) > 0 and e.get("durationMinutes", 0) > 0 and e.get("kind", 0) != 1, e["key"]
english = json.load(open(assets + "/Resources/Localization/en.json"))
end = e["startsAt"] + e["durationMinutes"] * 60
d, h, m = english["time.days"], english["time.hours"], english["time.minutes"]
print(e["key"], english[e["name"]].replace(" ", "_"), end, end - (2 * 86400 + 3 * 3600 + 4 * 60 + 30), end - (50 * 60 + 30), end + 60,
      "2%s_3%s_4%s" % (d, h, m), "0%s_0%s_50%s" % (d, h, m))
PY
)
EOF2
want1=$(echo "$want1" | tr '_' ' ') want2=$(echo "$want2" | tr '_' ' ') name=$(echo "$name" | tr '_' ' ')
first=$("$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["entries"][0]["key"])' "$assets/Resources/Config/EventCatalog.json")
printf '%s' '{"version":9,"chosenIdentifier":"local","level":5,"floorIndex":2,"name":"Ada","activeCharacterIndex":0,
"currencies":{"Coins":900,"Gems":150,"Souls":100},"levelRecord":{"completedCount":3},
"modeState":{"runs":{"'"$first"'":{"id":"'"$first"'","floorIndex":2,"points":10}},"lastRunId":"'"$first"'","completedIds":["'"$first"'"]},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
cat > "$work/shots.json" <<JSON
{ "events": [ { "frame": 190, "do": "screenshot", "file": "$work/ends1.png" }, { "frame": 390, "do": "screenshot", "file": "$work/ends2.png" },
  { "frame": 590, "do": "screenshot", "file": "$work/ends3.png" } ] }
JSON
run_on_placed_save 1 -bundle "$work/bundle" $screen_args -draw-last 10 -frames 620 -scenario "$work/shots.json" \
  -console "later 60 shop clock $t1" -console "later 61 shop open 1" -console "later 180 menu state" \
  -console "later 260 shop clock $t2" -console "later 460 shop clock $t3"
ends_lines 1 "$ekey" "Shop: the event $ekey ends in $want1|Shop: the event $ekey ends in $want2|Shop: the event $ekey has no end ahead|"
"$python" - "$assets" "$work" <<'PY' || fail=1
import json, sys
import pngframe
from prefabanchors import anchors, child, inside
from eventends import crop_twice, ends_boxes, pixels
assets, work = sys.argv[1:3]
W, H = pngframe.screen()
panel, page, ends, box = ends_boxes(assets)
image = next(c for c in panel["components"] if c.get("script") == "OrvanEngine.UI.Image")
sheet_of = lambda ref: ref.split(":", 1)[1].split("/") if ref else None
colour = [1, 1, 1, 1]
if image.get("m_Sprite"):
    sheet, name = sheet_of(image["m_Sprite"])
    colour = next(s["colour"] for s in json.load(open(assets + "/Resources/Sheets/" + sheet + ".sheet.json"))["sprites"] if s["name"] == name)
want = [round(255 * image["m_Color"][c] * colour[k]) for k, c in enumerate("rgb")]
bad = 0
for n in (1, 2, 3):
    w, h, bpp, rows = pngframe.read_rows(work + "/ends%d.png" % n, (W, H))
    for part in ("Time", "Name"):
        x0, y0, x1, y1 = pixels(inside(box, anchors(child(ends, part))), W, H)
        if n < 3:
            crop_twice(rows, bpp, (x0, y0, x1, y1), work + "/ends%d-%s.ppm" % (n, part))
        else:
            inked = sum(1 for y in range(y0, y1) for x in range(x0, x1) if any(abs(rows[y][x * bpp + k] - want[k]) > 3 for k in range(3)))
            if inked:
                print("after the end: %d pixels of the %s label are not the panel's colour %s" % (inked, part, want)); bad = 1
sys.exit(bad)
PY
for n in 1 2; do
  want=$([ "$n" -eq 1 ] && echo "$want1" || echo "$want2")
  for part in Time Name; do
    ends_ocr "$work/ends$n-$part" "$part" "$([ "$part" = Time ] && echo "$want" || echo "$name")" "clock $n"
  done
done
exit $fail
