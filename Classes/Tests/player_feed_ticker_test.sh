#!/bin/sh
# The main screen's competition ticker through the real program, against the
# stand-in game server: on a placed save whose active run belongs to the running
# competition (cup-spring; the offered one's detail seen), a third exchange (the
# first after the synchronised merge) brings another player's new feed item (Bo climbed 5 floors), which the ticker
# shows as a card after its gap, with no console line opening anything. Checked:
# the log lines, the menu state (nothing on top), the card's icon colour in the
# frame (the social sheet's feed.flag, worked out by hand) in the lower left,
# OCR of the card's author and detail beside it, and the card's box (from its prefab around the icon)
# against its golden frame with its backdrop's worked-out colour. A tap on the card opens the augments screen.
#   player_feed_ticker_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
. "$here/checker_python.sh"
game_server_case --no-promotions 280 --competitions --competitions-feed-grows

run_checked 1 -batchmode -bundle "$work/bundle" -frames 30
find_save_folder
printf '%s' '{"version":9,"chosenIdentifier":"local","name":"Ada","level":12,"activeCharacterIndex":0,"currencies":{"Coins":500},
"modeState":{"runs":{"cup-spring":{"id":"cup-spring","state":4}},"activeRunId":"cup-spring","seenIds":["cup-summer"]},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
cp -r "$ORVAN_HOME" "$work/placed-home"

shown="Feed ticker: shows"
# The card fades in over 0.2 s of the game's clock (1/60 s a refresh headless): 60 refreshes later it is whole.
# The scenario's mark is a text the console's own echo of its lines does not hold.
mark="[feed.flag], 1 cards"
printf '{ "events": [ { "after": "%s", "frame": 60, "do": "terminate" } ] }\n' "$mark" > "$work/end.json"
run_checked 2 -bundle "$work/bundle" $screen_args -frames 6000 -draw-last 10 -scenario "$work/end.json" \
  -console "when Competitions: exchange 1 delivered then later 20 competitions exchange" -console "when Competitions: exchange 2 delivered then later 20 competitions exchange" \
  -console "when $shown then later 40 menu state" -screenshot "$work/ticker.png"
expect 2 "Competitions: exchange 3 delivered"
[ "$(grep -c "^$shown" "$work/out2")" -eq 1 ] || { echo "run 2: not one card shown"; grep "Feed ticker" "$work/out2"; fail=1; }
grep -qx 'Feed ticker: shows "Bo" ".*" \[feed.flag\], 1 cards' "$work/out2" || { echo "run 2: the card is not Bo's"; grep "Feed ticker" "$work/out2"; fail=1; }
expect 2 "Menus: top 0 content 0 busy false"
"$python" - "$assets" "$work" "$here/golden" "${ORVAN_RECORD_SCREEN_GOLDENS:-}" <<'PY' || fail=1
import os, json, sys
import pngframe
assets, work, goldens, record = sys.argv[1:5]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/ticker.png", (W, H))
px = lambda x, y: list(rows[y][x * bpp:x * bpp + 3])
near = lambda p, c, tol=3: all(abs(p[k] - c[k]) <= tol for k in range(3))
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/SocialSheet.sheet.json"))["sprites"]}
want = [round(255 * sheet["feed.flag"][k]) for k in range(3)]
hits = [(x, y) for y in range(H) for x in range(W) if near(px(x, y), want)]
if len(hits) < 200:
    sys.exit("no feed.flag icon of the colour %s (%d pixels)" % (want, len(hits)))
x0, x1 = min(p[0] for p in hits), max(p[0] for p in hits)
y0, y1 = min(p[1] for p in hits), max(p[1] for p in hits)
cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
if not near(px(cx, cy), want):
    sys.exit("the icon's centre %d,%d is %s, not %s" % (cx, cy, px(cx, cy), want))
