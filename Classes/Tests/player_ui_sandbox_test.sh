#!/bin/sh
# The UI sandbox (Assets/Scenes/UiSandbox.scene.json) as the only scene: without the
# game's start-up it makes the menu services, puts the player's status bar under the
# menu manager and opens window 27 over content 13.
#   mid: the run stops while the window opens; from the times its last frame logged,
#     the panel's left edge is where easing 14 puts it (scale 0.8 -> 1), the dim is
#     its alpha over the scene's clear colour and the panel its fade's alpha over the dim,
#     all worked out here from the prefab, the sheet and the scene;
#   open: OCR reads the content's description; the panel is the sheet's flat colour
#     times its tint; the dim is 0.85 of the dim sprite over the clear colour;
#   taps: the close control (its point from the prefab's anchors) leaves no window, the
#     status bar then reads level 3, "20 / 33" (floor(10 x 1.5^3)), 45 and 7 by OCR and
#     its fill covers a third (experience 11 of 33); its "L1" button opens window 20 on
#     content 10, and a tap on the dim closes it.
#   player_ui_sandbox_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr)"; exit 77; }
fresh_home
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/UiSandbox.scene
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

run mid 7
run open 60
grep -qF "UiSandbox: services made, opening 27 13" "$work/outopen" || { echo "the sandbox did not open 27 13"; fail=1; }
got=$(grep -o 'UiSandbox: frame [0-9]* top .*' "$work/outopen" | sed 's/frame [0-9]* //' | tr '\n' '|')
want="UiSandbox: top 0 content 0 busy false|UiSandbox: top 0 content 0 busy true|UiSandbox: top 27 content 13 busy false|"
[ "$got" = "$want" ] || { echo "open run states: $got"; echo "expected:         $want"; fail=1; }

# Points and colours from the data: window 27's prefab, the sheet, the scene's camera, the status bar's prefab.
"$python" - "$assets" "$work" "$(dirname "$0")" > "$work/points" <<'PY' || fail=1
import json, re, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
W, H = pngframe.screen()
window = json.load(open(assets + "/Resources/Menus/Window27.prefab.json"))
bar = json.load(open(assets + "/Resources/Ui/StatusBar.prefab.json"))
scene = json.load(open(assets + "/Scenes/UiSandbox.scene.json"))
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
def child(node, name):
    return next(c for c in node["children"] if c["m_Name"] == name)
def anchors(node):
    rect = next(c for c in node["components"] if c["class"] == "RectTransform")
    return rect["m_AnchorMin"], rect["m_AnchorMax"]
def flat(node):
    image = next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
    sprite = sheet[image["m_Sprite"].split("/")[-1]]["colour"]
    return [sprite[k] * image["m_Color"][c] for k, c in enumerate("rgb")]
camera = next(c for g in scene["gameObjects"] for c in g["components"] if c["class"] == "Camera")
clear = [camera["m_BackGroundColor"][c] for c in "rgb"]
panel, dim = child(window, "Panel"), child(window, "Dim")
(pmin, pmax) = anchors(panel)
def over(top, alpha, below):
    return [alpha * t + (1 - alpha) * b for t, b in zip(top, below)]
def px(colour):
    return [round(255 * c) for c in colour]
def back_out(t, s=1.70158):
    u = t - 1
    return u * u * ((s + 1) * u + s) + 1
failed = []
def check(what, got, want, tol=3):
    if any(abs(g - e) > tol for g, e in zip(got, want)):
        failed.append("%s: %s, worked out %s" % (what, got, want))
def pixel(rows, bpp, x, y):
    return list(rows[int(y)][int(x) * bpp:int(x) * bpp + 3])
# Mid-transition: the last frame's logged times.
lines = re.findall(r"UiSandbox: frame (\d+) panel tween ([0-9.]+) s dim ([0-9.]+) panel fade ([0-9.]+)", open(work + "/outmid").read())
if not lines:
    failed.append("the mid run logged no transition time")
