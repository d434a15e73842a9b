#!/bin/sh
# A locked chest's bonus offer through the real program, on a placed save
# holding a ready chest and a locked one, against the stand-in game server (the session must
# be synchronised for a video to count as ready). The scenario stands in for
# the ad mediation's native side and reports a video available; the HUD then
# shows badge 2 (it counts the ready chest), and a tap on it takes the locked
# chest first: the claim popup (window 10, content 19) offers it instead of
# opening it at once.
# Run 1: the popup's button asks for the bonus: window 24 opens, waits for the
# video and asks the video service for it; the video starts and is closed
# before its reward (the scenario's mediation messages): after the service's
# grace the one result is a failure, the bonus is not earned, every window
# closes and the chest stays locked and pending in the save, nothing paid.
# Run 4: the video is watched to its reward ("gems 5"), then closed, then a
# late second reward: one result reaches the popup and the bonus is granted.
# Run 2: the popup's close control declines: the chest opens as a ready one and
# its coins are paid and saved; no chest is left pending.
# Run 3, drawn: the offer on screen; the popup's item cell (a reward cell of the
# rewards' own pool) shows the locked chest's coins, read by tesseract off the
# frame where the prefabs put the cell, as is the window's title; both match their golden crops
# (ORVAN_RECORD_REWARD_GOLDENS=DIR records them).
# Run 5, drawn: the bonus asked for and no video reported: window 24 waits on top; its title read
# by tesseract, its panel's colour worked out from the sheet and the prefab, and its golden crop.
#   player_chest_bonus_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
# The screen the player runs at (screen_size.sh); every point and cut below is derived from it and the prefabs.
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
need_data_builder
need_cipher
need_python3
fresh_home
# The competitions are served: a refused exchange would drop the session's sync, and the video
# gate of a bonus asked for before the next sync would be closed.
start_game_server "$work/fixture.log" --seconds 250 --competitions
build_game_server_bundle
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
make_save_folder
place() {
  "$python" - "$template" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
save["rewards"] = [{"type": 6, "kind1Shares": [50]}, {"type": 7, "kind1Shares": [999]}]
print(json.dumps(save))
PY
}
# Window points (half the pixels, y from the top): the board's first badge, and window 10's button and close control.
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || exit 1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
from prefabanchors import anchors, child, inside
W, H = int(sys.argv[3]), int(sys.argv[4])
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
badge = json.load(open(assets + "/Resources/Ui/HudBadge.prefab.json"))
unit = H / 2208.0
board = inside(anchors(child(hud, "Content")), anchors(child(child(hud, "Content"), "Badges")))
size = next(c for c in badge["components"] if c["class"] == "RectTransform")["m_SizeDelta"][1]
popup = json.load(open(assets + "/Resources/Menus/Window10.prefab.json"))
panel = anchors(child(popup, "Panel"))
def middle(box):
    (x0, y0), (x1, y1) = box
    return ((x0 + x1) / 2 * W / 2, (1 - (y0 + y1) / 2) * H / 2)
with open(work + "/points", "w") as out:
    out.write("%.2f %.2f\n" % ((board[0][0] + board[1][0]) / 2 * W / 2, ((1 - board[1][1]) * H + size / 2 * unit) / 2))
    for name in ("Button", "Close"):
        out.write("%.2f %.2f\n" % middle(inside(panel, anchors(child(child(popup, "Panel"), name)))))
