#!/bin/sh
# A level reached for the first time that opens an unlockable is announced once
# its floor's fight runs, through the real program. On a placed save whose player
# has won floor 1 before and has the special feature, "enter 1" plays floor 1 to
# its end (taps close its ceremonies) and the transition enters floor 2, whose
# level opens the Ember runestone: window 27 shows content 69 with the level-up
# title, the level under the level sprite and the level's text.
# Run 1, headless: the order of the lines, exactly once, and the menu state with
# the popup on top. Run 2, drawn, floor 2 entered straight away and the run stopped
# while the popup stands: tesseract reads its title and the level; the emblem's
# middle is the level sprite's sheet colour.
# Run 3: the same save without the special feature announces nothing.
#   player_level_up_popup_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
frames_case
make_save_folder
place() { # SPECIAL(0|1)
  "$python" - "$assets/Resources/Config/PlayerTemplate.json" "$1" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
save["floorIndex"] = 1
if sys.argv[2] == "1":
    save["flags"] = save.get("flags", []) + ["feature.special"]
print(json.dumps(save))
PY
}
# Taps at the middle of the screen once floor 1 is cleared close its ceremonies (the popup has no
# control there); then the run ends a while after the popup was asked for.
announced='^Main screen: level 2 is announced in window 27'
steps() { # TERMINATE-OFFSET
  "$python" - "$work" "$W" "$H" "$1" "$announced" <<'PY' || exit 2
import json, sys
work, W, H, stop, announced = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
events = []
for i, frame in enumerate(range(40, 2440, 40)):
    events += [{"after": "Tutorial runner: floor 1 is cleared", "frame": frame, "do": "touchBegan", "id": 10 + i, "x": W / 4, "y": H / 4},
               {"after": "Tutorial runner: floor 1 is cleared", "frame": frame + 2, "do": "touchEnded", "id": 10 + i, "x": W / 4, "y": H / 4}]
events.append({"after": announced, "frame": stop, "do": "terminate"})
json.dump({"events": events}, open(work + "/taps.json", "w"))
PY
}
lines='^(Main screen: (level [0-9]+ .*|the floor banner shows .*)|Tutorial runner: floor [0-9]+ goes on to floor [0-9]+ .*|Shield: .*|Menus: top .*)$'

# Run 1, headless, ended 120 frames after the popup was asked for (its grow and fade take 0.65 s):
# only its last 10 refreshes are drawn, the popup's frame read below.
place 1
steps 120
run_on_placed_save 1 -bundle "$work/bundle" $screen_args -frames 12000 -draw-last 10 -console "enter 1" -scenario "$work/taps.json" \
  -console "when $announced then later 100 menu state" -screenshot "$work/popup.png"
got=$(grep -E "$lines" "$work/out1" | tr '\n' '|')
title=$("$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["mainscreen.levelup.title"].upper())' "$assets/Resources/Localization/en.json")
# The popup follows floor 2's banner (it waits for the fight) and fills itself as it is asked for.
want='Main screen: the floor banner shows "FLOOR 1" and "Crypt Gate"|Tutorial runner: floor 1 goes on to floor 2 (floor_2) in the same area|Main screen: level 2 opens 1 unlockables|Main screen: the floor banner shows "FLOOR 2" and "Deep Crypt"|Shield: "'"$title"'" with 2, 0 rows|Main screen: level 2 is announced in window 27|Menus: top 27 content 69 busy false|'
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }

# The popup drawn at run 1's end.
grep -qxF "orvan-player: -draw-last 10: 10 of the display refreshes drew" "$work/out1" || { echo "run 1 did not draw its last 10 refreshes only"; fail=1; }
grep -qF "$(frame_line "$work/popup.png")" "$work/out1" || { echo "run 1: no frame written"; exit 1; }
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
import pngframe
from prefabanchors import anchors, child, inside
window = json.load(open(assets + "/Resources/Menus/Window27.prefab.json"))
popup = json.load(open(assets + "/Resources/Menus/Content69.prefab.json"))
place = inside(anchors(child(window, "Panel")), anchors(child(child(window, "Panel"), "Content")))
panel = inside(place, anchors(child(popup, "Panel")))
w, h, bpp, rows = pngframe.read_rows(work + "/popup.png", (W, H))
def cut(box, name):
    (x0, y0), (x1, y1) = box
    x0, x1, y0, y1 = int(x0 * W), int(x1 * W), int((1 - y1) * H), int((1 - y0) * H)
    # The white captions in black on white (the emblem's edge reaches into the level's box),
    # three times the size, each pixel a 3 x 3 block: small captions read steadily so.
    def ink(px):
        return b"\x00\x00\x00" if min(px) > 200 else b"\xff\xff\xff"
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
        for y in range(y0, y1):
            out.write(b"".join(ink(rows[y][x * bpp:x * bpp + 3]) * 3 for x in range(x0, x1)) * 3)
node = child(popup, "Panel")
cut(inside(panel, anchors(child(node, "Title"))), "title")
cut(inside(panel, anchors(child(node, "Amount"))), "amount")
# The emblem's middle: the level sprite's flat colour on the rewards sheet.
sheet = {s["name"]: [round(255 * v) for v in s["colour"][:3]] for s in json.load(open(assets + "/Resources/Sheets/Rewards.sheet.json"))["sprites"]}
(e0, e1) = inside(panel, anchors(child(node, "Emblem")))
x, y = int((e0[0] + e1[0]) / 2 * W), int((1 - (e0[1] + e1[1]) / 2) * H)
got = list(rows[y][x * bpp:x * bpp + 3])
if max(abs(g - c) for g, c in zip(got, sheet["level"])) > 6:
    print("run 1: the emblem's middle (%d, %d) is %s, not the level sprite's %s" % (x, y, got, sheet["level"]))
    sys.exit(1)
PY
tesseract "$work/title.ppm" "$work/title" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
tesseract "$work/amount.ppm" "$work/amount" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "$title" "$work/title.txt" || { echo "run 1: OCR did not read '$title' on the title:"; cat "$work/title.txt"; fail=1; }
grep -qxF "2" "$work/amount.txt" || { echo "run 1: OCR did not read the level 2 under the emblem:"; cat "$work/amount.txt"; fail=1; }

# Run 3: without the special feature the same floors announce nothing.
place 0
steps 120
run_on_placed_save 3 -batchmode -bundle "$work/bundle" $screen_args -frames 6000 -console "enter 1" -scenario "$work/taps.json" \
  -console "when ^Tutorial runner: floor 2 is in play after the transition then later 200 menu state"
grep -q "^Main screen: level\|^Shield: " "$work/out3" && { grep "^Main screen: level\|^Shield: " "$work/out3"; echo "run 3: a level was announced without the special feature"; fail=1; }
expect 3 "Menus: top 0 content 0 busy false"
exit $fail
