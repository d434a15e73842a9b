#!/bin/sh
# The HUD's buff row through the real program, on a placed save fighting floor 1,
# portrait. The console puts buffs on the hero in the fight: a stacking 8 s "swift"
# twice and a 3 s "rage":
#   - the HUD shows one icon for the two swift stacks (slot 0, caption "x2") and one
#     for the rage (slot 1); the rage goes when it runs out, the first swift stack's
#     end keeps the icon for the other, and the last one takes it away;
#   - in a frame written 150 frames after the first swift showed, each icon's middle
#     above its clock is its sprite's colour (sheet x tint) and below it the clock's
#     colour over it (source-alpha blending), the clock's height the share of the
#     buff's time gone, where the prefabs' anchors put the slots;
#   - the row shows from the fight's phase on; the floor moving on to its Finish phase
#     hides it (event 7) while the swift buff still runs;
#   - the same in a window under Xvfb (-window): the same lines.
# Points come from the anchors and the frame size the player logs.
#   player_hud_buffs_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
place() { put_save < "$template"; }
make_save_folder
lines() { grep '^HUD: buff icon ' "$1" | sed 's/, at frame [0-9]*$//'; }

# The headless runs draw only their last 10 refreshes: run 2's frame is its last.
place
run_on_placed_save 1 -bundle "$work/bundle" $screen_args -frames 1000 -draw-last 10 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 200 buff 8 swift stacks" -console "later 230 buff 8 swift stacks" -console "later 260 buff 3 rage"
want='HUD: buff icon "swift" shown in slot 0
HUD: buff icon "swift" caption "x2"
HUD: buff icon "rage" shown in slot 1
HUD: buff icon "rage" gone
HUD: buff icon "swift" kept for its other stacks
HUD: buff icon "swift" gone'
[ "$(lines "$work/out1")" = "$want" ] || { grep '^HUD: buff icon \|^Buff: ' "$work/out1"; echo "run 1: the buff row's lines differ"; fail=1; }
shown=$(sed -n 's/^HUD: buff icon "swift" shown in slot 0, at frame \([0-9]*\)$/\1/p' "$work/out1")
rage=$(sed -n 's/^HUD: buff icon "rage" shown in slot 1, at frame \([0-9]*\)$/\1/p' "$work/out1")
[ -n "$shown" ] && [ -n "$rage" ] || { echo "run 1: no icons shown"; exit 1; }
# The fight stays in phase Fight meanwhile: its buffs count every frame.
grep -q '^Buff: phase ' "$work/out1" && { grep '^Buff: phase ' "$work/out1"; echo "run 1: the phase changed while the buffs ran"; fail=1; }

shot=$((shown + 150))
place
run_on_placed_save 2 -bundle "$work/bundle" $screen_args -frames "$shot" -draw-last 10 -screenshot "$work/buffs.png" -console "fight" -console "enter 1" \
  -console "later 80 phase Fight" -console "later 200 buff 8 swift stacks" -console "later 230 buff 8 swift stacks" -console "later 260 buff 3 rage"
grep -q "^HUD: buff icon \"swift\" shown in slot 0, at frame $shown$" "$work/out2" || { echo "run 2 did not replay run 1"; fail=1; }
size=$(sed -n 's/^orvan-player: last frame (\([0-9]*x[0-9]*\)) written to .*/\1/p' "$work/out2")
[ -n "$size" ] || { echo "run 2: no frame written"; exit 1; }
drawn=$(sed -n 's/^orvan-player: \([0-9]*\) frames run;.*/\1/p' "$work/out2")

