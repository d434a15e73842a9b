#!/bin/sh
# The main screens' whole way in a window under Xvfb, the mouse and the keys going through the X
# server, SDL and the shell as a person's do, on a placed save whose player has won floor 1 before:
#   run 1: floor 1 fought from the console lines and ended by the walk-off ("floorend leave"): the
#     loading window (31) on top with the flow's tip (tesseract reads it where the prefab puts it), floor 2
#     entered behind it, events 15 and 132 and floor 2's banner; then xdotool drags the mouse to the right
#     over the left half of the play field (window 33 comes in and settles open), clicks its settings
#     button (window 9 with content 47, its header read by tesseract) and presses Escape, the back key,
#     which closes window 9 and leaves window 33 in front. "menu watch" logs every change of the front
#     window, so the whole order of the fronts is checked, not a sample of it;
#   run 2: the save run 1 left, no console line: the main screen offers floor 2 (window 28 with content 12),
#     a click on its map button opens the floor map (window 19) with floor 2 open and floor 3 locked (it
#     asks player level 2, the save's player is level 1), the coins the save holds; tesseract reads floor 2's row.
# On the fixed step with -draw-last only the refreshes before each screenshot and the run's end are drawn
# (the frames in between run the whole loop but the cameras and the present), and the mouse waits for the
# log's lines, not for a frame number. Those frames run as fast as the machine goes, so once floor 2 is in
# play its time runs at a twentieth ("timescale custom 0.05"): its fight outlasts the mouse's steps on any
# machine. Escape is held for 0.3 s, as a finger does: the back key counts on its release in a later frame.
#   player_floor_flows_window_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
command -v xvfb-run > /dev/null 2>&1 || { echo "xvfb-run is not installed"; exit 77; }
command -v xdotool > /dev/null 2>&1 || { echo "xdotool is not installed"; exit 77; }
sample_case cipher tesseract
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
import os, json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
def centre(r):
    return [(r[0][k] + r[1][k]) / 2 for k in range(2)]
def point(f):
    return "%d %d" % (round(f[0] * W / 2), round((1 - f[1]) * H / 2))
def pixels(r):
    return [int(r[0][0] * W), int(r[1][0] * W), int((1 - r[1][1]) * H), int((1 - r[0][1]) * H)]
lines, rects = {}, {}
# The drag: over the play field from a quarter of the width to 45 %, the left half.
lines["DragFrom"], lines["DragTo"] = point([0.25, 0.5]), point([0.45, 0.5])
side = child(json.load(open(assets + "/Resources/Menus/Window33.prefab.json")), "Panel")
lines["Settings"] = point(centre(inside(anchors(side), anchors(child(side, "Settings")))))
wpanel = child(json.load(open(assets + "/Resources/Menus/Window9.prefab.json")), "Panel")
rects["Panel"] = pixels(anchors(wpanel))
# The loading window's tip, down its prefab's tree.
def find(node, name):
    if node.get("m_Name") == name:
        return [node]
    for c in node.get("children", []):
        got = find(c, name)
        if got:
            return [node] + got
    return None
path = find(json.load(open(assets + "/Resources/Menus/Window31.prefab.json")), "Tip")
assert path, "window 31 has no Tip"
tip = ([0.0, 0.0], [1.0, 1.0])
for node in path[1:]:
    tip = inside(tip, anchors(node))
rects["Tip"] = pixels(tip)
# The entry's map button, and floor 2's row of the map at its bottom (where it opens with floor 1 won).
epanel = child(json.load(open(assets + "/Resources/Menus/Window28.prefab.json")), "Panel")
entry = json.load(open(assets + "/Resources/Menus/Content12.prefab.json"))
lines["Map"] = point(centre(inside(inside(anchors(epanel), anchors(child(epanel, "Content"))), anchors(child(entry, "Map")))))
mpanel = child(json.load(open(assets + "/Resources/Menus/Window19.prefab.json")), "Panel")
viewport = inside(anchors(mpanel), anchors(child(mpanel, "Content")))
map_node = child(child(mpanel, "Content"), "Map")
section = child(map_node, "Section2")
rects["Level2"] = pixels(inside(inside(inside(viewport, anchors(map_node)), anchors(section)), anchors(child(section, "Slot"))))
for name, value in lines.items():
    open(work + "/" + name, "w").write(value + "\n")
