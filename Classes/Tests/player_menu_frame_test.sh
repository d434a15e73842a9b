#!/bin/sh
# A window of the data through the real program. The frame written with window 9
# open on content 13 shows the window's prefab: OCR reads its content's title
# (read as sparse text, the panel's other parts around it), and the panel and the
# dim have the colours worked out by hand from the sheet, the template and the
# boot scene (not from an earlier frame). Then taps: one on the panel away from
# every control changes nothing, one on the close control (its point from the
# template's anchors) leaves no window open.
#   player_menu_frame_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
need_data_builder
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr)"; exit 77; }
fresh_home
build_sample_bundle
fail=0

timeout 150 "$player" -bundle "$work/bundle" $screen_args -frames 400 -draw-last 10 -console "later 60 menu open 9 13" -console "later 300 menu state" \
  -screenshot "$work/frame.png" > "$work/open.out" 2>&1 || { tail -40 "$work/open.out"; echo "the open run failed"; exit 1; }
grep -qF "Menus: top 9 content 13 busy false" "$work/open.out" || { tail -40 "$work/open.out"; echo "window 9 with content 13 was not on top"; fail=1; }
grep -qF "orvan-player: last frame (${SCREEN_W}x${SCREEN_H}) written to $work/frame.png" "$work/open.out" || { echo "no frame written"; exit 1; }
grep -q "Menus: .* are stub frames\|Menus: .* are placeholders\|Sprite cache: no sheet" "$work/open.out" && { echo "a window, content or sheet did not come from the data"; fail=1; }

# Points of the frame from the template: the panel's and the close control's anchors.
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
window = json.load(open(assets + "/Templates/Window.prefab.json"))
def child(node, name):
    return next(c for c in node["children"] if c["m_Name"] == name)
def anchors(node):
    rect = next(c for c in node["components"] if c["class"] == "RectTransform")
    return rect["m_AnchorMin"], rect["m_AnchorMax"]
def tint(node):
    image = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
    return [image["m_Color"][k] for k in "rgba"], image["m_Sprite"].split("/")[-1]
panel = child(window, "Panel")
(pmin, pmax) = anchors(panel)
(cmin, cmax) = anchors(child(panel, "Close"))
# Bottom-up fractions of the frame: the close control's centre inside the panel.
cx = pmin[0] + (pmax[0] - pmin[0]) * (cmin[0] + cmax[0]) / 2
cy = pmin[1] + (pmax[1] - pmin[1]) * (cmin[1] + cmax[1]) / 2
# Touches are window points: half the pixels, y from the top.
open(work + "/close-point", "w").write("%.2f %.2f\n" % (cx * W / 2, (1 - cy) * H / 2))
# A point on the panel away from its controls: halfway across, a quarter up.
open(work + "/panel-point", "w").write("%.2f %.2f\n" % ((pmin[0] + pmax[0]) / 2 * W / 2, (1 - (pmin[1] + (pmax[1] - pmin[1]) * 0.25)) * H / 2))
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
(ptint, psprite) = tint(panel)
expect_panel = [round(255 * sheet[psprite]["colour"][k] * ptint[k]) for k in range(3)]
(dtint, dsprite) = tint(child(window, "Dim"))
dim_alpha = 0.85   # the stub window's dim, faded in as it opens
boot = json.load(open(assets + "/Scenes/Boot.scene.json"))
clears = []
for root in boot["gameObjects"]:
    for c in root.get("children", []):
        for comp in c.get("components", []):
            if comp["class"] == "Camera":
                clears.append([comp["m_BackGroundColor"][k] for k in "rgb"])
left, right = clears[0], clears[1]
def dimmed(clear):
    return [round(255 * ((1 - dim_alpha) * clear[k] + dim_alpha * sheet[dsprite]["colour"][k] * dtint[k])) for k in range(3)]
import pngframe
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
def pixel(fx, fy):
    x, y = int(fx * W), int((1 - fy) * H)
    return list(rows[y][x * bpp:x * bpp + 3])
checks = [("the panel", pixel((pmin[0] + pmax[0]) / 2, pmin[1] + (pmax[1] - pmin[1]) * 0.25), expect_panel),
          ("the dim over the left camera's clear colour", pixel(0.04, 0.06), dimmed(left)),
          ("the dim over the right camera's clear colour", pixel(0.96, 0.06), dimmed(right))]
bad = False
for what, got, want in checks:
    if any(abs(g - e) > 2 for g, e in zip(got, want)):
        print("%s: %s, worked out %s" % (what, got, want))
        bad = True
# The panel cut out for OCR, as a PPM tesseract reads.
x0, x1 = int(pmin[0] * W), int(pmax[0] * W)
y0, y1 = int((1 - pmax[1]) * H), int((1 - pmin[1]) * H)
with open(work + "/panel.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
sys.exit(1 if bad else 0)
PY
tesseract "$work/panel.ppm" "$work/ocr" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
# Content 13 is the restart content: its title as the English table gives it (drawn upper-cased).
title=$("$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["shop.restart.title"])' "$assets/Resources/Localization/en.json")
[ -n "$title" ] && grep -qiF "$title" "$work/ocr.txt" || { echo "OCR did not read '$title':"; cat "$work/ocr.txt"; fail=1; }

# The taps: the window opens, a tap on the panel, then one on the close control.
read px py < "$work/panel-point"
read cx cy < "$work/close-point"
printf '{ "events": [ { "frame": 300, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 302, "do": "touchEnded", "id": 1, "x": %s, "y": %s },\n  { "frame": 400, "do": "touchBegan", "id": 2, "x": %s, "y": %s }, { "frame": 402, "do": "touchEnded", "id": 2, "x": %s, "y": %s } ] }\n' \
  "$px" "$py" "$px" "$py" "$cx" "$cy" "$cx" "$cy" > "$work/taps.json"
timeout 150 "$player" -bundle "$work/bundle" $screen_args -frames 520 -draw-last 1 -scenario "$work/taps.json" -console "later 60 menu open 9 13" \
  -console "later 290 menu state" -console "later 350 menu state" -console "later 450 menu state" > "$work/taps.out" 2>&1 ||
  { tail -40 "$work/taps.out"; echo "the tap run failed"; exit 1; }
got=$(grep -o 'Menus: top .*' "$work/taps.out" | tr '\n' '|')
want="Menus: top 9 content 13 busy false|Menus: top 9 content 13 busy false|Menus: top 0 content 0 busy false|"
[ "$got" = "$want" ] || { echo "before, between and after the taps: $got"; echo "expected: $want"; fail=1; }
if grep -q "Exception" "$work/open.out" "$work/taps.out"; then grep -h -B2 -A6 "Exception" "$work/open.out" "$work/taps.out" | head -30; echo "an exception on the way"; fail=1; fi
exit $fail