"$python" - "$assets" "$work" "$size" "$shown" "$rage" "$drawn" "$(dirname "$0")" <<'PY' || fail=1
import json, sys
assets, work, size = sys.argv[1], sys.argv[2], sys.argv[3]
shown, rage, drawn = int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
sys.path.insert(0, sys.argv[7])
import pngframe
from prefabanchors import anchors, child, inside
W, H = (int(v) for v in size.split("x"))
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
cell = json.load(open(assets + "/Resources/Ui/HudBuffIcon.prefab.json"))
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/HudSheet.sheet.json"))["sprites"]}
content = child(hud, "Content")
row = inside(anchors(content), anchors(child(content, "Buffs")))
slots = 8
image = lambda n: next(c for c in n["components"] if c.get("script") == "OrvanEngine.UI.Image")
clock = image(child(cell, "Clock"))
tint = lambda i: [i["m_Color"][k] for k in "rgba"]
w, h, bpp, rows = pngframe.read_rows(work + "/buffs.png", (W, H))
ok = True
# The buffs count the fight's frames at 60 a second; the frame is drawn after its update.
for slot, sprite, frame, seconds in ((0, "swift", shown, 8.0), (1, "rage", rage, 3.0)):
    box = ([row[0][0] + (row[1][0] - row[0][0]) * slot / slots, row[0][1]], [row[0][0] + (row[1][0] - row[0][0]) * (slot + 1) / slots, row[1][1]])
    icon = inside(box, anchors(child(cell, "Icon")))
    gone = (drawn - frame) / 60.0 / seconds
    base = [sheet[sprite]["colour"][k] * 1.0 for k in range(3)]
    c = tint(clock)
    over = [sheet["counter"]["colour"][k] * c[k] * c[3] + base[k] * (1 - c[3]) for k in range(3)]
    # Left of the caption, at the middle of the clock's part and of the rest.
    x = int((icon[0][0] + (icon[1][0] - icon[0][0]) * 0.15) * W)
    for name, share, want in (("clock", gone / 2, over), ("icon", (1 + gone) / 2, base)):
        y = int((1 - (icon[0][1] + (icon[1][1] - icon[0][1]) * share)) * H)
        want = [round(255 * v) for v in want]
        for yy in (y - 1, y, y + 1):
            got = list(rows[yy][x * bpp:x * bpp + 3])
            if any(abs(g - e) > 4 for g, e in zip(got, want)):
                print("slot %d (%s, %.2f gone): the %s at %d %d is %s, not %s" % (slot, sprite, gone, name, x, yy, got, want))
                ok = False
sys.exit(0 if ok else 1)
PY

# The row shows from the fight's phase on (event 7 towards Fight) and no phase change hid it during the buffs.
rows() { grep '^HUD: buff row ' "$1" | sed 's/, at frame [0-9]*$//' | tr '\n' '|'; }
case "$(rows "$work/out1")" in
  *"HUD: buff row shown for phase Fight|") ;;
  *) echo "run 1: the buff row's lines: $(rows "$work/out1")"; fail=1 ;;
esac
# Run 4: the floor moving on to its Finish phase hides the row while the swift buff still runs; its icon stays in the row.
place
run_on_placed_save 4 -bundle "$work/bundle" $screen_args -frames 600 -draw-last 10 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 200 buff 8 swift stacks" -console "later 300 phase Finish"
case "$(rows "$work/out4")" in
  *"HUD: buff row shown for phase Fight|HUD: buff row hidden for phase Finish|") ;;
  *) echo "run 4: the buff row's lines: $(rows "$work/out4")"; fail=1 ;;
esac
hidden=$(sed -n 's/^HUD: buff row hidden for phase Finish, at frame \([0-9]*\)$/\1/p' "$work/out4")
swift=$(sed -n 's/^HUD: buff icon "swift" shown in slot 0, at frame \([0-9]*\)$/\1/p' "$work/out4")
[ -n "$hidden" ] && [ -n "$swift" ] && [ "$hidden" -gt "$swift" ] || { echo "run 4: the row was not hidden after the icon showed ($swift, $hidden)"; fail=1; }
grep -q '^HUD: buff icon "swift" gone' "$work/out4" && { echo "run 4: the icon left with the row"; fail=1; }

# Run 3: the same in a window under Xvfb (half the screen: no pixel is read): the same lines.
if command -v xvfb-run > /dev/null 2>&1; then
  place
  timeout 280 xvfb-run -a "$player" -bundle "$work/bundle" $half_screen_args -window -fixed-step -frames 1000 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
    -console "later 200 buff 8 swift stacks" -console "later 230 buff 8 swift stacks" -console "later 260 buff 3 rage" > "$work/out3" 2>&1 ||
    { tail -40 "$work/out3"; echo "run 3 failed"; exit 1; }
  check_run_errors 3
  check_in_window 3
  [ "$(lines "$work/out3")" = "$want" ] || { lines "$work/out3"; echo "run 3: the window's buff lines differ"; fail=1; }
else
  echo "no xvfb-run: the windowed run is left out"
fi
exit $fail
