#!/bin/sh
# The level grant (window 13) and an identifier's gift (content 7 in window 9)
# through the real program, tapped where their prefabs put their controls.
# Run 1: window 13 opens from the console; after its intro its claim is tapped
# twice: 5 gems are paid once; its close control closes it. Then the gift
# "welcome" is offered and claimed (5 gems), offered again and claimed again:
# nothing more is paid. The save the run leaves holds both payments and the
# identifier once.
# Run 2, drawn: window 13 over the main screen; tesseract reads its title and the
# level, and the two badges are the gem and level sprites' colours from their sheet.
# Run 3, drawn: the shield popup (content 69 in window 9) from the console word
# "claim shield 250": tesseract reads its title and the amount under its emblem;
# it pays nothing (the save's gems are those run 1 left).
# Run 4: the console word "fame" seven times (level 8): window 13 shows level 8's gain of 1 from the
# level threshold table, whose rows reach the balance's level cap.
# Window 13's content and the shield's panel match their golden crops (ORVAN_RECORD_REWARD_GOLDENS=DIR
# records them).
#   player_level_grant_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
# The screen the player runs at (screen_size.sh); every point and cut below is derived from it and the prefabs.
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
sample_case cipher python3
make_save_folder
# A placed save from the template, so the payments are read off the save before and after.
"$python" -c 'import json, sys; print(json.dumps(json.load(open(sys.argv[1]))))' "$assets/Resources/Config/PlayerTemplate.json" | put_save
# Window points (half the pixels, y from the top): window 13's claim and close controls, and
# content 7's claim inside window 9's content place.
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || exit 1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
from prefabanchors import anchors, child, inside
grant = json.load(open(assets + "/Resources/Menus/Window13.prefab.json"))
host = json.load(open(assets + "/Resources/Menus/Window9.prefab.json"))
gift = json.load(open(assets + "/Resources/Menus/Content7.prefab.json"))
def middle(box):
    (x0, y0), (x1, y1) = box
    return "%.2f %.2f\n" % ((x0 + x1) / 2 * W / 2, (1 - (y0 + y1) / 2) * H / 2)
content = anchors(child(grant, "Content"))
place = inside(anchors(child(host, "Panel")), anchors(child(child(host, "Panel"), "Content")))
with open(work + "/points", "w") as out:
    out.write(middle(inside(content, anchors(child(child(grant, "Content"), "Claim")))))
    out.write(middle(inside(content, anchors(child(child(grant, "Content"), "Close")))))
    out.write(middle(inside(place, anchors(child(gift, "Claim")))))
PY
{ read cx cy; read xx xy; read gx gy; } < "$work/points"
# A tap N frames after the first log line holding TEXT: tap TEXT N ID X Y.
tap() { printf '{ "after": "%s", "frame": %s, "do": "touchBegan", "id": %s, "x": %s, "y": %s }, { "after": "%s", "frame": %s, "do": "touchEnded", "id": %s, "x": %s, "y": %s }' \
  "$1" "$2" "$3" "$4" "$5" "$1" "$(($2 + 2))" "$3" "$4" "$5"; }
saved() { decrypt | "$python" -c 'import json,sys; s=json.load(sys.stdin); print(int(s["currencies"].get("Gems", 0)), " ".join(s.get("claimedKeys", [])) or "-")'; }

before=$(saved)
printf '{ "events": [ %s, %s, %s, %s, %s ] }\n' "$(tap "Level grant: shown" 10 1 "$cx" "$cy")" "$(tap "Level grant: shown" 40 2 "$cx" "$cy")" \
  "$(tap "Level grant: shown" 80 3 "$xx" "$xy")" "$(tap 'Gift: \"welcome\" offered' 40 4 "$gx" "$gy")" \
  "$(tap 'Gift: \"welcome\" offered again' 40 5 "$gx" "$gy")" > "$work/taps1.json"
run_on_placed_save 1 $screen_args -batchmode -bundle "$work/bundle" -frames 1100 -scenario "$work/taps1.json" -console "later 60 menu open 13" \
  -console "later 560 claim gift welcome" -console "later 700 claim gift welcome" \
  -console "later 950 rewards" -console "later 950 menu state"
