#!/bin/sh
# The take-all way of a card offer through the real program: the sample data with the card
# table's shuffle off (a copy of the assets), a placed save holding one pending reward of type
# 27 without cards. "claim cards" deals it and opens window 26; the cards come face down into
# their places, a tap on the left card picks it for free and the others turn up.
# Run 1 (100 gems): a tap on the take-all button takes the other two for the regular price;
# all three are taken, the save holds the gems less that price, the reward is granted once,
# each card flies from its place to the HUD's shop button and the window closes by itself.
# Run 2 (10 gems): the take-all button shows the price but takes no tap, continue keeps the
# one card (it flies), nothing is paid. Run 3, drawn, 10 gems, after the free pick: tesseract
# reads the price on the take-all button and "CONTINUE" under it; the button's face is the
# sheet's card-back colour through the disabled material's tint (the button tints no colour
# of its own), worked out here.
#   player_card_takeall_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
need_data_builder
need_cipher
need_python3
fresh_home
rm -rf "$work/assets" && cp -R "$assets" "$work/assets" || exit 2
"$python" - "$work/assets/Resources/Config/CardOffers.json" <<'PY' || exit 2
import json, sys
table = json.load(open(sys.argv[1]))
table["shuffle"] = False
json.dump(table, open(sys.argv[1], "w"), indent=1)
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/databuild.log" 2>&1 || { cat "$work/databuild.log"; echo "the data build failed"; exit 1; }
fail=0
make_save_folder
place() {
  "$python" - "$assets/Resources/Config/PlayerTemplate.json" "$1" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
save["rewards"] = [{"type": 27}]
save.setdefault("currencies", {})["Gems"] = int(sys.argv[2])
print(json.dumps(save))
PY
}
price=$("$python" -c 'import json,sys; print(int(json.load(open(sys.argv[1]))["regularPrice"]))' "$assets/Resources/Config/CardOffers.json")
# The tap points (the left card's place, take-all, continue) in canvas units through the scaler's
# match of the height, and the take-all button's rectangle for the drawn run.
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || exit 1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
from prefabanchors import anchors, child, inside
window = json.load(open(assets + "/Resources/Menus/Window26.prefab.json"))
scaler = next(c for c in window["components"] if c.get("script") == "OrvanEngine.UI.CanvasScaler")
unit = H / float(scaler["m_ReferenceResolution"][1])
content = child(window, "Content")
(x0, y0), (x1, y1) = inside(anchors(content), anchors(child(content, "Presenters")))
mx, my = (x0 + x1) / 2 * W, (1 - (y0 + y1) / 2) * H
presenter = child(child(content, "Presenters"), "Presenter")
def at(node):
    rect = next(c for c in node["components"] if c["class"] == "RectTransform")
    return rect["m_AnchoredPosition"], rect["m_SizeDelta"]
(tx, ty), (tw, th) = at(child(presenter, "TakeAll"))
(cx, cy), (cw, ch) = at(child(presenter, "Continue"))
points = [(mx - 380 * unit, my + 50 * unit), (mx + tx * unit, my - ty * unit), (mx + cx * unit, my - cy * unit)]
with open(work + "/points", "w") as out:
    # Touches are in points, half the pixels.
    for x, y in points:
        out.write("%.2f %.2f\n" % (x / 2, y / 2))
with open(work + "/rects", "w") as out:
    for name, (x, y), (w, h) in (("takeall", (tx, ty), (tw, th)), ("continue", (cx, cy), (cw, ch))):
        out.write("%s %.2f %.2f %.2f %.2f\n" % (name, mx + x * unit, my - y * unit, w * unit, h * unit))
PY
{ read lx ly; read tx ty; read cx cy; } < "$work/points"
tap() { printf '{ "after": "%s", "frame": %s, "do": "touchBegan", "id": %s, "x": %s, "y": %s }, { "after": "%s", "frame": %s, "do": "touchEnded", "id": %s, "x": %s, "y": %s }' \
  "$1" "$2" "$3" "$4" "$5" "$1" "$(($2 + 2))" "$3" "$4" "$5"; }
