#!/bin/sh
# The cheat menu through the real program, on a placed save with floor 1 fought and
# the build's cheat switch on ("debug cheats", so the HUD makes its debug button):
#   - one tap on the debug button opens nothing, the second opens window 9 with the
#     cheat menu (content 21) on its first page; tesseract reads the test profile's
#     button in the frame;
#   - the test profile's button rewrites the player from the profile data, saves and
#     restarts: the save, decrypted, holds level 9, 1 250 000 coins, floor index 41 and
#     four rewards (one of type 2 with its 500 keys, three of type 3), and the restarted
#     game reads it back;
#   - "cheats once" twice grants the card points once;
#   - the tabs show pages 1, 2 and 3: tesseract reads each page's first button and its face
#     is the sheet's button colour times its tint;
#   - in a window under Xvfb, the taps open the menu and apply the test profile as headless, and
#     the save holds the same profile.
#   player_cheat_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "debug cheats" -console "fight" -console "enter 1" -console "later 80 phase Fight"; }
place() { put_save < "$template"; }
make_save_folder "$work/bundle"

place
run 1 -batchmode -frames 400
grep -qxF "Cheats: the debug button is made" "$work/out1" || { echo "run 1: the HUD made no debug button under the cheat switch"; fail=1; }
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "the HUD was not shown when the floor was fought"; exit 1; }

# The debug button in window points (half the pixels: the screen's scale is 2): 200 x 80 at 20 from
# the top right on a 1242-pixel-high screen, scaled by the height; the profile button from the prefabs.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
s = H / 1242.0
w = min(200 * s, W)
x, y, h = max(0, W - 20 * s - w), 20 * s, 80 * s
open(work + "/Debug", "w").write("%.2f %.2f\n" % ((x + w / 2) / 2, (y + h / 2) / 2))
window = json.load(open(assets + "/Resources/Menus/Window9.prefab.json"))
wpanel = child(window, "Panel")
root = inside(inside(anchors(wpanel), anchors(child(wpanel, "Content"))), anchors(child(child(wpanel, "Content"), "Container")))
menu = json.load(open(assets + "/Resources/Menus/Content21.prefab.json"))
page = inside(root, anchors(child(menu, "Page0")))
(mn, mx) = inside(page, anchors(child(child(menu, "Page0"), "Profile0")))
open(work + "/Profile0", "w").write("%.2f %.2f\n" % ((mn[0] + mx[0]) / 2 * W / 2, (1 - (mn[1] + mx[1]) / 2) * H / 2))
json.dump([int(mn[0] * W) + 4, int(mx[0] * W) - 4, int((1 - mx[1]) * H) + 4, int((1 - mn[1]) * H) - 4], open(work + "/profile-rect.json", "w"))
PY
tap() { # frame id point-file
  read px py < "$work/$3"
  printf '{ "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' \
    "$1" "$2" "$px" "$py" $(($1 + 2)) "$2" "$px" "$py"
}
# The console's "later" counts from the console's start, 80 frames before the fight's.
at() { echo $(($1 - shown + 80)); }

# Run 2: one tap, the menu state; the second tap, the menu state again; the frame of the open menu.
s=$((shown + 20))
printf '{ "events": [ %s, %s ] }\n' "$(tap $s 1 Debug)" "$(tap $((s + 40)) 2 Debug)" > "$work/open.json"
place
run 2 -frames $((s + 130)) -draw-last 10 -scenario "$work/open.json" -screenshot "$work/open.png" \
  -console "later $(at $((s + 30))) menu state" -console "later $(at $((s + 120))) menu state"
