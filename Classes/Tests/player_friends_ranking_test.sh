#!/bin/sh
# The friends' ranking through the real program against the stand-in game server
# on a fresh home: after the upload that renames the player the console scripts the social kit's
# graph answers (the own profile, and a friends list of Annika, Bodil, Carmen and Dora among
# entries that are no usable friend: a number, a numeric id, none, the player's own id)
# and connects the social account; the server's records answer (with three hostile
# entries) has none for Dora, who leaves; the game posts the remaining
# three friends' ids to the server, which answers their rows (Bodil's without a name),
# the player's own row (as Ada) at a level this device does not have, and a stranger's.
# The rankings' first tab (window 9 on content 29) lists the friends and the player among
# the built-in rivals by level, the stranger and Dora left out, Bodil under the graph answer's name,
# Carmen with her picture fetched from the server, and the player's row as Ada at the device's level, highlighted.
# Checked: the log lines, the fixture's record of the path and body, the menu state
# and OCR of the rows' names in the frame. Run 5 takes Carmen's picture from the social kit's fixture file.
#   player_friends_ranking_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
. "$here/checker_python.sh"
game_server_case --no-promotions 280

# The run ends once Carmen's picture came (a download on the wall clock, after the list asked for it in the frame
# it logged tab 0), 80 frames on: past the menu state and the save, and the picture drawn in the last frames.
printf '{ "events": [ { "after": "Social: 1 pictures fetched", "frame": 80, "do": "terminate" } ] }\n' > "$work/end.json"
run_checked 1 -bundle "$work/bundle" $screen_args -frames 3000 -draw-last 10 -scenario "$work/end.json" \
  -console "when Rankings: the global ranking holds then later 5 gain Energy 5000" \
  -console 'when Commands: the player is renamed then later 10 social graph me {"id": "kit-me", "name": "Ada Social"}' \
  -console 'when Commands: the player is renamed then later 10 social graph friends {"data": [{"id": "friend-1", "name": "Annika", "picture": {"data": {"is_silhouette": true}}}, 7, {"id": 1e308, "name": "Huge"}, {"name": "Nobody"}, {"id": "friend-2", "name": "Bodil", "picture": {"data": {"url": "javascript:void"}}}, {"id": "kit-me", "name": "Me again"}, {"id": "friend-3", "name": "Carmen", "picture": {"data": {"url": "http://127.0.0.1:'"$port"'/avatars/friend-3.png"}}}, {"id": "np-dora", "name": "Dora", "picture": "flat"}]}' \
  -console "when Commands: the player is renamed then later 15 social connect" \
  -console "when Rankings: the friends' ranking holds then later 20 social rankings 0" \
  -console "when Rankings: tab 0 shows then later 60 menu state" -console "when Rankings: tab 0 shows then later 30 save" \
  -screenshot "$work/friends.png"
