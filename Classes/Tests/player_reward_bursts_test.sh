#!/bin/sh
# The reward burst through the real program, drawn where each reveal is, on two placed saves:
#   - a pending character pack of three parts (wisp 1, wolf 10, wisp 2) with the wolf at the top
#     level: "claim all" grants it and opens window 26 on its chest. A tap opens it: a burst where
#     the reward stands; the parts spread and the wolf's part, paid in coins, bursts on its cell (the
#     left slot, the pack's second part); a tap more ends the wait and the chest bursts where it stood.
#   - a pending card offer: "claim cards" deals it, and a tap on the left card picks it: a burst on it.
# Each burst's logged screen point is where the prefabs put it, worked out here by hand: window 26's
# anchors, the presenter's and the chest's anchors, the slots' places as the spreads set them (the
# pack's left slot at (-320, -50), the left card at (-380, -50)), in canvas units through the scaler's
# match of the height. A frame drawn 3 frames after each burst, from the sample data and from a copy
# whose burst images are clear, differs only inside the burst's box (Ui/RewardBurst's size in those
# units) about that point, in enough pixels, and there the burst's warm colours were added: red and
# green gain more than blue.
#   player_reward_bursts_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$here/checker_python.sh"
sample_case cipher python3
# Seeded: both bundles' runs deal the same cards and draw the same frames but for the burst.
ORVAN_RANDOM_SEED=7; export ORVAN_RANDOM_SEED
# The copy whose burst draws nothing: every image of the prefab clear.
cp -r "$assets" "$work/clear" || exit 2
"$python" - "$work/clear/Resources/Ui/RewardBurst.prefab.json" <<'PY' || exit 2
import json, sys
prefab = json.load(open(sys.argv[1]))
for child in prefab["children"]:
    for c in child["components"]:
        if c.get("script") == "OrvanEngine.UI.Image":
            c["m_Color"]["a"] = 0
json.dump(prefab, open(sys.argv[1], "w"), indent=1)
PY
"$databuild" --assets "$work/clear" --out "$work/clear-bundle" > "$work/clear.log" 2>&1 || { cat "$work/clear.log"; echo "the data builder failed"; exit 1; }
make_save_folder
place() {
  "$python" - "$assets/Resources/Config/PlayerTemplate.json" "$1" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
if sys.argv[2] == "pack":
    save["rewards"] = [{"type": 15, "itemLines": [{"id": "wisp", "count": 1}, {"id": "wolf", "count": 10}, {"id": "wisp", "count": 2}]}]
    for card in save["upgradeCards"]["cards"]:
        if card["key"] == "wolf":
            card["level"] = 5
else:
    save["rewards"] = [{"type": 27}]
    save.setdefault("currencies", {})["Gems"] = 100
print(json.dumps(save))
PY
}
# Where each burst should be (pixels from the bottom left, as the log gives them), the canvas unit,
# the box's half size in pixels and the card tap (in points, half the pixels, from the top left).
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || exit 1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
from prefabanchors import anchors, child, inside
window = json.load(open(assets + "/Resources/Menus/Window26.prefab.json"))
scaler = next(c for c in window["components"] if c.get("script") == "OrvanEngine.UI.CanvasScaler")
unit = H / float(scaler["m_ReferenceResolution"][1])
content = child(window, "Content")
presenters = inside(anchors(content), anchors(child(content, "Presenters")))
presenter = child(child(content, "Presenters"), "Presenter")
middle = inside(presenters, anchors(presenter))
chest = inside(middle, anchors(child(presenter, "Chest")))
centre = lambda r: ((r[0][0] + r[1][0]) / 2 * W, (r[0][1] + r[1][1]) / 2 * H)
mx, my = centre(middle)
burst = json.load(open(assets + "/Resources/Ui/RewardBurst.prefab.json"))
size = next(c for c in burst["components"] if c["class"] == "RectTransform")["m_SizeDelta"]
points = {"opened": (mx, my), "chest": centre(chest), "part": (mx - 320 * unit, my - 50 * unit), "card": (mx - 380 * unit, my - 50 * unit)}
with open(work + "/expected", "w") as out:
    for name, (x, y) in points.items():
        out.write("%s %.3f %.3f %.5f %.3f %.3f\n" % (name, x, y, unit, size[0] / 2 * unit, size[1] / 2 * unit))