json.dump(rects, open(work + "/rects.json", "w"))
PY

# Inside xvfb-run: $1 player, $2 output, $3 the mouse's and keys' steps (drag or map), the rest the player's options.
cat > "$work/drive.sh" <<'SH'
player=$1 out=$2 steps=$3 work=$4
shift 4
"$player" "$@" > "$out" 2>&1 &
pid=$!
# wait_for N PATTERN: until the player has written N lines matching PATTERN (at most about 150 s), or it has ended.
wait_for() {
  i=0
  while [ "$(grep -cE -- "$2" "$out")" -lt "$1" ]; do
    kill -0 "$pid" 2> /dev/null || { echo "the player ended before \"$2\" (line $1)"; return 1; }
    i=$((i + 1))
    [ "$i" -le 1500 ] || { echo "no \"$2\" (line $1)"; return 1; }
    sleep 0.1
  done
}
at() { cat "$work/$1"; }
ok=0
window=$(timeout 100 xdotool search --sync --onlyvisible --name '^Orvan$' | head -n 1)
[ -n "$window" ] || { echo "no window named Orvan"; ok=1; }
if [ "$ok" -eq 0 ] && [ "$steps" = drag ]; then
  # Floor 2 in play and its banner gone: the field is free.
  wait_for 1 "^End of floor: events 15 and 132 raised; floor 2 is in play" && wait_for 2 "^Banner: hidden at frame" && wait_for 2 "^HUD: shown at frame" || ok=1
  if [ "$ok" -eq 0 ]; then
    read fx fy < "$work/DragFrom"; read tx ty < "$work/DragTo"
    xdotool mousemove --window "$window" "$fx" "$fy" mousedown 1 || ok=1
    for k in 1 2 3 4 5 6 7 8 9 10; do
      sleep 0.05
      xdotool mousemove --window "$window" $((fx + (tx - fx) * k / 10)) "$fy" || ok=1
    done
    sleep 0.05
    xdotool mouseup 1 || ok=1
  fi
  # Settled open and idle: its settings button; window 9 idle in front: the back key.
  [ "$ok" -eq 0 ] && wait_for 1 "^Menus: now top 33 content 0 busy false" && sleep 0.2 && xdotool mousemove --window "$window" $(at Settings) click 1 &&
    wait_for 1 "^Menus: now top 9 content 47 busy false" && wait_for 1 "written to $work/settings.png" && xdotool windowfocus --sync "$window" keydown Escape sleep 0.3 keyup Escape || ok=1
elif [ "$ok" -eq 0 ]; then
  # The entry offered and revealed (its window's opening is over by then): its map button.
  wait_for 1 "^Main screen: offering floor 2 in window 28 with content 12" && wait_for 1 "^Screen curtain: revealed at frame" && sleep 0.5 &&
    xdotool mousemove --window "$window" $(at Map) click 1 || ok=1
fi
# The scenario ends the run a few refreshes after its last step's line.
i=0
while kill -0 "$pid" 2> /dev/null && [ "$i" -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
kill -TERM "$pid" 2> /dev/null
wait "$pid"
status=$?
[ "$ok" -eq 0 ] || exit 1
exit "$status"
SH
window_run() { # N STEPS PLAYER-OPTIONS...
  n=$1 steps=$2
  shift 2
  timeout 280 xvfb-run -a -s "-screen 0 $((SCREEN_W + 160))x$((SCREEN_H + 64))x24" \
    sh "$work/drive.sh" "$player" "$work/out$n" "$steps" "$work" -bundle "$work/bundle" $screen_args -window -fixed-step -draw-last 10 "$@" \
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
  { "after": "Menus: now top 9 content 47 busy false", "frame": 240, "do": "screenshot", "file": "WORK/settings.png" },
  { "after": "Menus: now top 0 content 0", "since": "Menus: now top 9 content 47", "frame": 30, "do": "terminate" } ] }