got=$(grep -o "^Rankings: fetching the friends.*\|^Rankings: the friends.*\|^Rankings: tab 0.*\|^Menus: top .*\|^Social kit: graph .*\|^Social: .*friends answer.*\|^Social: .*picture addresses.*\|^Player sync: .*records.*\|^Social: .*game record\|^Social: pictures asked.*" "$work/out1" | sed 's/position [0-9.]*/position P/; s/own row [0-9]*/own row R/' | tr '\n' '|')
# The records answer (game_server_fixture.py) has one for each asked id but Dora's, around three that are no record.
want="Social kit: graph me|Social kit: graph me/friends|Social: 1 of the friends answer's entries left out: no profile object|\
Social: 2 of the friends answer's entries left out: an id needs 1 to 64 characters|Social: 1 of the friends answer's entries left out: the player's own id|\
Social: 1 friends' picture addresses refused: only http and https addresses of at most 2048 characters|Social: the friends answer holds 4 friends|\
Player sync: fetching the records of 5 profiles|\
Player sync: 1 of the records answer's entries left out: a record needs a social id and a server id of 1 to 64 characters|\
Player sync: 1 of the records answer's entries left out: its social id was not asked about|\
Player sync: 1 of the records answer's entries left out: its social id came before|Social: 4 of 5 profiles have a game record|\
Rankings: fetching the friends' ranking of 3 friends|Rankings: the friends' ranking holds 5 rows|Social: pictures asked for 13 rows, 3 of them friends'|\
Rankings: tab 0 shows 13 rows, own row R, position P|Menus: top 9 content 29 busy false|"
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }
grep -qF "Rankings: a friends' row for acc-99 was dropped: no friend has that id" "$work/out1" || { echo "run 1: the stranger's row was not dropped"; fail=1; }
save=$(find "$work/home" -name PlayerSave.json | head -n 1)
[ -n "$save" ] && decrypt "$save" > "$work/save1.json" || { echo "run 1: no save to read the level from"; fail=1; }
# The own row's rank: the rivals (590 ... 10) and the friends (25, 12, 7) above the saved level, plus one.
"$python" - "$work/out1" "$work/save1.json" <<'PY' || { echo "run 1: the own row's rank"; fail=1; }
import json, re, sys
level = json.load(open(sys.argv[2]))["level"]
rank = int(re.search(r"^Rankings: tab 0 shows 13 rows, own row (\d+)", open(sys.argv[1]).read(), re.M).group(1))
above = [v for v in (590, 448, 289, 124, 90, 55, 32, 18, 10, 25, 12, 7) if v >= level]
assert 1 < level < 99 and rank == len(above) + 1, (level, rank, above)
PY
"$python" - "$work" <<'PY' || { echo "the fixture's record"; fail=1; }
import json, sys
log = [json.loads(l) for l in open(sys.argv[1] + "/fixture.log")]
# The message service is asked at the log-in and once for the levels the experience bought in one frame
# (a trigger still being asked is not asked again). The two asks may be out at once, and the server's threads
# record them in the order they finish reading: the pair is checked, not the order.
triggers = [e["body"]["trigger"] for e in log if e["path"] == "/msg/live/orvan/query"]
assert sorted(triggers) == ["level_up", "logged_in"], triggers
asks = [e for e in log if e["path"].startswith("/v1/rankings/friends/")]
# Asked under the player's shown name: the upload's answer renamed the player to "Ada/Lo" before the social log-in.
assert len(asks) == 1 and asks[0]["path"] == "/v1/rankings/friends/Ada%2FLo", [e["path"] for e in asks]
assert asks[0]["body"] == {"mode": 1, "ids": ["friend-1", "friend-2", "friend-3"]}, asks[0]["body"]
# The records are asked once for every profile read (the own one first), before the ranking; Carmen's picture once.
records = [i for i, e in enumerate(log) if e["path"] == "/v1/records"]
assert len(records) == 1 and log[records[0]]["body"] == {"mode": 1, "ids": ["kit-me", "friend-1", "friend-2", "friend-3", "np-dora"]}, [log[i] for i in records]
assert records[0] < log.index(asks[0]), "the records come before the ranking"
assert [e["path"] for e in log if e["path"].startswith("/avatars/")] == ["/avatars/friend-3.png"]
PY
"$python" "$here/ranking_list_ocr.py" "$assets" "$work/friends.png" "$work/list.pgm" || fail=1
tesseract "$work/list.pgm" "$work/ocr-list" --psm 6 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
for name in Annika Bodil Carmen; do
  grep -qw "$name" "$work/ocr-list.txt" || { echo "OCR did not read '$name' in the list:"; cat "$work/ocr-list.txt"; fail=1; }
done
for name in Mallory Huge Nobody Dora; do
  grep -qF "$name" "$work/ocr-list.txt" && { echo "OCR read '$name', who is no friend:"; cat "$work/ocr-list.txt"; fail=1; }