grep -qF "orvan-player: last frame (${SCREEN_W}x${SCREEN_H}) written to $work/open.png" "$work/out2" || { echo "no frame written"; exit 1; }
first=$(grep -E "^Menus: top" "$work/out2" | sed -n 1p)
second=$(grep -E "^Menus: top" "$work/out2" | sed -n 2p)
[ "$first" = "Menus: top 0 content 0 busy false" ] || { echo "run 2: after one tap: $first"; fail=1; }
[ "$second" = "Menus: top 9 content 21 busy false" ] || { echo "run 2: after the second tap: $second"; echo "run 2: the cheat menu is not in front"; fail=1; }
[ "$(grep -cxF "Cheats: opening the menu" "$work/out2")" -eq 1 ] || { echo "run 2: not one opening of the menu"; fail=1; }
grep -qxF "Cheats: page 0" "$work/out2" || { grep "Cheats:" "$work/out2"; echo "run 2: the menu did not show its first page"; fail=1; }
"$python" - "$work" "$(dirname "$0")" <<'PY' || fail=1
import os
import json, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/open.png", (W, H))
x0, x1, y0, y1 = json.load(open(work + "/profile-rect.json"))
with open(work + "/profile.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
tesseract "$work/profile.ppm" "$work/profile" --psm 7 > /dev/null 2>&1
grep -qiF "TEST PROFILE" "$work/profile.txt" || { echo "OCR of the test profile's button:"; cat "$work/profile.txt"; fail=1; }

# Run 3: the same, then the test profile's button: saved and restarted.
printf '{ "events": [ %s, %s, %s ] }\n' "$(tap $s 1 Debug)" "$(tap $((s + 40)) 2 Debug)" "$(tap $((s + 130)) 3 Profile0)" > "$work/profile.json"
place
run 3 -batchmode -frames $((s + 500)) -scenario "$work/profile.json"
grep -qxF "Cheats: profile test applied: level 9, floor index 41, 4 rewards" "$work/out3" || { grep "Cheats:" "$work/out3"; echo "run 3: the test profile was not applied"; fail=1; }
decrypt > "$work/save3.json" || true
"$python" - "$work/save3.json" <<'PY' || { echo "run 3: the save does not hold the test profile"; fail=1; }
import json, sys
d = json.load(open(sys.argv[1]))
rewards = d["rewards"]
types = sorted(r["type"] for r in rewards)
print("level %s, floor index %s, coins %s, reward types %s" % (d["level"], d["floorIndex"], d["currencies"]["Coins"], types))
ok = d["level"] == 9 and d["floorIndex"] == 41 and d["currencies"]["Coins"] == 1250000 and types == [2, 3, 3, 3]
sys.exit(0 if ok else 1)
PY
# The restart read the profile's save back (its start-up logs the record's level and floor).
[ "$(grep -c "Player save: the primary save is used" "$work/out3")" -ge 2 ] || { echo "run 3: the game did not start again on the saved profile"; fail=1; }

# Run 4: the one-time grant twice through the console: granted once.
place
run 4 -batchmode -frames 300 -console "later 150 cheats once" -console "later 160 cheats once"
[ "$(grep -c "^Cheats: one-time grant: " "$work/out4")" -eq 1 ] || { grep "Cheats:" "$work/out4"; echo "run 4: the one-time grant was not given once"; fail=1; }
grep -qxF "Cheats: the one-time grant was given before" "$work/out4" || { echo "run 4: the second press was not refused"; fail=1; }

# Run 5: the menu's other pages by their tabs: each page's first button is drawn where the prefab puts
# it, tesseract reads its label, and its face is the sheet's button colour times its tint.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
window = json.load(open(assets + "/Resources/Menus/Window9.prefab.json"))
wpanel = child(window, "Panel")
root = inside(inside(anchors(wpanel), anchors(child(wpanel, "Content"))), anchors(child(child(wpanel, "Content"), "Container")))
menu = json.load(open(assets + "/Resources/Menus/Content21.prefab.json"))
for tab in ("Tab1", "Tab2", "Tab3"):
    (mn, mx) = inside(root, anchors(child(menu, tab)))
    open(work + "/" + tab, "w").write("%.2f %.2f\n" % ((mn[0] + mx[0]) / 2 * W / 2, (1 - (mn[1] + mx[1]) / 2) * H / 2))
PY
t=$((s + 130))
printf '{ "events": [ %s, %s, %s, { "frame": %d, "do": "screenshot", "file": "%s" }, %s, { "frame": %d, "do": "screenshot", "file": "%s" }, %s, { "frame": %d, "do": "screenshot", "file": "%s" } ] }\n' \
  "$(tap $s 1 Debug)" "$(tap $((s + 40)) 2 Debug)" "$(tap $t 3 Tab1)" $((t + 40)) "$work/page1.png" "$(tap $((t + 50)) 4 Tab2)" $((t + 90)) "$work/page2.png" \
  "$(tap $((t + 100)) 5 Tab3)" $((t + 140)) "$work/page3.png" > "$work/pages.json"
place
run 5 -frames $((t + 160)) -draw-last 60 -scenario "$work/pages.json"
[ "$(grep -E "^Cheats: page [0-9]$" "$work/out5" | tr '\n' '|')" = "Cheats: page 0|Cheats: page 1|Cheats: page 2|Cheats: page 3|" ] ||
  { grep "Cheats:" "$work/out5"; echo "run 5: the tabs did not show pages 1, 2 and 3 in turn"; fail=1; }
for page in 1 2 3; do
  grep -qF "$(shot_line "$work/page$page.png" $((t + 40 + (page - 1) * 50)))" "$work/out5" || { grep "^orvan-player: " "$work/out5"; echo "run 5: no frame of page $page"; exit 1; }
done
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import json, os, subprocess, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
en = json.load(open(assets + "/Resources/Localization/en.json"))
window = json.load(open(assets + "/Resources/Menus/Window9.prefab.json"))
wpanel = child(window, "Panel")
root = inside(inside(anchors(wpanel), anchors(child(wpanel, "Content"))), anchors(child(child(wpanel, "Content"), "Container")))
menu = json.load(open(assets + "/Resources/Menus/Content21.prefab.json"))
failed = []
for page, name, key in ((1, "MoreGems", "cheats.moreGems"), (2, "CycleJump", "cheats.cycleJump"), (3, "SkipHour", "cheats.skipHour")):
    w, h, bpp, rows = pngframe.read_rows("%s/page%d.png" % (work, page), (W, H))
    node = child(child(menu, "Page%d" % page), name)
    (mn, mx) = inside(inside(root, anchors(child(menu, "Page%d" % page))), anchors(node))
    image = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
    assert image["m_Sprite"] == "sprite:MainSheet/button"
    tint = image["m_Color"]
    x, y = int((mn[0] + (mx[0] - mn[0]) * 0.04) * W), int((1 - (mn[1] + mx[1]) / 2) * H)
    expect = [round(255 * sheet["button"][k] * tint[c]) for k, c in enumerate("rgb")]
    got = list(rows[y][x * bpp:x * bpp + 3])
    if any(abs(g - e) > 3 for g, e in zip(got, expect)):
        failed.append("page %d: %s's face at (%d, %d) is %s, worked out %s" % (page, name, x, y, got, expect))
    x0, x1, y0, y1 = int(mn[0] * W) + 4, int(mx[0] * W) - 4, int((1 - mx[1]) * H) + 4, int((1 - mn[1]) * H) - 4
    ppm = "%s/page%d.ppm" % (work, page)
    with open(ppm, "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for yy in range(y0, y1):
            out.write(bytes(b for xx in range(x0, x1) for b in rows[yy][xx * bpp:xx * bpp + 3]))
    subprocess.run(["tesseract", ppm, ppm[:-4], "--psm", "7"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    text = open(ppm[:-4] + ".txt").read().strip()
    if en[key].lower() not in text.lower():
        failed.append("page %d: OCR of %s's label reads '%s', not '%s'" % (page, name, text, en[key]))
for line in failed:
    print("run 5: " + line)
sys.exit(1 if failed else 0)
PY

# Run 6: run 3 in a window under Xvfb (-window): the same taps open the menu once and apply the
# test profile, saved and read back by the restart. No pixel is read.
if command -v xvfb-run > /dev/null 2>&1; then
  place
  player_launch=in_window
  run 6 -window -fixed-step -frames $((s + 500)) -scenario "$work/profile.json"
  player_launch=
  check_in_window 6
  [ "$(grep -cxF "Cheats: opening the menu" "$work/out6")" -eq 1 ] || { grep "Cheats:\|^-> application" "$work/out6"; echo "run 6 (in a window): not one opening of the menu"; fail=1; }
  grep -qxF "Cheats: profile test applied: level 9, floor index 41, 4 rewards" "$work/out6" || { grep "Cheats:" "$work/out6"; echo "run 6 (in a window): the test profile was not applied"; fail=1; }
  [ "$(grep -c "Player save: the primary save is used" "$work/out6")" -ge 2 ] || { echo "run 6 (in a window): the game did not start again on the saved profile"; fail=1; }
  decrypt > "$work/save6.json" || true
  "$python" - "$work/save6.json" <<'PY' || { echo "run 6 (in a window): the save does not hold the test profile"; fail=1; }
import json, sys
d = json.load(open(sys.argv[1]))
types = sorted(r["type"] for r in d["rewards"])
sys.exit(0 if d["level"] == 9 and d["floorIndex"] == 41 and d["currencies"]["Coins"] == 1250000 and types == [2, 3, 3, 3] else 1)
PY
else
  echo "no xvfb-run: the windowed run is left out"
fi
exit $fail
