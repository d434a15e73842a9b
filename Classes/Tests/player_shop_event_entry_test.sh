#!/bin/sh
# The shop's buttons that enter a run of the catalogue's event, through the real program on placed
# saves (level 5, floor index 2), at the screen size of screen_size.sh; every tap is a window point
# worked out from the prefabs' anchors:
#   - with no run on the record, the event page offers the event: drawn, tesseract reads its title
#     and the start button's label, whose colour is the prefab's over the sheet's white; a tap on it
#     adds the run, and the tutorial runner closes the screen, makes the run active, saves, and
#     enters the run's first floor with the run attached (window 34 gone: top 0; the save holds the
#     run active);
#   - with the event's run on the record but not active, the page offers to continue it: a tap
#     enters its floor (the run's floor index + 1) with it attached;
#   - during the run, the overview's continue button (drawn, its label read) goes back to it: the
#     floor in play is left and the run's floor entered again with the run;
#   - the buttons wait for the floor's fight: no tap is made before the page says they take taps.
#   player_shop_event_entry_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
. "$(dirname "$0")/player_event_page.sh"
sample_case cipher python3
make_save_folder
event=$("$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["entries"][0]["key"])' "$assets/Resources/Config/EventCatalog.json")
place() { # none: no run; paused: the event's run on the record, not active; active: the run active
  "$python" - "$assets/Resources/Config/PlayerTemplate.json" "$event" "$1" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
key, mode = sys.argv[2], sys.argv[3]
save["level"] = 5
save["floorIndex"] = 2
save["rewards"] = []
run = {"id": key, "floorIndex": 1, "points": 40}
if mode == "paused":
    save["modeState"] = {"runs": {key: run}, "lastRunId": key}
elif mode == "active":
    save["modeState"] = {"runs": {key: run}, "activeRunId": key}
else:
    save.pop("modeState", None)
print(json.dumps(save))
PY
}
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "enter 1" -console "later 80 phase Fight"; }

"$python" - "$assets" "$work" "$W" "$H" <<'PY' || exit 1
import json, sys
assets, work, W, H = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
from prefabanchors import anchors, child, inside
from eventpage import EventPage, centre
page = EventPage(assets, W, H)
point, panel, tabs = page.point, page.panel, page.tabs
tab0 = inside(tabs, anchors(child(child(panel, "MainTabs"), "Tab0")))
p1, p0 = child(panel, "Page1"), child(panel, "Page0")
page1, page0 = inside(anchors(panel), anchors(p1)), inside(anchors(panel), anchors(p0))
rects = {"title": inside(page1, anchors(child(p1, "Title"))), "start": inside(page1, anchors(child(p1, "ActionStart"))),
         "resume": inside(page0, anchors(child(p0, "ActionResume")))}
points = {"tab0": point(centre(tab0)),
          "start": point(centre(rects["start"])), "resume": point(centre(rects["resume"]))}
page.write(work, points)
json.dump(rects, open(work + "/rects.json", "w"))
PY
read_event_page_points
read ox oy < "$work/tab0"
read sx sy < "$work/start"
read cx cy < "$work/resume"
# The last taps wait on the page's own word that the buttons take them; the run ends a while after
# the entered floor is in play (a slow machine takes as many frames, however long they last).
entry_taps() { # the tap's point after the page is shown (x y), then the main tab to show (tab1 or none)
  open_tab=""
  [ "$3" = tab1 ] && open_tab="$(tap_after "Shop: a drag from the right edge brings in window 34" 30 2 "$bx" "$by"), "
  printf '{ "events": [ %s, %s%s, { "after": "is in play after the entry", "frame": 60, "do": "terminate" } ] }\n' \
    "$(drag_after "HUD: shown at frame" 20 1 "$fx" "$fy" "$tx")" "$open_tab" \
    "$(tap_after "Shop: the event page's start buttons take taps" 5 3 "$1" "$2")"
}
entry_lines() { # run N: the shop's and the runner's lines of the entry, in order
  grep -oE "^(Shop: (a run of the event [a-z_]* is added|the event [a-z_]* is entered|the active run is gone back to)|Analytics: the mode [a-z_]* chosen .*|Tutorial runner: (the entry \"[^\"]*\" enters the run [a-z_]*|the run [a-z_]* is saved active; floor [0-9]+ is entered|floor [0-9]+ is in play after the entry.*))" "$work/out$1"
}
saved_run() { # the save's active run and its floor index
  decrypt | "$python" -c '
import json, sys
mode = json.load(sys.stdin).get("modeState", {})
run = mode.get("runs", {}).get(mode.get("activeRunId") or "", {})
print(mode.get("activeRunId"), run.get("floorIndex", 0))'
}