JSON
sed -i "s|WORK|$work|" "$work/flows.json"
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
for shot in loading settings; do
  grep -q "orvan-player: the frame at refresh [0-9]* (${SCREEN_W}x${SCREEN_H}) written to $work/$shot.png" "$work/out1" ||
    { echo "run 1: no $shot frame"; fail=1; }
done
# The tip: the fifth (the saved index is 4) with the record's figures, highlighted; its longest word and the figure read.
tip=$(sed -n 's/^End of floor: the loading window is open with a tip "\(.*\)"$/\1/p' "$work/out1" | head -1)
want_tip=$("$python" - "$assets" <<'PY'
import json, sys
texts = json.load(open(sys.argv[1] + "/Resources/Localization/en.json", encoding="utf-8"))
hl = lambda t: "<color=#FDEDBA>" + t + "</color>"
print(texts["tip.5"].replace("{2}", hl(texts["record.label.2"])).replace("{3}", hl("1")))
PY
)
[ -n "$tip" ] && [ "$tip" = "$want_tip" ] || { echo "run 1: the tip '$tip' is not the fifth tip with its figures, '$want_tip'"; fail=1; }
read_rect "$work/loading.png" Tip 6
tr '\n' ' ' < "$work/ocr-Tip.txt" | grep -qF "Heroes level up as they fight. Highest floor: 1" || { echo "run 1: OCR of the loading window's tip:"; cat "$work/ocr-Tip.txt"; fail=1; }
# Window 9 with the settings in front: its header and the first rows' labels.
read_rect "$work/settings.png" Panel 11
for text in settings.title settings.music settings.sound; do
  label=$(sed -n 's/^  "'"$text"'": "\(.*\)",$/\1/p' "$assets/Resources/Localization/en.json" | tr '[:lower:]' '[:upper:]')
  [ -n "$label" ] && grep -qF "$label" "$work/ocr-Panel.txt" || { echo "run 1: OCR did not read '$label' ($text) on window 9:"; cat "$work/ocr-Panel.txt"; fail=1; }
done

# Run 2: the save run 1 left (the walk-off saved it), the main screen's entry, its map button.
coins=$(decrypt | "$python" -c 'import json, sys; print(int(json.load(sys.stdin)["currencies"]["Coins"]))') || { echo "the save run 1 left does not read"; exit 1; }
cat > "$work/map.json" <<JSON
{ "events": [
  { "after": "Floor map: floor 1 open", "frame": 20, "do": "screenshot", "file": "$work/map.png" },
  { "after": "Floor map: floor 1 open", "frame": 30, "do": "terminate" } ] }
JSON
window_run 2 map -frames 100000 -scenario "$work/map.json"
got=$(grep -oE "^(Main screen: offering floor [0-9]+ in window [0-9]+ with content [0-9]+|Floor map: floor 1 open.*)" "$work/out2" | tr '\n' '|')
want="Main screen: offering floor 2 in window 28 with content 12|Floor map: floor 1 open (cleared), floor 2 open, floor 3 needs level 2; coins $coins|"
[ "$got" = "$want" ] || { echo "run 2: $got"; echo "expected: $want"; fail=1; }
read_rect "$work/map.png" Level2 6
for label in "FLOOR 2" "DEEP CRYPT" "PLAY"; do
  tr -d ' ' < "$work/ocr-Level2.txt" | grep -qF "$(printf '%s' "$label" | tr -d ' ')" || { echo "run 2: OCR did not read '$label' in floor 2's row:"; cat "$work/ocr-Level2.txt"; fail=1; }
done
exit $fail
