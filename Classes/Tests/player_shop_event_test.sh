#!/bin/sh
# The shop's event page through the real program, on a placed save (level 5, named Ada, an
# active run of the catalogue's event at 150 points and 3 kills), at the screen size of
# screen_size.sh; every tap is a window point worked out from the prefabs' anchors:
#   - a drag from the right edge brings in window 34 and a tap on its event tab shows the run:
#     the tier reached next and its threshold worked out here from the catalogue, the
#     statistics, the rewards tab with the catalogue's rewards; a tap on the ranking tab lists
#     the rivals and the player by score, the player's row where the catalogue puts it;
#   - drawn: tesseract reads the tier label, the points and the player's ranking row; the bar is
#     the fill sprite's colour up to the points' share and the bar's own colour after it; the
#     player's row carries the marker and the highlight colour, the row above it the normal colour,
#     both at alpha 0.2 over the panel; each row's state icon is the online sprite when the catalogue
#     has its rival seen under 120 s ago (the player: now) and the offline one otherwise (119 s and
#     120 s among them), its avatar the social sheet's sprite, none where the rival has no avatar;
#   - the rewards tab drawn: each row's icon is its catalogue sprite's colour and tesseract
#     reads the first reward's name;
#   - without a run (the last run the event's, a past run of it on the record) the page shows
#     the event's description and its history tab lists that run with its points;
#   - the event tab wears the attention sprite (its colour drawn) until the page is looked at;
#   - with the server's clock in use the page waits for the server: with none answering it says it is
#     connecting (tesseract reads it) and shows no event; with the stand-in server it fills once synced;
#   - the run's rewards (two placed with the run, one granted by the console during the run): the
#     exchange tab is marked until a tap lists them by the score worked out here, the granted one
#     new; then they are looked at, and saved so; drawn: tesseract reads the first row's name and
#     bonus, each row's icon is its card's colour, the new row carries the marker and the others
#     their row colour at alpha 0.2 over the panel;
#   - the mode's level header (the mode at 180 points): its level and the next tier's threshold
#     worked out here from the balance; drawn, tesseract reads the points, the icon is the level's
#     sprite colour and the bar the fill's colour up to the points' share of the threshold;
#   - the exchange tab's badge: the badge sprite's colour while the run has a reward not looked at,
#     the selected tab's colour there once the tab is selected;
#   - during the run the event's picture is left out: the panel shows where it would lie.
#   player_shop_event_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
. "$(dirname "$0")/player_event_page.sh"
sample_case cipher python3
make_save_folder
points=150
# The catalogue's event and what the page should make of 150 points: the next tier (1-based),
# the tiers' count and that tier's threshold; the rewards; the player's place among the rivals
# (a rival with the same score stays ahead).
read event next tiers threshold rewards place rows online item <<EOF2
$("$python" - "$assets/Resources/Config/EventCatalog.json" "$points" <<'PY'
import json, sys
e = json.load(open(sys.argv[1]))["entries"][0]
p = int(sys.argv[2])
t = sorted(e["tiers"])
n = next(i for i, v in enumerate(t) if v > p)
place = 1 + sum(1 for r in e["rivals"] if r["score"] >= p)
online = 1 + sum(1 for r in e["rivals"] if 0 <= r.get("seenAgo", -1) < 120)
# An item line goes to the item row above the others (the last one named wins).
items = [r["item"] for r in e["rewards"] if "item" in r]
print(e["key"], n + 1, len(t), t[n], sum(1 for r in e["rewards"] if "item" not in r), place, len(e["rivals"]) + 1, online, items[-1] if items else "-")
PY
)
EOF2
itemline=""
# The mode's level header: the mode's points, its level (the tier of the last row reached) and the
# lowest threshold above the points, from the balance's tier rows.
mode_points=180
read mode_level mode_next <<EOF3
$("$python" - "$assets/Resources/Config/GameConfig9.json" "$mode_points" <<'PY'
import json, sys
rows = sorted(json.load(open(sys.argv[1]))["Balance"]["ModeTiers"], key=lambda r: r["threshold"])
p = int(sys.argv[2])
level = ([1] + [r["tier"] for r in rows if r["threshold"] <= p])[-1]
assert any(r["tier"] == level for r in rows), "the points give a level without a tier row: pick others"
above = [r["threshold"] for r in rows if r["threshold"] > p]
print(level, min(above))
PY
)
EOF3
[ "$item" = "-" ] || itemline=" below the item $item ("
place_run() { # run: an active run of the event; lobby: the event's run over and on the record
  "$python" - "$assets/Resources/Config/PlayerTemplate.json" "$event" "$points" "$1" "$mode_points" "$mode_level" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
key, points, mode = sys.argv[2], int(sys.argv[3]), sys.argv[4]
save["level"] = 5
save["floorIndex"] = 2
save["name"] = "Ada"
save["rewards"] = []
# Three levels completed: the hunts are open to the player (the server's clock asks).
if mode != "locked":
    save.setdefault("levelRecord", {})["completedCount"] = 3
run = {"id": key, "floorIndex": 2, "points": points, "killCount": 3}
if mode == "claim":
    run["exchangeClaims"] = 2
    save.setdefault("currencies", {})["Gems"] = 40
if mode in ("rewards", "marked"):
    run["firstModifiers"] = {"Keen": {"key": "Keen", "count": 1, "value": 0.03, "new": 1 if mode == "marked" else 0}}
    run["secondModifiers"] = {"Swift": {"key": "Swift", "count": 1, "value": 0.1, "new": 0}}
if mode in ("run", "hidden", "rewards", "marked", "claim", "locked"):
    save["modeState"] = {"runs": {key: run}, "activeRunId": key}
else:
    save["modeState"] = {"runs": {key: run}, "lastRunId": key, "completedIds": [key]}
if mode in ("run", "hidden", "marked"):
    save["modeState"].update({"points": int(sys.argv[5]), "tier": int(sys.argv[6])})
# The mode state's hide flag: the level header keeps its icon and bar, the points are left out.
if mode == "hidden":
    save["modeState"]["pointsHidden"] = True
print(json.dumps(save))
PY
}
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "enter 1" -console "later 80 phase Fight"; }

"$python" - "$assets" "$work" "$W" "$H" "$rows" "$place" "$rewards" "$item" <<'PY' || exit 1
import json, sys
assets, work, W, H, rows, place = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
rewards, item = int(sys.argv[7]), sys.argv[8]
from prefabanchors import anchors, child, inside
from eventpage import EventPage, centre
page = EventPage(assets, W, H)
point, panel, tabs = page.point, page.panel, page.tabs
p1 = child(panel, "Page1")
page1 = inside(anchors(panel), anchors(p1))
etabs = inside(page1, anchors(child(p1, "EventTabs")))
ranking = inside(etabs, anchors(child(child(p1, "EventTabs"), "Tab1")))
details = inside(page1, anchors(child(p1, "RunDetails")))
rects = {name: inside(details, anchors(child(child(p1, "RunDetails"), name))) for name in ("Tiers", "Progress", "Bar")}
# The list's rows share its height, at least eight rows' worth, from the top.
lst = inside(page1, anchors(child(p1, "List")))
def row(j, slots=max(8, rows)):
    return inside(lst, [[0, 1 - (j + 1) / slots], [1, 1 - j / slots]])
