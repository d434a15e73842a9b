#!/bin/sh
# The main screens' whole way in a window under Xvfb, the mouse and the keys going through the X
# server, SDL and the shell as a person's do, on a placed save whose player has won floor 1 before:
#   run 1: floor 1 fought from the console lines and ended by the walk-off ("floorend leave"): the
#     loading window (31) on top with the flow's tip (tesseract reads it where the prefab puts it), floor 2
#     entered behind it, events 15 and 132 and floor 2's banner; then xdotool drags the mouse to the right
#     over the left half of the play field (window 33 comes in and settles open), clicks its settings
#     button (window 9 with content 47 takes 33's place, its header read by tesseract) and presses Escape,
#     the back key, which closes window 9 and leaves no window open. "menu watch" logs every change of the front
#     window, so the whole order of the fronts is checked, not a sample of it;
#   run 2: the save run 1 left, at player level 2 with 300 coins, no console line: the main screen offers
#     floor 2 (window 28 with content 12), a click on its map button opens the floor map (window 19) with
#     floor 2 open and floor 3 for sale at 250 (tesseract reads floor 2's row); a drag up the map brings
#     floor 3 in view, a click on its unlock caption buys it for exactly its price (50 coins left, in the
#     log and the save) and its row reads PLAY; a click on it opens its entry, whose play button enters it.
# On the fixed step with -draw-last only the refreshes before each screenshot and the run's end are drawn
# (the frames in between run the whole loop but the cameras and the present), and the mouse waits for the
# log's lines, not for a frame number. Those frames run as fast as the machine goes, so once floor 2 is in
# play its time runs at a twentieth ("timescale custom 0.05"): its fight outlasts the mouse's steps on any
# machine. Escape is held for 0.3 s, as a finger does: the back key counts on its release in a later frame.
#   player_floor_flows_window_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
command -v xvfb-run > /dev/null 2>&1 || { echo "xvfb-run is not installed"; exit 77; }
command -v xdotool > /dev/null 2>&1 || { echo "xdotool is not installed"; exit 77; }
frames_case
make_save_folder
# Floor 1 won before, the fifth tip next (one with the record's figures), the floor map's gates passed
# and their reveal seen (no gate reward opens over the map).
"$python" - "$assets/Resources/Config/PlayerTemplate.json" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
save["floorIndex"] = 1
save["nextTipIndex"] = 4
save["claimedKeys"] = ["gate_1", "gate_2"]
save.setdefault("storedInts", {})["levelcells.selected"] = 0
print(json.dumps(save))
PY

# The window points (half the frame's pixels, y from the top) and the frame rectangles the checks read.
"$python" - "$assets" "$work" <<'PY' || exit 2
import json, sys
assets, work = sys.argv[1], sys.argv[2]
from prefabanchors import anchors, centre, child, frame_pixels as pixels, half_point, inside, nested_anchors
def point(f):
    return "%d %d" % tuple(round(v) for v in half_point(f))
lines, rects = {}, {}
# The drag: over the play field from a quarter of the width to 45 %, the left half.
lines["DragFrom"], lines["DragTo"] = point([0.25, 0.5]), point([0.45, 0.5])
side = child(json.load(open(assets + "/Resources/Menus/Window33.prefab.json")), "Panel")
lines["Settings"] = point(centre(inside(anchors(side), anchors(child(side, "Settings")))))
rects["Side"] = pixels(anchors(side))
wpanel = child(json.load(open(assets + "/Resources/Menus/Window9.prefab.json")), "Panel")
rects["Panel"] = pixels(anchors(wpanel))
# The loading window's tip, down its prefab's tree.
tip = nested_anchors(json.load(open(assets + "/Resources/Menus/Window31.prefab.json")), "Tip")
assert tip, "window 31 has no Tip"
rects["Tip"] = pixels(tip)
# The entry's map and play buttons, and floor 2's row of the map at its bottom (where it opens with floor 1 won).
epanel = child(json.load(open(assets + "/Resources/Menus/Window28.prefab.json")), "Panel")
entry = json.load(open(assets + "/Resources/Menus/Content12.prefab.json"))
eroot = inside(anchors(epanel), anchors(child(epanel, "Content")))
lines["Map"] = point(centre(inside(eroot, anchors(child(entry, "Map")))))
lines["Play"] = point(centre(inside(eroot, anchors(child(entry, "Play")))))
mpanel = child(json.load(open(assets + "/Resources/Menus/Window19.prefab.json")), "Panel")
viewport = inside(anchors(mpanel), anchors(child(mpanel, "Content")))
map_node = child(child(mpanel, "Content"), "Map")
(mmin, mmax) = anchors(map_node)
def row(n, v):
    # Floor N's row with the view v viewports up the map (the map drawn v viewports lower).
    section = child(map_node, "Section%d" % n)
    shifted = ([mmin[0], mmin[1] - v], [mmax[0], mmax[1] - v])
    return inside(inside(inside(viewport, shifted), anchors(section)), anchors(child(section, "Slot")))
