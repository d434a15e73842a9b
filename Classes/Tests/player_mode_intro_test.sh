#!/bin/sh
# The walk-off into the survival mode through the real program, on a placed
# save whose player has won floor 1 and never seen the mode's introduction:
# "floorend mode" has the tutorial runner play the walk-off. The hero leaves in the
# effect table's walk-off effect (76, the arrival puff where it stands; its instance is
# given back once it has played out, logged with the instance's name), floor 1 is left
# behind the loading window, the mode is switched on, the mode's own floor entered
# (the dungeon's special floor, as its first: no run is under way yet),
# events 15 and 132 raised, and the introduction (content 80 in window 27)
# opens on top with its title, entries and text (tesseract reads the title and
# a button's caption where the prefab puts them). A tap on its first button,
# its point worked out from the prefabs' anchors, closes it; the saved player
# has seen it, and a second walk-off on that save does not show it again. Opened
# from the console ("social show intro") on the main screen, the same tap closes it
# too: its presenter is given up only once the window has closed.
#   player_mode_intro_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
# The screen the player runs at (player_common's); touches are window points, half its pixels.
W=$SCREEN_W H=$SCREEN_H
sample_case tesseract cipher
make_save_folder
place() {
  "$python" - "$assets/Resources/Config/PlayerTemplate.json" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
save["floorIndex"] = 1
save["modeIntroSeen"] = False
print(json.dumps(save))
PY
}
# Each run draws only its last 10 refreshes (before its frame limit or its scenario's end): its frame, where it takes one, is the last.
walk() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args -draw-last 10 "$@" -console "fight" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 150 floorend mode"; }
opened='End of floor: the mode.s introduction is open, top menu 27'

"$python" - "$assets" "$work" "$W" "$H" <<'PY' || exit 2
import json, sys
assets, work, W, H = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
from prefabanchors import anchors, child, inside
panel = child(json.load(open(assets + "/Resources/Menus/Window27.prefab.json")), "Panel")
content = inside(anchors(panel), anchors(child(panel, "Content")))
dialog = json.load(open(assets + "/Resources/Menus/Content80.prefab.json"))
elements = inside(content, anchors(child(dialog, "Elements")))
rects = {"title": inside(content, anchors(child(dialog, "Title"))), "first": inside(elements, anchors(child(child(dialog, "Elements"), "First")))}
json.dump({k: [r[0][0], r[0][1], r[1][0], r[1][1]] for k, r in rects.items()}, open(work + "/rects.json", "w"))
first = rects["first"]
x, y = (first[0][0] + first[1][0]) / 2 * W / 2, (1 - (first[0][1] + first[1][1]) / 2) * H / 2
after = "End of floor: the mode's introduction is open, top menu 27"
json.dump({"events": [{"after": after, "frame": 20, "do": "terminate"}]}, open(work + "/shot.json", "w"))
json.dump({"events": [{"after": after, "frame": 20, "do": "touchBegan", "id": 1, "x": x, "y": y},
                      {"after": after, "frame": 22, "do": "touchEnded", "id": 1, "x": x, "y": y}]}, open(work + "/tap.json", "w"))
shown = 'Mode menu 80 presenter: the introduction shows "SURVIVAL"'
json.dump({"events": [{"after": shown, "frame": 20, "do": "touchBegan", "id": 1, "x": x, "y": y},
                      {"after": shown, "frame": 22, "do": "touchEnded", "id": 1, "x": x, "y": y},
                      {"after": "Menus: top", "frame": 5, "do": "terminate"}]}, open(work + "/console-tap.json", "w"))
PY

