#!/bin/sh
# The hero's armour and charm on its model. "item mail_scale 1", "item ring_ember 1" and their
# equips put on the scale mail and the ember ring: the knight's attach points hang the mail's
# pieces (the item table's part 3) on both upper arms and the ring's (part 5) below the left
# forearm, and its material slot (slot 2, the Body renderer) takes the mail's material (the
# item table's resources cell, Items/<name>.material).
# Run 1 stops on floor 1 (seed 1: the hero walks away from the camera there, so no piece is all
# behind its body; where the torso or head covers a point, the body shows): on its last frame
# the case projects the torso's middle through the logged camera pose with its own pinhole
# arithmetic and finds a colour the lit model gives the mail material's albedo there, none the
# knight's own; each logged piece shows the colour of the material its visual prefab names.
# Run 3 then equips the iron helm: its helmet (part 4, on the head) and iron pauldrons replace
# the mail's pieces and its material the mail's, checked the same way. Run 2 equips the mail
# while the hero screen shows: its preview's middle is the mail's colour darkened alike on
# every channel, and it wears the pieces.
# Every colour is read from the asset files: item table, prefab, material.
#   player_hero_armour_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
. "$(dirname "$0")/checker_python.sh"
fail=0
run() {
  n=$1; shift
  mkdir -p "$work/home$n"
  ORVAN_HOME="$work/home$n" ORVAN_RANDOM_SEED=1 timeout 280 "$player" -bundle "$work/bundle" $screen_args "$@" > "$work/out$n" 2>&1
  echo $? > "$work/status$n"
}
run 1 -frames 160 -draw-last 5 -screenshot "$work/frame1.png" -console "enter 1" -console "later 90 item mail_scale 1" \
  -console "later 92 item ring_ember 1" -console "later 100 equip mail_scale" -console "later 102 equip ring_ember" &
first=$!
run 3 -frames 160 -draw-last 5 -screenshot "$work/frame3.png" -console "enter 1" -console "later 90 item mail_scale 1" \
  -console "later 92 item ring_ember 1" -console "later 100 equip mail_scale" -console "later 102 equip ring_ember" \
  -console "later 104 item helm_iron 1" -console "later 106 equip helm_iron" &
third=$!
run 2 -frames 400 -draw-last 10 -screenshot "$work/frame2.png" -console "later 60 heroes open" -console "later 100 item mail_scale 1" \
  -console "later 120 equip mail_scale" -console "later 300 menu state"
wait "$first" "$third"
for n in 1 2 3; do
  [ "$(cat "$work/status$n")" -eq 0 ] || { tail -30 "$work/out$n"; echo "run $n: exit status $(cat "$work/status$n")"; fail=1; }
  check_run_errors "$n"
  grep -q "^Error\|Character view: no material" "$work/out$n" && { grep "^Error\|Character view: no material" "$work/out$n" | head; echo "run $n: errors"; fail=1; }
done
[ "$fail" -eq 0 ] || exit 1
# Each piece made once, where the item's parts and the model's anchors put it.
worn=$(grep "^Character view: Hero 0 wears \|^Equip: " "$work/out1" | tr '\n' '|')
[ "$worn" = "Character view: Hero 0 wears SwordIron on Hand|Equip: Hero 0 puts on mail_scale|Character view: Hero 0 wears PauldronScale on UpperArm.L|\
Character view: Hero 0 wears PauldronScale on UpperArm.R|Equip: Hero 0 puts on ring_ember|Character view: Hero 0 wears CharmEmber on LowerArm.L|" ] ||
  { echo "run 1 hung: $worn"; fail=1; }