top = mmax[1] - mmin[1] - 1
rects["Level2"] = pixels(row(2, 0))
# The map's counters of the player's level and coins.
for name in ("Level", "Coins"):
    rects[name] = pixels(inside(anchors(mpanel), anchors(child(mpanel, name))))
# Floor 3 with the view at the map's top: its row, and its state caption (the unlock's price, then PLAY).
rects["Level3"] = pixels(row(3, top))
cell = json.load(open(assets + "/Resources/Menus/DungeonLevelButton.prefab.json"))
lines["Unlock"] = point(centre(inside(inside(row(3, top), anchors(child(cell, "Locked"))), anchors(child(child(cell, "Locked"), "State")))))
# The drag up the map: down the viewport's middle from the gap between rows 1 and 2 (no row under the
# press) to the screen's bottom, further than the view's whole way (it eases back to the top).
x = (viewport[0][0] + viewport[1][0]) / 2
lines["MapFrom"] = point([x, (row(1, 0)[1][1] + row(2, 0)[0][1]) / 2])
lines["MapTo"] = point([x, 0.02])
for name, value in lines.items():
    open(work + "/" + name, "w").write(value + "\n")
json.dump(rects, open(work + "/rects.json", "w"))
PY

# Inside xvfb-run: $1 the mouse's and keys' steps (drag or map), $2 the case's folder, $3 output, the rest the
# player and its options.
cat > "$work/drive.sh" <<'SH'
steps=$1 work=$2
shift 2
. "$WINDOW_DRIVER"
start_player "$@"
at() { cat "$work/$1"; }
# Presses the mouse at point file $1, moves it to point file $2 in ten steps and releases it there.
drag() {
  read fx fy < "$work/$1"; read tx ty < "$work/$2"
  xdotool mousemove --window "$window" "$fx" "$fy" mousedown 1 || return 1
  for k in 1 2 3 4 5 6 7 8 9 10; do
    sleep 0.05
    xdotool mousemove --window "$window" $((fx + (tx - fx) * k / 10)) $((fy + (ty - fy) * k / 10)) || return 1
  done
  sleep 0.05
  xdotool mouseup 1
}
click() { xdotool mousemove --window "$window" $(at "$1") click 1; }
if [ "$ok" -eq 0 ] && [ "$steps" = drag ]; then
  # Floor 2 in play and its banner gone: the field is free.
  wait_for 1 "^End of floor: events 15 and 132 raised; floor 2 is in play" && wait_for 2 "^Banner: hidden at frame" && wait_for 2 "^HUD: shown at frame" &&
    drag DragFrom DragTo || ok=1
  # Idle in front, settled open after the release and its frame shot: its settings button; window 9 idle in
  # front: the back key.
  [ "$ok" -eq 0 ] && wait_for 1 "^Menus: now top 33 content 0 busy false" && wait_for 1 "written to $work/side.png" && click Settings &&
    wait_for 1 "^Menus: now top 9 content 47 busy false" && wait_for 1 "written to $work/settings.png" && xdotool windowfocus --sync "$window" keydown Escape sleep 0.3 keyup Escape || ok=1
