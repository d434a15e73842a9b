#!/bin/sh
# The mode's feature panel (content 79 in window 27) through the real program: with
# the mode on and its floor in play, the mode's feature-panel binder is bound at the
# run's start and fills the panel from the run (its level title, the features of the
# level's characters, the active hero's ability slots). A tap on the HUD's mode button
# opens it: menu state reads top 27 content 79, tesseract reads the title and the
# hero's ability where the prefab puts them, and a slot's face is its colour worked
# out from the sheet and the prefab. Its tier panel reads tier 1's name and shows its
# icon's colour. A tap on its close button (C) closes it. On the stage whose boss is
# the warden (a special kind), the panel shows that feature's option, and a tap on it
# opens its description in window 20, read by tesseract.
#   player_mode_features_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case tesseract
W=$SCREEN_W H=$SCREEN_H
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || exit 2
import json, sys
assets, work, W, H = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
from prefabanchors import anchors, child, inside
panel = child(json.load(open(assets + "/Resources/Menus/Window27.prefab.json")), "Panel")
content = inside(anchors(panel), anchors(child(panel, "Content")))
dialog = json.load(open(assets + "/Resources/Menus/Content79.prefab.json"))
slots = child(dialog, "Slots")
slot2 = inside(inside(content, anchors(slots)), anchors(child(slots, "Slot2")))
stats = child(dialog, "Stats")
points = child(stats, "points")
rects = {"title": inside(content, anchors(child(dialog, "Message"))), "slot2": slot2,
         "points_icon": inside(inside(inside(content, anchors(stats)), anchors(points)), anchors(child(points, "Icon"))),
         "slot2name": inside(slot2, anchors(child(child(slots, "Slot2"), "Name")))}
tiers = inside(content, anchors(child(dialog, "Tiers")))
rects["tiername"] = inside(tiers, anchors(child(child(dialog, "Tiers"), "Name")))
rects["tiericon"] = inside(tiers, anchors(child(child(dialog, "Tiers"), "Icon")))
json.dump({k: [r[0][0], r[0][1], r[1][0], r[1][1]] for k, r in rects.items()}, open(work + "/rects.json", "w"))
def point(r):
    return (r[0][0] + r[1][0]) / 2 * W / 2, (1 - (r[0][1] + r[1][1]) / 2) * H / 2
def tap(after, frame, r):
    x, y = point(r)
    return [{"after": after, "frame": frame, "do": "touchBegan", "id": 1, "x": x, "y": y},
            {"after": after, "frame": frame + 2, "do": "touchEnded", "id": 1, "x": x, "y": y}]
# The HUD's mode button, shown while the run is on: the tap that opens the panel, once the fight runs.
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
hcontent = child(hud, "Content")
progress = child(hcontent, "Progress")
mark = inside(inside(anchors(hcontent), anchors(progress)), anchors(child(progress, "ModeButton")))
opening = tap("Console: phase Fight", 60, mark)
entry = inside(inside(content, anchors(child(dialog, "Entries"))), anchors(child(child(dialog, "Entries"), "Entry0")))
rects["entry0"] = entry
json.dump({k: [r[0][0], r[0][1], r[1][0], r[1][1]] for k, r in rects.items()}, open(work + "/rects.json", "w"))
after = "Menus: top 27 content 79"
json.dump({"events": opening}, open(work + "/open.json", "w"))
json.dump({"events": opening + tap(after, 10, inside(content, anchors(child(dialog, "C"))))}, open(work + "/close.json", "w"))
json.dump({"events": tap("Mode jump: to cycle", 60, mark) + tap(after, 10, entry)}, open(work + "/option.json", "w"))
PY
run() { n=$1; shift; run_checked "$n" -bundle "$work/bundle" $screen_args -draw-last 10 -console "later 5 mode on" -console "later 20 enter 1" \
  -console "later 90 phase Fight" -console "later 230 menu state" "$@"; }