rects["own"], rects["above"] = row(place - 1), row(place - 2)
rects["rows"] = [row(j) for j in range(rows)]
# The rewards tab: the item row first when the event gives an item, the reward rows under it.
first = 0 if item == "-" else 1
rects["item"] = row(0, max(8, first + rewards))
rects["reward_rows"] = [row(first + j, max(8, first + rewards)) for j in range(rewards)]
# The exchange: the run's three rewards from the top.
rects["exchange_rows"] = [row(j, 8) for j in range(3)]
exchange = inside(etabs, anchors(child(child(p1, "EventTabs"), "Tab2")))
rects["exchange_tab"] = exchange
rects["claim"] = inside(page1, anchors(child(p1, "Claim")))
rects["gems"] = inside(inside(page1, anchors(child(p1, "Gems"))), anchors(child(child(p1, "Gems"), "Amount")))
rects["badge"] = inside(exchange, anchors(child(child(child(p1, "EventTabs"), "Tab2"), "Badge")))
rects["picture"] = inside(page1, anchors(child(p1, "Picture")))
level = child(p1, "ModeLevel")
header = inside(page1, anchors(level))
rects["mode_icon"] = inside(header, anchors(child(level, "Icon")))
rects["mode_points"] = inside(inside(header, anchors(child(level, "Points"))), anchors(child(child(level, "Points"), "Text")))
rects["mode_bar"] = inside(header, anchors(child(level, "Bar")))
# Without a run the past-run tabs take the run tabs' places: 4, 5 and the history.
past = {t: inside(etabs, anchors(child(child(p1, "EventTabs"), t))) for t in ("Tab4", "Tab5", "Tab3")}
points = {"ranking": point(centre(ranking)), "exchange": point(centre(exchange)), "claim": point(centre(rects["claim"])),
          "tab5": point(centre(past["Tab5"])), "history": point(centre(past["Tab3"]))}
assert past["Tab4"][0][0] < past["Tab5"][0][0] < past["Tab3"][0][0], "the past-run tabs overlap"
page.write(work, points)
json.dump(rects, open(work + "/rects.json", "w"))
PY
read_event_page_points
read rx ry < "$work/ranking"
read ex ey < "$work/exchange"
read kx ky < "$work/claim"
read px py < "$work/tab5"
read hx hy < "$work/history"
printf '{ "events": [ %s, %s, %s ] }\n' "$(drag_after "HUD: shown at frame" 20 1 "$fx" "$fy" "$tx")" \
  "$(tap_after "Shop: a drag from the right edge brings in window 34" 30 2 "$bx" "$by")" \
  "$(tap_after "Shop: event tab 0 lists" 20 3 "$rx" "$ry")" > "$work/taps.json"
page="Shop: the event page shows the event $event, a run at $points points, tier $next of $tiers at $threshold, statistics 3 0 0"

# The run's page and both run tabs, logged; its last frame, the ranking, is read below.
place_run run
run 1 -frames 900 -draw-last 10 -scenario "$work/taps.json" -console "later 800 menu state" -screenshot "$work/frame.png"
grep -E "^(Shop|Menus: top)" "$work/out1"
expect 1 "$page"
expect 1 "Shop: event tab 0 lists $rewards rewards of $event$itemline"
expect 1 "Shop: event tab 1 lists $rows ranking rows, the player's on row $place, $online online"
expect 1 "Shop: the mode level header shows level $mode_level with its icon, $mode_points points, the bar to $mode_next"
grep -q "^Menus: top 34 " "$work/out1" || { echo "run 1: window 34 is not on top"; fail=1; }
[ "$(count 1 "Shop: event tab 1 lists")" -eq 1 ] || { echo "run 1: the ranking was not listed once"; fail=1; }

# The run's rewards: Keen and Swift placed with the run, Might granted by the console (to one of the
# two tables, drawn from the seeded random) while the page may or may not be shown yet; the exchange
# tab is marked either way, and a tap on it lists the three by 310 x second + 100 x first + the key's
# hash remainder (31 x h + byte in 32 bits, the remainder keeping the sign), worked out here.
printf '{ "events": [ %s, %s, %s ] }\n' "$(drag_after "HUD: shown at frame" 20 1 "$fx" "$fy" "$tx")" \
  "$(tap_after "Shop: a drag from the right edge brings in window 34" 30 2 "$bx" "$by")" \
  "$(tap_after "Shop: the exchange tab is marked: new run rewards" 20 3 "$ex" "$ey")" > "$work/exchange.json"
exchange_order() { # the granted table (0 or 1): the listed line the order gives
  "$python" - "$1" <<'PY'
import sys
def remainder(key):
    h = 0
    for b in key.encode():
        h = (h * 31 + b) & 0xffffffff
    h = h - (1 << 32) if h >= 1 << 31 else h
    return abs(h) % 1000 * (1 if h >= 0 else -1)
table = int(sys.argv[1])
counts = {"Keen": (1, 0, False), "Swift": (0, 1, False), "Might": (1 - table, table, True)}
score = lambda k: 310 * counts[k][1] + 100 * counts[k][0] + remainder(k)
order = sorted(counts, key=lambda k: -score(k))
print(" ".join(order))
print(", ".join("%s .* x%d x%d%s" % (k, counts[k][0], counts[k][1], " new" if counts[k][2] else "") for k in order))
PY
}
run_rewards() { # run N, its scenario and frames
  place_run rewards
  run "$1" -frames "$3" -scenario "$2" -console "later 85 aug might" -console "later $(($3 - 100)) menu state" $4
  grep -E "^(Shop: (event tab 2|the exchange|the run's)|Menus: top|Console)" "$work/out$1"
  # The table the grant went to, from the line the exchange lists.
  table=$(sed -n 's/^Shop: event tab 2 lists 3 run rewards:.* Might [^ ]* x\([01]\) x[01] new.*$/\1/p' "$work/out$1" | head -n 1)
  case "$table" in 0) table=0 ;; 1) table=1 ;; *) echo "run $1: the exchange does not list the granted Might as new"; fail=1; table=0 ;; esac
  table=$((1 - table))
  exchange_order "$table" > "$work/order$1"
  sed -n 2p "$work/order$1" > "$work/pattern$1"
  grep -qE "^Shop: event tab 2 lists 3 run rewards: $(cat "$work/pattern$1")\$" "$work/out$1" ||
    { echo "run $1: the exchange's order (expected $(cat "$work/pattern$1")):"; grep "event tab 2" "$work/out$1"; fail=1; }
  grep -q "^Menus: top 34 " "$work/out$1" || { echo "run $1: window 34 is not on top"; fail=1; }
  # Marked, listed, looked at, then the mark gone, in this order and once each.
  grep -oE "^Shop: (the exchange tab is marked: new run rewards|event tab 2 lists|the run's new rewards are looked at|the exchange tab's mark is cleared)" \
    "$work/out$1" > "$work/claim$1"
  printf '%s\n' "Shop: the exchange tab is marked: new run rewards" "Shop: event tab 2 lists" "Shop: the run's new rewards are looked at" \
    "Shop: the exchange tab's mark is cleared" > "$work/claim.expected"
  cmp -s "$work/claim$1" "$work/claim.expected" || { echo "run $1: the exchange's mark:"; diff "$work/claim.expected" "$work/claim$1"; fail=1; }
}
run_rewards 6 "$work/exchange.json" 900 "-draw-last 10 -screenshot $work/exchange.png"
# Looked at, the rewards are saved so: no entry of the run is new any more, the granted one kept; and
# the run is saved as shown.
decrypt | "$python" -c '
import json, sys
run = json.load(sys.stdin)["modeState"]["runs"]
entries = [e for r in run.values() for t in ("firstModifiers", "secondModifiers") for e in r.get(t, {}).values()]
keys = sorted(e["key"] for e in entries)
if keys != ["Keen", "Might", "Swift"] or any(e.get("new") for e in entries):
    print("run 6: the saved run rewards:", entries); sys.exit(1)