PY
{ read bx by; read px py; read qx qy; } < "$work/points"
# The bonus needs the session synced and the mediation started for the logged-in player, which a
# loaded server may answer late in frames. The mediation reports its video 96 frames after it
# starts (after the log-in); the taps, the end and the console's checks count from the board's
# line, asked for 200 frames into the fight or, where the video is reported after that, 100 frames
# after it (each chain's second wait sees only lines to come, so just one of the two runs it).
# On time the mediation starts near refresh 54 and the board's line comes in refresh 252: the
# steps fall where they did as fixed frames.
run_on_board() { # N, then the run's own options
  n=$1; shift
  run_on_placed_save "$n" $screen_args "$@" -console "enter 1" -console "later 80 phase Fight" -console "later 200 rewards" \
    -console "when ^Video: available true then when ^Rewards: the player holds then badges" \
    -console "when ^Rewards: the player holds then when ^Video: available true then later 100 badges"
}
board='"after": "^Badges: ", '
tap() { printf '{ %s"frame": %s, "do": "touchBegan", "id": %s, "x": %s, "y": %s }, { %s"frame": %s, "do": "touchEnded", "id": %s, "x": %s, "y": %s }' \
  "$board" "$1" "$2" "$3" "$4" "$board" "$(($1 + 2))" "$2" "$3" "$4"; }
ends_at() { printf '{ %s"frame": %s, "do": "terminate" }' "$board" "$1"; }
video='{ "after": "^Advertisements: initialising for ", "frame": 96, "do": "pluginMessage", "object": "AdMediationEvents", "method": "OnAvailabilityChanged", "text": "true" }'
coins() { decrypt | "$python" -c 'import json,sys; s=json.load(sys.stdin); print(int(s["currencies"]["Coins"]), " ".join(str(r.get("type")) for r in s.get("rewards", [])))'; }

# The mediation's messages once the popup asked for the video (its show comes 1 s later).
said() { printf '{ "after": "Reward popup: the video is ready; the operation is requested", "frame": %s, "do": "pluginMessage", "object": "AdMediationEvents", "method": "%s", "text": "%s" }' "$1" "$2" "$3"; }
closed_early="$(said 80 OnVideoStarted ''), $(said 120 OnVideoClosed '')"
watched="$(said 80 OnVideoStarted ''), $(said 120 OnVideoRewarded 'gems 5'), $(said 125 OnVideoClosed ''), $(said 160 OnVideoRewarded 'gems 5')"
for n in 1 2 4; do
  place
  before=$(coins)
  case $n in
    1) second="$(tap 168 2 "$px" "$py"), $closed_early" ;;
    4) second="$(tap 168 2 "$px" "$py"), $watched" ;;
    *) second="$(tap 168 2 "$qx" "$qy")" ;;
  esac
  printf '{ "events": [ %s, %s, %s, %s ] }\n' "$video" "$(tap 48 1 "$bx" "$by")" "$second" "$(ends_at 848)" > "$work/taps$n.json"
  run_on_board "$n" -batchmode -bundle "$work/bundle" -frames 6000 -scenario "$work/taps$n.json" -console "when ^Badges: then later 120 menu state" \
    -console "when ^Badges: then later 270 menu state" -console "when ^Badges: then later 800 menu state" -console "when ^Badges: then later 800 rewards"
  grep -E "^(Badges|Reward claim|Reward popup|Video|Menus: top|Rewards): " "$work/out$n"
  after=$(coins)
  echo "run $n: before $before, after $after"
  grep -F "Badges: kind" "$work/out$n" | head -1 | grep -qE "^Badges: kind 2 count 1" || { echo "run $n: no badge 2 for the locked chest"; fail=1; }
  grep -qF "Badges: the locked chest is offered with a bonus" "$work/out$n" || { echo "run $n: the chest was not offered with a bonus"; fail=1; }
  grep -qF "Reward claim: offered a reward of type 7" "$work/out$n" || { echo "run $n: no claim popup"; fail=1; }
  grep -qF "Menus: top 10 content 19 busy false" "$work/out$n" || { echo "run $n: window 10 did not show content 19"; fail=1; }
  if [ $n = 1 ]; then
    order=$(grep -E "^Reward claim: |^Reward popup: (the video|the operation|result|completed)|^Video: (started|closed|result|complete)|^Menus: top" "$work/out$n" | tr '\n' '|')
    case "$order" in
      *"Reward claim: the bonus is asked for (kind 2)|"*"Reward popup: the video is ready; the operation is requested (kind 2)|"*"Video: started|Video: closed|Video: complete success false amount -1 name The video was closed before its reward. callback yes|Reward popup: result "[0-9]*" success false|"*"Reward popup: completed, success false|Reward claim: no bonus; nothing is granted|"*"Menus: top 0 content 0 busy false|") ;;
      *) echo "run 1: the bonus path: $order"; fail=1 ;;
    esac
    grep -qF "Reward claim: the bonus is granted" "$work/out1" && { echo "run 1: a bonus granted that was not earned"; fail=1; }
    grep -qF "Badges: the chest flies" "$work/out1" && { echo "run 1: a chest flew"; fail=1; }
    # The fight's kills may pay coins and drop rewards beside it; the chest stays locked and pending.
    echo "$after" | awk '{ n = 0; for (i = 2; i <= NF; ++i) if ($i == 7) ++n; if (n != 1) exit 1 }' || { echo "run 1: the locked chest is not pending once ($after)"; fail=1; }
  elif [ $n = 4 ]; then
    results=$(grep -c "^Reward popup: result " "$work/out4")
    [ "$results" = 1 ] || { echo "run 4: $results results reached the popup"; fail=1; }
    grep -qxF "Reward popup: result 0 success true" "$work/out4" || { echo "run 4: the video's result is not a success"; fail=1; }
    grep -qxF "Video: complete success true amount 5 name gems callback no" "$work/out4" || { echo "run 4: the late reward reached someone"; fail=1; }
    grep -qF "Reward claim: the bonus is granted (+999)" "$work/out4" || { echo "run 4: the bonus was not granted"; fail=1; }
    echo "$before|$after" | awk -F'|' '{ split($1, b, " "); n = split($2, a, " "); if (a[1] + 0 < b[1] + 999) exit 1;
      for (i = 2; i <= n; ++i) if (a[i] == 7) exit 1 }' || { echo "run 4: the bonus was not paid and the chest taken off ($before; $after)"; fail=1; }
  else
    grep -qF "Reward claim: declined" "$work/out2" || { echo "run 2: not declined"; fail=1; }
    grep -qF "Badges: the chest flies from badge 2" "$work/out2" || { echo "run 2: the plain chest did not fly in"; fail=1; }
    grep -qF "Reward popup: " "$work/out2" && { echo "run 2: the bonus popup opened on a decline"; fail=1; }
    paid=$(grep -F "Badges: the chest flies from badge 2" "$work/out2" | head -1 | sed -E 's/.*icons: ([0-9.]+) to element 0.*/\1/')
    echo "$before|$after|$paid" | awk -F'|' '{ split($1, b, " "); n = split($2, a, " "); if (a[1] + 0 < b[1] + $3 || $3 + 0 <= 0) exit 1;
      for (i = 2; i <= n; ++i) if (a[i] == 7) exit 1 }' || { echo "run 2: the chest was not paid ($paid) and taken off ($before; $after)"; fail=1; }
  fi