# Run 1: the panel opened and left on screen.
run 1 -frames 320 -scenario "$work/open.json" -screenshot "$work/panel.png"
expect 1 "Mode feature panel: bound to content 79"
expect 1 "Mode feature panel: the HUD's mode button is shown"
expect 1 "Mode feature panel: the mode button opens window 27 with content 79"
# Filled again as it opens: the mode's hero is the active one by then, its runestones in its slots.
line=$(grep -E '^Mode feature panel: "' "$work/out1" | tail -n 1)
[ "$line" = 'Mode feature panel: "LEVEL 1", 0 features; slots none "CLEAVE" with "EMBER" "WHIRL" with "GALE"; points "0"; best "0"' ] ||
  { grep "^Mode feature panel" "$work/out1"; echo "run 1: the panel does not show the run's level and the mode hero's slots"; fail=1; }
[ "$(count 1 'Mode feature panel: "LEVEL 1"')" -eq 2 ] || { echo "run 1: the panel was not filled at the run's start and again as it opened"; fail=1; }
grep -q "^Menus: top 27 content 79 " "$work/out1" || { grep "^Menus:" "$work/out1"; echo "run 1: the panel is not on top"; fail=1; }
grep -qF "orvan-player: last frame (${W}x${H}) written to $work/panel.png" "$work/out1" || { echo "run 1: no frame written"; exit 1; }
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || fail=1
import json, subprocess, sys
assets, work, W, H = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
import pngframe
w, h, bpp, rows = pngframe.read_rows(work + "/panel.png", (W, H))
rects = json.load(open(work + "/rects.json"))
def box(name):
    x0, y0, x1, y1 = rects[name]
    return int(x0 * W), int(x1 * W), int((1 - y1) * H), int((1 - y0) * H)