# Another armour takes the first one's pieces off and hangs its own: the helmet on the head, its pauldrons.
worn=$(grep "^Character view: Hero 0 wears \|^Equip: " "$work/out3" | sed -n '/^Equip: Hero 0 puts on helm_iron$/,$p' | tr '\n' '|')
[ "$worn" = "Equip: Hero 0 puts on helm_iron|Character view: Hero 0 wears HelmIron on Head|Character view: Hero 0 wears PauldronIron on UpperArm.L|\
Character view: Hero 0 wears PauldronIron on UpperArm.R|" ] || { echo "run 3 hung: $worn"; fail=1; }
screen=$(sed -n '/^Hero screen: the preview shows Hero 0/,$p' "$work/out2" | grep "^Character view: Hero 0 wears \|^Equip: \|^Menus: top" | tr '\n' '|')
[ "$screen" = "Equip: Hero 0 puts on mail_scale|Character view: Hero 0 wears PauldronScale on UpperArm.L|Character view: Hero 0 wears PauldronScale on UpperArm.R|\
Menus: top 9 content 23 busy false|" ] || { echo "run 2, the hero screen: $screen"; fail=1; }
"$python" - "$(dirname "$0")" "$assets" "$work" <<'PY' || fail=1
import json, os, re, sys
sys.path.insert(0, sys.argv[1])
import pngframe
from floorscene import Floor, stored
from prefabanchors import anchors, child, inside
from shadowscene import rotate
W, H = pngframe.screen()
assets, work = sys.argv[2], sys.argv[3]
res = assets + "/Resources"
num = r"(-?[0-9.]+)"
vec = r"\(%s, %s, %s\)" % (num, num, num)
quat = r"\(%s, %s, %s, %s\)" % (num, num, num, num)
# The item tables: an item's resources (materials) and visual keys by part.
items = {}
for table in ("Items1", "Items2", "Items3"):
    for line in open("%s/Config/%s.tsv" % (res, table)):
        cells = line.rstrip("\n").split("\t")
        if line.startswith("#") or len(cells) < 6:
            continue
        parts = dict(e.split("=", 1) for e in (cells[10].split(";") if len(cells) > 10 and cells[10] else []))
        items[cells[0]] = {"materials": cells[5].split(";") if cells[5] else [], "parts": {int(p): k for p, k in parts.items()}}
colour_of = lambda path: json.load(open(assets + path[len("Assets"):]))["properties"]["_Color"][:3]
def piece_colour(key):
    prefab = json.load(open("%s/Visuals/%s.prefab.json" % (res, key)))
    renderer = next(c for c in prefab["components"] if c["class"] == "MeshRenderer")
    assert json.load(open(assets + renderer["m_Materials"][0][len("Assets"):]))["shader"] == "Unlit/Color"
    return tuple(round(255 * c) for c in colour_of(renderer["m_Materials"][0]))
def find_object(objects, name):
    for o in objects:
        if o.get("m_Name") == name:
            return o
        found = find_object(o.get("children", []), name)
        if found:
            return found
    return None
# The knight's material slot: which equipment slot, which of the item's materials, which renderer.
knight = json.load(open(res + "/Characters/knight.prefab.json"))
points = next(c for c in knight["components"] if c.get("script") == "Game.ModelAttachPoints")
slot = points["materialSlots"][0]
assert slot["slot"] == 2 and slot["rendererName"] == "Body", slot
skin = next(c for c in find_object(knight["children"], "Body")["components"] if c["class"] == "SkinnedMeshRenderer")
own = colour_of(skin["m_Materials"][slot["materialIndex"]])
mail = colour_of("Assets/Resources/Items/%s.material" % items["mail_scale"]["materials"][slot.get("part", 0)])
near = lambda u, v: all(abs(i - j) <= 3 for i, j in zip(u, v))
failures = []

