#!/bin/sh
# The guided tab routine in the real program on the sample bundle: on a placed save
# (the intro done and the first floor cleared, a
# helm in the bag, not worn) the game starts it in the fight by
# itself, no console word asking for it; it leads a tap to the HUD's special button
# (a tap beside it changes nothing), then, window 23 open, to its armour tab (a
# tap on the charms tab changes nothing), and completes once the armour tab shows;
# a tap on the window's close button then reaches the interface again.
#   - the learning popup's hints on both targets (log lines; tesseract reads the tab's);
#   - the spotlight over window 23: the armour tab shows as an unselected tab does
#     without the overlay, the charms tab is the overlay's colour at its alpha over it;
#   - tesseract reads the window's title "ARMOUR" at the end.
#   player_tutorial_tab_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
run() {
  n=$1; shift
  timeout 250 "$player" -bundle "$work/bundle" $screen_args "$@" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -40 "$work/out$n"; echo "run $n: exit status $status"; exit 1; }
  check_run_errors "$n"
}
make_save_folder
place_save() {
  printf '%s' '{"version":9,"chosenIdentifier":"local","level":3,"activeCharacterIndex":0,"currencies":{"Coins":0,"Gems":50},
"floorIndex":1,"flags":["tutorial.completed"],
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],
"items":{"stacks":[{"itemId":"helm_iron","count":1,"itemLevel":1}]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' |
    put_save
}
hint() { sed -n "s/^  \"$1\": \"\(.*\)\",\$/\1/p" "$assets/Resources/Localization/en.json"; }

# Run 1: when the HUD shows in the fight, and the first guided tap's hint.
place_save
run 1 -frames 400 -draw-last 1 -console "enter 1" -console "later 80 phase Fight"
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "the HUD was not shown in the fight"; exit 1; }
expect 1 "Tutorial: on-demand routine ondemand.armour_tab plays"
expect 1 "Tutorial: the learning popup reads \"$(hint tutorial.hint.gear)\""

# The window points of the special button, one beside it, and window 23's tabs and close button.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os, json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
button = json.load(open(assets + "/Resources/Ui/HudAbilityButton.prefab.json"))
content = child(hud, "Content")
bar = child(content, "AbilityBar")
(bn, bx) = inside(inside(inside(anchors(content), anchors(bar)), anchors(child(bar, "Slot3"))), anchors(button))
menu = json.load(open(assets + "/Resources/Menus/Window23.prefab.json"))
panel = child(menu, "Panel")
tabs = inside(anchors(panel), anchors(child(panel, "Tabs")))
rects = {"special": (bn, bx)}
for name in ("Armour", "Charms"):
    rects[name] = inside(tabs, anchors(child(child(panel, "Tabs"), name)))
rects["Close"] = inside(anchors(panel), anchors(child(panel, "Close")))
rects["Header"] = inside(anchors(panel), anchors(child(panel, "Header")))
json.dump(rects, open(work + "/rects.json", "w"))
def point(r, dx=0.0):
    (mn, mx) = r
    return ((mn[0] + mx[0]) / 2 + dx * (mx[0] - mn[0])) * W / 2, (1 - (mn[1] + mx[1]) / 2) * H / 2
# Beside the special button: one and a half of its widths to its left, at its height.
for name, p in (("special", point(rects["special"])), ("beside", point(rects["special"], -1.5)), ("Armour", point(rects["Armour"])),
                ("Charms", point(rects["Charms"])), ("Close", point(rects["Close"]))):
    open(work + "/" + name, "w").write("%.2f %.2f\n" % p)
PY
read sx sy < "$work/special"
read bx by < "$work/beside"
read ax ay < "$work/Armour"
read cx cy < "$work/Charms"
read qx qy < "$work/Close"
e=$((shown + 30))
printf '{ "events": [ %s, %s, %s, %s, %s ] }\n' "$(tap $e 1 "$bx" "$by")" "$(tap $((e + 60)) 2 "$sx" "$sy")" "$(tap $((e + 140)) 3 "$cx" "$cy")" \
  "$(tap $((e + 200)) 4 "$ax" "$ay")" "$(tap $((e + 270)) 5 "$qx" "$qy")" > "$work/taps.json"
# The console's "later" counts from the console's start, 80 frames before the fight's.
at() { echo $(($1 - shown + 80)); }

# Run 2: the taps, with the state asked before, between and after them.
place_save
run 2 -frames $((e + 320)) -draw-last 1 -scenario "$work/taps.json" -console "enter 1" -console "later 80 phase Fight" \
  -console "later $(at $((e - 5))) tutorial state" -console "later $(at $((e + 40))) menu state" -console "later $(at $((e + 120))) menu state" \
  -console "later $(at $((e + 190))) tutorial state" -console "later $(at $((e + 260))) tutorial state" -console "later $(at $((e + 262))) menu state" \
  -console "later $(at $((e + 310))) menu state"