after=$(saved)
grep -E "^(Level grant|Gift|Menus: top|Rewards): " "$work/out1"
echo "run 1: before $before, after $after"
order=$(grep -E "^Level grant: |^Gift: |^Menus: top" "$work/out1" | tr '\n' '|')
case "$order" in
  "Level grant: level 1, 5 Gems to collect|Level grant: shown with a gain of 1|Level grant: collected 5 Gems; the player holds "*"|Level grant: already collected; nothing more is paid|Level grant: closed|Gift: \"welcome\" offered|Gift: \"welcome\" pays 5 Gems; the player holds "*"|Gift: \"welcome\" offered again, claimed before|Gift: \"welcome\" was claimed before; nothing is paid|Menus: top 0 content 0 busy false|") ;;
  *) echo "run 1: the grants' order: $order"; fail=1 ;;
esac
# The console's holdings at the end: the placed save's gems and exactly the two payments of 5.
last=$(grep "^Rewards: the player holds " "$work/out1" | tail -1 | awk '{ print $7 }')
[ -n "$last" ] && [ "$last" -eq $((${before% *} + 10)) ] || { echo "run 1: not 5 gems paid by each (${before% *} then ${last:-nothing})"; fail=1; }
echo "$before|$after" | awk -F'|' '{ split($1, b, " "); split($2, a, " "); if (a[1] - b[1] != 10 || a[2] != "welcome") exit 1 }' ||
  { echo "run 1: the save does not hold 10 more gems and \"welcome\" once ($before; $after)"; fail=1; }

run_on_placed_save 4 $screen_args -batchmode -bundle "$work/bundle" -frames 700 -console fame -console fame -console fame -console fame \
  -console fame -console fame -console fame -console "later 60 menu open 13" -console "later 600 menu state"
grep -qF "Level grant: level 8, " "$work/out4" || { grep "^Level grant: " "$work/out4"; echo "run 4: the window does not show level 8"; fail=1; }
grep -qxF "Level grant: shown with a gain of 1" "$work/out4" || { grep "^Level grant: " "$work/out4"; echo "run 4: level 8 shows no gain of 1"; fail=1; }