# The page showed the run once: its next opening keeps the last tab instead of the rewards.
if [r.get("eventTabShown") for r in run.values()] != [0]:
    print("run 6: the run is not saved as shown:", [r.get("eventTabShown") for r in run.values()]); sys.exit(1)' || fail=1

# Drawn (run 1's last frame): the labels, the bar and the rows.
command -v tesseract > /dev/null || { echo "no tesseract (Debian tesseract-ocr): the frame is not read"; exit $fail; }
grep -qF "$(frame_line "$work/frame.png")" "$work/out1" || { echo "run 1: no frame written"; exit 1; }
"$python" - "$assets" "$work" "$points" "$threshold" "$place" "$mode_points" "$mode_next" "$mode_level" <<'PY' || fail=1
import json, os, sys
import pngframe
assets, work, points, threshold, place = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
mode_points, mode_next, mode_level = int(sys.argv[6]), int(sys.argv[7]), int(sys.argv[8])
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
rects = json.load(open(work + "/rects.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/frame.png", (W, H))
def crop(name, r, x0f=0.0, x1f=1.0, scale=3):
    (mn, mx) = r
    x0, x1 = int((mn[0] + (mx[0] - mn[0]) * x0f) * W), int((mn[0] + (mx[0] - mn[0]) * x1f) * W)
    y0, y1 = int((1 - mx[1]) * H), int((1 - mn[1]) * H)
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (scale * (x1 - x0), scale * (y1 - y0)))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3] * scale) * scale)
crop("tiers", rects["Tiers"])
crop("progress", rects["Progress"])
crop("own_name", rects["own"], 0.1, 0.75)
crop("own_value", rects["own"], 0.75, 1.0)
crop("mode_points", rects["mode_points"])
def pixel(r, fx, fy=0.5):
    (mn, mx) = r
    x, y = int((mn[0] + (mx[0] - mn[0]) * fx) * W), int((1 - (mn[1] + (mx[1] - mn[1]) * fy)) * H)
    return list(rows[y][x * bpp:x * bpp + 3])
def node(tree, path):
    for name in path:
        tree = next(c for c in tree["children"] if c["m_Name"] == name)
    return next(c for c in tree["components"] if c.get("script") == "OrvanEngine.UI.Image")
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Shop.sheet.json"))["sprites"]}
window = json.load(open(assets + "/Resources/Menus/Window34.prefab.json"))
def tinted(image):
    sprite = sheet[image["m_Sprite"].split("/")[-1]]
    return [image["m_Color"][c] * sprite[k] for k, c in enumerate("rgb")]
bad = 0
def check(what, got, want):
    global bad
    want = [round(255 * v) for v in want]
    if any(abs(g - e) > 3 for g, e in zip(got, want)):
        print("%s: %s, worked out %s" % (what, got, want)); bad = 1
share = points / threshold
fill = tinted(node(window, ["Panel", "Page1", "RunDetails", "Bar", "Fill"]))
bar = tinted(node(window, ["Panel", "Page1", "RunDetails", "Bar"]))
check("the bar inside the points' share", pixel(rects["Bar"], share / 2), fill)
check("the bar past the points' share", pixel(rects["Bar"], (share + 1) / 2), bar)
# The mode's level header: the level's icon on the main sheet (the game's level icons are level_iconN),
# and its bar filled to the mode's points over the next threshold.
main = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
check("the mode level's icon", pixel(rects["mode_icon"], 0.5), main["level_icon%d" % mode_level][:3])
mode_share = mode_points / mode_next
mode_fill = tinted(node(window, ["Panel", "Page1", "ModeLevel", "Bar", "Fill"]))
mode_bar = tinted(node(window, ["Panel", "Page1", "ModeLevel", "Bar"]))
check("the mode bar inside the points' share", pixel(rects["mode_bar"], mode_share / 2), mode_fill)
check("the mode bar past the points' share", pixel(rects["mode_bar"], (mode_share + 1) / 2), mode_bar)
# During the run the event's picture is left out: its top right corner, above the points' text, shows the panel.
check("the panel where the picture would lie", pixel(rects["picture"], 0.95, 0.9), [node(window, ["Panel"])["m_Color"][c] for c in "rgb"])
# The rows' normal and highlight colours at alpha 0.2 over the panel, beside the names: the row
# above the player's and the player's; the marker on the player's row.
panel = node(window, ["Panel"])["m_Color"]
normal, highlight = (34 / 255, 36 / 255, 64 / 255), (90 / 255, 96 / 255, 150 / 255)
over = lambda colour: [0.2 * colour[k] + 0.8 * panel[c] for k, c in enumerate("rgb")]
check("the row above the player's", pixel(rects["above"], 0.66), over(normal))
check("the player's row", pixel(rects["own"], 0.66), over(highlight))
marker = json.load(open(assets + "/Resources/Menus/Shop/EventRow.prefab.json"))
check("the player's row's marker", pixel(rects["own"], 0.015), tinted(node(marker, ["Marker"])))
# The state icon and the avatar of each row, the lines in the catalogue's order by score.
social = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/SocialSheet.sheet.json"))["sprites"]}
entry = json.load(open(assets + "/Resources/Config/EventCatalog.json"))["entries"][0]
lines = [(r["score"], r.get("seenAgo", -1), r.get("avatar")) for r in entry["rivals"]]
lines = sorted(lines + [(points, 0, "avatar.default")], key=lambda l: -l[0])   # stable: a rival ties ahead
def part(j, prefab_name):
    (mn, mx) = [c for c in marker["children"] if c["m_Name"] == prefab_name][0]["components"][0]["m_AnchorMin"], \
               [c for c in marker["children"] if c["m_Name"] == prefab_name][0]["components"][0]["m_AnchorMax"]
    return pixel(rects["rows"][j], (mn[0] + mx[0]) / 2, (mn[1] + mx[1]) / 2)
