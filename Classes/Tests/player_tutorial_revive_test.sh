#!/bin/sh
# A boss fight lost on floor 1 offers the revive: "phase Reward" brings the
# floor's boss, the hero falls while it stands, and after the defeat routine's
# waits window 10 shows content 20 (no countdown). The window's button pays
# the revive in gems and the runner's revive routine brings the hero back into
# the fight; the close control declines and the floor restarts behind the
# overlay. A drawn run shows the popup: tesseract reads its title, and the price's
# currency icon is the sheet's colour.
#   player_tutorial_revive_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
fail=0
# The boss comes, then three hits fell the hero (one takes at most half its health).
fight='-console "enter 1" -console "later 80 phase Reward" -console "later 90 phase Fight" -console "later 95 damage 100000" -console "later 100 damage 100000" -console "later 105 damage 100000"'
# The runner's and the popup's lines of run N, in order.
lines() {
  grep -oE "^(Tutorial runner: (.* (started|ended)|the revive popup is offered|the revive costs [0-9]+ gems|the revive takes a token|floor [0-9]+ (is lost|goes on after the revive|restarts behind the overlay|restarted)|countdown [0-9]+)|Revive popup: (the revive costs [0-9]+ gems|revive|declined.*))" "$work/out$1" |
    grep -vE "^Tutorial runner: (game start routine|floor (camera|HUD) step)" | tr '\n' '|'
}
# Window points (half the pixels, y from the top) of the popup's button and close control.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
popup = json.load(open(assets + "/Resources/Menus/Window10.prefab.json"))
panel = anchors(child(popup, "Panel"))
def point(name):
    r = inside(panel, anchors(child(child(popup, "Panel"), name)))
    return "%.2f %.2f" % ((r[0][0] + r[1][0]) / 4 * W, (1 - (r[0][1] + r[1][1]) / 2) * H / 2)
for name in ("Button", "Close"):
    open(work + "/" + name, "w").write(point(name) + "\n")
PY
read bx by < "$work/Button"
read cx cy < "$work/Close"
tap() { # frame x y
  printf '{ "events": [ { "frame": %d, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": 1, "x": %s, "y": %s } ] }\n' "$1" "$2" "$3" $(($1 + 2)) "$2" "$3"
}

# Run 1: the popup comes and waits for the player.
eval timeout 280 "\"\$player\"" -batchmode -bundle "\"\$work/bundle\"" $screen_args -frames 900 $fight -console "\"later 800 menu state\"" > "$work/out1" 2>&1 ||
  { tail -40 "$work/out1"; echo "run 1 failed"; exit 1; }
