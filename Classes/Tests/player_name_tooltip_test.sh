#!/bin/sh
# The tooltip sandbox (Assets/Scenes/TooltipSandbox.scene.json) as the only scene: the UI
# sandbox's services and a canvas of two overlay buttons, one handed a named record, one none.
#   none: a tap on the button without parameters opens nothing (it is drawn not interactable);
#   named: a tap on the other opens window 20 on content 9; the content's box (its sprite's flat
#     colour) stands where the window's rule puts it beside the button (worked out from the
#     prefab's anchors and scaler), and tesseract reads the record's name upper-cased;
#   close: a tap on the content's own close control (found by the close sprite's colour inside
#     the box) leaves no window.
#   player_name_tooltip_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr)"; exit 77; }
fresh_home
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/TooltipSandbox.scene
fail=0
W=$SCREEN_W H=$SCREEN_H

run() { # NAME FRAMES [ARGS...]
  name=$1 frames=$2; shift 2
  timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames "$frames" -draw-last 10 -screenshot "$work/$name.png" "$@" > "$work/out$name" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -30 "$work/out$name"; echo "run $name: exit status $status"; fail=1; }
  grep -qF "orvan-player: last frame (${W}x${H}) written to $work/$name.png" "$work/out$name" || { echo "run $name: no frame written"; exit 1; }
  check_run_errors "$name"
  grep -q "are stub frames\|Sprite cache: no sheet\|UiSandbox: no UI root" "$work/out$name" && { echo "run $name: a window, sheet or root not from the data"; fail=1; }
}
states() { grep -o 'UiSandbox: frame [0-9]* top .*' "$work/out$1" | sed 's/frame [0-9]* //' | tr '\n' '|'; }
tap() { printf '{ "frame": %s, "do": "touchBegan", "id": %s, "x": %s, "y": %s }, { "frame": %s, "do": "touchEnded", "id": %s, "x": %s, "y": %s }' \
  "$1" "$2" "$3" "$4" "$(($1 + 2))" "$2" "$3" "$4"; }

# The buttons' centres from the sample's anchors (taps are window points: half the pixels, y from the top).
"$python" - "$assets" > "$work/points" <<'PY' || exit 1
import json, sys
sample = json.load(open(sys.argv[1] + "/Resources/Ui/TooltipSample.prefab.json"))
import os
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
for c in sample["children"]:
    rect = next(k for k in c["components"] if k["class"] == "RectTransform")
    (x0, y0), (x1, y1) = rect["m_AnchorMin"], rect["m_AnchorMax"]
    print(c["m_Name"], "%.2f %.2f" % ((x0 + x1) / 2 * W / 2, (1 - (y0 + y1) / 2) * H / 2), int(x0 * W), int(x1 * W), int((1 - y1) * H), int((1 - y0) * H))
PY
set -- $(grep '^Named ' "$work/points"); nx=$2 ny=$3
set -- $(grep '^Unnamed ' "$work/points"); ux=$2 uy=$3

printf '{ "events": [ %s ] }\n' "$(tap 20 1 "$ux" "$uy")" > "$work/none.json"
run none 60 -scenario "$work/none.json"
got=$(states none) want="UiSandbox: top 0 content 0 busy false|"
[ "$got" = "$want" ] || { echo "the button without parameters opened something: $got"; fail=1; }

printf '{ "events": [ %s ] }\n' "$(tap 20 1 "$nx" "$ny")" > "$work/named.json"
run named 60 -scenario "$work/named.json"
got=$(states named) want="UiSandbox: top 0 content 0 busy false|UiSandbox: top 0 content 0 busy true|UiSandbox: top 20 content 9 busy false|"
[ "$got" = "$want" ] || { echo "named run states: $got"; echo "expected:          $want"; fail=1; }