for j, (score, ago, avatar) in enumerate(lines):
    state = sheet["status_online" if 0 <= ago < 120 else "status_offline"][:3]
    check("row %d's state icon (seen %ds ago)" % (j + 1, ago), part(j, "Online"), state)
    check("row %d's avatar (%s)" % (j + 1, avatar), part(j, "Avatar"), social[avatar][:3] if avatar else over(highlight if j == place - 1 else normal))
sys.exit(bad)
PY
for name in tiers progress own_name own_value mode_points; do
  tesseract "$work/$name.ppm" "$work/$name" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
done
grep -qF "TIER $next/$tiers" "$work/tiers.txt" || { echo "OCR of the tier label (expected TIER $next/$tiers):"; cat "$work/tiers.txt"; fail=1; }
grep -qE "$points ?/ ?$threshold" "$work/progress.txt" || { echo "OCR of the points (expected $points / $threshold):"; cat "$work/progress.txt"; fail=1; }
grep -qE "^$place\. ?Ada" "$work/own_name.txt" || { echo "OCR of the player's row (expected $place. Ada):"; cat "$work/own_name.txt"; fail=1; }
grep -qw "$points" "$work/own_value.txt" || { echo "OCR of the player's score (expected $points):"; cat "$work/own_value.txt"; fail=1; }
grep -qx "$mode_points" "$work/mode_points.txt" || { echo "OCR of the mode's points (expected $mode_points):"; cat "$work/mode_points.txt"; fail=1; }

# The rewards tab drawn: each row's icon and the first row's name.
printf '{ "events": [ %s, %s ] }\n' "$(drag_after "HUD: shown at frame" 20 1 "$fx" "$fy" "$tx")" \
  "$(tap_after "Shop: a drag from the right edge brings in window 34" 30 2 "$bx" "$by")" > "$work/rewards.json"
# The saved hide flag: the header is logged with its points hidden and drawn without them (no text's
# white in the points' box, where run 1 drew the digits), the icon still the level's sprite colour.
place_run hidden
run 13 -frames 900 -draw-last 10 -scenario "$work/rewards.json" -screenshot "$work/hidden.png"
expect 13 "Shop: the mode level header shows level $mode_level with its icon, $mode_points points (hidden), the bar to $mode_next"
grep -q "^Shop: the mode level header shows .* $mode_points points," "$work/out13" && { echo "run 13: the header showed the hidden points"; fail=1; }
grep -qF "$(frame_line "$work/hidden.png")" "$work/out13" || { echo "run 13: no frame written"; exit 1; }
"$python" - "$assets" "$work" "$mode_level" <<'PY' || fail=1
import json, os, sys
import pngframe
assets, work, mode_level = sys.argv[1], sys.argv[2], int(sys.argv[3])
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
rects = json.load(open(work + "/rects.json"))
(mn, mx) = rects["mode_points"]
def whites(path):
    w, h, bpp, rows = pngframe.read_rows(path, (W, H))
    return sum(1 for y in range(int((1 - mx[1]) * H), int((1 - mn[1]) * H)) for x in range(int(mn[0] * W), int(mx[0] * W))
               if min(rows[y][x * bpp:x * bpp + 3]) >= 240)
shown, hidden = whites(work + "/frame.png"), whites(work + "/hidden.png")
bad = 0
if shown == 0 or hidden != 0:
    print("the points' box: %d white pixels shown (run 1), %d hidden (run 13)" % (shown, hidden)); bad = 1
w, h, bpp, rows = pngframe.read_rows(work + "/hidden.png", (W, H))
(a, b) = rects["mode_icon"]
x, y = int((a[0] + b[0]) / 2 * W), int((1 - (a[1] + b[1]) / 2) * H)
main = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
got, want = list(rows[y][x * bpp:x * bpp + 3]), [round(255 * v) for v in main["level_icon%d" % mode_level][:3]]
if any(abs(g - e) > 3 for g, e in zip(got, want)):
    print("run 13: the mode level's icon: %s, worked out %s" % (got, want)); bad = 1
sys.exit(bad)
PY
# A run reward not looked at yet: the exchange tab wears its badge.
place_run marked
run 5 -frames 900 -draw-last 10 -scenario "$work/rewards.json" -screenshot "$work/rewards.png"
expect 5 "Shop: event tab 0 lists $rewards rewards of $event$itemline"
expect 5 "Shop: the exchange tab is marked: new run rewards"
grep -qF "$(frame_line "$work/rewards.png")" "$work/out5" || { echo "run 5: no frame written"; exit 1; }
"$python" - "$assets" "$work" <<'PY' || fail=1
import json, os, sys
import pngframe
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
rects = json.load(open(work + "/rects.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/rewards.png", (W, H))
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Shop.sheet.json"))["sprites"]}
row_prefab = json.load(open(assets + "/Resources/Menus/Shop/EventRow.prefab.json"))
icon = next(c for c in row_prefab["children"] if c["m_Name"] == "Icon")["components"][0]
name = next(c for c in row_prefab["children"] if c["m_Name"] == "Name")["components"][0]
entry = json.load(open(assets + "/Resources/Config/EventCatalog.json"))["entries"][0]
bad = 0
for j, reward in enumerate(r for r in entry["rewards"] if "item" not in r):
    (mn, mx) = rects["reward_rows"][j]
    fx, fy = (icon["m_AnchorMin"][0] + icon["m_AnchorMax"][0]) / 2, (icon["m_AnchorMin"][1] + icon["m_AnchorMax"][1]) / 2
    x, y = int((mn[0] + (mx[0] - mn[0]) * fx) * W), int((1 - (mn[1] + (mx[1] - mn[1]) * fy)) * H)
    got, want = list(rows[y][x * bpp:x * bpp + 3]), [round(255 * v) for v in sheet[reward["icon"]][:3]]
    if any(abs(g - e) > 3 for g, e in zip(got, want)):
        print("reward row %d's icon %s: %s, worked out %s" % (j + 1, reward["icon"], got, want)); bad = 1
# The exchange tab marked (the placed run's reward not looked at): its badge, and its face beside the
# label in the attention sprite's colour.
def spot(r, fx, fy):
    (mn, mx) = r
    x, y = int((mn[0] + (mx[0] - mn[0]) * fx) * W), int((1 - (mn[1] + (mx[1] - mn[1]) * fy)) * H)
    return list(rows[y][x * bpp:x * bpp + 3])
for what, got, colour in (("the exchange tab's badge", spot(rects["badge"], 0.5, 0.5), sheet["badge"]),
                          ("the marked exchange tab's face", spot(rects["exchange_tab"], 0.04, 0.5), sheet["tab_attention"])):
    want = [round(255 * v) for v in colour[:3]]
    if any(abs(g - e) > 3 for g, e in zip(got, want)):
        print("run 5: %s: %s, worked out %s" % (what, got, want)); bad = 1
def crop(path, r, part):
    (mn, mx), ((a0, b0), (a1, b1)) = r, part
    x0, x1 = int((mn[0] + (mx[0] - mn[0]) * a0) * W), int((mn[0] + (mx[0] - mn[0]) * a1) * W)
    y0, y1 = int((1 - (mn[1] + (mx[1] - mn[1]) * b1)) * H), int((1 - (mn[1] + (mx[1] - mn[1]) * b0)) * H)
    with open(path, "wb") as out:
        out.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3] * 3) * 3)
