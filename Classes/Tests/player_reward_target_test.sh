#!/bin/sh
# A chest dropped in a fight flies to its badge on the HUD's board, through the real program, on a
# placed save of the template record moved to floor index 0 with an empty board. The console's
# "box treasure" drops a listed chest (type 7) at the hero: its flight's target makes the board's
# chest badge (kind 1) before the chest rises, and the icon flies to 60 canvas units below that
# badge's top edge: the screen point worked out from the HUD prefab's board anchors, its canvas
# scaler and the board's column (one badge every 280 units from the top) must be the flight's end
# within a pixel, and the landing names the same point the rise announced. The drawn runs end
# before the drop and after the landing: the badge is drawn at the landing point only after, in
# its icon's own colour.
#   player_reward_target_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
sample_case cipher
. "$(dirname "$0")/checker_python.sh"
template="$assets/Resources/Config/PlayerTemplate.json"
run() {
  n=$1; shift
  ORVAN_RANDOM_SEED=7 timeout 280 "$player" -bundle "$work/bundle" "$@" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -40 "$work/out$n"; echo "run $n: exit status $status"; fail=1; }
}
place() {
  sed -e 's/"floorIndex": -1,/"floorIndex": 0,/' "$template" | put_save
}
run 0 -batchmode -frames 30
find_save_folder
# The drop at refresh 150 of the fight, the board's line once the flight has landed.
place
run 1 -batchmode -frames 400 -console "fight" -console "enter 1" -console "later 150 box treasure" -console "later 300 badges"
# The same, drawn: a refresh before the drop, and the tenth after the landing.
place
printf '{ "events": [ { "after": "Console: later 150 box treasure", "frame": 120, "do": "screenshot", "file": "%s" }, { "after": "HUD: a reward of type 7 arrived", "frame": 10, "do": "terminate" } ] }\n' \
  "$work/before.png" > "$work/landing.json"
run 2 $screen_args -frames 400 -draw-last 10 -scenario "$work/landing.json" -screenshot "$work/after.png" \
  -console "fight" -console "enter 1" -console "later 150 box treasure"
[ "$fail" -eq 0 ] || exit 1
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import json, os, re, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
failures = []
num = r"(-?[0-9.]+)"
for n in (1, 2):
    lines = open(work + "/out%d" % n).read().splitlines()
    def only(pattern, what):
        found = [m for m in (re.match(pattern, l) for l in lines) if m]
        if len(found) != 1:
            failures.append("run %d: %d lines of %s" % (n, len(found), what))
            return None
        return found[0]
    steps = [
        only(r"Reward target: the badge of kind 1 is made for the flight of a type 7 reward$", "the badge made for the chest"),
        only(r"Reward indicator: the chest icon of a type 7 reward rises at \(.*\) and flies to the reward panel at (\(.*\))$", "the chest's rise"),
        only(r"Reward indicator: the chest icon leaves the scene at \(%s, %s\) for \(%s, %s\)$" % (num, num, num, num), "the chest's flight"),
        only(r"Reward indicator: the chest icon of the type 7 reward landed at the reward panel at (\(.*\))$", "the chest's landing"),
        only(r"HUD: a reward of type 7 arrived at the reward panel, arrival \d+$", "the HUD's arrival"),
    ]
    if None in steps:
        continue
    # In this order: the badge is made before the chest rises, and the HUD hears of the arrival at the
    # landing's pop, before the icon's landing ends.
    at = [lines.index(m.string) for m in steps]
    if not at[0] < at[1] < at[2] < at[4] < at[3]:
        failures.append("run %d: the badge, rise, flight, arrival and landing lines come at lines %s" % (n, [at[0], at[1], at[2], at[4], at[3]]))
    rise, leave, landed = steps[1], steps[2], steps[3]
    if landed.group(1) != rise.group(1):
        failures.append("run %d: the chest landed at %s, not at %s that its rise announced" % (n, landed.group(1), rise.group(1)))
    if n == 1:
        # The console's "badges": the board's badges in their column order.
        boards = [l for l in lines if re.match(r"Badges: kind \d+ count \d+", l)]
        kinds = re.findall(r"kind (\d+) count (\d+)", boards[-1]) if boards else []
        if ("1", "1") not in kinds:
            failures.append("run 1: the board %s holds no chest badge of count 1" % kinds)
        else:
            place = kinds.index(("1", "1"))
    if n == 2:
        target = (float(leave.group(3)), float(leave.group(4)))
if failures or "target" not in dir() or "place" not in dir():
    for f in failures:
        print(f)
    sys.exit(1)
# The badge's top edge: the board's column hangs from the top of its container (Content/Badges,
# inside the HUD's full-screen Content), centred across it, one badge every 280 canvas units; the
# canvas scaler matches the height of its reference resolution. The flight ends 60 units below it.
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
scaler = next(c for c in hud["components"] if c.get("script") == "OrvanEngine.UI.CanvasScaler")
assert scaler["m_MatchWidthOrHeight"] == 1 and scaler["m_UiScaleMode"] == 1
scale = H / float(scaler["m_ReferenceResolution"][1])
content = next(c for c in hud["children"] if c.get("m_Name") == "Content")
badges = next(c for c in content["children"] if c.get("m_Name") == "Badges")
rect = next(c for c in badges["components"] if c["class"] == "RectTransform")
lo, hi = rect["m_AnchorMin"], rect["m_AnchorMax"]
worked = ((lo[0] + hi[0]) / 2 * W, hi[1] * H - (280 * place + 60) * scale)
print("run 2: the chest flies to (%.1f, %.1f); the layout puts badge %d's point at (%.1f, %.1f)" % (target + (place,) + worked))
if max(abs(a - b) for a, b in zip(target, worked)) > 1.0:
    print("the flight's end (%.1f, %.1f) is not the badge's point (%.1f, %.1f) worked out from the layout" % (target + worked))
    sys.exit(1)
# The badge's icon (a flat sprite of the rewards sheet, white tint) is what the landing point shows
# after the landing, and not before the drop.
sheet = json.load(open(assets + "/Resources/Sheets/Rewards.sheet.json"))
chest = next(s for s in sheet["sprites"] if s["name"] == "chest")
colour = tuple(round(c * 255) for c in chest["colour"][:3])
def pixel(path, x, y):
    width, height, bpp, rows = pngframe.read_rows(path, (W, H))
    r = rows[H - 1 - int(round(y))]
    i = int(round(x)) * bpp
    return tuple(r[i:i + 3])
x, y = target
after = [pixel(work + "/after.png", x + dx, y + dy) for dx in (-3, 0, 3) for dy in (-3, 0, 3)]
before = pixel(work + "/before.png", x, y)
close = lambda p: max(abs(a - b) for a, b in zip(p, colour)) <= 3
print("the chest's colour %s; after the landing %s, before the drop %s" % (colour, after[4], before))
if not all(close(p) for p in after):
    failures.append("after the landing the points around (%.1f, %.1f) show %s, not the chest's %s" % (x, y, after, colour))
if close(before):
    failures.append("the chest's colour was at the landing point before the drop")
if not (0 < x < W and 0 < y < H):
    failures.append("the landing point (%.1f, %.1f) is off the screen" % (x, y))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
exit $fail