# Start: the event offered with no run on the record; the run is added, entered and saved active,
# and the screen is gone.
entry_taps "$sx" "$sy" tab1 | sed 's/, { "after": "is in play after the entry", "frame": 60, "do": "terminate" }//' > "$work/start.json"
place none
run 1 -batchmode -frames 1200 -scenario "$work/start.json" -console "later 1100 menu state"
grep -oE "^(Tutorial runner: floor 1 is in play after the entry|Menus: top [0-9]+ content [0-9]+ busy [a-z]+)" "$work/out1" > "$work/top1"
printf '%s\n' "Tutorial runner: floor 1 is in play after the entry" "Menus: top 0 content 0 busy false" > "$work/top1.expected"
cmp -s "$work/top1" "$work/top1.expected" || { echo "run 1: after the entry:"; diff "$work/top1.expected" "$work/top1"; fail=1; }
grep -E "^(Shop: (the event page|a run|the event)|Tutorial runner: (the entry|the run|floor))" "$work/out1"
expect 1 "Shop: the event page shows the event $event, to start"
entry_lines 1 > "$work/lines1"
printf '%s\n' "Shop: a run of the event $event is added" "Shop: the event $event is entered" \
  "Analytics: the mode $event chosen is reported, unlisted" "Tutorial runner: the entry \"THE HUNT BEGINS\" enters the run $event" "Tutorial runner: the run $event is saved active; floor 1 is entered" \
  "Tutorial runner: floor 1 is in play after the entry, with the run $event" > "$work/lines1.expected"
cmp -s "$work/lines1" "$work/lines1.expected" || { echo "run 1: the start:"; diff "$work/lines1.expected" "$work/lines1"; fail=1; }
# The new run has reached no floor of its own yet.
[ "$(saved_run)" = "$event -1" ] || { echo "run 1: the save's active run: $(saved_run)"; fail=1; }

# Continue: the run on the record, not active; its floor (index 1) entered with it.
entry_taps "$sx" "$sy" tab1 > "$work/continue.json"
place paused
run 2 -batchmode -frames 4000 -scenario "$work/continue.json"
expect 2 "Shop: the event page shows the event $event, to continue"
entry_lines 2 > "$work/lines2"
printf '%s\n' "Shop: the event $event is entered" "Analytics: the mode $event chosen is reported, unlisted" \
  "Tutorial runner: the entry \"THE HUNT BEGINS\" enters the run $event" "Tutorial runner: the run $event is saved active; floor 2 is entered" "Tutorial runner: floor 2 is in play after the entry, with the run $event" > "$work/lines2.expected"
cmp -s "$work/lines2" "$work/lines2.expected" || { echo "run 2: the continue:"; diff "$work/lines2.expected" "$work/lines2"; fail=1; }
[ "$(saved_run)" = "$event 1" ] || { echo "run 2: the save's active run: $(saved_run)"; fail=1; }

# Resume: during the run (the window opens on its event page) the overview goes back to it; the tap
# waits on the overview being shown.
printf '{ "events": [ %s, %s, %s, { "after": "is in play after the entry", "frame": 60, "do": "terminate" } ] }\n' \
  "$(drag_after "HUD: shown at frame" 20 1 "$fx" "$fy" "$tx")" "$(tap_after "Shop: a drag from the right edge brings in window 34" 30 2 "$ox" "$oy")" \
  "$(tap_after "Shop: window 34 shows main tab 0" 30 3 "$cx" "$cy")" > "$work/resume.json"
place active
run 3 -batchmode -frames 4000 -scenario "$work/resume.json"
entry_lines 3 > "$work/lines3"
printf '%s\n' "Shop: the active run is gone back to" \
  "Tutorial runner: the entry \"BACK TO THE HUNT\" enters the run $event" "Tutorial runner: the run $event is saved active; floor 2 is entered" \
  "Tutorial runner: floor 2 is in play after the entry, with the run $event" > "$work/lines3.expected"