crop(work + "/reward0.ppm", rects["reward_rows"][0], (name["m_AnchorMin"], name["m_AnchorMax"]))
# The item row: its name and description read back, its icon the item's sprite colour of the items'
# sheet, and its rarity's stars laid out about the middle place (two stars: at 0.4 and 0.6 of the
# stars' box, whose five places are fifths), the first place left empty.
items = [r["item"] for r in entry["rewards"] if "item" in r]
if items:
    item_prefab = json.load(open(assets + "/Resources/Menus/Shop/EventItemRow.prefab.json"))
    part = lambda n: next(c for c in item_prefab["children"] if c["m_Name"] == n)
    rt = lambda n: next(c for c in n["components"] if c["class"] == "RectTransform")
    anchors_of = lambda n: (rt(n)["m_AnchorMin"], rt(n)["m_AnchorMax"])
    crop(work + "/item_name.ppm", rects["item"], anchors_of(part("Name")))
    crop(work + "/item_text.ppm", rects["item"], anchors_of(part("Description")))
    table = {}
    for t in ("Items1.tsv", "Items2.tsv", "Items3.tsv"):
        for line in open(assets + "/Resources/Config/" + t):
            if line.strip() and not line.startswith("#"):
                cells = line.rstrip("\n").split("\t")
                table[cells[0]] = cells
    cells = table[items[-1]]
    items_sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Items.sheet.json"))["sprites"]}
    (mn, mx) = rects["item"]
    def at(box, fx, fy):
        (a0, b0), (a1, b1) = box
        x = mn[0] + (mx[0] - mn[0]) * (a0 + (a1 - a0) * fx)
        y = mn[1] + (mx[1] - mn[1]) * (b0 + (b1 - b0) * fy)
        return list(rows[int((1 - y) * H)][int(x * W) * bpp:int(x * W) * bpp + 3])
    def near(got, colour):
        return all(abs(g - round(255 * c)) <= 3 for g, c in zip(got, colour[:3]))
    got = at(anchors_of(part("Icon")), 0.5, 0.5)
    if not near(got, items_sheet[cells[4]]):
        print("the item row's icon %s: %s, worked out %s" % (cells[4], got, items_sheet[cells[4]])); bad = 1
    stars = int(cells[6])
    if stars == 2:
        box = anchors_of(part("Stars"))
        spots = [at(box, 0.4, 0.5), at(box, 0.6, 0.5), at(box, 0.1, 0.5)]
        if not (near(spots[0], items_sheet["star"]) and near(spots[1], items_sheet["star"]) and not near(spots[2], items_sheet["star"])):
            print("the item row's two stars at 0.4 and 0.6, none at 0.1: %s, the star %s" % (spots, items_sheet["star"])); bad = 1
    open(work + "/item_key", "w").write(cells[1] + "\n")
sys.exit(bad)
PY
tesseract "$work/reward0.ppm" "$work/reward0" --psm 7 > /dev/null 2>&1
reward_key=$("$python" -c 'import json, sys; print(next(r["text"] for r in json.load(open(sys.argv[1]))["entries"][0]["rewards"] if "text" in r))' "$assets/Resources/Config/EventCatalog.json")
want=$(grep -o "\"$reward_key\": \"[^\"]*\"" "$assets/Resources/Localization/en.json" | sed 's/.*: "\(.*\)"/\1/')
[ -n "$want" ] && grep -qF "$want" "$work/reward0.txt" || { echo "OCR of the first reward (expected $want):"; cat "$work/reward0.txt"; fail=1; }
if [ "$item" != "-" ]; then
  item_key=$(cat "$work/item_key")
  want=$(grep -o "\"$item_key\": \"[^\"]*\"" "$assets/Resources/Localization/en.json" | sed 's/.*: "\(.*\)"/\1/')
  tesseract "$work/item_name.ppm" "$work/item_name" --psm 7 > /dev/null 2>&1
  [ -n "$want" ] && grep -qiF "$want" "$work/item_name.txt" || { echo "OCR of the item row's name (expected $want):"; cat "$work/item_name.txt"; fail=1; }
  # The description the log names is the one drawn.
  said=$(grep -F "Shop: event tab 0 lists" "$work/out5" | tail -1 | sed 's/.* (\(.*\))$/\1/')
  tesseract "$work/item_text.ppm" "$work/item_text" --psm 7 > /dev/null 2>&1
  [ -n "$said" ] && grep -qF "$said" "$work/item_text.txt" || { echo "OCR of the item row's description (logged '$said'):"; cat "$work/item_text.txt"; fail=1; }
fi

# The exchange drawn: the first row's name (tesseract may read its first letter upper-case) and bonus read back, each row's icon its card's colour on
# the rewards' sheet, the marker on the granted row only, the others showing their row colour there.
# (Run 6's last frame.)
grep -qF "$(frame_line "$work/exchange.png")" "$work/out6" || { echo "run 6: no frame written"; exit 1; }
"$python" - "$assets" "$work" "$(sed -n 1p "$work/order6")" <<'PY' || fail=1
import json, os, sys
import pngframe
assets, work, order = sys.argv[1], sys.argv[2], sys.argv[3].split()
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
rects = json.load(open(work + "/rects.json"))
w, h, bpp, rows = pngframe.read_rows(work + "/exchange.png", (W, H))
prefab = json.load(open(assets + "/Resources/Menus/Shop/RunRewardRow.prefab.json"))
part = lambda n: next(c for c in prefab["children"] if c["m_Name"] == n)["components"][0]
def box(j, name):
    (mn, mx), p = rects["exchange_rows"][j], part(name)
    return [[mn[k] + (mx[k] - mn[k]) * p["m_AnchorMin"][k] for k in (0, 1)], [mn[k] + (mx[k] - mn[k]) * p["m_AnchorMax"][k] for k in (0, 1)]]