else:
    tween, dimp, fade = (float(v) for v in lines[-1][1:])
    if not 0 < tween < 0.125:
        failed.append("the mid run stopped outside the transition (tween at %s s)" % tween)
    scale = 0.8 + 0.2 * back_out(tween / 0.125)
    dim_colour = over(flat(dim), 0.85 * dimp, clear)
    w, h, bpp, rows = pngframe.read_rows(work + "/mid.png", (W, H))
    # The panel is centred; its half width shrinks with the scale.
    half = (pmax[0] - pmin[0]) * W / 2 * scale
    edge = W / 2 - half
    y = H / 2 + 40
    check("mid: the dim left of the panel's edge at %.1f" % edge, pixel(rows, bpp, edge - 4, y), px(dim_colour))
    # The panel's group starts hidden in the prefab, so its fade-in is drawn: the panel over the dim at the fade's alpha.
    if not 0 < fade < 1:
        failed.append("the mid run stopped outside the panel's fade (at %s)" % fade)
    check("mid: the panel right of its edge at %.1f" % edge, pixel(rows, bpp, edge + 4, y), px(over(flat(panel), fade, dim_colour)))
    check("mid: the dim in the corner", pixel(rows, bpp, 30, H - 30), px(dim_colour))
    print("mid %.5f %.5f %.5f %.4f" % (tween, dimp, fade, scale), file=sys.stderr)