got=$(grep -oE "Menus: top [0-9]*|Tutorial: intro [^,]*, on-demand [^,]*|Tutorial: the tap reaches .*|Equipment overview: tab [0-9]" "$work/out2" |
  sed 's/Tutorial: intro [^,]*, /Tutorial: /' | tr '\n' '|')
want="Tutorial: on-demand ondemand.armour_tab|Menus: top 0|Tutorial: the tap reaches HudAbilityButton(Clone)|Equipment overview: tab 0|Menus: top 23|\
Tutorial: on-demand ondemand.armour_tab|Tutorial: the tap reaches Armour|Equipment overview: tab 1|Tutorial: on-demand none|Menus: top 23|Menus: top 0|"
[ "$got" = "$want" ] || { echo "run 2, before, beside, on the button, on another tab, on the tab and after: $got"; echo "expected: $want"; fail=1; }
[ "$(count 2 "Tutorial: routine ondemand.armour_tab completed")" -eq 1 ] || { echo "run 2: the routine did not complete once"; fail=1; }
expect 2 "Tutorial: the learning popup reads \"$(hint tutorial.hint.armour)\""

# The same run shot while the tab is pointed at (after the tap on the other tab) and once it shows.
place_save
run 3 -frames $((e + 180)) -draw-last 10 -screenshot "$work/pointed.png" -scenario "$work/taps.json" -console "enter 1" \
  -console "later 80 phase Fight"
place_save
run 4 -frames $((e + 262)) -draw-last 10 -screenshot "$work/shown.png" -scenario "$work/taps.json" -console "enter 1" \
  -console "later 80 phase Fight"
"$python" - "$work" "$(dirname "$0")" "$assets" <<'PY' || fail=1
import os, json, sys, subprocess
work, assets = sys.argv[1], sys.argv[3]
sys.path.insert(0, sys.argv[2])
import numpy, pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
def frame(name):
    w, h, bpp, rows = pngframe.read_rows(work + "/" + name, (W, H))
    return pngframe.rgb(w, h, bpp, rows, float)
pointed, shown = frame("pointed.png"), frame("shown.png")
rects = json.load(open(work + "/rects.json"))
def spot(name):
    # Above the tab's label, a quarter of its width left of its centre: inside the spotlight's hole.
    (mn, mx) = rects[name]
    return int(((mn[0] + mx[0]) / 2 - 0.2 * (mx[0] - mn[0])) * W), int((1 - (mn[1] + mx[1]) / 2 - 0.3 * (mx[1] - mn[1])) * H)
ok = True
material = json.load(open(assets + "/Resources/Materials/TutorialSpotlight.material"))
dim, alpha = numpy.array(material["properties"]["_Color"][:3]) * 255, material["properties"]["_Color"][3]
(ax, ay), (cx, cy) = spot("Armour"), spot("Charms")
# The charms tab is not selected in either frame: the overlay over it, then without it.
plain = shown[cy, cx]
if numpy.abs(pointed[ay, ax] - plain).max() > 3:
    print("the armour tab in the spotlight", pointed[ay, ax], "is not an unselected tab", plain); ok = False
want = plain * (1 - alpha) + dim * alpha
if numpy.abs(pointed[cy, cx] - want).max() > 3:
    print("the charms tab", pointed[cy, cx], "is not the overlay over it", want); ok = False
def ocr(img, box, tag, psm):
    (x0, y0), (x1, y1) = box
    band = 255 - img[y0:y1, x0:x1, :].astype("uint8")
    band = band.repeat(2, axis=0).repeat(2, axis=1)
    with open(work + "/" + tag + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (band.shape[1], band.shape[0]) + band.tobytes())
    return subprocess.run(["tesseract", work + "/" + tag + ".ppm", "-", "--psm", psm], capture_output=True, text=True).stdout
# The hint's bubble spans the panel's width below the rows.
hint = ocr(pointed, ((int(W * 0.12), int(H * 0.36)), (int(W * 0.88), int(H * 0.46))), "hint", "7")
if "armour" not in hint.lower():
    print("tesseract read no hint:", repr(hint)); ok = False
(hn, hx) = rects["Header"]
title = ocr(shown, ((int(hn[0] * W), int((1 - hx[1]) * H)), (int(hx[0] * W), int((1 - hn[1]) * H))), "title", "7")
if "ARMOUR" not in title:
    print("tesseract read no title:", repr(title)); ok = False
sys.exit(0 if ok else 1)
PY
exit $fail