def pixel(r):
    (mn, mx) = r
    x, y = int((mn[0] + mx[0]) / 2 * W), int((1 - (mn[1] + mx[1]) / 2) * H)
    return list(rows[y][x * bpp:x * bpp + 3])
def crop(path, r):
    (mn, mx) = r
    x0, x1, y0, y1 = int(mn[0] * W), int(mx[0] * W), int((1 - mx[1]) * H), int((1 - mn[1]) * H)
    with open(path, "wb") as out:
        out.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3] * 3) * 3)
crop(work + "/exchange_name.ppm", box(0, "Name"))
crop(work + "/exchange_percent.ppm", box(0, "Percent"))
rewards = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Rewards.sheet.json"))["sprites"]}
shop = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Shop.sheet.json"))["sprites"]}
cards = {c["id"]: c for c in json.load(open(assets + "/Resources/Config/CardOffers.json"))["cards"]}
window = json.load(open(assets + "/Resources/Menus/Window34.prefab.json"))
panel = next(c for c in window["children"] if c["m_Name"] == "Panel")
panel = next(c for c in panel["components"] if c.get("script") == "OrvanEngine.UI.Image")["m_Color"]
colours = [(34 / 255, 36 / 255, 64 / 255), (90 / 255, 96 / 255, 150 / 255)]
over = lambda colour: [0.2 * colour[k] + 0.8 * panel[c] for k, c in enumerate("rgb")]
bad = 0
def check(what, got, want):
    global bad
    want = [round(255 * v) for v in want]
    if any(abs(g - e) > 3 for g, e in zip(got, want)):
        print("run 6: %s: %s, worked out %s" % (what, got, want)); bad = 1
for j, key in enumerate(order):
    check("row %d's icon (%s)" % (j + 1, key), pixel(box(j, "Icon")), rewards[cards[key]["icon"]][:3])
    check("row %d's marker place (%s)" % (j + 1, key), pixel(box(j, "Marker")), shop["marker"][:3] if key == "Might" else over(colours[j % 2]))
# Selected, the tab's rewards are looked at: no badge, the selected sprite's colour where it was.
check("the exchange tab's badge place", pixel(rects["badge"]), shop["tab_selected"][:3])
open(work + "/exchange_first", "w").write(cards[order[0]]["name"] + "\n")
sys.exit(bad)
PY
first_key=$(cat "$work/exchange_first")
want=$(grep -o "\"$first_key\": \"[^\"]*\"" "$assets/Resources/Localization/en.json" | sed 's/.*: "\(.*\)"/\1/' | tr 'A-Z' 'a-z')
bonus=$(sed -n 's/^Shop: event tab 2 lists 3 run rewards: [A-Za-z]* \([^ ]*\) .*/\1/p' "$work/out6" | head -n 1)
for name in exchange_name exchange_percent; do
  tesseract "$work/$name.ppm" "$work/$name" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
done
[ -n "$want" ] && grep -qiF "$want" "$work/exchange_name.txt" || { echo "OCR of the first run reward (expected $want):"; cat "$work/exchange_name.txt"; fail=1; }
[ -n "$bonus" ] && grep -qF -- "$bonus" "$work/exchange_percent.txt" || { echo "OCR of the first run reward's bonus (logged $bonus):"; cat "$work/exchange_percent.txt"; fail=1; }

# Without a run: the description, the past-run tabs 4 and 5 with no list of their own and the
# history of the past run.
printf '{ "events": [ %s, %s, %s, %s ] }\n' "$(drag_after "HUD: shown at frame" 20 1 "$fx" "$fy" "$tx")" \
  "$(tap_after "Shop: a drag from the right edge brings in window 34" 30 2 "$bx" "$by")" \
  "$(tap_after "Shop: event tab 4 shows no list" 20 3 "$px" "$py")" "$(tap_after "Shop: event tab 5 shows no list" 20 4 "$hx" "$hy")" > "$work/lobby.json"
# The clock past every timed event of the catalogue: none is featured, the last run's shows.
after_events=$("$python" -c 'import json, sys; print(1 + max([e.get("startsAt", 0) + 60 * e.get("durationMinutes", 0) for e in json.load(open(sys.argv[1]))["entries"]]))' \
  "$assets/Resources/Config/EventCatalog.json")
place_run lobby
run 3 -batchmode -frames 700 -scenario "$work/lobby.json" -console "shop clock $after_events" -console "later 600 menu state"
grep -E "^Shop" "$work/out3"
expect 3 "Shop: the event page shows the event $event"
expect 3 "Shop: event tab 4 shows no list"
expect 3 "Shop: event tab 5 shows no list"
expect 3 "Shop: event tab 3 lists 1 of 1 past runs, newest first"
# Opened without a run on no tab asked, the page shows tab 4; the taps then list 5 and 3, in that order.
grep -oE "^Shop: event tab [0-9] (shows no list|lists)" "$work/out3" | awk '!seen[$0]++' > "$work/past_tabs"
printf '%s\n' "Shop: event tab 4 shows no list" "Shop: event tab 5 shows no list" "Shop: event tab 3 lists" > "$work/past_tabs.expected"
cmp -s "$work/past_tabs" "$work/past_tabs.expected" || { echo "run 3: the past-run tabs:"; diff "$work/past_tabs.expected" "$work/past_tabs"; fail=1; }
grep -q "Shop: the event page shows the event $event, a run" "$work/out3" && { echo "run 3: the page shows a run without one"; fail=1; }
# The event tab is marked until its page is looked at, on the overview the window opens on.
grep -oE "^Shop: (window 34 shows main tab [01]|the event tab is marked|the event tab's mark is cleared)" "$work/out3" | awk '!seen[$0]++' > "$work/marks"
printf '%s\n' "Shop: window 34 shows main tab 0" "Shop: the event tab is marked" "Shop: window 34 shows main tab 1" "Shop: the event tab's mark is cleared" > "$work/marks.expected"
cmp -s "$work/marks" "$work/marks.expected" || { echo "run 3: the event tab's mark:"; diff "$work/marks.expected" "$work/marks"; fail=1; }

# Drawn, before the tap: the event tab in its attention colour (the sheet's sprite, the image's colour white).
printf '{ "events": [ %s ] }\n' "$(drag_after "HUD: shown at frame" 20 1 "$fx" "$fy" "$tx")" > "$work/mark.json"
place_run lobby
run 4 -frames 600 -draw-last 10 -scenario "$work/mark.json" -screenshot "$work/mark.png" -console "shop clock $after_events"
expect 4 "Shop: the event tab is marked: an event not looked at yet"
grep -qF "$(frame_line "$work/mark.png")" "$work/out4" || { echo "run 4: no frame written"; exit 1; }
"$python" - "$assets" "$work" <<'PY' || fail=1
import json, os, sys
import pngframe
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/mark.png", (W, H))
window = json.load(open(assets + "/Resources/Menus/Window34.prefab.json"))
panel = child(window, "Panel")
tabs = inside(anchors(panel), anchors(child(panel, "MainTabs")))
(mn, mx) = inside(tabs, anchors(child(child(panel, "MainTabs"), "Tab1")))
# Beside the label, inside the sprite's flat middle (the sliced border is 8 of 32 texels).
x, y = int((mn[0] + (mx[0] - mn[0]) * 0.1) * W), int((1 - (mn[1] + mx[1]) / 2) * H)
got = list(rows[y][x * bpp:x * bpp + 3])
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Shop.sheet.json"))["sprites"]}
want = [round(255 * v) for v in sheet["tab_attention"][:3]]
if any(abs(g - e) > 3 for g, e in zip(got, want)):
    print("run 4: the event tab: %s, the attention sprite %s" % (got, want)); sys.exit(1)