# A fight's last frame: the torso in the worn armour's lit colours, each piece in its own colour.
def fight(n, armour, charm):
    tag = "run %d" % n
    worn = colour_of("Assets/Resources/Items/%s.material" % items[armour]["materials"][slot.get("part", 0)])
    parts = items[armour]["parts"]
    want_pieces = {items[charm]["parts"][5]: piece_colour(items[charm]["parts"][5])}
    expected = [items[charm]["parts"][5]]
    for part, anchors_of in ((4, 1), (3, 2)):
        if part in parts:
            want_pieces[parts[part]] = piece_colour(parts[part])
            expected += [parts[part]] * anchors_of
    tail = open(work + "/out%d" % n).read().split("Scene views: the last frame", 1)
    if len(tail) < 2:
        return failures.append(tag + ": no last frame")
    tail = tail[1]
    rig = re.search(r"Scene views: \d+ views, rig %s" % vec, tail)
    pose = re.search(r"Scene views: camera rotation %s, field of view %s" % (quat, num), tail)
    hero = re.search(r"Scene views: View knight Hero 0 shown at %s turned %s" % (vec, quat), tail)
    if not rig or not pose or not hero:
        return failures.append(tag + ": no camera pose or no shown hero at the last frame")
    floor = Floor(assets, W, H, pose=([float(rig.group(i)) for i in (1, 2, 3)], [float(pose.group(i)) for i in (1, 2, 3, 4)], float(pose.group(5))))
    w, h, bpp, rows = pngframe.read_rows(work + "/frame%d.png" % n, (W, H))
    pixel = lambda px, py: tuple(rows[int(round(py))][int(round(px)) * bpp:int(round(px)) * bpp + 3])
    at = [float(hero.group(i)) for i in (1, 2, 3)]
    turn = [float(hero.group(i)) for i in (4, 5, 6, 7)]
    # The torso: the figure's box on the spine bone at its rest place, turned with the hero.
    figure = json.load(open(assets + skin["m_Mesh"][len("Assets"):]))
    spine = skin["m_Bones"].index("knight/Hips/Spine:Transform")
    torso = next(b for b in figure["boxes"] if b["bone"] == spine)
    centre = [a + b for a, b in zip(at, rotate(turn, [p + c for p, c in zip(figure["bonePositions"][spine], torso["centre"])]))]
    depth = sum((c - e) * f for c, e, f in zip(centre, floor.eye, floor.fwd))
    def family(albedo):
        # Every colour the lit model and the fog give the albedo on some face (n.l from 0 to 1) at that depth.
        out = set()
        for i in range(201):
            k = floor.ambient + floor.light * i / 200
            for dd in (-0.5, 0.0, 0.5):
                f = floor.fog_factor(depth + dd)
                out.add(stored(tuple(g * (1 - f) + a * k * f for g, a in zip(floor.fog_colour, albedo))))
        return out
    mail_family, own_family = family(worn), family(own)
    if any(near(a, b) for a in mail_family for b in own_family):
        failures.append("the armour's lit colours meet the knight's own")
    got = pixel(*floor.to_pixel(centre))
    print(tag + ": the torso at %s shows %s; the armour's lit colours run from %s to %s" % ([round(c, 3) for c in centre], got, min(mail_family), max(mail_family)))
    if not any(near(got, c) for c in mail_family) or any(near(got, c) for c in own_family):
        failures.append(tag + ": the torso shows %s, not the armour material's %s lit" % (got, worn))
    pieces = re.findall(r"Scene views: View knight Hero 0 wears (\S+) at %s size %s(, hidden)?$" % (vec, vec), tail, re.M)
    shown = sorted(p[0] for p in pieces if p[0] in want_pieces)
    if shown != sorted(expected):
        failures.append(tag + ": the pieces worn at the last frame: %s" % [p[0] for p in pieces])
    # Whether the ray from the eye to a point passes through the torso or the head first (their boxes
    # at the rest place, turned with the hero): there the body's mail shows instead. None near an edge.
    def boxes():
        out = []
        for bone in (spine, skin["m_Bones"].index("knight/Hips/Spine/Head:Transform")):
            b = next(x for x in figure["boxes"] if x["bone"] == bone)
            out.append(([p + c for p, c in zip(figure["bonePositions"][bone], b["centre"])], [s / 2 for s in b["size"]]))
        return out
    def unturn(v):
        return rotate([-turn[0], -turn[1], -turn[2], turn[3]], v)
    def hidden_by_body(p, margin=0.03):
        eye = unturn([e - a for e, a in zip(floor.eye, at)])
        q = unturn([c - a for c, a in zip(p, at)])
        d = [b - a for a, b in zip(eye, q)]
        verdict = False
        for centre_, half in boxes():
            for grow in (margin, -margin):
                lo, hi = 0.0, 0.999
                for k in range(3):
                    a, b = centre_[k] - half[k] - grow, centre_[k] + half[k] + grow
                    if abs(d[k]) < 1e-9:
                        if not a <= eye[k] <= b:
                            lo, hi = 1, 0
                        continue
                    t0, t1 = sorted(((a - eye[k]) / d[k], (b - eye[k]) / d[k]))
                    lo, hi = max(lo, t0), min(hi, t1)
                if grow > 0 and lo > hi:
                    break
                if grow < 0 and lo <= hi:
                    verdict = True
                    break
            else:
                return None
        return verdict
    seen = dict.fromkeys(want_pieces, 0)
    for name, x, y, z, sx, sy, sz, hidden in pieces:
        if name not in want_pieces:
            continue
        if hidden:
            failures.append(tag + ": %s is hidden" % name)
        mid = [float(x), float(y), float(z)]
        r = 0.25 * min(float(sx), float(sy), float(sz))
        for d in ((0, 0, 0), (r, 0, 0), (-r, 0, 0), (0, 0, r), (0, 0, -r)):
            p = [mid[k] + d[k] for k in range(3)]
            px, py = floor.to_pixel(p)
            got, behind = pixel(px, py), hidden_by_body(p)
            if behind is None:
                continue
            if behind and not any(near(got, c) for c in mail_family):
                failures.append(tag + ": at (%.0f, %.0f) the body covers the %s but shows %s, none of the armour's lit colours" % (px, py, name, got))
            if not behind:
                seen[name] += 1
                if not near(got, want_pieces[name]):
                    failures.append(tag + ": at (%.0f, %.0f), on the %s, the frame shows %s, its material is %s" % (px, py, name, got, want_pieces[name]))
        print(tag + ": %s at %s shows %s%s" % (name, mid, pixel(*floor.to_pixel(mid)), ", behind the body" if hidden_by_body(mid) else ""))
    for name, n in seen.items():
        if not n:
            failures.append(tag + ": the %s is behind the body at the last frame: the case shows nothing of it" % name)