elif [ "$ok" -eq 0 ]; then
  # The entry offered and its frame shot (its window's opening over): its map button. The map's frame shot: the
  # drag up it; at rest, floor 3's unlock; the unlock over and its frame shot: the row again; the entry's frame
  # shot: its play button.
  wait_for 1 "^Main screen: offering floor 2 in window 28 with content 12" && wait_for 1 "written to $work/offer.png" &&
    click Map && wait_for 1 "written to $work/map.png" && drag MapFrom MapTo && wait_for 1 "^Floor map: the view comes to rest at" &&
    click Unlock && wait_for 1 "written to $work/bought.png" && click Unlock && wait_for 1 "written to $work/entry.png" && click Play || ok=1
fi
# The scenario ends the run a few refreshes after its last step's line.
end_player 600
SH
window_run() { # N STEPS PLAYER-OPTIONS...
  n=$1 steps=$2
  shift 2
  timeout 280 xvfb-run -a -s "-screen 0 $((SCREEN_W + 160))x$((SCREEN_H + 64))x24" \
    sh "$work/drive.sh" "$steps" "$work" "$work/out$n" "$player" -bundle "$work/bundle" $screen_args -window -fixed-step -draw-last 10 "$@" \
    > "$work/driver$n" 2>&1
  status=$?
  cat "$work/driver$n"
  [ "$status" -eq 0 ] || { tail -40 "$work/out$n"; echo "run $n in the window failed (status $status)"; exit 1; }
  check_in_window "$n"
  check_run_errors "$n"
  grep -qF "Player save: the primary save is used" "$work/out$n" || { echo "run $n did not start on the placed save"; fail=1; }
}
# What the frame at RECT of PNG reads (tesseract, page segmentation PSM), in $work/ocr-NAME.txt.
read_rect() { # PNG RECT PSM
  "$python" - "$work" "$(dirname "$0")" "$1" "$2" <<'PY' || fail=1
import os, json, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(sys.argv[3], (W, H))
x0, x1, y0, y1 = json.load(open(work + "/rects.json"))[sys.argv[4]]
with open(work + "/" + sys.argv[4] + ".ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
  tesseract "$work/$2.ppm" "$work/ocr-$2" --psm "$3" > /dev/null 2>&1 || { echo "tesseract failed on $2"; fail=1; }
}

# Run 1: floor 1 to its walk-off, floor 2, the side menu by the mouse, its settings, the back key.
cat > "$work/flows.json" <<'JSON'
{ "events": [
  { "after": "End of floor: the loading window is open with a tip", "frame": 12, "do": "screenshot", "file": "WORK/loading.png" },
  { "after": "Slide panel: released, window 33 settles open", "frame": 30, "do": "screenshot", "file": "WORK/side.png" },
  { "after": "Menus: now top 9 content 47 busy false", "frame": 240, "do": "screenshot", "file": "WORK/settings.png" },
  { "after": "Menus: now top 0 content 0", "since": "Menus: now top 9 content 47", "frame": 30, "do": "terminate" } ] }
JSON
sed -i "s|WORK|$work|g" "$work/flows.json"
window_run 1 drag -frames 100000 -scenario "$work/flows.json" -screenshot "$work/end.png" -console "menu watch" -console "fight" -console "enter 1" \
  -console "later 80 phase Fight" -console "later 150 floorend leave" -console "when ^End of floor: events 15 and 132 raised then phase Fight" \
  -console "when ^End of floor: events 15 and 132 raised then timescale custom 0.05"
# Every front window in turn: none while floor 1 starts, the loading window over the walk-off, none on floor 2,
# the side menu dragged in, window 9 with the settings over it, the side menu again after the back key.
got=$(grep -oE "^Menus: now top [0-9]+ content [0-9]+ busy (true|false)" "$work/out1" | tr '\n' '|')
want="Menus: now top 0 content 0 busy false|Menus: now top 0 content 0 busy false|Menus: now top 31 content 0 busy false|Menus: now top 0 content 0 busy false|Menus: now top 33 content 0 busy false|Menus: now top 0 content 0 busy false|Menus: now top 9 content 47 busy false|Menus: now top 0 content 0 busy false|"
[ "$got" = "$want" ] || { echo "run 1 fronts: $got"; echo "expected: $want"; fail=1; }
got=$(grep -oE '^(End of floor: (floor [0-9]+ is won; the walk-off begins|the loading window is open with a tip|entering floor [0-9]+ \([a-z_0-9]+\)|events 15 and 132 raised; floor [0-9]+ is in play)|Banner: "FLOOR [0-9]+"|Slide panel: (a drag from the left half at x [0-9]+ brings in window 33|released.*)|Side menu: settings)' "$work/out1" |
  sed -E 's/at x [0-9]+/at x N/' | tr '\n' '|')
want='Banner: "FLOOR 1"|End of floor: floor 1 is won; the walk-off begins|End of floor: the loading window is open with a tip|End of floor: entering floor 2 (floor_2)|Banner: "FLOOR 2"|End of floor: events 15 and 132 raised; floor 2 is in play|Slide panel: a drag from the left half at x N brings in window 33|Slide panel: released, window 33 settles open|Side menu: settings|'
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }
# The drag began on the left half, right of where the mouse went down (frame pixels: twice the window's).
sx=$(sed -n 's/^Slide panel: a drag from the left half at x \([0-9]*\) brings in window 33$/\1/p' "$work/out1")
read fx fy < "$work/DragFrom"
[ -n "$sx" ] && [ "$sx" -gt $((fx * 2)) ] && [ "$sx" -le $((SCREEN_W / 2)) ] || { echo "run 1: the drag began at x '$sx', not on the left half right of $((fx * 2))"; fail=1; }
for shot in loading side settings; do
  grep -q "orvan-player: the frame at refresh [0-9]* (${SCREEN_W}x${SCREEN_H}) written to $work/$shot.png" "$work/out1" ||
    { echo "run 1: no $shot frame"; fail=1; }