# Run 1: nobody taps; the introduction is on top at the end.
place
walk 1 -frames 3000 -scenario "$work/shot.json" -screenshot "$work/intro.png"
got=$(grep -oE "^(Effects: effect [0-9]+ plays [A-Za-z]+ (at|on) its target|End of floor: (floor [0-9]+ is left; the walk-off begins|the loading window is open with a tip|the mode is on|entering (the mode.s )?floor [0-9]+ \([a-z_0-9]+\)|events 15 and 132 raised; floor [0-9]+ is in play|the mode.s introduction is open, top menu [0-9]+)|Mode menu 80 presenter: the introduction shows \"[^\"]*\" with [0-9]+ entries)" "$work/out1" | tr '\n' '|')
want="End of floor: floor 1 is left; the walk-off begins|Effects: effect 76 plays Arrival at its target|End of floor: the loading window is open with a tip|End of floor: the mode is on|End of floor: entering the mode's floor 1 (floor_survival)|End of floor: events 15 and 132 raised; floor 1 is in play|Mode menu 80 presenter: the introduction shows \"SURVIVAL\" with 3 entries|End of floor: the mode's introduction is open, top menu 27|"
[ "$got" = "$want" ] || { grep -E "^(End of floor|Mode menu 80|Completion|Tutorial runner):" "$work/out1"; echo "run 1: $got"; echo "expected: $want"; fail=1; }
grep -q "introduction is closed" "$work/out1" && { echo "run 1: the introduction closed without a tap"; fail=1; }
# The puff's instance is tracked from its start to its end: the one instance that played it is
# given back once, after it started, as it played out (nothing stopped it).
played=$(sed -n 's/^Effects: effect 76 plays Arrival at its target at .* as \([A-Za-z]*-[0-9]*\), at frame \([0-9]*\), .*/\1 \2/p' "$work/out1")
ended=$(sed -n 's/^Effects: effect 76 ends as \([A-Za-z]*-[0-9]*\), \([a-z ]*\), at frame \([0-9]*\), .*/\1 \2 \3/p' "$work/out1")
if [ "$(echo "$played" | grep -c .)" -ne 1 ] || [ "$(echo "$ended" | grep -c .)" -ne 1 ] || [ "${played%% *}" != "${ended%% *}" ] ||
  [ "$(echo "$ended" | cut -d' ' -f2-3)" != "played out" ] || [ "${ended##* }" -le "${played##* }" ]; then
  grep "^Effects: effect 76" "$work/out1"; echo "run 1: the walk-off's puff did not start once and end once, played out, after it"; fail=1
fi
"$python" - "$work" "$W" "$H" <<'PY' || fail=1
import json, sys
work, W, H = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
import pngframe
rects = json.load(open(work + "/rects.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/intro.png", (W, H))
for name, (ax0, ay0, ax1, ay1) in rects.items():
    x0, x1, y0, y1 = int(ax0 * W), int(ax1 * W), int((1 - ay1) * H), int((1 - ay0) * H)
    with open(work + "/%s.ppm" % name, "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
for part in title:SURVIVAL first:GO; do
  name=${part%%:*} label=${part#*:}
  tesseract "$work/$name.ppm" "$work/ocr-$name" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
  grep -qF "$label" "$work/ocr-$name.txt" || { echo "run 1: OCR did not read '$label' in the $name:"; cat "$work/ocr-$name.txt"; fail=1; }
done

# Run 2: a tap on the first button closes it; the flag is saved with the player.
place
walk 2 -frames 3000 -scenario "$work/tap.json"
grep -q "^End of floor: the mode's introduction is closed and will not show again$" "$work/out2" ||
  { grep "^End of floor:" "$work/out2"; echo "run 2: the tap did not close the introduction"; fail=1; }
decrypt | "$python" -c 'import json, sys; assert json.load(sys.stdin)["modeIntroSeen"] is True' || { echo "run 2: the save has not seen the introduction"; fail=1; }

# Run 3: the same walk-off on run 2's save: the introduction is not shown again.
walk 3 -frames 3000 -batchmode
grep -q "^End of floor: events 15 and 132 raised; floor [0-9]* is in play$" "$work/out3" || { grep "^End of floor:" "$work/out3"; echo "run 3: the walk-off did not end"; fail=1; }
grep -qE "introduction (is open|shows)" "$work/out3" && { echo "run 3: the introduction showed again"; fail=1; }

# Run 4: opened by the console on the main screen; the tap on its first button closes it, and
# only then is its presenter given up.
place
run_on_placed_save 4 -bundle "$work/bundle" $screen_args -draw-last 10 -frames 3000 -scenario "$work/console-tap.json" \
  -console "later 60 social show intro" -console "when ^Mode menu 80 presenter: disposed then menu state"
got=$(grep -oE '^(Mode menu 80 presenter: (the introduction shows "SURVIVAL"|disposed)|Menus: top [0-9]+)' "$work/out4" | tr '\n' '|')
case "$got" in
  *'shows "SURVIVAL"|Mode menu 80 presenter: disposed|Menus: top '*) ;;
  *) echo "run 4: $got"; echo "expected the introduction shown, its presenter disposed, then the menu state"; fail=1 ;;
esac
grep -q "^Menus: top 27 " "$work/out4" && { echo "run 4: the tap did not close the console's introduction"; fail=1; }
exit $fail
