#!/bin/sh
# The competition feed through the real program against the stand-in game
# server, on a placed save whose active run belongs to the running competition
# (cup-spring; the offered one's detail seen, no promotions served). After the first exchange window 27 on content 75 lists the
# feed newest first: Ann's three floors (its flag icon), then the waiting
# placeholder (its hourglass icon). Checked: the log lines, the menu state, the
# icons' colours in the frame (the social sheet's, worked out by hand) with the
# flag's row above the placeholder's, and OCR of the first row's text.
#   player_competition_feed_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
. "$here/checker_python.sh"
game_server_case --no-promotions 280 --competitions

run_checked 1 -batchmode -bundle "$work/bundle" -frames 30
find_save_folder
printf '%s' '{"version":9,"chosenIdentifier":"local","level":12,"activeCharacterIndex":0,"currencies":{"Coins":500},
"modeState":{"runs":{"cup-spring":{"id":"cup-spring","state":4}},"activeRunId":"cup-spring","seenIds":["cup-summer"]},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":null},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save

# The server answers on the wall clock: the feed opens from the game's line of the first exchange.
printf '{ "events": [ { "after": "start [feed.wait]", "frame": 60, "do": "terminate" } ] }\n' > "$work/end.json"
run_checked 2 -bundle "$work/bundle" $screen_args -frames 3000 -draw-last 10 -scenario "$work/end.json" \
  -console "when Competitions: exchange 1 delivered then later 10 menu open 27 75" -console "when Competition feed: 2 rows then later 40 menu state" \
  -screenshot "$work/feed.png"
got=$(grep -o '^Competition feed: .*\|^Menus: top .*' "$work/out2" | tr '\n' '|')
want="Competition feed: 2 rows: Ann climbed 3 floors [feed.flag] | The competition is about to start [feed.wait]|Menus: top 27 content 75 busy false|"
[ "$got" = "$want" ] || { echo "run 2: $got"; echo "expected: $want"; fail=1; }
"$python" - "$assets" "$work" <<'PY' || fail=1
import os, json, sys
import pngframe
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/feed.png", (W, H))
px = lambda x, y: list(rows[y][x * bpp:x * bpp + 3])
near = lambda p, c, tol=3: all(abs(p[k] - c[k]) <= tol for k in range(3))
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/SocialSheet.sheet.json"))["sprites"]}
def icon(name):
    want = [round(255 * sheet[name][k]) for k in range(3)]
    hits = [(x, y) for y in range(H) for x in range(W // 2) if near(px(x, y), want)]
    if len(hits) < 300:
        sys.exit("no %s icon of the colour %s (%d pixels)" % (name, want, len(hits)))
    cx = (min(p[0] for p in hits) + max(p[0] for p in hits)) // 2
    cy = (min(p[1] for p in hits) + max(p[1] for p in hits)) // 2
    if not near(px(cx, cy), want):
        sys.exit("the %s icon's centre %d,%d is %s, not %s" % (name, cx, cy, px(cx, cy), want))
    return cx, cy, min(p[1] for p in hits), max(p[1] for p in hits)
fx, fy, ftop, fbottom = icon("feed.flag")
wx, wy, _, _ = icon("feed.wait")
if not fy < wy:
    sys.exit("the newest item (flag at %d) is not above the placeholder (hourglass at %d)" % (fy, wy))
# The first row's text, right of its icon, three times larger for OCR.
x0, x1, y0, y1 = fx + (fx - min(x for x in range(W) if near(px(x, fy), px(fx, fy)))) + 8, W - 20, ftop - 6, fbottom + 6
with open(work + "/row.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
    for y in range(y0, y1):
        line = bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3])
        out.write(b"".join(line[i:i + 3] * 3 for i in range(0, len(line), 3)) * 3)
print("flag %d,%d hourglass %d,%d" % (fx, fy, wx, wy))
PY
tesseract "$work/row.ppm" "$work/ocr-row" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "Ann climbed 3 floors" "$work/ocr-row.txt" || { echo "OCR did not read the first row:"; cat "$work/ocr-row.txt"; fail=1; }
[ "$fail" -eq 0 ] || tail -40 "$work/out2"
exit $fail