PY
# The server's clock in use: the page waits for the server. None answers at port 1 (refused): the
# page says it is connecting and shows nothing of the event; the stand-in server's sync lets it fill.
wait_bundle() { # the API's address
  rm -rf "$work/wait-assets" "$work/wait-bundle" && cp -R "$assets" "$work/wait-assets" || exit 2
  "$python" - "$work/wait-assets/Resources/Config/ServiceSettings.json" "$1" <<'PY' || exit 2
import json, sys
data = json.load(open(sys.argv[1]))
data["LiveApiUrl"] = sys.argv[2]
data["GameServer"] = {"LiveBaseUrl": sys.argv[2] + "msg/live/", "TestBaseUrl": sys.argv[2] + "msg/testing/", "GamePath": "orvan"}
data["UseServerTime"] = True
json.dump(data, open(sys.argv[1], "w"))
PY
  "$databuild" --assets "$work/wait-assets" --out "$work/wait-bundle" > "$work/databuild-wait.log" 2>&1 || { cat "$work/databuild-wait.log"; echo "the data build failed"; exit 1; }
}
wait_bundle "http://127.0.0.1:1/"
place_run run
run_on_placed_save 8 -bundle "$work/wait-bundle" $screen_args -frames 700 -draw-last 10 -scenario "$work/lobby.json" -screenshot "$work/wait.png" \
  -console "enter 1" -console "later 80 phase Fight" -console "later 600 menu state"
