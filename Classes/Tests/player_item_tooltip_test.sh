#!/bin/sh
# The tooltip sandbox's HUD item button (Assets/Resources/Ui/TooltipSample.prefab.json), handed an
# armour item by its source: a tap opens window 20 on content 9 anchored at the button, the
# content's box stands where the window's rule puts it (worked out from the prefabs), tesseract
# reads the item's name upper-cased, and nothing errs on the way (no cast of the parameters).
#   player_item_tooltip_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
need_tesseract
fresh_home
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/TooltipSandbox.scene
fail=0
W=$SCREEN_W H=$SCREEN_H

# The button's centre from the sample's anchors (taps are window points: half the pixels, y from the top),
# the item's name upper-cased and where window 20 puts the content's centre.
"$python" - "$assets" > "$work/item" <<'PY' || exit 1
import json, os, sys
assets = sys.argv[1]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
sample = json.load(open(assets + "/Resources/Ui/TooltipSample.prefab.json"))
item = next(c for c in sample["children"] if c["m_Name"] == "Item")
rect = next(k for k in item["components"] if k["class"] == "RectTransform")
assert rect["m_AnchorMin"] == rect["m_AnchorMax"] and rect["m_AnchoredPosition"] == [0, 0]
ax, ay = rect["m_AnchorMin"]
scaler = next(k for k in sample["components"] if k.get("script") == "OrvanEngine.UI.CanvasScaler")
scale = H / scaler["m_ReferenceResolution"][1]
cx, cy = ax * W, (1 - ay) * H
# Half the anchor's height and 30 reference units above it: the button stands low enough for the window
# not to put the content below it, and near enough to the middle for the content not to be kept inside.
want_y = cy - (rect["m_SizeDelta"][1] / 2 + 30) * scale
source = next(k for k in sample["components"] if k.get("script") == "Game.ItemButtonSource")
assert source["Type"] != 1, "a weapon opens content 8"
print("tap %.2f %.2f" % (cx / 2, cy / 2))
print("want %.1f %.1f" % (cx, want_y))
print("name " + source["DisplayName"].upper())
PY
set -- $(grep '^tap ' "$work/item"); tx=$2 ty=$3
printf '{ "events": [ { "frame": 20, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": 22, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' \
  "$tx" "$ty" "$tx" "$ty" > "$work/item.json"
timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 60 -draw-last 10 -screenshot "$work/item.png" -scenario "$work/item.json" > "$work/outitem" 2>&1
status=$?
[ "$status" -eq 0 ] || { tail -30 "$work/outitem"; echo "exit status $status"; exit 1; }
grep -qF "orvan-player: last frame (${W}x${H}) written to $work/item.png" "$work/outitem" || { echo "no frame written"; exit 1; }
check_run_errors item
grep -qi "invalid.cast\|are stub frames\|UiSandbox: no UI root" "$work/outitem" && { grep -i "invalid.cast\|stub frames\|no UI root" "$work/outitem" | head; echo "an error or a stand-in on the way"; fail=1; }
got=$(grep -o 'UiSandbox: frame [0-9]* top .*' "$work/outitem" | sed 's/frame [0-9]* //' | tr '\n' '|')
want="UiSandbox: top 0 content 0 busy false|UiSandbox: top 0 content 0 busy true|UiSandbox: top 20 content 9 busy false|"
[ "$got" = "$want" ] || { echo "states: $got"; echo "expected: $want"; fail=1; }

# The content's box by its sprite's flat colour, cropped for tesseract.
"$python" - "$assets" "$work" "$(dirname "$0")" > "$work/box" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
W, H = pngframe.screen()
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
content = json.load(open(assets + "/Resources/Menus/Content9.prefab.json"))
image = next(c for c in content["components"] if c.get("script") == "OrvanEngine.UI.Image")
colour = [round(255 * sheet[image["m_Sprite"].split("/")[-1]]["colour"][k] * image["m_Color"][c]) for k, c in enumerate("rgb")]
w, h, bpp, rows = pngframe.read_rows(work + "/item.png", (W, H))
xs, ys = [], []
for y in range(0, H, 2):
    for x in range(0, W, 2):
        if all(abs(rows[y][x * bpp + k] - colour[k]) <= 3 for k in range(3)):
            xs.append(x); ys.append(y)
if not xs:
    sys.exit("the content's box (colour %s) is not drawn" % colour)
x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
want = [float(v) for v in open(work + "/item").read().split("want ")[1].split()[:2]]
failed = []
if abs((x0 + x1) / 2 - want[0]) > 4 or abs((y0 + y1) / 2 - want[1]) > 4:
    failed.append("the box is centred at (%.0f, %.0f), worked out (%.1f, %.1f)" % ((x0 + x1) / 2, (y0 + y1) / 2, want[0], want[1]))
with open(work + "/box.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for yy in range(y0, y1):
        out.write(bytes(v for xx in range(x0, x1) for v in rows[yy][xx * bpp:xx * bpp + 3]))
for f in failed:
    print(f, file=sys.stderr)
sys.exit(1 if failed else 0)
PY
name=$(sed -n 's/^name //p' "$work/item")
tesseract "$work/box.ppm" "$work/ocr" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "$name" "$work/ocr.txt" || { echo "OCR did not read '$name' in the item's tooltip:"; cat "$work/ocr.txt"; fail=1; }
exit $fail