# The panel's cards sit in the lower left of the screen.
if not (cx < W // 2 and cy > H // 2):
    sys.exit("the icon at %d,%d is not in the lower left" % (cx, cy))
# The card's text right of the icon, three times larger for OCR.
tx0, tx1, ty0, ty1 = x1 + 6, min(W, x1 + 6 + int(W * 0.5)), y0 - 20, y1 + 20
with open(work + "/card.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (3 * (tx1 - tx0), 3 * (ty1 - ty0)))
    for y in range(ty0, ty1):
        line = bytes(b for x in range(tx0, tx1) for b in rows[y][x * bpp:x * bpp + 3])
        out.write(b"".join(line[i:i + 3] * 3 for i in range(0, len(line), 3)) * 3)
open(work + "/card-point", "w").write("%.2f %.2f\n" % ((x1 + 40) / 2, cy / 2))
print("flag icon %d,%d" % (cx, cy))
# The card's box from its prefab around the icon (its centre 50 units from the card's left, at half its
# height; reference units through the canvas scaler, which matches the height): its backdrop's colour
# (the prefab's image colour times its sprite's on the main sheet) inside its corner, and the box
# against its golden frame.
card = json.load(open(assets + "/Resources/Ui/FeedTickerCard.prefab.json"))
rect = lambda node: next(c for c in node["components"] if c["class"] == "RectTransform")
image = next(c for c in card["components"] if c.get("script") == "OrvanEngine.UI.Image")
icon = next(c for c in card["children"] if c["m_Name"] == "Icon")
scale = H / 2208.0
cw, ch = [v * scale for v in rect(card)["m_SizeDelta"]]
left, top = int(round(cx - rect(icon)["m_AnchoredPosition"][0] * scale)), int(round(cy - ch / 2))
sheet_name, sprite_name = image["m_Sprite"].split(":", 1)[1].split("/")
sprite = next(x["colour"] for x in json.load(open(assets + "/Resources/Sheets/" + sheet_name + ".sheet.json"))["sprites"] if x["name"] == sprite_name)
back = [round(255 * image["m_Color"][c] * sprite[k]) for k, c in enumerate("rgb")]
corner = px(left + 4, top + 4)
if not near(corner, back):
    sys.exit("the card's backdrop at its corner %d,%d is %s, worked out %s" % (left + 4, top + 4, corner, back))
# Two pixels inside the box: its edges fall on a pixel's boundary only to the rounding.
if not pngframe.golden_crops(rows, H, bpp, {"ticker": (left + 2, H - (top + int(ch)) + 2, int(cw) - 4, int(ch) - 4)}, "screen", goldens, record):
    sys.exit(1)
PY
tesseract "$work/card.ppm" "$work/ocr-card" --psm 6 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qx "Bo" "$work/ocr-card.txt" || { echo "run 2: OCR did not read the author Bo:"; cat "$work/ocr-card.txt"; fail=1; }
grep -qF "climbed 5 floors" "$work/ocr-card.txt" || { echo "run 2: OCR did not read the detail:"; cat "$work/ocr-card.txt"; fail=1; }
[ "$fail" -eq 0 ] || { tail -40 "$work/out2"; exit $fail; }

# Run 3: the same card tapped where it was drawn opens the augments screen (menu 34). The fixture's
# feed grows by a new item at each of its exchanges, so the third exchange of this run brings one too.
rm -rf "$ORVAN_HOME" && cp -r "$work/placed-home" "$ORVAN_HOME" || exit 2
read cx cy < "$work/card-point"
printf '{ "events": [ { "after": "%s", "frame": 30, "do": "touchBegan", "id": 1, "x": %s, "y": %s }, { "after": "%s", "frame": 32, "do": "touchEnded", "id": 1, "x": %s, "y": %s }, { "after": "card opens menu 34", "frame": 80, "do": "terminate" } ] }\n' \
  "$mark" "$cx" "$cy" "$mark" "$cx" "$cy" > "$work/tap.json"
run_checked 3 -batchmode -bundle "$work/bundle" $screen_args -frames 6000 -scenario "$work/tap.json" \
  -console "when Competitions: exchange 1 delivered then later 20 competitions exchange" -console "when Competitions: exchange 2 delivered then later 20 competitions exchange" \
  -console "when Feed ticker: a card opens then later 60 menu state"
expect 3 "Feed ticker: a card opens menu 34"
grep -q "^Menus: top 34 " "$work/out3" || { echo "run 3: the augments screen is not on top"; grep "^Menus: top\|Feed ticker" "$work/out3"; fail=1; }
exit $fail