done
# The tip: the fifth (the saved index is 4) with the record's figures, highlighted; its longest word and the figure read.
tip=$(sed -n 's/^End of floor: the loading window is open with a tip "\(.*\)"$/\1/p' "$work/out1" | head -1)
want_tip=$(fifth_tip_with_record)
[ -n "$tip" ] && [ "$tip" = "$want_tip" ] || { echo "run 1: the tip '$tip' is not the fifth tip with its figures, '$want_tip'"; fail=1; }
read_rect "$work/loading.png" Tip 6
tr '\n' ' ' < "$work/ocr-Tip.txt" | grep -qF "Heroes level up as they fight. Highest floor: 1" || { echo "run 1: OCR of the loading window's tip:"; cat "$work/ocr-Tip.txt"; fail=1; }
# Window 33 settled open: its settings button's caption where the prefab puts the panel.
read_rect "$work/side.png" Side 11
grep -qF "SETTINGS" "$work/ocr-Side.txt" || { echo "run 1: OCR did not read SETTINGS on window 33:"; cat "$work/ocr-Side.txt"; fail=1; }
# Window 9 with the settings in front: its header and the first rows' labels.
read_rect "$work/settings.png" Panel 11
for text in settings.title settings.music settings.sound; do
  label=$(sed -n 's/^  "'"$text"'": "\(.*\)",$/\1/p' "$assets/Resources/Localization/en.json" | tr '[:lower:]' '[:upper:]')
  [ -n "$label" ] && grep -qF "$label" "$work/ocr-Panel.txt" || { echo "run 1: OCR did not read '$label' ($text) on window 9:"; cat "$work/ocr-Panel.txt"; fail=1; }
done