done
# Carmen's picture, fetched from the fixture (its top half pink, its bottom half cyan), is drawn in her row:
# both halves found in the frame, one square of them, left of her name and level with it (her name's box from
# tesseract's word boxes, in the list's cut-out, which ranking_list_ocr.py makes at twice the frame's size).
grep -qxF "Social: 1 pictures fetched, 0 failed" "$work/out1" || { echo "run 1: the picture was not fetched once"; fail=1; }
tesseract "$work/list.pgm" "$work/ocr-words" --psm 6 tsv > /dev/null 2>&1 || { echo "tesseract (tsv) failed"; fail=1; }
"$python" - "$assets" "$work" "$here" <<'PY' || { echo "run 1: Carmen's picture in her row"; fail=1; }
import json, os, sys
assets, work, here = sys.argv[1], sys.argv[2], sys.argv[3]
sys.path.insert(0, here)
import pngframe
from prefabanchors import anchors, child, inside
from game_server_fixture import AVATAR_COLOURS
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
load = lambda name: json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
panel = child(load("Window9"), "Panel")
(x0, y0), (x1, y1) = inside(inside(anchors(panel), anchors(child(panel, "Content"))), anchors(child(load("Content29"), "Scroll")))
xa, ya = int(x0 * W), int((1 - y1) * H)
_, _, bpp, rows = pngframe.read_rows(work + "/friends.png", (W, H))
boxes = pngframe.colour_boxes(rows, bpp, (W, H), AVATAR_COLOURS, 300)
(pl, pt, pr, pb, pn), (cl, ct, cr, cb, cn) = boxes
# Each half fills its box, the pink one right above the cyan one, together a square.
for l, t, r, b, n in boxes:
    assert n >= 0.9 * (r - l + 1) * (b - t + 1), ("a half is not filled", boxes)
