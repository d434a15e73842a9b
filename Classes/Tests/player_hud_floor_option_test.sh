#!/bin/sh
# The HUD progress panel's floor option through the real program, on a placed save
# with floor 1 fought. Taps at window points worked out from the prefab's anchors:
#   - run 1: the panel binds floor 1 and offers the option, off in a new record;
#   - run 2: a tap on the option's toggle sets it on, once; the save written at the
#     end holds it (openssl), and in the last frame the toggle's check is drawn in its
#     sprite's colour (from the sheet and the prefab's tint) over the toggle's centre, and the
#     row stands on its own backdrop (its sprite's colour over most of its box);
#   - run 3, on run 2's save: the panel reads the option on when it binds the floor;
#     a tap on the row's caption flips it off: the save holds it off and the frame
#     shows the toggle's own colour where the check was.
#   player_hud_floor_option_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher
placed_fight_case

"$python" - "$assets" "$work" <<'PY' || exit 1
import json, sys
from prefabanchors import anchors, child, hud_prefab, inside
assets, work = sys.argv[1], sys.argv[2]
W, H, hud, content = hud_prefab(assets)
progress = child(content, "Progress")
row = child(progress, "ToggleRow")
rrow = inside(inside(anchors(content), anchors(progress)), anchors(row))
toggle = inside(rrow, anchors(child(row, "Toggle")))
caption = inside(rrow, anchors(child(row, "Caption")))
centre = lambda r: [(r[0][k] + r[1][k]) / 2 for k in range(2)]
point = lambda f: "%.2f %.2f" % (f[0] * W / 2, (1 - f[1]) * H / 2)
pixel = lambda f: [int(f[0] * W), int((1 - f[1]) * H)]
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/HudSheet.sheet.json"))["sprites"]}
def colour(node):
    image = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
    name = image["m_Sprite"].split("/")[-1]
    assert image["m_Color"]["a"] == 1
    return [round(255 * sheet[name]["colour"][k] * image["m_Color"]["rgb"[k]]) for k in range(3)]
toggleNode = child(row, "Toggle")
open(work + "/Toggle", "w").write(point(centre(toggle)) + "\n")
open(work + "/Caption", "w").write(point(centre(caption)) + "\n")
json.dump({"centre": pixel(centre(toggle)), "on": colour(child(toggleNode, "Check")), "off": colour(toggleNode), "row": [pixel(rrow[0]), pixel(rrow[1])],
           "backdrop": colour(row)}, open(work + "/derived.json", "w"))
PY
tap() { # frame id point-file
  read px py < "$work/$3"
  printf '{ "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' \
    "$1" "$2" "$px" "$py" $(($1 + 2)) "$2" "$px" "$py"
}
# The option in the save under the home, decrypted: true, false or nothing.
stored() {
  openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$folder/PlayerSave.json" -out "$work/save.json" || { echo "the save does not decrypt"; exit 1; }
  "$python" -c "import json,sys; print(json.dumps(json.load(open(sys.argv[1])).get('floorToggle')))" "$work/save.json"
}
# The toggle's centre in the run's last frame against the colour named.
centre_is() { # run png want-key
  "$python" - "$work" "$(dirname "$0")" "$1" "$2" "$3" <<'PY'
import os
import json, sys
work, n, png, key = sys.argv[1], sys.argv[3], sys.argv[4], sys.argv[5]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
d = json.load(open(work + "/derived.json"))
w, h, bpp, rows = pngframe.read_rows(png, (W, H))
x, y = d["centre"]
want = d[key]
for yy in (y - 1, y, y + 1):
    for xx in (x - 1, x, x + 1):
        got = list(rows[yy][xx * bpp:xx * bpp + 3])
        if any(abs(g - e) > 3 for g, e in zip(got, want)):
            print("run %s: the toggle's centre at %d %d is %s, expected %s (%s)" % (n, xx, yy, got, want, key))
            sys.exit(1)
PY
}

# Run 1: the option is offered on floor 1 and reads off in a new record.
put_save < "$template"
run 1 -batchmode -frames 400
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "the HUD was not shown when the floor was fought"; exit 1; }
expect 1 "HUD: the progress panel's floor option is offered on floor 1 and reads off"
grep -q "^HUD: the floor option is set" "$work/out1" && { echo "run 1: the option was set with no tap"; fail=1; }

# Run 2: a tap on the toggle sets the option on; the last frame shows the check.
s=$((shown + 30))
printf '{ "events": [ %s ] }\n' "$(tap $s 1 Toggle)" > "$work/toggle.json"
put_save < "$template"
run 2 -frames $((s + 60)) -draw-last 10 -scenario "$work/toggle.json" -screenshot "$work/on.png"
[ "$(count 2 "HUD: the floor option is set")" -eq 1 ] || { grep "floor option" "$work/out2"; echo "run 2: not one change of the option"; fail=1; }
expect 2 "HUD: the floor option is set on on floor 1"
[ "$(stored)" = "true" ] || { echo "run 2: the save holds the option as $(stored)"; fail=1; }
centre_is 2 "$work/on.png" on || fail=1
# The row stands on a backdrop of its own, not on the play field: most of its box, where no label's ink
# or the toggle lies, is the backdrop's sprite colour times its tint.
"$python" - "$work" "$(dirname "$0")" <<'PY' || fail=1
import json, os, sys
sys.path.insert(0, sys.argv[2])
import pngframe
work = sys.argv[1]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
d = json.load(open(work + "/derived.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/on.png", (W, H))
(x0, y1), (x1, y0) = d["row"]
want = d["backdrop"]
box = [(x, y) for y in range(y0 + 1, y1 - 1) for x in range(x0 + 1, x1 - 1)]
hit = sum(1 for x, y in box if all(abs(rows[y][x * bpp + k] - want[k]) <= 3 for k in range(3)))
if hit < 0.2 * len(box):
    sys.exit("run 2: %d of the option row's %d pixels are its backdrop %s" % (hit, len(box), want))
PY

# Run 3 on run 2's save: the option reads on, a tap on the caption flips it off.
printf '{ "events": [ %s ] }\n' "$(tap $s 1 Caption)" > "$work/caption.json"
run 3 -frames $((s + 60)) -draw-last 10 -scenario "$work/caption.json" -screenshot "$work/off.png"
expect 3 "HUD: the progress panel's floor option is offered on floor 1 and reads on"
[ "$(count 3 "HUD: the floor option is set")" -eq 1 ] || { grep "floor option" "$work/out3"; echo "run 3: not one change of the option"; fail=1; }
expect 3 "HUD: the floor option is set off on floor 1"
[ "$(stored)" = "false" ] || { echo "run 3: the save holds the option as $(stored)"; fail=1; }
centre_is 3 "$work/off.png" off || fail=1
exit $fail