with open(work + "/card-tap", "w") as out:
    out.write("%.2f %.2f\n" % (points["card"][0] / 2, (H - points["card"][1]) / 2))
PY
read lx ly < "$work/card-tap"
# Anywhere on the window opens the chest and moves the ceremony on: its middle.
mx=$((W / 4)) my=$((H / 4))
tap() { printf '{ "after": "%s", "frame": %s, "do": "touchBegan", "id": %s, "x": %s, "y": %s }, { "after": "%s", "frame": %s, "do": "touchEnded", "id": %s, "x": %s, "y": %s }' \
  "$1" "$2" "$3" "$4" "$5" "$1" "$(($2 + 2))" "$3" "$4" "$5"; }
end() { printf '{ "after": "%s", "frame": 3, "do": "terminate" }' "$1"; }
pack_taps="$(tap "Ceremony: \\\"" 30 1 "$mx" "$my"), $(tap "Pack: wolf is at the top level" 30 2 "$mx" "$my")"
card_taps="$(tap "Cards: shuffled to centre, left, right" 20 1 "$lx" "$ly")"

# The whole pack ceremony, not drawn: its bursts in order, the window closed by itself.
place pack
printf '{ "events": [ %s ] }\n' "$pack_taps" > "$work/taps1.json"
run_on_placed_save 1 $screen_args -batchmode -bundle "$work/bundle" -frames 1000 -scenario "$work/taps1.json" -console "later 60 claim all" \
  -console "later 950 menu state"
grep -E "^(Pack|Rewards|Menus: top): " "$work/out1"
grep -E "^Rewards: burst " "$work/out1" | sed -E 's/, screen point.*//' > "$work/bursts1"
printf '%s\n' "Rewards: burst 61 at the opened reward of type 15" "Rewards: burst 61 at the pack part wolf" "Rewards: burst 61 at the chest" |
  cmp -s - "$work/bursts1" || { cat "$work/bursts1"; echo "run 1: not the opened reward's, the wolf's part's and the chest's bursts, in that order"; fail=1; }
grep -qF "Menus: top 0 content 0 busy false" "$work/out1" || { echo "run 1: the window did not close by itself"; fail=1; }
grep -q "^Rewards: no " "$work/out1" && { grep "^Rewards: no " "$work/out1"; echo "run 1: a burst did not play"; fail=1; }