# Run N's taken cards each flew from its own place into the HUD (its shop button), and landed there.
flights() {
  grep -E "^Cards: [A-Za-z]+_(regular|special) flies to the HUD from " "$work/out$1" | sed -E 's/.* from //' > "$work/from$1"
  [ "$(wc -l < "$work/from$1")" -eq "$2" ] && [ "$(sort -u "$work/from$1" | wc -l)" -eq "$2" ] || { echo "run $1: not $2 cards flying from $2 places"; cat "$work/from$1"; fail=1; }
  while read -r x y; do
    grep -qF "HUD: 1 icon of element 7 flies from $x $y to the shop button at " "$work/out$1" || { echo "run $1: the HUD flew no card from $x $y"; fail=1; }
  done < "$work/from$1"
  [ "$(grep -c "HUD: an icon of element 7 landed on the shop button" "$work/out$1")" -eq "$2" ] || { echo "run $1: not $2 cards landed on the shop button"; fail=1; }
}
saved() { decrypt | "$python" -c 'import json,sys; s=json.load(sys.stdin); r=s.get("rewards", []); print(int(s["currencies"]["Gems"]), len(r))'; }
steps() {
  grep -E "^Cards: " "$work/out$1" | sed -E 's/^Cards: [A-Za-z]+_(regular|special) flies to the HUD from .*/Cards: a card flies to the HUD/' |
    sed -E 's/(dealt at level 0|face down in the centre, left, right|picked|take-all for [0-9]+ gems|took all for [0-9]+ gems|the player continues|[0-9] taken).*/\1/' |
    sed -E 's/^Cards: [0-9]+ dealt/Cards: N dealt/'
}

# Run 1: the free pick, then take-all.
place 100
printf '{ "events": [ %s, %s ] }\n' "$(tap "Cards: face down in the centre, left, right" 20 1 "$lx" "$ly")" "$(tap "Cards: take-all for" 20 2 "$tx" "$ty")" > "$work/taps1.json"
run_on_placed_save 1 $screen_args -batchmode -bundle "$work/bundle" -frames 900 -scenario "$work/taps1.json" -console "later 60 claim cards" \
  -console "later 850 menu state"
grep -E "^(Cards|Ceremony|Menus: top): " "$work/out1"
steps 1 > "$work/steps1"
printf '%s\n' "Cards: N dealt at level 0" "Cards: face down in the centre, left, right" "Cards: picked" "Cards: take-all for $price gems" "Cards: took all for $price gems" \
  "Cards: a card flies to the HUD" "Cards: a card flies to the HUD" "Cards: a card flies to the HUD" "Cards: 3 taken" > "$work/steps1.expected"
cmp -s "$work/steps1" "$work/steps1.expected" || { echo "run 1: the card steps:"; diff "$work/steps1.expected" "$work/steps1"; fail=1; }
grep -qE "^Cards: took all for $price gems, $((100 - price)) left$" "$work/out1" || { echo "run 1: take-all did not charge the regular price $price"; fail=1; }
[ "$(grep -c "Ceremony: the shown reward granted" "$work/out1")" -eq 1 ] || { echo "run 1: the offer not granted exactly once"; fail=1; }
grep -qF "Ceremony: the shown reward granted, 0 pending" "$work/out1" || { echo "run 1: the offer was not granted off the pending list"; fail=1; }
grep -qF "Menus: top 0 content 0 busy false" "$work/out1" || { echo "run 1: the window did not close by itself"; fail=1; }
[ "$(saved)" = "$((100 - price)) 0" ] || { echo "run 1: the save holds '$(saved)', not $((100 - price)) gems and no pending reward"; fail=1; }
flights 1 3

# Run 2: short of gems the button takes no tap; continue keeps the picked card.
place 10
printf '{ "events": [ %s, %s, %s ] }\n' "$(tap "Cards: face down in the centre, left, right" 20 1 "$lx" "$ly")" "$(tap "Cards: take-all for" 20 2 "$tx" "$ty")" \
  "$(tap "Cards: take-all for" 60 3 "$cx" "$cy")" > "$work/taps2.json"