# Run 2: the save run 1 left (the walk-off saved it), at the player level floor 3 asks (2) and with coins for
# it (300, in every place the record keeps coins): the main screen's entry, its map button, floor 3 bought and entered.
decrypt > "$work/left.json" && [ -s "$work/left.json" ] || { echo "the save run 1 left does not read"; exit 1; }
"$python" - "$work/left.json" <<'PY' | put_save
import json, sys
from savecoins import set_coins
d = json.load(open(sys.argv[1]))
d["level"] = 2
set_coins(d, 300)
print(json.dumps(d))
PY
# Each frame shot once its window's opening is over; the run ends once floor 3 is in play.
cat > "$work/map.json" <<JSON
{ "events": [
  { "after": "Screen curtain: revealed at frame", "frame": 30, "do": "screenshot", "file": "$work/offer.png" },
  { "after": "Floor map: floor 1 open", "frame": 20, "do": "screenshot", "file": "$work/map.png" },
  { "after": "Floor map: the unlock of floor 3 ends", "frame": 10, "do": "screenshot", "file": "$work/bought.png" },
  { "after": "Floor map: floor 3 chosen", "frame": 60, "do": "screenshot", "file": "$work/entry.png" },
  { "after": "Main screen: floor 3 is in play", "frame": 30, "do": "terminate" } ] }
JSON
window_run 2 map -frames 100000 -scenario "$work/map.json"
# The view's top, as the map opens at its bottom; the drag's view comes to rest there.
top=$(sed -n 's/^Floor map: the view is at 0 of 0\.\.\([0-9]*\)$/\1/p' "$work/out2" | head -n 1)
[ -n "$top" ] && [ "$top" -gt 0 ] || { grep "Floor map: the view" "$work/out2"; echo "run 2: the map did not open at its bottom"; fail=1; }
got=$(grep -oE "^(Main screen: (offering floor [0-9]+ in window [0-9]+ with content [0-9]+|entering floor [0-9]+ \([a-z_0-9]+\)|floor [0-9]+ is in play)|Floor map: .*)" "$work/out2" |
  grep -v "the view is at" | tr '\n' '|')
want="Main screen: offering floor 2 in window 28 with content 12|Floor map: floor 1 open (cleared), floor 2 open, floor 3 for sale at 250; coins 300|\
Floor map: the view comes to rest at $top of 0..$top|Floor map: floor 3 (floor_3) unlocks: its face takes its colour back over 1 s|\
Floor map: floor 3 (floor_3) bought for 250 coins, 50 left|Floor map: floor 1 open (cleared), floor 2 open, floor 3 open; coins 50|\
Floor map: the unlock of floor 3 ends|Floor map: floor 3 chosen|Main screen: entering floor 3 (floor_3)|Main screen: floor 3 is in play|"
[ "$got" = "$want" ] || { echo "run 2: $got"; echo "expected: $want"; fail=1; }
for shot in offer map bought entry; do
  grep -q "orvan-player: the frame at refresh [0-9]* (${SCREEN_W}x${SCREEN_H}) written to $work/$shot.png" "$work/out2" ||
    { echo "run 2: no $shot frame"; fail=1; }
done
# The save holds floor 3 bought and exactly 50 coins in every place it keeps coins.
decrypt > "$work/save.json"
"$python" - "$work/save.json" <<'PY' || { echo "run 2: the save does not hold floor 3 bought for exactly 250 of 300 coins"; fail=1; }
import json, sys
from savecoins import coins
d = json.load(open(sys.argv[1]))
coins, bought = list(coins(d)), d.get("settings", {}).get("floor_3") is True
print("coins", coins, "floor 3 bought", bought)
sys.exit(0 if coins and all(c == 50 for c in coins) and bought else 1)
PY
# Floor 2's row and the counters as the map opens; floor 3's row after its unlock (open, its caption the
# play button's) and the coins left.
read_row() { # PNG RECT LABEL...
  _png=$1 _rect=$2; shift 2
  read_rect "$_png" "$_rect" 6
  for label in "$@"; do
    tr -d ' ' < "$work/ocr-$_rect.txt" | grep -qF "$(printf '%s' "$label" | tr -d ' ')" ||
      { echo "run 2: OCR did not read '$label' in $_rect:"; cat "$work/ocr-$_rect.txt"; fail=1; }
  done
}
read_row "$work/map.png" Level2 "FLOOR 2" "DEEP CRYPT" "PLAY"
read_row "$work/map.png" Level "LEVEL 2"
read_row "$work/map.png" Coins "COINS 300"
read_row "$work/bought.png" Level3 "FLOOR 3" "BONE HALL" "PLAY"
read_row "$work/bought.png" Coins "COINS 50"
exit $fail