bad = 0
for name, want in (("title", "LEVEL 1"), ("slot2name", "WHIRL"), ("tiername", "BRONZE")):
    x0, x1, y0, y1 = box(name)
    with open("%s/%s.ppm" % (work, name), "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
    subprocess.run(["tesseract", "%s/%s.ppm" % (work, name), "%s/%s" % (work, name), "--psm", "7"], capture_output=True)
    got = open("%s/%s.txt" % (work, name)).read().strip()
    if want not in got:
        print("%s reads %r, not %r" % (name, got, want)); bad = 1
# The slot's face beside its icon: the panel sprite's colour times the slot's tint.
dialog = json.load(open(assets + "/Resources/Menus/Content79.prefab.json"))
slot = next(c for c in next(c for c in dialog["children"] if c["m_Name"] == "Slots")["children"] if c["m_Name"] == "Slot2")
image = next(c for c in slot["components"] if c.get("script") == "OrvanEngine.UI.Image")
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
sprite = sheet[image["m_Sprite"].split("/")[-1]]
expect = [round(255 * sprite[k] * image["m_Color"][c]) for k, c in enumerate("rgb")]
x0, x1, y0, y1 = box("slot2")
x, y = x0 + (x1 - x0) // 10, y0 + (y1 - y0) * 3 // 10
got = list(rows[y][x * bpp:x * bpp + 3])
if any(abs(g - e) > 3 for g, e in zip(got, expect)):
    print("slot 2's face at %d,%d: %s, worked out %s" % (x, y, got, expect)); bad = 1
# The stat cell of the mode's points: its icon is the sheet's stat_points colour, drawn untinted.
x0, x1, y0, y1 = box("points_icon")
got = list(rows[(y0 + y1) // 2][(x0 + x1) // 2 * bpp:(x0 + x1) // 2 * bpp + 3])
expect = [round(255 * c) for c in sheet["stat_points"][:3]]
if any(abs(g - e) > 3 for g, e in zip(got, expect)):
    print("the points cell's icon: %s, worked out %s" % (got, expect)); bad = 1
# The tier panel's icon: tier 1's record names level_icon1, drawn untinted.
x0, x1, y0, y1 = box("tiericon")
got = list(rows[(y0 + y1) // 2][(x0 + x1) // 2 * bpp:(x0 + x1) // 2 * bpp + 3])
expect = [round(255 * c) for c in sheet["level_icon1"][:3]]
if any(abs(g - e) > 3 for g, e in zip(got, expect)):
    print("the tier icon: %s, worked out %s" % (got, expect)); bad = 1
sys.exit(bad)
PY
# The tier panel: tier 1 at 0 points, the balance's tiers from the highest down, none lit.
[ "$(grep -E '^Mode tiers: ' "$work/out1" | tail -n 1)" = 'Mode tiers: "BRONZE", points "0", bar 0; rows "Champion" 700 "Gold" 300 "Silver" 100' ] ||
  { grep "^Mode tiers" "$work/out1"; echo "run 1: the tier panel does not show tier 1 and the three tiers above it"; fail=1; }

# Run 2: its close button closes it.
run 2 -frames 420 -scenario "$work/close.json" -console "later 320 menu state"
tops=$(grep -oE "^Menus: top [0-9]+ content [0-9]+" "$work/out2" | tr '\n' '|')
[ "$tops" = "Menus: top 27 content 79|Menus: top 0 content 0|" ] || { echo "run 2: $tops"; echo "run 2: the close button did not take the panel away"; fail=1; }
expect 2 "Mode feature panel: content 79 closes"

# Run 4 (debug switch 1 on, for the mode's jump command): on the warden's stage (chapter 2's second entry, the sixth level) the panel shows the warden's
# special kind as one option; a tap on it opens its description in window 20.
name=$("$python" -c "import json, sys; print(json.load(open(sys.argv[1]))['mode.feature.threshold'])" "$assets/Resources/Localization/en.json")
about=$("$python" -c "import json, sys; print(json.load(open(sys.argv[1]))['mode.feature.threshold.about'])" "$assets/Resources/Localization/en.json")
run 4 -frames 480 -scenario "$work/option.json" -console "debug 1" -console "later 100 modejump 1 2 1 2" -console "later 300 menu state" -screenshot "$work/option.png"
line=$(grep -E '^Mode feature panel: "LEVEL 6"' "$work/out4" | tail -n 1)
case "$line" in
  "Mode feature panel: \"LEVEL 6\", 1 features, $name x1; slots "*) ;;
  *) grep "^Mode feature panel" "$work/out4"; echo "run 4: the warden's stage does not show its one feature"; fail=1 ;;
esac
expect 4 "Mode feature panel: the option \"$name\" shows its description \"$about\" in window 20"
grep -q "^Menus: top 20 content 35 " "$work/out4" || { grep "^Menus:" "$work/out4"; echo "run 4: the description is not on top"; fail=1; }
grep -qF "orvan-player: last frame (${W}x${H}) written to $work/option.png" "$work/out4" || { echo "run 4: no frame written"; exit 1; }
# The panel's title beside the popup and the description in it, read by tesseract.
"$python" - "$work" "$W" "$H" "$name" "$about" <<'PY' || fail=1
import json, subprocess, sys
work, W, H, name, about = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
import pngframe
w, h, bpp, rows = pngframe.read_rows(work + "/option.png", (W, H))
with open(work + "/option.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (W, H))
    for y in range(H):
        out.write(bytes(rows[y][:W * bpp]) if bpp == 3 else bytes(b for x in range(W) for b in rows[y][x * bpp:x * bpp + 3]))
subprocess.run(["tesseract", work + "/option.ppm", work + "/option", "--psm", "11"], capture_output=True)
text = " ".join(open(work + "/option.txt").read().split())
bad = 0
for want in ("LEVEL 6", about.rstrip(".")):
    if want not in text:
        print("tesseract did not read %r:\n%s" % (want, text)); bad = 1
sys.exit(bad)
PY
# Run 3 (last: the tier it reaches stays in the save): mode points added while the panel is up (event 131) refresh its tiers: 120 points reach Silver, its row lit.
run 3 -frames 320 -scenario "$work/open.json" -console "later 250 boost 120"
line=$(grep -E '^Mode tiers: ' "$work/out3" | tail -n 1)
case "$line" in
  'Mode tiers: "SILVER", points "120", bar '*'; rows "Champion" 700 "Gold" 300 *"Silver" 100') ;;
  *) grep "^Mode tiers" "$work/out3"; echo "run 3: the points added did not bring the tier panel to Silver"; fail=1 ;;
esac
[ "$(count 3 'Mode tiers: "SILVER"')" -eq 1 ] || { echo "run 3: the tier panel was not refreshed once by the points added"; fail=1; }

exit $fail