assert abs(pl - cl) <= 1 and abs(pr - cr) <= 1 and 0 <= ct - pb <= 2, ("the halves are not one above the other", boxes)
side, tall = pr - pl + 1, cb - pt + 1
assert side >= 30 and abs(side - tall) <= 2, ("not a square", side, tall)
words = [l.rstrip("\n").split("\t") for l in open(work + "/ocr-words.tsv")][1:]
found = [w for w in words if len(w) == 12 and w[11].strip() == "Carmen"]
assert len(found) == 1, ("Carmen's word box", [w[11] for w in words if len(w) == 12 and w[11].strip()])
left, top, height = int(found[0][6]), int(found[0][7]), int(found[0][9])
name_x, name_y = xa + left / 2, ya + (top + height / 2) / 2
assert pt <= name_y <= cb, ("the name is not level with the picture", name_y, pt, cb)
assert pr < name_x < pr + side, ("the picture is not just left of the name", pr, name_x)
print("picture %d x %d at %d,%d; Carmen at %.0f,%.0f" % (side, tall, pl, pt, name_x, name_y))
PY
# The own row under the server's name at this device's level (the server said 99).
level=$("$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["level"])' "$work/save1.json" 2> /dev/null)
grep -qE "Ada[^0-9]* $level\b" "$work/ocr-list.txt" || { echo "OCR did not read the own row as Ada at level $level:"; cat "$work/ocr-list.txt"; fail=1; }
[ "$fail" -eq 0 ] || tail -40 "$work/out1"

# Run 2, on a placed save at level 5 that keeps Carmen (friend-3) passed at level 5: her row at 7 is
# ahead again, so she climbed (gameplay event 103), which the analytics report once. Levels gained
# then pass her and Bo, and the save keeps each at the level its row had.
rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
make_save_folder "$work/bundle"
put_save <<'JSON'
{"version":9,"chosenIdentifier":"local","level":5,"characters":[{"prototype":"hero_knight"}],"knownFriendLevels":{"friend-3":5}}
JSON
printf '{ "events": [ { "after": "Console: save", "frame": 20, "do": "terminate" } ] }\n' > "$work/end2.json"
run_on_placed_save 2 -batchmode -bundle "$work/bundle" -frames 3000 -scenario "$work/end2.json" \
  -console "when Rankings: the global ranking holds then later 10 social friends Annika Bo Carmen" \
  -console "when Rankings: the global ranking holds then later 15 social connect" \
  -console "when Analytics: a friend's climb is reported then later 5 gain Energy 5000" \
  -console "when Analytics: a friend's climb is reported then later 30 save"
# The look at the rows finds her (the rivals, Annika, Bo and Carmen are at or above level 5); each new
# level she is still ahead at finds her again, and the analytics report her climb only the first time.
got=$(grep -o "^Rankings: the friends' ranking holds.*\|^Rankings: [0-9]* rows at or above.*\|^Rankings: a friend passed before.*\|^Analytics: a friend's climb.*" "$work/out2" | head -n 4 | tr '\n' '|')
want="Rankings: the friends' ranking holds 5 rows|Rankings: a friend passed before is ahead again|Analytics: a friend's climb is reported|Rankings: 12 rows at or above the player's level|"
[ "$got" = "$want" ] || { echo "run 2: $got"; echo "expected: $want"; fail=1; }
[ "$(grep -c "^Analytics: a friend's climb is reported" "$work/out2")" -eq 1 ] || { echo "run 2: the climb was not reported once"; fail=1; }
decrypt > "$work/save2.json" || { echo "run 2: no save"; fail=1; }
"$python" - "$work/save2.json" <<'PY' || { echo "run 2: the kept friend levels"; fail=1; }
import json, sys
save = json.load(open(sys.argv[1]))
known, level = save.get("knownFriendLevels", {}), save["level"]
assert level > 12, level
assert known.get("friend-3") == 7 and known.get("friend-2") == 12, known
assert ("friend-1" in known) == (level > 25), (level, known)
PY
[ "$fail" -eq 0 ] || grep -E "^(Rankings|Analytics|Console|Social)" "$work/out2" | tail -30

# Runs 3 and 4, each on a fresh home: the rankings opened while disconnected show the connect footer; its button
# (found in run 3's frame by the button sprite's colour inside the list's area) opens window 28 on content 50,
# whose confirm (from its prefab) connects through the stand-in in run 4: the records and the friends' ranking
# follow, and the list is built again with Carmen's picture (both halves drawn, one square).
graph_me='when Commands: the player is renamed then later 10 social graph me {"id": "kit-me", "name": "Ada Social"}'
graph_friends='when Commands: the player is renamed then later 10 social graph friends {"data": [{"id": "friend-1", "name": "Annika"}, {"id": "friend-2", "name": "Bodil"}, {"id": "friend-3", "name": "Carmen", "picture": {"data": {"url": "http://127.0.0.1:'"$port"'/avatars/friend-3.png"}}}]}'
open_list="when Commands: the player is renamed then later 20 menu open 9 29"
rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
printf '{ "events": [ { "after": "connect footer shown", "frame": 40, "do": "terminate" } ] }\n' > "$work/end3.json"
run_checked 3 -bundle "$work/bundle" $screen_args -frames 3000 -draw-last 10 -scenario "$work/end3.json" \
  -console "$graph_me" -console "$graph_friends" -console "$open_list" -screenshot "$work/footer.png"
"$python" - "$assets" "$work" <<'PY' || { echo "run 3: the footer's button"; fail=1; }
import json, os, sys
assets, work = sys.argv[1], sys.argv[2]
import pngframe
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
load = lambda name: json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
panel = child(load("Window9"), "Panel")
(x0, y0), (x1, y1) = inside(inside(anchors(panel), anchors(child(panel, "Content"))), anchors(child(load("Content29"), "Scroll")))
_, _, bpp, rows = pngframe.read_rows(work + "/footer.png", (W, H))
sheet = {s["name"]: s for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
green = [255 * sheet["button"]["colour"][k] for k in range(3)]
pts = [(x, y) for y in range(int((1 - y1) * H), int((1 - y0) * H)) for x in range(int(x0 * W), int(x1 * W))
       if all(abs(rows[y][x * bpp + k] - green[k]) <= 3 for k in range(3))]
assert len(pts) >= 200, ("no connect button in the footer", len(pts))
xs, ys = [x for x, _ in pts], [y for _, y in pts]
open(work + "/footer-point", "w").write("%.2f %.2f\n" % ((min(xs) + max(xs)) / 4, (min(ys) + max(ys)) / 4))
w28, c50 = load("Window28"), load("Content50")
panel = child(w28, "Panel")
buttons = inside(inside(anchors(panel), anchors(child(panel, "Content"))), anchors(child(c50, "Buttons")))
(a, b) = inside(buttons, anchors(child(child(c50, "Buttons"), "Confirm")))
open(work + "/confirm-point", "w").write("%.2f %.2f\n" % ((a[0] + b[0]) / 2 * W / 2, (1 - (a[1] + b[1]) / 2) * H / 2))
PY
if [ -s "$work/footer-point" ]; then
  read fx fy < "$work/footer-point"
  read cx cy < "$work/confirm-point"
  # Counted from the list's first build: the window is open and idle 300 frames on, the question 150 frames after the tap.
  printf '{ "events": [ { "after": "connect footer shown", "frame": 300, "do": "touchBegan", "id": 1, "x": %s, "y": %s },
  { "after": "connect footer shown", "frame": 302, "do": "touchEnded", "id": 1, "x": %s, "y": %s },
  { "after": "connect footer shown", "frame": 450, "do": "touchBegan", "id": 1, "x": %s, "y": %s },
  { "after": "connect footer shown", "frame": 452, "do": "touchEnded", "id": 1, "x": %s, "y": %s },
  { "after": "Social: 1 pictures fetched", "frame": 80, "do": "terminate" } ] }\n' "$fx" "$fy" "$fx" "$fy" "$cx" "$cy" "$cx" "$cy" > "$work/connect.json"
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  run_checked 4 -bundle "$work/bundle" $screen_args -frames 3000 -draw-last 10 -scenario "$work/connect.json" \
    -console "$graph_me" -console "$graph_friends" -console "$open_list" \
    -screenshot "$work/connected.png"
  # The log-in comes from the rankings' question (its source) and waits for the friends' records (the account is active),
  # whose answer starts the friends' ranking fetch; then the list is built again when the loaded data tells the core hub
  # the friends changed and at the connection's result (connected, no footer), and again with the friends' rows once
  # their ranking came.
  got=$(grep -o "^Social: the log-in.*\|^Social: the start found.*\|^Social kit: login.*\|^Social kit: graph.*\|^Rankings: fetching the friends.*\|^Social: pictures asked.*\|^Social: 1 pictures fetched.*\|^Rankings: tab 0 .*footer shown" "$work/out4" |
    sed 's/position [0-9.]*/position P/; s/own row [0-9]*/own row R/' | tr '\n' '|')
  # The start found no kept session; the kit's log-in is answered a frame after it was asked, before the graph queries.
  want="Social: the start found no session|Social: pictures asked for 10 rows, 0 of them friends'|Rankings: tab 0 shows 10 rows, own row R, position P, connect footer shown|\
Social kit: login public_profile,user_friends|Social kit: login answered: success|Social: the log-in from rankings connected|\
Social kit: graph me|Social kit: graph me/friends|Rankings: fetching the friends' ranking of 3 friends|\
Social: pictures asked for 10 rows, 0 of them friends'|Social: pictures asked for 10 rows, 0 of them friends'|\
Social: pictures asked for 13 rows, 3 of them friends'|Social: 1 pictures fetched, 0 failed|"
  [ "$got" = "$want" ] || { echo "run 4: $got"; echo "expected: $want"; fail=1; }
  "$python" - "$work" "$here" <<'PY' || { echo "run 4: Carmen's picture in the list built again"; fail=1; }
import os, sys
work, here = sys.argv[1], sys.argv[2]
sys.path.insert(0, here)
import pngframe
from game_server_fixture import AVATAR_COLOURS
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
_, _, bpp, rows = pngframe.read_rows(work + "/connected.png", (W, H))
(pl, pt, pr, pb, _), (cl, ct, cr, cb, _) = boxes = pngframe.colour_boxes(rows, bpp, (W, H), AVATAR_COLOURS, 300)
assert abs(pl - cl) <= 1 and abs(pr - cr) <= 1 and 0 <= ct - pb <= 2 and abs((pr - pl) - (cb - pt)) <= 2, boxes
PY
fi

# Run 5, on a fresh home: the friends' pictures come from the social kit's own fixture (-social-fixture): its
# "pictures" names Carmen's file beside it, a 64 x 64 PNG of four coloured quarters written here, and her graph
# profile has no address, so nothing is downloaded. The list draws the picture in her row, the quarters in place.
"$python" - "$work/carmen.png" <<'PY' || exit 2
import struct, sys, zlib
# Top left, top right, bottom left, bottom right.
Q = [(230, 60, 40), (40, 200, 60), (40, 80, 220), (240, 220, 40)]
rows = b""
for y in range(64):
    rows += b"\x00" + b"".join(bytes(Q[(2 if y >= 32 else 0) + (1 if x >= 32 else 0)]) for x in range(64))
chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 64, 64, 8, 2, 0, 0, 0)) +
                              chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PY