grep -E "^(Shop|Menus: top)" "$work/out8"
expect 8 "Shop: the event page waits for the server: connecting"
grep -q "^Menus: top 34 " "$work/out8" || { echo "run 8: window 34 is not on top"; fail=1; }
grep -q "^Shop: the event page shows\|^Shop: the event page's wait for the server is over" "$work/out8" && { echo "run 8: the page filled without the server"; fail=1; }
[ "$(count 8 "Shop: the event page waits for the server")" -eq 1 ] || { echo "run 8: the wait was not logged once"; fail=1; }
grep -qF "$(frame_line "$work/wait.png")" "$work/out8" || { echo "run 8: no frame written"; exit 1; }
"$python" - "$assets" "$work" <<'PY' || fail=1
import json, os, sys
import pngframe
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/wait.png", (W, H))
window = json.load(open(assets + "/Resources/Menus/Window34.prefab.json"))
panel = child(window, "Panel")
p1 = child(panel, "Page1")
(mn, mx) = inside(inside(anchors(panel), anchors(p1)), anchors(child(p1, "Status")))
x0, x1, y0, y1 = int(mn[0] * W), int(mx[0] * W), int((1 - mx[1]) * H), int((1 - mn[1]) * H)
with open(work + "/status.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (2 * (x1 - x0), 2 * (y1 - y0)))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3] * 2) * 2)
PY
tesseract "$work/status.ppm" "$work/status" --psm 7 > /dev/null 2>&1
want=$(grep -o '"shop.event.status.connecting": "[^"]*"' "$assets/Resources/Localization/en.json" | sed 's/.*: "\(.*\)"/\1/' | tr 'a-z' 'A-Z' | tr -d '.')
[ -n "$want" ] && grep -qF "$want" "$work/status.txt" || { echo "OCR of the page's status (expected $want):"; cat "$work/status.txt"; fail=1; }

# Before three levels are completed the hunts are locked: with the server's clock in use the page says so
# (tesseract reads its title) and waits for nothing.
place_run locked
run_on_placed_save 12 -bundle "$work/wait-bundle" $screen_args -frames 700 -draw-last 10 -scenario "$work/lobby.json" -screenshot "$work/locked.png" \
  -console "enter 1" -console "later 80 phase Fight" -console "later 600 menu state"
expect 12 "Shop: the event page is locked: the hunts are not open to the player yet"
grep -q "^Shop: the event page waits for the server\|^Shop: the event page shows" "$work/out12" && { echo "run 12: a locked page waited or filled"; fail=1; }
grep -q "^Menus: top 34 " "$work/out12" || { echo "run 12: window 34 is not on top"; fail=1; }
grep -qF "$(frame_line "$work/locked.png")" "$work/out12" || { echo "run 12: no frame written"; exit 1; }
"$python" - "$assets" "$work" <<'PY' || fail=1
import json, os, sys
import pngframe
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/locked.png", (W, H))
window = json.load(open(assets + "/Resources/Menus/Window34.prefab.json"))
panel = child(window, "Panel")
p1 = child(panel, "Page1")
(mn, mx) = inside(inside(anchors(panel), anchors(p1)), anchors(child(p1, "Title")))
x0, x1, y0, y1 = int(mn[0] * W), int(mx[0] * W), int((1 - mx[1]) * H), int((1 - mn[1]) * H)
with open(work + "/locked.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (2 * (x1 - x0), 2 * (y1 - y0)))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3] * 2) * 2)
PY
tesseract "$work/locked.ppm" "$work/locked" --psm 7 > /dev/null 2>&1
want=$(grep -o '"shop.event.locked": "[^"]*"' "$assets/Resources/Localization/en.json" | sed 's/.*: "\(.*\)"/\1/' | tr 'a-z' 'A-Z')
[ -n "$want" ] && grep -qF "$want" "$work/locked.txt" || { echo "OCR of the locked page's title (expected $want):"; cat "$work/locked.txt"; fail=1; }

# However late the sync comes, the run goes on until the page has filled (a cap far beyond it).
# Its first two syncs are refused, so the page most often opens before the third one.
start_game_server "$work/fixture.log" --sync-fail 2
wait_bundle "http://127.0.0.1:$port/"
printf '{ "events": [ %s, %s, { "after": "Shop: the event page shows the event", "frame": 20, "do": "terminate" } ] }\n' \
  "$(drag_after "HUD: shown at frame" 20 1 "$fx" "$fy" "$tx")" "$(tap_after "Shop: a drag from the right edge brings in window 34" 30 2 "$bx" "$by")" > "$work/synced.json"
place_run run
run_on_placed_save 9 -bundle "$work/wait-bundle" $screen_args -batchmode -frames 20000 -scenario "$work/synced.json" \
  -console "enter 1" -console "later 80 phase Fight"
stop_game_server
grep -E "^(Shop: (the event page|window 34)|Menus: top)" "$work/out9"
expect 9 "$page"
# Where the page opened before the sync came, it waited first and then filled; never the other way.
if grep -q "^Shop: the event page waits for the server" "$work/out9"; then
  grep -oE "^Shop: the event page( waits for the server: connecting|'s wait for the server is over| shows the event)" "$work/out9" | awk '!seen[$0]++' > "$work/wait9"
  printf '%s\n' "Shop: the event page waits for the server: connecting" "Shop: the event page's wait for the server is over" "Shop: the event page shows the event" > "$work/wait9.expected"
  cmp -s "$work/wait9" "$work/wait9.expected" || { echo "run 9: the wait's order:"; diff "$work/wait9.expected" "$work/wait9"; fail=1; }
fi

# The exchange's claim: the run has made 2 of its 3 claims and the player holds 40 gems. Listed, the tab
# shows the gems and the claim (drawn: tesseract reads both, the button its prefab colour over the sheet's
# white); a tap pays the claim's gems once, counts it on the run and saves; with no claim left the block
# is gone (the panel's colour where it was) and the gems read the sum.
claim=$("$python" -c 'import json, sys; d = json.load(open(sys.argv[1]))["exchange"]; print(int(d["claims"]), int(d["value"]))' "$assets/Resources/Config/ShopSettings.json")
set -- $claim; claims=$1 value=$2
claim_taps() { # with the claim's tap or not
  last=""
  [ "$1" = tap ] && last=", $(tap_after "Shop: the exchange's claim pays" 20 4 "$kx" "$ky")"
  printf '{ "events": [ %s, %s, %s%s ] }\n' "$(drag_after "HUD: shown at frame" 20 1 "$fx" "$fy" "$tx")" \
    "$(tap_after "Shop: a drag from the right edge brings in window 34" 30 2 "$bx" "$by")" "$(tap_after "Shop: event tab 0 lists" 20 3 "$ex" "$ey")" "$last"
}
claim_taps none > "$work/claim10.json"
claim_taps tap > "$work/claim11.json"
for n in 10 11; do
  place_run claim
  run $n -frames 900 -draw-last 10 -scenario "$work/claim$n.json" -console "later 800 menu state" -screenshot "$work/claim$n.png"
  grep -E "^(Shop: the exchange|Menus: top)" "$work/out$n"
  expect $n "Shop: the exchange's claim pays $value gems, $((claims - 2)) of $claims claims left"
  grep -q "^Menus: top 34 " "$work/out$n" || { echo "run $n: window 34 is not on top"; fail=1; }
  grep -qF "$(frame_line "$work/claim$n.png")" "$work/out$n" || { echo "run $n: no frame written"; exit 1; }
done
grep -q "Shop: the exchange claim paid" "$work/out10" && { echo "run 10: a claim was paid without a tap"; fail=1; }
grep -oE "^Shop: the exchange('s claim pays [0-9]+ gems, [0-9]+ of [0-9]+ claims left| claim paid [0-9]+ gems; [0-9]+ claims left|'s claims are used up)" "$work/out11" > "$work/claim11"
printf '%s\n' "Shop: the exchange's claim pays $value gems, 1 of $claims claims left" "Shop: the exchange claim paid $value gems; 0 claims left" \
  "Shop: the exchange's claims are used up" > "$work/claim11.expected"
cmp -s "$work/claim11" "$work/claim11.expected" || { echo "run 11: the claim:"; diff "$work/claim11.expected" "$work/claim11"; fail=1; }
decrypt | "$python" -c '
import json, sys
save = json.load(sys.stdin)
run = list(save["modeState"]["runs"].values())[0]
want = (40 + int(sys.argv[1]), int(sys.argv[2]))
if (save["currencies"]["Gems"], run.get("exchangeClaims")) != want:
    print("run 11: the save holds", save["currencies"]["Gems"], "gems and", run.get("exchangeClaims"), "claims, not", want); sys.exit(1)' "$value" "$claims" || fail=1
"$python" - "$assets" "$work" <<'PY' || fail=1
import json, os, sys
import pngframe
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
rects = json.load(open(work + "/rects.json"))
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/Shop.sheet.json"))["sprites"]}
window = json.load(open(assets + "/Resources/Menus/Window34.prefab.json"))
p1 = next(c for c in next(c for c in window["children"] if c["m_Name"] == "Panel")["children"] if c["m_Name"] == "Page1")
button = next(c for c in next(c for c in p1["children"] if c["m_Name"] == "Claim")["components"] if c.get("script") == "OrvanEngine.UI.Image")
panel = next(c for c in next(c for c in window["children"] if c["m_Name"] == "Panel")["components"] if c.get("script") == "OrvanEngine.UI.Image")
bad = 0
for n, want in (("10", [button["m_Color"][c] * sheet["white"][k] for k, c in enumerate("rgb")]), ("11", [panel["m_Color"][c] for c in "rgb"])):
    w, h, bpp, rows = pngframe.read_rows(work + "/claim" + n + ".png", (W, H))
    def crop(name, r):
        (a, b) = r
        x0, x1, y0, y1 = int(a[0] * W), int(b[0] * W), int((1 - b[1]) * H), int((1 - a[1]) * H)
        with open(work + "/" + name + n + ".ppm", "wb") as out:
            out.write(b"P6 %d %d 255\n" % (3 * (x1 - x0), 3 * (y1 - y0)))
            for y in range(y0, y1):
                out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3] * 3) * 3)
    crop("claim", rects["claim"])
    crop("gems", rects["gems"])
    (mn, mx) = rects["claim"]
    x, y = int((mn[0] + (mx[0] - mn[0]) * 0.04) * W), int((1 - (mn[1] + mx[1]) / 2) * H)
    got, want = list(rows[y][x * bpp:x * bpp + 3]), [round(255 * v) for v in want]
    if any(abs(g - e) > 3 for g, e in zip(got, want)):
        print("run %s: the claim's place: %s, worked out %s" % (n, got, want)); bad = 1
sys.exit(bad)
PY
if command -v tesseract > /dev/null; then
  for name in claim10 gems10 gems11; do
    tesseract "$work/$name.ppm" "$work/$name" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
  done
  grep -qE "CLAIM ?$value" "$work/claim10.txt" || { echo "OCR of the claim (expected CLAIM $value):"; cat "$work/claim10.txt"; fail=1; }
  grep -qw "40" "$work/gems10.txt" || { echo "OCR of the gems before the claim (expected 40):"; cat "$work/gems10.txt"; fail=1; }
  grep -qw "$((40 + value))" "$work/gems11.txt" || { echo "OCR of the gems after the claim (expected $((40 + value))):"; cat "$work/gems11.txt"; fail=1; }
fi
exit $fail
