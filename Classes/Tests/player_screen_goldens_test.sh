#!/bin/sh
# Every window and content of one group of screen_goldens.tsv (heroes, rewards, shop or social) drawn through
# the real program on one placed save, each opened by "menu open W C" in turn in one run, its frame
# written by a scenario step once the window is at rest. For each one:
#   - its panel matches the stored golden frame golden/screen-NAME.png (each channel within 3;
#     ORVAN_RECORD_SCREEN_GOLDENS=DIR records them);
#   - beside it, two checks that do not come from the renderer: tesseract reads the label the row names
#     (its text from the English table, as the screen shows it, upper-cased where the label cases it),
#     and the panel's colour where no child of the window or content lies is the prefab's image colour
#     times its sprite's flat colour on its sheet, worked out here (a label that must read nothing,
#     "=" in the table: its whole box is that colour); a content of window 20 with a backdrop of its own
#     (the window's panel then undrawn) stands for the panel: its box is where that colour is drawn,
#     which must be the content's size;
#   - where the row names an element of the content (its eighth column, c:PATH), that element's colour
#     worked out the same way: an image's face beside its label (10 pixels in from its left edge), a
#     label's glyph colour somewhere in its box; or (dim:W/C) the window's dim over window W with content C
#     opened below it: 0.85 of the dim's colour over 0.15 of W's panel colour at a point of W's panel; or
#     (rows:PATH:BACK) the table rows laid out under PATH, bands of the row colours A and B over BACK;
#   - the log says the window is on top with that content, and the run logs no error.
#   player_screen_goldens_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE GROUP
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5 group=$6
here=$(dirname "$0")
. "$here/player_common.sh"
frames_case
make_save_folder
# Items in the bag and the slots, coins for a few upgrades, two abilities, a runestone on and one off, a chest.
save='{"version":9,"chosenIdentifier":"local","level":5,"floorIndex":2,"name":"Ada","activeCharacterIndex":0,
"currencies":{"Coins":900,"Gems":150,"Souls":100},
"runestones":{"owned":[{"id":"Ember","level":1,"experience":0,"enabled":false,"seen":true},{"id":"Gale","level":1,"experience":2,"enabled":true,"seen":true}],
"extraIds":[],"sockets":[]},
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],
"items":{"stacks":[{"itemId":"axe_ember","count":1,"itemLevel":5,"seen":true}]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true,"seen":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}'
if [ "$group" = social ]; then
  # The social screens' save also runs the stand-in server's competition cup-spring (its detail seen), whose
  # record waits in the competitions' cache, as the last exchange left it: the feed and the ticker have a subject.
  mkdir -p "$folder/Competitions"
  "$python" - "$here" <<'PY' | save_file "$folder/Competitions/Records.json"