fight(1, "mail_scale", "ring_ember")
fight(3, "helm_iron", "ring_ember")

# Run 2, the hero screen's preview: its middle is the mail's colour darkened alike on every channel.
load = lambda name: json.load(open(res + "/Menus/" + name + ".prefab.json"))
panel = child(load("Window9"), "Panel")
(pmin, pmax) = inside(inside(anchors(panel), anchors(child(panel, "Content"))), anchors(child(load("Content23"), "Preview")))
x0, x1, y0, y1 = round(pmin[0] * W), round(pmax[0] * W), round((1 - pmax[1]) * H), round((1 - pmin[1]) * H)
w, h, bpp, rows = pngframe.read_rows(work + "/frame2.png", (W, H))
mid = list(rows[(y0 + y1) // 2][(x0 + x1) // 2 * bpp:(x0 + x1) // 2 * bpp + 3])
factors = [mid[k] / (255 * mail[k]) for k in range(3)]
if not (0.05 < min(factors) and max(factors) < 1.01) or max(factors) - min(factors) > 0.02:
    failures.append("run 2: the preview's middle %s is not the mail's %s darkened alike (%s)" % (mid, mail, factors))
else:
    print("run 2: the preview's middle %s, the mail's colour times %.3f" % (mid, sum(factors) / 3))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
exit $fail