# Each burst drawn 3 frames after it, from both bundles: n, save, taps, the burst's line, its name.
drawn() {
  for bundle in bundle clear-bundle; do
    place "$2"
    printf '{ "events": [ %s, %s ] }\n' "$3" "$(end "$4")" > "$work/taps$1.json"
    word="claim all"; [ "$2" = card ] && word="claim cards"
    run_on_placed_save "$1-$bundle" $screen_args -bundle "$work/$bundle" -frames 1000 -draw-last 10 -scenario "$work/taps$1.json" \
      -console "later 60 $word" -screenshot "$work/frame-$5-$bundle.png"
    grep -qF -- "$(frame_line "$work/frame-$5-$bundle.png")" "$work/out$1-$bundle" || { tail -10 "$work/out$1-$bundle"; echo "run $1 ($bundle) wrote no frame"; exit 1; }
    grep -E "^Rewards: burst 61 at " "$work/out$1-$bundle" | tail -1 | sed "s/^/$5 /" >> "$work/logged-$bundle"
  done
}
: > "$work/logged-bundle"; : > "$work/logged-clear-bundle"
drawn 2 pack "$pack_taps" "Rewards: burst 61 at the opened reward" opened
drawn 3 pack "$pack_taps" "Rewards: burst 61 at the pack part wolf" part
drawn 4 pack "$pack_taps" "Rewards: burst 61 at the chest" chest
drawn 5 card "$card_taps" "Rewards: burst 61 at the picked card" card
[ "$fail" -eq 0 ] || exit 1
"$python" - "$work" "$assets" <<'PY'
import json, re, sys
import pngframe
work, assets = sys.argv[1:3]
W, H = pngframe.screen()
prefab = json.load(open(assets + "/Resources/Ui/RewardBurst.prefab.json"))
life = next(c for c in prefab["components"] if c.get("script") == "Game.RewardBurst")["Lifetime"]
colour = next(c for n in prefab["children"] if n["m_Name"] == "Flash" for c in n["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
flash = [colour[k] for k in "rgba"]
expected = {}
for line in open(work + "/expected"):
    name, x, y, unit, hw, hh = line.split()
    expected[name] = (float(x), float(y), float(hw), float(hh))
point = re.compile(r"^(\w+) Rewards: burst 61 at (.*), screen point \((-?[0-9.]+), (-?[0-9.]+)\), scale ([0-9.]+)$")
failures = []
every_age = []
for bundle in ("bundle", "clear-bundle"):
    seen = [point.match(l.strip()) for l in open("%s/logged-%s" % (work, bundle))]
    if len(seen) != 4 or not all(seen):
        sys.exit("%s: the drawn runs logged %s" % (bundle, open("%s/logged-%s" % (work, bundle)).read()))
    for m in seen:
        x, y, hw, hh = expected[m.group(1)]
        if abs(float(m.group(3)) - x) > 1 or abs(float(m.group(4)) - y) > 1:
            failures.append("%s (%s): the burst at %s is at (%s, %s), the prefabs put it at (%.1f, %.1f)" % (m.group(1), bundle, m.group(2), m.group(3), m.group(4), x, y))
for name, (x, y, hw, hh) in expected.items():
    _, _, bpp, lit = pngframe.read_rows("%s/frame-%s-bundle.png" % (work, name), (W, H))
    _, _, bpp2, plain = pngframe.read_rows("%s/frame-%s-clear-bundle.png" % (work, name), (W, H))
    # Rows from the top: the box about the point, a pixel of slack for the edges' blending.
    top = H - y
    changed, away = 0, []
    for row in range(H):
        for col in range(W):
            p, b = lit[row][col * bpp:col * bpp + 3], plain[row][col * bpp2:col * bpp2 + 3]
            if p == b:
                continue
            changed += 1
            if abs(col + 0.5 - x) > hw + 1 or abs(row + 0.5 - top) > hh + 1:
                away.append((col, row))
    # The middle pixel shows the flash alone (the sparks start 30 out and are 36 wide), over what
    # the clear run drew there: its colour at its alpha, which falls as (1 - age / life)^2 from
    # its own, at an age of a few 60th seconds.
    col, row = int(x), int(top)
    p, b = lit[row][col * bpp:col * bpp + 3], plain[row][col * bpp2:col * bpp2 + 3]
    ages = []
    for n in range(1, 6):
        a = flash[3] * (1 - min(n / 60.0 / life, 1)) ** 2
        want = [b[i] + a * (flash[i] * 255 - b[i]) for i in range(3)]
        if all(abs(p[i] - want[i]) <= 3 for i in range(3)):
            ages.append(n)
    print("%s: burst at (%.1f, %.1f), box %.1f x %.1f px: %d pixels drawn by it; its middle %s over %s (flash ages %s)" % (name, x, y, 2 * hw, 2 * hh, changed, list(p), list(b), ages))
    every_age.append(tuple(ages))
    if changed < 200:
        failures.append("%s: the burst drew %d pixels" % (name, changed))
    if away:
        failures.append("%s: %d changed pixels outside the burst's box: %s" % (name, len(away), away[:5]))
    if not ages:
        failures.append("%s: the middle pixel %s over %s is not the flash's colour at its alpha" % (name, p, b))
# Each frame drawn as many frames after its burst: the same age in each.
if len(set(every_age)) != 1:
    failures.append("the flashes' ages differ: %s" % every_age)
for f in failures[:20]:
    print(f)
sys.exit(1 if failures else 0)
PY