done

# Run 3, drawn: the last refreshes draw the offer, tapped open as in run 1 and left open.
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr): the frame is not read"; exit $fail; }
place
printf '{ "events": [ %s, %s, %s ] }\n' "$video" "$(tap 48 1 "$bx" "$by")" "$(ends_at 308)" > "$work/taps3.json"
run_on_board 3 -bundle "$work/bundle" -frames 6000 -draw-last 10 -scenario "$work/taps3.json" -console "when ^Badges: then later 220 menu state" \
  -screenshot "$work/frame.png"
grep -qF "Menus: top 10 content 19 busy false" "$work/out3" || { echo "run 3: the offer is not on top at the end"; grep -E "^(Badges|Reward claim|Menus): " "$work/out3"; exit 1; }
grep -qF "Reward claim: offered a reward of type 7 (+999)" "$work/out3" || { echo "run 3: not the locked chest's +999 offered"; fail=1; }
grep -qF "orvan-player: last frame (${W}x${H}) written to $work/frame.png" "$work/out3" || { echo "run 3: no ${W}x${H} frame written"; exit 1; }
# The cell: the reward cell prefab's size (canvas units, the window's scaler matching the
# height) around the middle of window 10's item place; the title: the panel's header.
"$python" - "$assets" "$work" "$W" "$H" "$(dirname "$0")/golden" "${ORVAN_RECORD_REWARD_GOLDENS:-}" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
import pngframe
from prefabanchors import anchors, child, inside
popup = json.load(open(assets + "/Resources/Menus/Window10.prefab.json"))
cell = json.load(open(assets + "/Resources/Ui/Rewards/RewardCell.prefab.json"))
scaler = next(c for c in popup["components"] if c.get("script") == "OrvanEngine.UI.CanvasScaler")
unit = H / float(scaler["m_ReferenceResolution"][1])
size = next(c for c in cell["components"] if c["class"] == "RectTransform")["m_SizeDelta"]
panel = anchors(child(popup, "Panel"))
(i0, i1) = inside(panel, anchors(child(child(popup, "Panel"), "Item")))
cx, cy = (i0[0] + i1[0]) / 2 * W, (1 - (i0[1] + i1[1]) / 2) * H
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
def cut(x0, y0, x1, y1, name):
    x0, y0, x1, y1 = max(0, int(x0)), max(0, int(y0)), min(W, int(x1)), min(H, int(y1))
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
cut(cx - size[0] * unit / 2, cy - size[1] * unit / 2, cx + size[0] * unit / 2, cy + size[1] * unit / 2, "cell")
(t0, t1) = inside(panel, anchors(child(child(popup, "Panel"), "Header")))
cut(t0[0] * W, (1 - t1[1]) * H, t1[0] * W, (1 - t0[1]) * H, "title")
# The cell's icon is the chest's coin line: the middle of the icon's place is the coin sprite's
# colour from its sheet, drawn white-tinted and undimmed on the popup above the floor's dim.
(a0, a1) = anchors(child(cell, "Icon"))
ix = cx + ((a0[0] + a1[0]) / 2 - 0.5) * size[0] * unit
iy = cy - ((a0[1] + a1[1]) / 2 - 0.5) * size[1] * unit
sheet = json.load(open(assets + "/Resources/Sheets/Rewards.sheet.json"))
coin = [round(255 * v) for v in next(s for s in sheet["sprites"] if s["name"] == "coin")["colour"][:3]]
got = list(rows[int(iy)][int(ix) * bpp:int(ix) * bpp + 3])
bad = max(abs(g - c) for g, c in zip(got, coin)) > 6
if bad:
    print("run 3: the cell's icon at (%d, %d) is %s, not the coin's %s" % (ix, iy, got, coin))