check_run_errors 1
expect 1 "Floor spawner: event 11, the boss is on the floor"
want='Tutorial runner: defeat routine started|Tutorial runner: floor 1 is lost|Tutorial runner: the revive popup is offered|Revive popup: the revive costs 10 gems|Tutorial runner: defeat routine ended|'
got=$(lines 1)
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }
expect 1 "Menus: top 10 content 20 busy false"
shown=$(sed -n 's/^Revive popup: .*, shown at frame \([0-9]*\)$/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "run 1: the revive popup was not shown"; exit 1; }

# Run 2: the button pays 10 of the sample's 10 gems and the fight goes on.
tap $((shown + 40)) "$bx" "$by" > "$work/revive.json"
eval timeout 280 "\"\$player\"" -batchmode -bundle "\"\$work/bundle\"" $screen_args -frames $((shown + 300)) $fight -scenario "\"\$work/revive.json\"" > "$work/out2" 2>&1 ||
  { tail -40 "$work/out2"; echo "run 2 failed"; exit 1; }
check_run_errors 2
want='Tutorial runner: defeat routine started|Tutorial runner: floor 1 is lost|Tutorial runner: the revive popup is offered|Revive popup: the revive costs 10 gems|Tutorial runner: defeat routine ended|Revive popup: revive|Tutorial runner: paid revive routine started|Tutorial runner: the revive costs 10 gems|Tutorial runner: floor 1 goes on after the revive|Tutorial runner: paid revive routine ended|'
got=$(lines 2)
[ "$got" = "$want" ] || { echo "run 2: $got"; echo "expected: $want"; fail=1; }
# The revived hero stays on the floor: the removal queue let it go.
after=$(grep -n "^Tutorial runner: floor 1 goes on after the revive$" "$work/out2" | head -1 | cut -d: -f1)
[ -n "$after" ] && tail -n +"$after" "$work/out2" | grep -q "^Character removal: Hero 0 leaves the floor" && { echo "run 2: the revived hero was taken off the floor"; fail=1; }
grep -q "^Tutorial runner: .* failed" "$work/out2" && { grep "^Tutorial runner: .* failed" "$work/out2"; echo "run 2: a routine failed"; fail=1; }

# Run 3: the close control declines; the floor restarts.
tap $((shown + 40)) "$cx" "$cy" > "$work/decline.json"
eval timeout 280 "\"\$player\"" -batchmode -bundle "\"\$work/bundle\"" $screen_args -frames $((shown + 300)) $fight -scenario "\"\$work/decline.json\"" > "$work/out3" 2>&1 ||
  { tail -40 "$work/out3"; echo "run 3 failed"; exit 1; }
check_run_errors 3
want='Tutorial runner: defeat routine started|Tutorial runner: floor 1 is lost|Tutorial runner: the revive popup is offered|Revive popup: the revive costs 10 gems|Tutorial runner: defeat routine ended|Revive popup: declined; the floor restarts|Tutorial runner: floor restart routine started|Tutorial runner: floor 1 restarts behind the overlay|Tutorial runner: floor 1 restarted|Tutorial runner: floor restart routine ended|'
got=$(lines 3)
[ "$got" = "$want" ] || { echo "run 3: $got"; echo "expected: $want"; fail=1; }

# Run 4, drawn: the popup stays until the player answers; tesseract reads its title.
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr): the popup is not read"; exit $fail; }
rm -rf "$work/home" && mkdir -p "$work/home"
eval timeout 280 "\"\$player\"" -bundle "\"\$work/bundle\"" $screen_args -frames 700 -draw-last 10 $fight -screenshot "\"\$work/frame.png\"" > "$work/out4" 2>&1 ||
  { tail -40 "$work/out4"; echo "run 4 failed"; exit 1; }
grep -q "^Revive popup: the revive costs" "$work/out4" || { echo "run 4: the popup had not opened at its last frame"; exit 1; }
"$python" - "$assets" "$work/frame.png" "$work/title.ppm" <<'PY' || { echo "the frame could not be cut"; exit 1; }
import json, sys
from PIL import Image
from prefabanchors import anchors, child, inside
popup = json.load(open(sys.argv[1] + "/Resources/Menus/Window10.prefab.json"))
r = inside(anchors(child(popup, "Panel")), anchors(child(child(popup, "Panel"), "Header")))
im = Image.open(sys.argv[2]).convert("L")
w, h = im.size
band = im.crop((int(r[0][0] * w), int((1 - r[1][1]) * h), int(r[1][0] * w), int((1 - r[0][1]) * h)))
band = band.resize((band.width * 2, band.height * 2))
band.point(lambda v: 0 if v > 160 else 255).save(sys.argv[3])
PY
tesseract "$work/title.ppm" "$work/title" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; exit 1; }
grep -q "REVIVE" "$work/title.txt" || { echo "run 4: the popup's title reads \"$(cat "$work/title.txt")\""; fail=1; }
# The price's currency sprite beside it: the Shop sheet's currency_2 colour (the icon's tint is white),
# derived from the sheet, at the centre of the button's icon as the window's prefab places it.
"$python" - "$assets" "$work/frame.png" <<'PY' || fail=1
import json, sys
from PIL import Image
from prefabanchors import anchors, child, inside
assets = sys.argv[1]
popup = json.load(open(assets + "/Resources/Menus/Window10.prefab.json"))
button = child(child(popup, "Panel"), "Button")
r = inside(inside(anchors(child(popup, "Panel")), anchors(button)), anchors(child(child(button, "IconLabelFace"), "Icon")))
sprite = next(s for s in json.load(open(assets + "/Resources/Sheets/Shop.sheet.json"))["sprites"] if s["name"] == "currency_2")
want = [round(255 * v) for v in sprite["colour"][:3]]
im = Image.open(sys.argv[2]).convert("RGB")
w, h = im.size
got = im.getpixel((int((r[0][0] + r[1][0]) / 2 * w), int((1 - (r[0][1] + r[1][1]) / 2) * h)))
if max(abs(got[k] - want[k]) for k in range(3)) > 2:
    print("run 4: the price's currency icon", got, "is not the sheet's currency_2", want); sys.exit(1)
PY
exit $fail