# The content's box by its sprite's flat colour; the close control inside it by the close sprite's.
"$python" - "$assets" "$work" "$(dirname "$0")" > "$work/box" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
W, H = pngframe.screen()
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
content = json.load(open(assets + "/Resources/Menus/Content9.prefab.json"))
sample = json.load(open(assets + "/Resources/Ui/TooltipSample.prefab.json"))
def flat(node):
    image = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
    sprite = sheet[image["m_Sprite"].split("/")[-1]]["colour"]
    return [round(255 * sprite[k] * image["m_Color"][c]) for k, c in enumerate("rgb")]
close = next(c for c in content["children"] if c["m_Name"] == "Close")
w, h, bpp, rows = pngframe.read_rows(work + "/named.png", (W, H))
def box(colour, x0=0, x1=W, y0=0, y1=H):
    xs, ys = [], []
    for y in range(y0, y1, 2):
        row = rows[y]
        for x in range(x0, x1, 2):
            if all(abs(row[x * bpp + k] - colour[k]) <= 3 for k in range(3)):
                xs.append(x); ys.append(y)
    return (min(xs), max(xs), min(ys), max(ys)) if xs else None
failed = []
b = box(flat(content))
if not b:
    sys.exit("the content's box (colour %s) is not drawn" % flat(content))
bx0, bx1, by0, by1 = b
named = next(c for c in sample["children"] if c["m_Name"] == "Named")
rect = next(k for k in named["components"] if k["class"] == "RectTransform")
(y0, y1) = rect["m_AnchorMin"][1], rect["m_AnchorMax"][1]
centre = (rect["m_AnchorMin"][0] + rect["m_AnchorMax"][0]) / 2 * W
# Window 20 puts the content's centre beside its anchor, half the anchor's height and 30 reference units away:
# above it for an anchor in the lower quarter or below the middle as here. The canvas scales 2208 reference rows to H.
scaler = next(k for k in sample["components"] if k.get("script") == "OrvanEngine.UI.CanvasScaler")
scale = H / scaler["m_ReferenceResolution"][1]
want_y = (1 - (y0 + y1) / 2) * H - ((y1 - y0) * H / 2 + 30 * scale)
if abs((by0 + by1) / 2 - want_y) > 4:
    failed.append("the box is centred at row %.0f, worked out %.1f" % ((by0 + by1) / 2, want_y))
if abs((bx0 + bx1) / 2 - centre) > 4:
    failed.append("the box is centred at x %.0f, the button at %.0f" % ((bx0 + bx1) / 2, centre))
c = box(flat(close), bx0, bx1, by0, by1)
if not c:
    failed.append("no close control (colour %s) inside the box" % flat(close))
else:
    print("close %.2f %.2f" % ((c[0] + c[1]) / 4, (c[2] + c[3]) / 4))
with open(work + "/box.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (bx1 - bx0, by1 - by0))
    for yy in range(by0, by1):
        out.write(bytes(v for xx in range(bx0, bx1) for v in rows[yy][xx * bpp:xx * bpp + 3]))
source = next(k for k in sample["components"] if k.get("script") == "Game.NamedOverlaySource" and k["DisplayName"])
print("name " + source["DisplayName"].upper())
for f in failed:
    print(f, file=sys.stderr)
sys.exit(1 if failed else 0)
PY
name=$(sed -n 's/^name //p' "$work/box")
tesseract "$work/box.ppm" "$work/ocr" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "$name" "$work/ocr.txt" || { echo "OCR did not read '$name' in the tooltip:"; cat "$work/ocr.txt"; fail=1; }

set -- $(grep '^close ' "$work/box") x
if [ "$1" = close ]; then
  printf '{ "events": [ %s, %s ] }\n' "$(tap 20 1 "$nx" "$ny")" "$(tap 60 2 "$2" "$3")" > "$work/close.json"
  run close 100 -scenario "$work/close.json"
  got=$(states close)
  want="UiSandbox: top 0 content 0 busy false|UiSandbox: top 0 content 0 busy true|UiSandbox: top 20 content 9 busy false|UiSandbox: top 0 content 0 busy true|UiSandbox: top 0 content 0 busy false|"
  [ "$got" = "$want" ] || { echo "close run states: $got"; echo "expected:          $want"; fail=1; }
fi
exit $fail