# Beside the OCR of the amount and title and the icon's sheet colour: the cell and the header.
crops = {"cell": (int(cx - size[0] * unit / 2), int(H - cy - size[1] * unit / 2), int(size[0] * unit), int(size[1] * unit)),
         "header": (int(t0[0] * W), int(t0[1] * H), int((t1[0] - t0[0]) * W), int((t1[1] - t0[1]) * H))}
ok = pngframe.golden_crops(rows, H, bpp, crops, "chest-bonus", sys.argv[5], sys.argv[6])
sys.exit(1 if bad or not ok else 0)
PY
tesseract "$work/cell.ppm" "$work/cell" --psm 6 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
tesseract "$work/title.ppm" "$work/title" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF -- "+999" "$work/cell.txt" || { echo "run 3: OCR did not read '+999' on the offered chest's cell:"; cat "$work/cell.txt"; fail=1; }
grep -qF "LOCKED CHEST" "$work/title.txt" || { echo "run 3: OCR did not read the title:"; cat "$work/title.txt"; fail=1; }

# Run 5, drawn: the bonus asked for as in run 1, and the video never reported: window 24 on top
# (window 10 closed before it), its panel waiting for the answer with its status cleared. Its title
# is read by tesseract; the panel's colour is worked out by hand (the panel sprite's sheet colour
# under the prefab's tint, opaque once faded in); the panel below its title matches its golden crop.
place
printf '{ "events": [ %s, %s, %s, %s ] }\n' "$video" "$(tap 48 1 "$bx" "$by")" "$(tap 168 2 "$px" "$py")" "$(ends_at 548)" > "$work/taps5.json"
run_on_board 5 -bundle "$work/bundle" -frames 6000 -draw-last 10 -scenario "$work/taps5.json" -screenshot "$work/frame5.png"
grep -qF "Reward popup: the video is ready; the operation is requested (kind 2)" "$work/out5" || { echo "run 5: the bonus was not asked for"; grep -E "^(Reward|Menus): " "$work/out5"; exit 1; }
# The window's opening lasts until the operation answers, so the manager reports it as opening.
grep -qxF "Menus: all closed, opening 24" "$work/out5" || { echo "run 5: window 24 is not on top at the end"; grep -E "^(Reward|Menus): " "$work/out5"; exit 1; }
grep -qF "orvan-player: last frame (${W}x${H}) written to $work/frame5.png" "$work/out5" || { echo "run 5: no ${W}x${H} frame written"; exit 1; }
"$python" - "$assets" "$work" "$W" "$H" "$(dirname "$0")/golden" "${ORVAN_RECORD_REWARD_GOLDENS:-}" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
import pngframe
from prefabanchors import anchors, child, inside
window = json.load(open(assets + "/Resources/Menus/Window24.prefab.json"))
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
content = child(window, "Content")
panel = anchors(child(content, "PanelA"))
def image(node):
    return next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Image")