run_on_placed_save 2 $screen_args -batchmode -bundle "$work/bundle" -frames 900 -scenario "$work/taps2.json" -console "later 60 claim cards" \
  -console "later 850 menu state"
steps 2 > "$work/steps2"
printf '%s\n' "Cards: N dealt at level 0" "Cards: face down in the centre, left, right" "Cards: picked" "Cards: take-all for $price gems" "Cards: the player continues" \
  "Cards: a card flies to the HUD" "Cards: 1 taken" > "$work/steps2.expected"
cmp -s "$work/steps2" "$work/steps2.expected" || { echo "run 2: the card steps:"; diff "$work/steps2.expected" "$work/steps2"; fail=1; }
grep -qF "Cards: take-all for $price gems, not interactable" "$work/out2" || { echo "run 2: the take-all button took taps short of gems"; fail=1; }
grep -qF "Menus: top 0 content 0 busy false" "$work/out2" || { echo "run 2: the window did not close by itself"; fail=1; }
[ "$(saved)" = "10 0" ] || { echo "run 2: the save holds '$(saved)', not the 10 gems and no pending reward"; fail=1; }
flights 2 1

# Run 3, drawn: the choice after the free pick, short of gems.
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr): the frame is not read"; exit $fail; }
place 10
printf '{ "events": [ %s ] }\n' "$(tap "Cards: face down in the centre, left, right" 20 1 "$lx" "$ly")" > "$work/taps3.json"
run_on_placed_save 3 $screen_args -bundle "$work/bundle" -frames 500 -draw-last 10 -scenario "$work/taps3.json" -console "later 60 claim cards" \
  -console "later 450 menu state" -screenshot "$work/frame.png"
grep -qF "Menus: top 26 content 0 busy false" "$work/out3" || { echo "run 3: window 26 is not on top"; exit 1; }
grep -qF "Cards: take-all for $price gems, not interactable" "$work/out3" || { echo "run 3: the choice was not reached"; exit 1; }
"$python" - "$assets" "$work" "$W" "$H" <<'PY' || fail=1
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
import pngframe
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
rects = {l.split()[0]: [float(v) for v in l.split()[1:]] for l in open(work + "/rects")}
def cut(name, x0, y0, x1, y1, k=3):
    x0, y0, x1, y1 = int(x0), int(y0), int(x1), int(y1)
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % ((x1 - x0) * k, (y1 - y0) * k))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3] * k) * k)
x, y, bw, bh = rects["takeall"]
# The label stands right of the icon (its anchors 0.3 to 1 across).
cut("takeall", x - bw / 2 + 0.3 * bw, y - bh / 2, x + bw / 2, y + bh / 2)
cx, cy, cw, ch = rects["continue"]
cut("continue", cx - cw / 2, cy - ch / 2, cx + cw / 2, cy + ch / 2)
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Rewards.sheet.json"))["sprites"]}
tint = json.load(open(assets + "/Resources/Materials/UiDisabled.material"))["properties"]["_Color"][:3]
face = sheet["cardback"]
expect = [round(255 * face[k] * tint[k]) for k in range(3)]
# A face pixel left of the icon, clear of the label.
px, py = int(x - bw / 2 + 8), int(y)
got = list(rows[py][px * bpp:px * bpp + 3])
if any(abs(g - e) > 3 for g, e in zip(got, expect)):
    print("the take-all button's face at (%d, %d): %s, worked out %s (card back %s through the tint %s)" % (px, py, got, expect, face[:3], tint))
    sys.exit(1)
PY
for part in takeall continue; do
  tesseract "$work/$part.ppm" "$work/$part" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
done
got=$(tr -d '\n ' < "$work/takeall.txt")
[ "$got" = "$price" ] || { echo "run 3: OCR read '$got' on the take-all button, not the price $price"; fail=1; }
got=$(tr -d '\n' < "$work/continue.txt" | sed -E 's/ +$//')
[ "$got" = "CONTINUE" ] || { echo "run 3: OCR read '$got' on the continue button"; fail=1; }
exit $fail