import json, sys
sys.path.insert(0, sys.argv[1])
import game_server_fixture as f
spring = f.competition_records(None)["Records"][0]
assert spring["Definition"]["Id"] == "cup-spring"
print(json.dumps({"cup-spring": spring}))
PY
  save=$(printf '%s' "$save" | "$python" -c 'import json, sys
s = json.load(sys.stdin)
s["modeState"] = {"runs": {"cup-spring": {"id": "cup-spring", "state": 4}}, "activeRunId": "cup-spring", "seenIds": ["cup-spring", "cup-summer"]}
print(json.dumps(s))')
fi
if [ "$group" = pages ]; then
  # The floor map's gates passed: opened, it reveals none, so no gate reward opens over it.
  save=$(printf '%s' "$save" | "$python" -c 'import json, sys
s = json.load(sys.stdin)
s["claimedKeys"] = ["gate_1", "gate_2"]
print(json.dumps(s))')
fi
printf '%s' "$save" | put_save

# The group's rows: NAME WINDOW CONTENT OPEN LABEL TEXT [ELEMENT] (see screen_goldens.tsv).
grep -v '^#' "$here/screen_goldens.tsv" | awk -F '\t' -v g="$group" '$1 == g' | cut -f 2- > "$work/rows.tsv"
[ -s "$work/rows.tsv" ] || { echo "no rows of group $group"; exit 1; }
# Opened GAP refreshes apart from refresh 100 on, written SHOT refreshes after each opening (the reveals'
# parts take near 4 s to come in), closed after.
gap=330 shot=300
# An opening of several console lines (" ; " between them) runs them one refresh apart.
consoles=$(awk -F '\t' -v gap=$gap -v shot=$shot '{ t = 100 + gap * (NR - 1); n = split($4 == "-" ? "menu open " $2 " " $3 : $4, open, " ; ")
  for (i = 1; i <= n; i++) printf "later %d %s\n", t + i - 1, open[i]
  printf "later %d menu state\nlater %d menu close\n", t + shot + 1, t + shot + 10 }' "$work/rows.tsv")
frames=$(awk -v gap=$gap 'END { print 100 + gap * NR + 20 }' "$work/rows.tsv")
awk -F '\t' -v w="$work" -v gap=$gap -v shot=$shot 'BEGIN { printf "{ \"events\": [" } { printf "%s { \"frame\": %d, \"do\": \"screenshot\", \"file\": \"%s/%s.png\" }", (NR > 1 ? "," : ""), 100 + gap * (NR - 1) + shot, w, $1 } END { print " ] }" }' \
  "$work/rows.tsv" > "$work/shots.json"
set --
while IFS= read -r line; do set -- "$@" -console "$line"; done <<EOF
$consoles
EOF
run_on_placed_save 1 -bundle "$work/bundle" $screen_args -draw-last 10 -frames "$frames" -scenario "$work/shots.json" "$@"
grep -E "^(Menus: top|orvan-player: the frame)" "$work/out1"
n=0
while IFS="$(printf '\t')" read -r name window content open label text element; do
  n=$((n + 1))
  refresh=$((100 + gap * (n - 1) + shot))
  grep -qF "$(shot_line "$work/$name.png" "$refresh")" "$work/out1" || { echo "$name: no frame written at refresh $refresh"; fail=1; continue; }
  [ "$content" -eq 0 ] && top="Menus: top $window " || top="Menus: top $window content $content "
  [ "$(grep '^Menus: top ' "$work/out1" | sed -n "${n}p" | cut -c1-${#top})" = "$top" ] || { echo "$name: not on top: $(grep '^Menus: top ' "$work/out1" | sed -n "${n}p")"; fail=1; }
done < "$work/rows.tsv"
"$python" - "$assets" "$work" "$here/golden" "${ORVAN_RECORD_SCREEN_GOLDENS:-}" <<'PY' || fail=1
import json, os, sys
import pngframe
from prefabanchors import anchors, child, inside
assets, work, goldens, record = sys.argv[1:5]
W, H = pngframe.screen()
load = lambda name: json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
sheets = {}
def sprite_colour(ref):
    # "sprite:SHEET/NAME" on its sheet; an image without a sprite draws the white texture.
    if not ref:
        return [1, 1, 1, 1]
    sheet, name = ref.split(":", 1)[1].split("/")
    if sheet not in sheets:
        sheets[sheet] = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/" + sheet + ".sheet.json"))["sprites"]}
    return sheets[sheet][name]
english = json.load(open(assets + "/Resources/Localization/en.json"))
def rect_of(tree, rect, path):
    # The rectangle of the node at PATH below TREE, whose own rectangle is RECT.
    for part in [p for p in path.split("/") if p]:
        tree = child(tree, part)
        rect = inside(rect, anchors(tree))
    return rect
def image(tree):
    return next((c for c in tree["components"] if c.get("script") == "OrvanEngine.UI.Image"), None)
def rects(tree, rect, out, every=False):
    # Every child that draws (an image, a label, a raw image), anywhere below; with every, each child
    # (a place the content fills with cells of its own).
    for c in tree.get("children", []):
        r = inside(rect, anchors(c))
        if every or any(k.get("script", "").split(".")[-1] in ("Image", "Text", "RawImage") for k in c["components"]):
            out.append(r)
        rects(c, r, out, every)
    return out
bad = 0
for line in open(work + "/rows.tsv"):
    name, window, content, opened, label, text, element = (line.rstrip("\n").split("\t") + [""])[:7]
    shot = work + "/" + name + ".png"
    if not os.path.exists(shot):
        continue
    w, h, bpp, rows = pngframe.read_rows(shot, (W, H))
    tree = load("Window" + window)
    # The window's framed panel, or its content frame where it has no panel.
    panel = next(c for c in tree["children"] if c["m_Name"] in ("Panel", "Content"))
    box = anchors(panel)
    px = lambda f: (int(f[0] * W), int((1 - f[1]) * H))
    ctree = load("Content" + content) if content != "0" else None
    own = window == "20" and ctree is not None and image(ctree) is not None
    if own:
        # Window 20 leaves its panel undrawn for a content with a backdrop of its own, sized by the
        # content's size (reference units through the canvas scaler, which matches the height) and
        # placed beside its anchor: the box is where that colour, worked out from the prefab, is drawn,
        # and it must have that size.
        img = image(ctree)
        sprite = sprite_colour(img.get("m_Sprite"))
        back = [round(255 * img["m_Color"][c] * sprite[k]) for k, c in enumerate("rgb")]
        hits = [(x, y) for y in range(0, H, 2) for x in range(0, W, 2) if all(abs(rows[y][x * bpp + k] - back[k]) <= 3 for k in range(3))]
        size = next(c for c in ctree["components"] if c["class"] == "RectTransform")["m_SizeDelta"]
        want_w, want_h = size[0] * H / 2208.0, size[1] * H / 2208.0
        if not hits:
            print("%s: no pixel of the content's backdrop %s" % (name, back)); bad = 1
            continue
        bx0, bx1 = min(x for x, _ in hits), max(x for x, _ in hits) + 2
        by0, by1 = min(y for _, y in hits), max(y for _, y in hits) + 2
        if abs((bx1 - bx0) - want_w) > 4 or abs((by1 - by0) - want_h) > 4:
            print("%s: the backdrop is %dx%d pixels, its size makes %.0fx%.0f" % (name, bx1 - bx0, by1 - by0, want_w, want_h)); bad = 1
        box = ([bx0 / W, 1 - by1 / H], [bx1 / W, 1 - by0 / H])
        area_rect = box
        covered = rects(ctree, box, [], True)
    else:
        # The content lies in the panel's content area where the window hosts one.
        covered = rects(panel, box, [])
        area = panel if panel["m_Name"] == "Content" else next((c for c in panel["children"] if c["m_Name"] == "Content"), None)
        area_rect = box if area is panel else inside(box, anchors(area)) if area is not None else box
        if ctree is not None and area is not None:
            covered += rects(ctree, area_rect, [])
    # The panel's own colour at a free point 24 pixels or more inside its edges (off the sliced border);
    # a frame without an image of its own: its first child with one.
    (x0, y1), (x1, y0) = px(box[0]), px(box[1])
    painted, pbox = (ctree, box) if own else (panel, box)
    if not own and image(panel) is None:
        painted = next((c for c in panel["children"] if image(c) is not None and c["m_Name"] != "Dim"), panel)
        pbox = box if painted is panel else inside(box, anchors(painted))
    (px0, py1), (px1, py0) = px(pbox[0]), px(pbox[1])
    inner = [r for r in covered if r != pbox]
    free = None
    # A content's own backdrop is a plain image: its free point may lie nearer its edges.
    edge = 8 if own else 24
    for y in range(py0 + edge, py1 - edge, 2 if own else 6):
        for x in range(px0 + edge, px1 - edge, 2 if own else 6):
            fx, fy = x / W, 1 - y / H
            if all(not (r[0][0] - 0.01 <= fx <= r[1][0] + 0.01 and r[0][1] - 0.01 <= fy <= r[1][1] + 0.01) for r in inner):
                free = (x, y)
                break
        if free:
            break
    img = image(painted)
    want = None
    if free and img:
        sprite = sprite_colour(img.get("m_Sprite"))
        want = [round(255 * img["m_Color"][c] * sprite[k]) for k, c in enumerate("rgb")]
        got = list(rows[free[1]][free[0] * bpp:free[0] * bpp + 3])
        if any(abs(g - e) > 3 for g, e in zip(got, want)):
            print("%s: the panel at %s: %s, worked out %s" % (name, free, got, want)); bad = 1
    else:
        print("%s: no free point of the panel to check" % name); bad = 1
    if element.startswith("dim:"):
        # "dim:W/C": the window's dim (its sprite and colour, faded to alpha 0.85 as each window's dim is)
        # over window W with content C below it, at a free point of W's panel outside this window's panel:
        # 0.85 of the dim's colour over 0.15 of W's panel colour, both worked out from the prefabs.
        uw, uc = element[4:].split("/")
        utree = load("Window" + uw)
        upanel = next(c for c in utree["children"] if c["m_Name"] in ("Panel", "Content"))
        ubox = anchors(upanel)
        ucovered = rects(upanel, ubox, []) + [box]
        uarea = next((c for c in upanel["children"] if c["m_Name"] == "Content"), None)
        if uarea is not None:
            ucovered += rects(load("Content" + uc), inside(ubox, anchors(uarea)), [])
        upainted = upanel if image(upanel) else next(c for c in upanel["children"] if image(c) is not None and c["m_Name"] != "Dim")
        upbox = ubox if upainted is upanel else inside(ubox, anchors(upainted))
        (ux0, uy1), (ux1, uy0) = px(upbox[0]), px(upbox[1])
        spot = next(((x, y) for y in range(uy0 + 24, uy1 - 24, 6) for x in range(ux0 + 24, ux1 - 24, 6)
                     if all(not (r[0][0] - 0.01 <= x / W <= r[1][0] + 0.01 and r[0][1] - 0.01 <= 1 - y / H <= r[1][1] + 0.01)
                            for r in ucovered if r != upbox)), None)
        dim = image(next(c for c in tree["children"] if c["m_Name"] == "Dim"))
        if spot is None or dim is None:
            print("%s: no point of window %s's panel outside this window's to check its dim over" % (name, uw)); bad = 1
        else:
            uimg, dsprite = image(upainted), sprite_colour(dim.get("m_Sprite"))
            usprite = sprite_colour(uimg.get("m_Sprite"))
            under = [255 * uimg["m_Color"][c] * usprite[k] for k, c in enumerate("rgb")]
            over = [255 * dim["m_Color"][c] * dsprite[k] for k, c in enumerate("rgb")]
            composite = [round(0.85 * o + 0.15 * u) for o, u in zip(over, under)]
            got = list(rows[spot[1]][spot[0] * bpp:spot[0] * bpp + 3])
            print("%s: the dim over window %s's panel at %s: %s, worked out %s (its panel %s)" % (name, uw, spot, got, composite, [round(u) for u in under]))
            if any(abs(g - e) > 3 for g, e in zip(got, composite)):
                bad = 1
    elif element.startswith("rows:"):
        # "rows:PATH:BACK": table rows the content lays out at run time under PATH, even ones in colour A and
        # odd ones in B: the code's row colours (34, 36, 64 and 53, 57, 98, both at alpha 0.2) times the row
        # prefab's sprite, over the content's BACK (its colour times its sprite). Each pixel of PATH's box
        # is taken for the nearest of the three; rows A and B both fill a band, A's above B's, and each
        # band's pixels are the worked-out colour within 1.
        path, back_path = element[5:].split(":")
        node, er = ctree, area_rect
        for part in path.split("/"):
            node = child(node, part)
            er = inside(er, anchors(node))
        back_node = ctree
        for part in back_path.split("/"):
            back_node = child(back_node, part)
        row_img, back_img = image(child(node, "Row")), image(back_node)
        rs, bs = sprite_colour(row_img.get("m_Sprite")), sprite_colour(back_img.get("m_Sprite"))
        back = [255 * back_img["m_Color"][c] * bs[k] for k, c in enumerate("rgb")]
        bands = {"A": (34, 36, 64), "B": (53, 57, 98)}
        worked = {n: [round(0.2 * v * rs[k] + 0.8 * back[k]) for k, v in enumerate(rgb)] for n, rgb in bands.items()}
        worked["back"] = [round(b) for b in back]
        (rx0, ry1), (rx1, ry0) = px(er[0]), px(er[1])
        found = {n: [] for n in worked}
        for y in range(ry0, ry1):
            for x in range(rx0, rx1, 2):
                got = rows[y][x * bpp:x * bpp + 3]
                n = min(worked, key=lambda n: max(abs(got[k] - worked[n][k]) for k in range(3)))
                if max(abs(got[k] - worked[n][k]) for k in range(3)) <= 1:
                    found[n].append(y)
        print("%s: rows A %s (%d pixels), B %s (%d pixels) over %s" % (name, worked["A"], len(found["A"]), worked["B"], len(found["B"]), worked["back"]))
        if len(found["A"]) < 500 or len(found["B"]) < 500 or sum(found["A"]) / len(found["A"]) >= sum(found["B"]) / len(found["B"]):
            print("%s: the rows are not bands of A above B" % name); bad = 1
    elif element:
        # The named element of the content, by its own prefab colour and sprite.
        node, er = ctree, area_rect
        for part in [p for p in element.split(":", 1)[1].split("/") if p]:
            node = child(node, part)
            er = inside(er, anchors(node))
        (ex0, ey1), (ex1, ey0) = px(er[0]), px(er[1])
        comp = image(node) or next(c for c in node["components"] if c.get("script") == "OrvanEngine.UI.Text")
        sprite = sprite_colour(comp.get("m_Sprite")) if comp is image(node) else [1, 1, 1, 1]
        colour = [round(255 * comp["m_Color"][c] * sprite[k]) for k, c in enumerate("rgb")]
        if comp is image(node):
            at = (ex0 + 10, (ey0 + ey1) // 2)
            got = list(rows[at[1]][at[0] * bpp:at[0] * bpp + 3])
        else:
            # The glyphs' cores are the label's colour; their edges blend into what lies behind.
            at, got = min((((x, y), list(rows[y][x * bpp:x * bpp + 3])) for y in range(ey0, ey1) for x in range(ex0, ex1)),
                          key=lambda p: max(abs(p[1][k] - colour[k]) for k in range(3)))
        if any(abs(g - e) > 3 for g, e in zip(got, colour)):
            print("%s: %s at %s: %s, worked out %s" % (name, element, at, got, colour)); bad = 1
    # The label to read: WINDOW-PATH or cNAME-PATH inside the content area.
    where = label.split(":", 1)
    r = rect_of(panel, box, where[1]) if where[0] == "w" else rect_of(ctree, area_rect, where[1])
    (lx0, ly1), (lx1, ly0) = px(r[0]), px(r[1])
    if text == "=":
        # A label that must read nothing: its box is the panel's colour throughout.
        inked = sum(1 for y in range(ly0, ly1) for x in range(lx0, lx1)
                    if want is None or any(abs(rows[y][x * bpp + k] - want[k]) > 3 for k in range(3)))
        if inked:
            print("%s: %d pixels of %s are not the panel's colour %s" % (name, inked, where[1], want)); bad = 1
        if not pngframe.golden_crops(rows, H, bpp, {name: (x0, H - y1, x1 - x0, y1 - y0)}, "screen", goldens, record):
            bad = 1
        continue
    with open(work + "/" + name + "-label.ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (2 * (lx1 - lx0), 2 * (ly1 - ly0)))
        for y in range(ly0, ly1):
            out.write(bytes(b for x in range(lx0, lx1) for b in rows[y][x * bpp:x * bpp + 3] * 2) * 2)
    want = text[1:] if text.startswith("=") else english[text]
    open(work + "/" + name + "-want", "w").write(want.upper() + "\n")
    if not pngframe.golden_crops(rows, H, bpp, {name: (x0, H - y1, x1 - x0, y1 - y0)}, "screen", goldens, record):
        bad = 1
sys.exit(bad)
PY
while IFS="$(printf '\t')" read -r name window content open label text element; do
  [ -f "$work/$name-label.ppm" ] || continue
  tesseract "$work/$name-label.ppm" "$work/$name-label" --psm 6 > /dev/null 2>&1
  # Spaces are compared away: tesseract closes the narrow gaps around a separator such as "/".
  want=$(tr -d ' ' < "$work/$name-want")
  tr 'a-z\n' 'A-Z ' < "$work/$name-label.txt" | tr -d ' ' | grep -qF "$want" || { echo "$name: OCR of its label (expected $want): $(cat "$work/$name-label.txt")"; fail=1; }
done < "$work/rows.tsv"
exit $fail