cat > "$work/social.json" <<'JSON'
{"graph": {"me": {"id": "kit-me", "name": "Ada Social"},
           "me/friends": {"data": [{"id": "friend-1", "name": "Annika"}, {"id": "friend-2", "name": "Bodil"},
                                   {"id": "friend-3", "name": "Carmen", "picture": {"data": {"is_silhouette": false}}}]}},
 "pictures": {"friend-3": "carmen.png"}}
JSON
rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
served=$(wc -l < "$work/fixture.log")
run_checked 5 -bundle "$work/bundle" $screen_args -frames 3000 -draw-last 10 -scenario "$work/end.json" -social-fixture "$work/social.json" \
  -console "when Commands: the player is renamed then later 15 social connect" \
  -console "when Rankings: the friends' ranking holds then later 20 social rankings 0" -screenshot "$work/kit-pictures.png"
got=$(grep -o "^Social kit: graph friend.*\|^Social: [0-9]* pictures fetched.*\|^Rankings: tab 0 shows.*" "$work/out5" | sed 's/own row [0-9]*, position [0-9.]*/own row R/' | tr '\n' '|')
# The list asks for the pictures as it is built; the kit answers the next frame.
want="Social kit: graph friend-3/picture|Rankings: tab 0 shows 13 rows, own row R|Social: 1 pictures fetched, 0 failed|"
[ "$got" = "$want" ] || { echo "run 5: $got"; echo "expected: $want"; fail=1; }
tail -n +"$((served + 1))" "$work/fixture.log" | grep -q '"/avatars/' && { echo "run 5: a picture was downloaded"; fail=1; }
"$python" - "$work" <<'PY' || { echo "run 5: Carmen's picture from the kit's fixture"; fail=1; }
import os, sys
work = sys.argv[1]
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
_, _, bpp, rows = pngframe.read_rows(work + "/kit-pictures.png", (W, H))
Q = [(230, 60, 40), (40, 200, 60), (40, 80, 220), (240, 220, 40)]
px = lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])
near = lambda p, c: all(abs(p[k] - c[k]) <= 8 for k in range(3))
(tl, tr, bl, br) = boxes = pngframe.colour_boxes(rows, bpp, (W, H), Q, 100)
# Each quarter fills its box, all four the same size, in the picture's places (the frame's y grows downwards).
for l, t, r, b, n in boxes:
    assert n >= 0.9 * (r - l + 1) * (b - t + 1), ("a quarter is not filled", boxes)
side = tl[2] - tl[0] + 1
assert side >= 15 and all(abs((b[2] - b[0] + 1) - side) <= 1 and abs((b[3] - b[1] + 1) - side) <= 1 for b in boxes), ("not four equal squares", boxes)
assert abs(tr[1] - tl[1]) <= 1 and 0 <= tr[0] - tl[2] <= 2, ("top right is not right of top left", boxes)
assert abs(bl[0] - tl[0]) <= 1 and 0 <= bl[1] - tl[3] <= 2, ("bottom left is not below top left", boxes)
assert abs(br[0] - tr[0]) <= 1 and abs(br[1] - bl[1]) <= 1, ("bottom right out of place", boxes)
# By hand: the middle of the top-left quarter is the file's (230, 60, 40).
x, y = (tl[0] + tl[2]) // 2, (tl[1] + tl[3]) // 2
assert near(px(x, y), Q[0]), ("the top-left quarter's middle", x, y, px(x, y))
print("kit picture %d px a quarter at %d,%d; (%d,%d) reads %s" % (side, tl[0], tl[1], x, y, px(x, y)))
PY
exit $fail
