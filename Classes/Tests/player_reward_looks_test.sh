#!/bin/sh
# The opened reward's burst by the reward looks (Config/RewardLooks.json), through the real program:
# a placed save holding one pending reward, "claim all" opens window 26 on it and a tap opens its chest.
#   - type 11, a category-2 type: burst 62; type 12, whose display type's look has an overlay: burst 63;
#     type 9: burst 61. Each burst's logged look is its own prefab's.
#   - Drawn 3 frames after the burst, from the sample data and from a copy whose 62 and 63 images are
#     clear: the middle pixel is the prefab's flash colour at its alpha over the clear frame's pixel,
#     and nothing changed outside the burst's box.
#   player_reward_looks_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$here/checker_python.sh"
sample_case cipher python3
ORVAN_RANDOM_SEED=7; export ORVAN_RANDOM_SEED
cp -r "$assets" "$work/clear" || exit 2
"$python" - "$work/clear/Resources/Ui" <<'PY' || exit 2
import json, sys
for effect in (62, 63):
    path = "%s/RewardBurst%d.prefab.json" % (sys.argv[1], effect)
    prefab = json.load(open(path))
    for child in prefab["children"]:
        for c in child["components"]:
            if c.get("script") == "OrvanEngine.UI.Image":
                c["m_Color"]["a"] = 0
    json.dump(prefab, open(path, "w"), indent=1)
PY
"$databuild" --assets "$work/clear" --out "$work/clear-bundle" > "$work/clear.log" 2>&1 || { cat "$work/clear.log"; echo "the data builder failed"; exit 1; }
make_save_folder
record() {
  "$python" - "$assets/Resources/Config/PlayerTemplate.json" "$1" <<'PY'
import json, sys
save = json.load(open(sys.argv[1]))
save["rewards"] = [{"type": int(sys.argv[2]), "kind1Shares": [60]}]
print(json.dumps(save))
PY
}
mx=$((W / 4)) my=$((H / 4))
# A part's taps: the chest's once the ceremony shows, its frame shot 3 refreshes after the burst's line
# (the last part ends there too).
taps() { # PNG [end]
  _end=
  [ -z "${2:-}" ] || _end=', { "after": "^Rewards: burst 6", "frame": 3, "do": "terminate" }'
  printf '{ "events": [ { "after": "Ceremony: \\"", "frame": 30, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "after": "Ceremony: \\"", "frame": 32, "do": "touchEnded", "id": 1, "x": %s, "y": %s }, { "after": "^Rewards: burst 6", "frame": 3, "do": "screenshot", "file": "%s" }%s ] }\n' \
    "$mx" "$my" "$mx" "$my" "$1" "$_end"
}
# Types 9 and 12 on one bundle differ only by save: the parts of one start (split_parts), restarted onto
# type 12's save 23 refreshes after the first burst, its ceremony still open. Type 11 starts alone: restarted,
# its chest's frame is drawn at another phase of the engine's clock (which runs on across a restart).
record 12 | save_file "$work/reward12.json"
for bundle in bundle clear-bundle; do
  taps "$work/frame-9-$bundle.png" > "$work/taps9.json"
  taps "$work/frame-12-$bundle.png" end > "$work/taps12.json"
  parts_scenario "$work/parts-$bundle.json" "$work/taps9.json" "$work/taps12.json"
  record 9 | put_save
  player_run "9-$bundle" $screen_args -bundle "$work/$bundle" -frames 20000 -draw-last 10 -scenario "$work/parts-$bundle.json" \
    -console "later 60 claim all" -console "when ^Rewards: burst 6 then later 23 restart $work/reward12.json" \
    -console "later 60 claim all"
  split_placed_parts "9-$bundle" "9-$bundle" "12-$bundle"
  taps "$work/frame-11-$bundle.png" end > "$work/taps11.json"
  record 11 | put_save
  player_run "11-$bundle" $screen_args -bundle "$work/$bundle" -frames 900 -draw-last 10 -scenario "$work/taps11.json" -console "later 60 claim all"
  [ "$status" -eq 0 ] || { tail -40 "$work/out11-$bundle"; echo "run 11 ($bundle): exit status $status"; exit 1; }
  grep -qF "Player save: the primary save is used" "$work/out11-$bundle" || { echo "run 11 ($bundle) did not start on the placed save"; fail=1; }
  check_run_errors "11-$bundle"
  for c in "9 61" "11 62" "12 63"; do
    set -- $c
    grep -qF -- "(${SCREEN_W}x${SCREEN_H}) written to $work/frame-$1-$bundle.png" "$work/out$1-$bundle" || { tail -10 "$work/out$1-$bundle"; echo "run $1 ($bundle) wrote no frame"; exit 1; }
    line=$(grep -E "^Rewards: burst " "$work/out$1-$bundle" | head -1)
    case "$line" in
      "Rewards: burst $2 at the opened reward of type $1, screen point "*) echo "$1 $line" >> "$work/bursts-$bundle" ;;
      *) echo "type $1 ($bundle): not burst $2 at the opened reward: $line"; fail=1 ;;
    esac
  done
done
[ "$fail" -eq 0 ] || exit 1
"$python" - "$work" "$assets" <<'PY'
import json, re, sys
import pngframe
work, assets = sys.argv[1:3]
W, H = pngframe.screen()
point = re.compile(r"^(\d+) Rewards: burst (\d+) at .*, screen point \((-?[0-9.]+), (-?[0-9.]+)\), scale ([0-9.]+)$")
failures = []
for line in open(work + "/bursts-bundle"):
    m = point.match(line.strip())
    kind, effect, x, y, scale = m.group(1), int(m.group(2)), float(m.group(3)), float(m.group(4)), float(m.group(5))
    if effect == 61:
        continue
    prefab = json.load(open("%s/Resources/Ui/RewardBurst%d.prefab.json" % (assets, effect)))
    burst = next(c for c in prefab["components"] if c.get("script") == "Game.RewardBurst")
    size = next(c for c in prefab["components"] if c["class"] == "RectTransform")["m_SizeDelta"]
    colour = next(c for n in prefab["children"] if n["m_Name"] == "Flash" for c in n["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
    flash = [colour[k] for k in "rgba"]
    _, _, bpp, lit = pngframe.read_rows("%s/frame-%s-bundle.png" % (work, kind), (W, H))
    _, _, bpp2, plain = pngframe.read_rows("%s/frame-%s-clear-bundle.png" % (work, kind), (W, H))
    hw, hh, top = size[0] / 2 * scale, size[1] / 2 * scale, H - y
    changed, away = 0, 0
    for row in range(H):
        for col in range(W):
            if lit[row][col * bpp:col * bpp + 3] != plain[row][col * bpp2:col * bpp2 + 3]:
                changed += 1
                away += abs(col + 0.5 - x) > hw + 1 or abs(row + 0.5 - top) > hh + 1
    col, row = int(x), int(top)
    p, b = lit[row][col * bpp:col * bpp + 3], plain[row][col * bpp2:col * bpp2 + 3]
    ages = [n for n in range(1, 6) if all(abs(p[i] - (b[i] + flash[3] * (1 - min(n / 60.0 / burst["Lifetime"], 1)) ** 2 * (flash[i] * 255 - b[i]))) <= 3 for i in range(3))]
    print("type %s, burst %d: %d pixels drawn by it, its middle %s over %s (flash ages %s)" % (kind, effect, changed, list(p), list(b), ages))
    if changed < 200 or away or not ages:
        failures.append("type %s, burst %d: %d changed, %d outside its box, flash ages %s" % (kind, effect, changed, away, ages))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
exit $?