def frame(name):
    w, h, bpp, rows = pngframe.read_rows(work + "/" + name, (W, H))
    return bpp, rows
def at(bpp, rows, x, y):
    # x, y in 0..1 from the bottom left.
    r = H - 1 - int(y * H)
    return tuple(rows[r][int(x * W) * bpp:int(x * W) * bpp + 3])
def near(a, b, tol=3):
    return max(abs(p - q) for p, q in zip(a, b)) <= tol
failures = []
bpp, rows = frame("frame5.png")
# The panel between its status and its title: the sprite's colour times the tint.
(p0, p1) = panel
img = image(child(content, "PanelA"))
sprite = sheet[img["m_Sprite"].split("/")[-1]]
want = tuple(round(255 * sprite[k] * img["m_Color"][c]) for k, c in enumerate("rgb"))
got = at(bpp, rows, (p0[0] + p1[0]) / 2, p0[1] + 0.66 * (p1[1] - p0[1]))
print("run 5: the panel is %s, worked out %s" % (got, want))
if not near(got, want):
    failures.append("the panel is %s, not %s" % (got, want))
def cut(box, name):
    (a0, a1) = box
    x0, x1 = int(a0[0] * W), int(a1[0] * W)
    y0, y1 = int((1 - a1[1]) * H), int((1 - a0[1]) * H)
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for yy in range(y0, y1):
            for xx in range(x0, x1):
                p = rows[yy][xx * bpp:xx * bpp + 3]
                # White text as black ink on white for tesseract.
                out.write(b"\0\0\0" if min(p) > 170 else b"\xff\xff\xff")
cut(inside(panel, anchors(child(child(content, "PanelA"), "Title"))), "popup-title")
# The golden crop is the panel below its title: the title's glyphs move with the shared glyph atlas
# (other texts change it), and tesseract reads the title above. Its lowest row is left out: the
# panel's edge falls inside it, so it holds the scene behind, which moves with the fight.
title = inside(panel, anchors(child(child(content, "PanelA"), "Title")))
crops = {"panel": (int(p0[0] * W), int(p0[1] * H) + 1, int((p1[0] - p0[0]) * W), int((title[0][1] - p0[1]) * H) - 1)}
ok = pngframe.golden_crops(rows, H, bpp, crops, "reward-popup", sys.argv[5], sys.argv[6])
for f in failures:
    print("run 5: " + f)
sys.exit(0 if ok and not failures else 1)
PY
tesseract "$work/popup-title.ppm" "$work/popup-title" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qiF "bonus reward" "$work/popup-title.txt" || { echo "run 5: OCR did not read window 24's title:"; cat "$work/popup-title.txt"; fail=1; }
exit $fail