# Open: the panel's centre below the title, the dim; the panel cut out for OCR.
w, h, bpp, rows = pngframe.read_rows(work + "/open.png", (W, H))
open_dim = over(flat(dim), 0.85, clear)
# Content 13 fills the content root; its gap between the payout line and the free row, a quarter across, shows the panel.
content = json.load(open(assets + "/Resources/Menus/Content13.prefab.json"))
(rmin, rmax) = anchors(child(panel, "Content"))
gap = (anchors(child(content, "Payout"))[0][1] + anchors(child(content, "FreeRow"))[1][1]) / 2
gx = pmin[0] + (pmax[0] - pmin[0]) * (rmin[0] + (rmax[0] - rmin[0]) * 0.25)
gy = pmin[1] + (pmax[1] - pmin[1]) * (rmin[1] + (rmax[1] - rmin[1]) * gap)
check("open: the panel", pixel(rows, bpp, gx * W, (1 - gy) * H), px(flat(panel)))
# The first clause of content 13's description, as the English table has it.
english = json.load(open(assets + "/Resources/Localization/en.json"))
print("description " + english["shop.restart.description"].split(",")[0])
check("open: the dim in the corner", pixel(rows, bpp, 30, H - 30), px(open_dim))
x0, x1 = int(pmin[0] * W), int(pmax[0] * W)
y0, y1 = int((1 - pmax[1]) * H), int((1 - pmin[1]) * H)
with open(work + "/panel.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for yy in range(y0, y1):
        out.write(bytes(b for xx in range(x0, x1) for b in rows[yy][xx * bpp:xx * bpp + 3]))
# Taps are window points: half the pixels, y from the top.
(cmin, cmax) = anchors(child(panel, "Close"))
cx = pmin[0] + (pmax[0] - pmin[0]) * (cmin[0] + cmax[0]) / 2
cy = pmin[1] + (pmax[1] - pmin[1]) * (cmin[1] + cmax[1]) / 2
print("close %.2f %.2f" % (cx * W / 2, (1 - cy) * H / 2))
(bmin, bmax) = anchors(child(bar, "Buttons"))
(lmin, lmax) = anchors(child(child(bar, "Buttons"), "ListOn"))
lx = bmin[0] + (bmax[0] - bmin[0]) * (lmin[0] + lmax[0]) / 2
ly = bmin[1] + (bmax[1] - bmin[1]) * (lmin[1] + lmax[1]) / 2
print("listbutton %.2f %.2f" % (lx * W / 2, (1 - ly) * H / 2))
print("dimpoint %.2f %.2f" % (40 / 2, (H - 40) / 2))
(smin, smax) = anchors(child(bar, "Bar"))
print("bar %d %d" % (int((1 - smax[1]) * H), int((1 - smin[1]) * H)))
(fmin, fmax) = anchors(child(child(bar, "Bar"), "LevelFill"))
print("fill %d %d %d" % (int(fmin[0] * W), int(fmax[0] * W), int((1 - (smin[1] + (smax[1] - smin[1]) * (fmin[1] + fmax[1]) / 2)) * H)))
print("fillcolour %d %d %d" % tuple(px(flat(child(child(bar, "Bar"), "LevelFill")))))
print("barcolour %d %d %d" % tuple(px(flat(child(bar, "Bar")))))
for f in failed:
    print(f, file=sys.stderr)
sys.exit(1 if failed else 0)
PY
tesseract "$work/panel.ppm" "$work/ocr" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
description=$(sed -n 's/^description //p' "$work/points")
[ -n "$description" ] && tr '\n' ' ' < "$work/ocr.txt" | grep -qF "$description" || { echo "OCR did not read content 13's '$description':"; cat "$work/ocr.txt"; fail=1; }

# Taps: close at frame 40, the status bar read at 90, its list button at 100, the dim at 160.
set -- $(grep '^close ' "$work/points"); cx=$2 cy=$3
set -- $(grep '^listbutton ' "$work/points"); lx=$2 ly=$3
set -- $(grep '^dimpoint ' "$work/points"); dx=$2 dy=$3
tap() { printf '{ "frame": %s, "do": "touchBegan", "id": %s, "x": %s, "y": %s }, { "frame": %s, "do": "touchEnded", "id": %s, "x": %s, "y": %s }' \
  "$1" "$2" "$3" "$4" "$(($1 + 2))" "$2" "$3" "$4"; }
printf '{ "events": [ %s ] }\n' "$(tap 40 1 "$cx" "$cy")" > "$work/close.json"
run closed 90 -scenario "$work/close.json"
printf '{ "events": [ %s, %s, %s ] }\n' "$(tap 40 1 "$cx" "$cy")" "$(tap 100 2 "$lx" "$ly")" "$(tap 160 3 "$dx" "$dy")" > "$work/taps.json"
run taps 220 -scenario "$work/taps.json"
got=$(grep -o 'UiSandbox: frame [0-9]* top .*' "$work/outtaps" | sed 's/frame [0-9]* //' | grep 'busy false' | tr '\n' '|')
want="UiSandbox: top 0 content 0 busy false|UiSandbox: top 27 content 13 busy false|UiSandbox: top 0 content 0 busy false|UiSandbox: top 20 content 10 busy false|UiSandbox: top 0 content 0 busy false|"
[ "$got" = "$want" ] || { echo "tap run states: $got"; echo "expected:        $want"; fail=1; }

# The status bar once the window is gone: its texts by OCR, its fill's share by pixels.
"$python" - "$work" "$(dirname "$0")" <<'PY' || fail=1
import sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = pngframe.screen()
pts = {l.split()[0]: [int(v) for v in l.split()[1:]] for l in open(work + "/points") if l.split()[0] in ("bar", "fill", "fillcolour", "barcolour")}
w, h, bpp, rows = pngframe.read_rows(work + "/closed.png", (W, H))
y0, y1 = pts["bar"]
# The bar and the hint's row below it (three quarters of the bar's height).
y2 = min(H, y1 + (y1 - y0) * 3 // 4)
with open(work + "/bar.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (W, y2 - y0))
    for y in range(y0, y2):
        out.write(bytes(rows[y][x * bpp + k] for x in range(W) for k in range(3)))
x0, x1, fy = pts["fill"]
filled = [x for x in range(x0, x1) if all(abs(rows[fy][x * bpp + k] - pts["fillcolour"][k]) <= 3 for k in range(3))]
share = len(filled) / (x1 - x0)
if abs(share - 1 / 3) > 0.02:
    print("the level fill covers %.3f of its width, worked out 1/3" % share)
    sys.exit(1)
PY
tesseract "$work/bar.ppm" "$work/barocr" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed on the bar"; fail=1; }
# Spaces as OCR reads them are dropped on both sides.
for text in "Level" "20/33" "45" "Collect0more,0togo"; do
  tr -d ' ' < "$work/barocr.txt" | grep -qF "$text" || { echo "OCR of the status bar did not read '$text':"; cat "$work/barocr.txt"; fail=1; }
done
exit $fail