cmp -s "$work/lines3" "$work/lines3.expected" || { echo "run 3: the resume:"; diff "$work/lines3.expected" "$work/lines3"; fail=1; }

# Drawn: the page's title and start button, and the overview's continue button during the run; the
# buttons' colour is the prefab's over the sheet's white, beside their labels.
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr): the frames are not read"; exit $fail; }
printf '{ "events": [ %s, %s ] }\n' "$(drag_after "HUD: shown at frame" 20 1 "$fx" "$fy" "$tx")" \
  "$(tap_after "Shop: a drag from the right edge brings in window 34" 30 2 "$bx" "$by")" > "$work/page.json"
place none
run 4 -frames 700 -draw-last 10 -scenario "$work/page.json" -screenshot "$work/page.png"
expect 4 "Shop: the event page's start buttons take taps"
grep -qF "$(frame_line "$work/page.png")" "$work/out4" || { echo "run 4: no frame written"; exit 1; }
printf '{ "events": [ %s, %s ] }\n' "$(drag_after "HUD: shown at frame" 20 1 "$fx" "$fy" "$tx")" \
  "$(tap_after "Shop: a drag from the right edge brings in window 34" 30 2 "$ox" "$oy")" > "$work/overview.json"
place active
run 5 -frames 700 -draw-last 10 -scenario "$work/overview.json" -screenshot "$work/overview.png"
expect 5 "Shop: window 34 shows main tab 0"
grep -qF "$(frame_line "$work/overview.png")" "$work/out5" || { echo "run 5: no frame written"; exit 1; }
"$python" - "$assets" "$work" <<'PY' || fail=1
import json, os, sys
import pngframe
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
rects = json.load(open(work + "/rects.json"))
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Shop.sheet.json"))["sprites"]}
window = json.load(open(assets + "/Resources/Menus/Window34.prefab.json"))
def image(path):
    node = window
    for name in path:
        node = next(c for c in node["children"] if c["m_Name"] == name)
    return next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
bad = 0
for png, name, path in (("page", "start", ["Panel", "Page1", "ActionStart"]), ("overview", "resume", ["Panel", "Page0", "ActionResume"])):
    w, h, bpp, rows = pngframe.read_rows(work + "/" + png + ".png", (W, H))
    (mn, mx) = rects[name]
    def crop(out_name, r):
        (a, b) = r
        x0, x1, y0, y1 = int(a[0] * W), int(b[0] * W), int((1 - b[1]) * H), int((1 - a[1]) * H)
        with open(work + "/" + out_name + ".ppm", "wb") as out:
            out.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
            for y in range(y0, y1):
                out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3] * 3) * 3)
    crop(name, rects[name])
    if png == "page":
        crop("title", rects["title"])
    img = image(path)
    want = [round(255 * img["m_Color"][c] * sheet[img["m_Sprite"].split("/")[-1]][k]) for k, c in enumerate("rgb")]
    x, y = int((mn[0] + (mx[0] - mn[0]) * 0.05) * W), int((1 - (mn[1] + mx[1]) / 2) * H)
    got = list(rows[y][x * bpp:x * bpp + 3])
    if any(abs(g - e) > 3 for g, e in zip(got, want)):
        print("the %s button beside its label: %s, worked out %s" % (name, got, want)); bad = 1
sys.exit(bad)
PY
for name in title start resume; do
  tesseract "$work/$name.ppm" "$work/$name" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
done
title=$(grep -o '"shop.event.frost_hunt": "[^"]*"' "$assets/Resources/Localization/en.json" | sed 's/.*: "\(.*\)"/\1/' | tr 'a-z' 'A-Z')
grep -qF "$title" "$work/title.txt" || { echo "OCR of the event's title (expected $title):"; cat "$work/title.txt"; fail=1; }
grep -qF "START" "$work/start.txt" || { echo "OCR of the start button (expected START):"; cat "$work/start.txt"; fail=1; }
grep -qF "CONTINUE" "$work/resume.txt" || { echo "OCR of the overview's continue button (expected CONTINUE):"; cat "$work/resume.txt"; fail=1; }
exit $fail