# Run 2, drawn: the window after its intro.
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr): the frame is not read"; exit $fail; }
run_on_placed_save 2 $screen_args -bundle "$work/bundle" -frames 620 -draw-last 10 -console "later 60 menu open 13" -console "later 560 menu state" -screenshot "$work/frame.png"
grep -qF "Menus: top 13 content 0 busy false" "$work/out2" || { echo "run 2: window 13 is not on top"; exit 1; }
grep -qF "orvan-player: last frame (${W}x${H}) written to $work/frame.png" "$work/out2" || { echo "run 2: no ${W}x${H} frame written"; exit 1; }
"$python" - "$assets" "$work" "$W" "$H" "$(dirname "$0")/golden" "${ORVAN_RECORD_REWARD_GOLDENS:-}" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
import pngframe
from prefabanchors import anchors, child, inside
grant = json.load(open(assets + "/Resources/Menus/Window13.prefab.json"))
scaler = next(c for c in grant["components"] if c.get("script") == "OrvanEngine.UI.CanvasScaler")
unit = H / float(scaler["m_ReferenceResolution"][1])
node = child(grant, "Content")
content = anchors(node)
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
def cut(box, name):
    (x0, y0), (x1, y1) = box
    x0, x1, y0, y1 = int(x0 * W), int(x1 * W), int((1 - y1) * H), int((1 - y0) * H)
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
cut(inside(content, anchors(child(node, "Header"))), "title")
cut(inside(content, anchors(child(node, "Level"))), "level")
# Level 1 gains over no level 0: the gem badge 130 units left of the middle, the gain's 130 right.
sheet = {s["name"]: [round(255 * v) for v in s["colour"][:3]] for s in json.load(open(assets + "/Resources/Sheets/Rewards.sheet.json"))["sprites"]}
(a0, a1) = inside(content, anchors(child(node, "AmountBadge")))
mx, my = a0[0] * W, (1 - a0[1]) * H
bad = 0
for name, dx in (("AmountBadge", -130), ("GainBadge", 130)):
    sprite = next(c for c in child(node, name)["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Sprite"].split("/")[-1]
    x, y = int(mx + dx * unit), int(my - 40 * unit)
    got = list(rows[y][x * bpp:x * bpp + 3])
    if max(abs(g - c) for g, c in zip(got, sheet[sprite])) > 6:
        print("run 2: %s at (%d, %d) is %s, not %s's %s" % (name, x, y, got, sprite, sheet[sprite]))
        bad = 1
# Beside the OCR of the title and level and the badges' sheet colours: the window's content.
(c0, c1) = content
crop = (int(c0[0] * W), int(c0[1] * H), int((c1[0] - c0[0]) * W), int((c1[1] - c0[1]) * H))
ok = pngframe.golden_crops(rows, H, bpp, {"content": crop}, "level-grant", sys.argv[5], sys.argv[6])
sys.exit(1 if bad or not ok else 0)
PY
tesseract "$work/title.ppm" "$work/title" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
tesseract "$work/level.ppm" "$work/level" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "LEVEL UP" "$work/title.txt" || { echo "run 2: OCR did not read the title:"; cat "$work/title.txt"; fail=1; }
grep -qF "LEVEL 1" "$work/level.txt" || { echo "run 2: OCR did not read the level:"; cat "$work/level.txt"; fail=1; }

held=$(saved)
run_on_placed_save 3 $screen_args -bundle "$work/bundle" -frames 400 -draw-last 10 -console "later 60 claim shield 250" -console "later 300 menu state" -screenshot "$work/shield.png"
grep -qF "Menus: top 9 content 69 busy false" "$work/out3" || { echo "run 3: the shield is not on top"; grep -E "^(Shield|Menus): " "$work/out3"; exit 1; }
grep -qF "Shield: \"A NEW SHIELD\" with 250, " "$work/out3" || { echo "run 3: $(grep "^Shield: " "$work/out3")"; fail=1; }
[ "$(saved)" = "$held" ] || { echo "run 3: the shield changed the save ($held; $(saved))"; fail=1; }
"$python" - "$assets" "$work" "$W" "$H" "$(dirname "$0")/golden" "${ORVAN_RECORD_REWARD_GOLDENS:-}" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
import pngframe
from prefabanchors import anchors, child, inside
host = json.load(open(assets + "/Resources/Menus/Window9.prefab.json"))
shield = json.load(open(assets + "/Resources/Menus/Content69.prefab.json"))
place = inside(anchors(child(host, "Panel")), anchors(child(child(host, "Panel"), "Content")))
panel = inside(place, anchors(child(shield, "Panel")))
w, h, bpp, rows = pngframe.read_rows(work + "/shield.png", (W, H))
def cut(box, name):
    (x0, y0), (x1, y1) = box
    x0, x1, y0, y1 = int(x0 * W), int(x1 * W), int((1 - y1) * H), int((1 - y0) * H)
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
cut(inside(panel, anchors(child(child(shield, "Panel"), "Title"))), "shieldtitle")
cut(inside(panel, anchors(child(child(shield, "Panel"), "Amount"))), "shieldamount")
# Beside the OCR of its title and amount: the shield's panel.
(p0, p1) = panel
crop = (int(p0[0] * W), int(p0[1] * H), int((p1[0] - p0[0]) * W), int((p1[1] - p0[1]) * H))
sys.exit(0 if pngframe.golden_crops(rows, H, bpp, {"panel": crop}, "shield", sys.argv[5], sys.argv[6]) else 1)
PY
tesseract "$work/shieldtitle.ppm" "$work/shieldtitle" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
tesseract "$work/shieldamount.ppm" "$work/shieldamount" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "A NEW SHIELD" "$work/shieldtitle.txt" || { echo "run 3: OCR did not read the shield's title:"; cat "$work/shieldtitle.txt"; fail=1; }
grep -qxF "250" "$work/shieldamount.txt" || { echo "run 3: OCR did not read the amount 250:"; cat "$work/shieldamount.txt"; fail=1; }
exit $fail
