#!/bin/sh
# The shared widgets' sample (Assets/Scenes/WidgetSample.scene.json) as the only scene.
# Every frame logs the bar's value, the marker's x, the offering's height and turn after its
# updates; the checks work each of them out from the scene's data and the logged frame times
# (never from the widgets' code) and then find them in the pictures:
#   the bar drops to 0.25 at once, rises linearly to 0.75 over 0.4 s from frame 30, drops to 0.5
#     at frame 80; the fill's right edge stands at that share of the bar's rect (the scene's anchors);
#   the marker starts at its offset (100) and, once the target moves to 200 at frame 60, closes on
#     300 by the factor 5 x frame time each frame; the red square's centre is where it is logged;
#   the offering leaves its pedestal at (0, -1, 0), turns 90 degrees a second about y and rises by
#     its curve (0.5 a second up to 0.5, down again by 2 s, then still); its silhouette is the box
#     of its eight corners put through the scene's camera (60 degrees, at z -10);
#   the tint button shows its normal tint, and made non-interactable at frame 100 turns its background and icon
#     to the disabled tint together, composited by hand over the clear colour; the tint toggle shows its normal
#     tint, and switched on by code at frame 110 its pressed one; every tint is the scene's colour block's
#     colour times its multiplier, and the shot comes after the block's fade;
#   the label state turned on at frame 120 shows its on object and not its off one, tesseract reads "READY";
#     the badge button, locked with no count before, then shows its badge with "3" (tesseract) and no lock;
#   the game paused at frame 130 (its step 0, the world still) while the particle player runs the sparks on
#     real time, their clock within one 0.02 s step of the summed real frame times; stopped at 150, rewound to 0;
#   a wrapped step of the scene's length logs one start and one end hook that many frames apart, and a wait
#     on the scaled clock ends on the first frame past its length;
#   the form's button clicked at frame 70 hands on the typed name and the town's placeholder, drawn (tesseract);
#   the list set to follow its row 7 at frame 90 scrolls a share of the way each frame until the row shows;
#   tesseract reads the bar's label "LEVEL 3";
#   the quad painted through its mesh's vertex colours shows the start's colour, and the end's from the tint frame,
#     each over the box of its corners through the camera.
#   player_widget_sample_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
need_tesseract
fresh_home
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/WidgetSample.scene
fail=0

run() { # NAME AFTER-LINE FRAMES-AFTER
  printf '{ "events": [ { "after": "%s", "frame": %s, "do": "terminate" } ] }\n' "$2" "$3" > "$work/$1.json"
  timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 400 -draw-last 10 -scenario "$work/$1.json" -screenshot "$work/$1.png" > "$work/out$1" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -30 "$work/out$1"; echo "run $1: exit status $status"; fail=1; }
  grep -qF "orvan-player: last frame (${SCREEN_W}x${SCREEN_H}) written to $work/$1.png" "$work/out$1" || { echo "run $1: no frame written"; exit 1; }
  check_run_errors "$1"
}
# In the rise; after the drop, with the marker still closing and the offering still.
run rise "Widget sample: the bar is set to 0.75 and rises" 5
run end "Widget sample: the bar is set to 0.5 at once" 6
# The button's and the toggle's fades (0.1 s) are over.
run tint "Widget sample: the toggle is switched on" 8
# Paused with the particles playing, then stopped; the label state is on.
run paused "Widget sample: the particles stop and the game goes on" 4

"$python" - "$assets" "$work" "$(dirname "$0")" "$SCREEN_W" "$SCREEN_H" <<'PY' || fail=1
import json, math, re, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
W, H = int(sys.argv[4]), int(sys.argv[5])
scene = json.load(open(assets + "/Scenes/WidgetSample.scene.json"))
objects = {o["m_Name"]: o for o in scene["gameObjects"]}
def child(node, name):
    return next(c for c in node["children"] if c["m_Name"] == name)
def comp(node, cls, script=None):
    return next(c for c in node["components"] if c["class"] == cls and (script is None or c.get("script") == script))
canvas = objects["WidgetCanvas"]
bar = comp(child(canvas, "Bar"), "RectTransform")
bx0, bx1 = bar["m_AnchorMin"][0] * W, bar["m_AnchorMax"][0] * W
by = int((1 - (bar["m_AnchorMin"][1] + bar["m_AnchorMax"][1]) / 2) * H)
fill = comp(child(child(child(canvas, "Bar"), "Area"), "Fill"), "MonoBehaviour", "OrvanEngine.UI.Image")["m_Color"]
fill = tuple(round(fill[k] * 255) for k in "rgb")
track = comp(child(canvas, "Track"), "RectTransform")["m_AnchoredPosition"]
marker_node = child(child(canvas, "Track"), "Marker")
marker_start = comp(marker_node, "RectTransform")["m_AnchoredPosition"][0]
speed = comp(marker_node, "MonoBehaviour", "Game.SmoothFollower")["Speed"]
red = tuple(round(comp(marker_node, "MonoBehaviour", "OrvanEngine.UI.Image")["m_Color"][k] * 255) for k in "rgb")
sample = comp(objects["Sample"], "MonoBehaviour", "Game.WidgetSample")
pedestal = objects["Pedestal"]
offering = child(pedestal, "Offering")
spin = comp(offering, "MonoBehaviour", "Game.SpinBob")
keys = spin["BobCurve"]["m_Curve"]
start_y = comp(pedestal, "Transform")["m_LocalPosition"][1] + comp(offering, "Transform")["m_LocalPosition"][1]
camera = objects["Camera"]
cam_z = comp(camera, "Transform")["m_LocalPosition"][2]
fov = comp(camera, "Camera")["field of view"]
orange = (255, 153, 26)

def curve(t):
    # The keys' slopes equal their neighbours' secants, so the curve is straight between keys; clamped outside.
    if t <= keys[0]["time"]:
        return keys[0]["value"]
    for a, b in zip(keys, keys[1:]):
        if t <= b["time"]:
            return a["value"] + (b["value"] - a["value"]) * (t - a["time"]) / (b["time"] - a["time"])
    return keys[-1]["value"]

bad = False
def check(cond, *what):
    global bad
    if not cond:
        print(*what)
        bad = True

def frames(name):
    lines = re.findall(r"^Widget sample: frame (\d+) time ([0-9.e-]+) step ([0-9.e-]+) bar ([0-9.e-]+) marker ([0-9.e-]+) offering ([0-9.e-]+) turned ([0-9.e-]+) list ([0-9.e-]+) toggle drawn (?:on|off) particles at ([0-9.e-]+) real step ([0-9.e-]+)$",
                       open(work + "/out" + name).read(), re.M)
    return [(int(f), float(t), float(s), float(b), float(m), float(o), float(a), float(p), float(r)) for f, t, s, b, m, o, a, n, p, r in lines]

clear = comp(camera, "Camera")["m_BackGroundColor"]
clear = tuple(clear[k] * 255 for k in "rgb")
def image_colour(node):
    c = comp(node, "MonoBehaviour", "OrvanEngine.UI.Image")["m_Color"]
    return tuple(c[k] for k in "rgb")
def centre(outer, inner, u=0.5):
    # A point of the inner rect (u across, half up) inside the outer, as canvas pixels from the top.
    (o0, o1), (i0, i1) = (comp(outer, "RectTransform")["m_AnchorMin"], comp(outer, "RectTransform")["m_AnchorMax"]), (inner[0], inner[1])
    x = o0[0] + (i0[0] + u * (i1[0] - i0[0])) * (o1[0] - o0[0])
    y = o0[1] + (i0[1] + 0.5 * (i1[1] - i0[1])) * (o1[1] - o0[1])
    return int(x * W), int((1 - y) * H)
button, toggle = child(canvas, "Button"), child(canvas, "Toggle")
def tints(node, script):
    # A control's colour block from the scene: each state's colour times the block's multiplier, and its fade.
    block = comp(node, "MonoBehaviour", script)["m_Colors"]
    k = block["m_ColorMultiplier"]
    return {s: tuple(block[s][c] * k for c in "rgba") for s in ("m_NormalColor", "m_PressedColor", "m_DisabledColor")}, block["m_FadeDuration"]
button_tints, button_fade = tints(button, "Game.TintButton")
toggle_tints, toggle_fade = tints(toggle, "Game.TintToggle")
def tinted(colour, tint, under):
    # An opaque image of this colour under the tint, blended by the tint's alpha over what is below.
    return tuple(tint[3] * tint[i] * colour[i] * 255 + (1 - tint[3]) * under[i] for i in range(3))
for block in (button_tints, toggle_tints):
    check(all(0 <= v <= 1 + 1e-6 for c in block.values() for v in c), "a tint above 1 would be clamped; the hand values assume none:", block)
def anchors_of(node):
    r = comp(node, "RectTransform")
    return r["m_AnchorMin"], r["m_AnchorMax"]

# The sample's fixed frames (its header's numbers, as its log states them).
sample_frames = {"pause": 130, "stop": 150}
state = child(canvas, "State")
for name in ("rise", "end", "tint", "paused"):
    log = open(work + "/out" + name).read()
    rows = frames(name)
    check(rows and rows[0][0] == 1, name, "no frame lines from the first frame")
    rise = int(re.search(r"^Widget sample: the bar is set to 0.75 and rises at frame (\d+)$", log, re.M).group(1))
    pause, stop = sample_frames["pause"], sample_frames["stop"]
    # Hand values frame by frame.
    value, x, turned = 0.25, marker_start, 0.0
    elapsed = None
    played = None
    for (f, t, s, b, m, o, a, p, r) in rows:
        turned += 90.0 * s
        # The particles run on real time from the pause (the game's step is 0 then) until their stop, which rewinds them;
        # the system steps in whole 0.02 s, so its clock trails the real time by less than one.
        if f == pause:
            played = 0.0
        if played is not None and f < stop:
            played += r
            check(s == 0.0 or f == pause, name, "frame", f, "the game is not paused:", s)
            check(-1e-4 <= played - p < 0.02 + 1e-4, name, "frame", f, "particles at", p, "after", played, "s of real time")
        elif f >= stop:
            check(p == 0.0, name, "frame", f, "the stopped particles are at", p)
        else:
            check(p == 0.0, name, "frame", f, "the particles moved before they were played:", p)
        if f == 80:
            value = 0.5
        elif f > rise and value < 0.75 and f < 80:
            elapsed = (elapsed or 0.0) + s
            value = min(0.75, 0.25 + 0.5 * elapsed / 0.4)
        if f >= 60:
            k = min(speed * s, 1.0)
            x = x + ((sample["targetX"] + marker_start) - x) * k
        check(abs(b - value) < 1e-4, name, "frame", f, "bar", b, "expected", value)
        check(abs(m - x) < 1e-2, name, "frame", f, "marker", m, "expected", x)
        check(abs(o - (start_y + curve(t))) < 1e-4, name, "frame", f, "offering at", o, "expected", start_y + curve(t))
        d = (a - turned) % 360.0
        check(min(d, 360 - d) < 0.05, name, "frame", f, "turned", a, "expected", turned % 360)
    f, t, s, b, m, o, a, p, r = rows[-1]
    print(name, "shot frame", f, "bar", b, "marker", m, "offering", o, "turned", a)
    w, h, bpp, px = pngframe.read_rows(work + "/" + name + ".png", (W, H))
    pixel = lambda x, y: tuple(px[y][x * bpp:x * bpp + 3])
    near = lambda p, c: all(abs(p[i] - c[i]) <= 3 for i in range(3))
    # The bar's fill ends at its share of the bar.
    cols = [x for x in range(W) if near(pixel(x, by), fill)]
    edge = bx0 + b * (bx1 - bx0)
    check(cols and cols[0] <= bx0 + 1 and abs(cols[-1] + 1 - edge) <= 1.0, name, "fill columns", cols[:1], cols[-1:], "expected", bx0, "to", edge)
    # The marker's square, centred on the canvas centre + the track + its x.
    my = int(H / 2 - track[1])
    reds = [x for x in range(W) if near(pixel(x, my), red)]
    check(reds and abs((reds[0] + reds[-1] + 1) / 2 - (W / 2 + m)) <= 1.0, name, "marker columns", reds[:1], reds[-1:], "expected centre", W / 2 + m)
    # The offering: its eight corners, turned by the logged angle about y at the logged height, through the camera.
    f_px = (H / 2) / math.tan(math.radians(fov / 2))
    c, sn = math.cos(math.radians(a)), math.sin(math.radians(a))
    xs, ys = [], []
    for cx in (-0.5, 0.5):
        for cy in (-0.5, 0.5):
            for cz in (-0.5, 0.5):
                wx, wz = cx * c + cz * sn, -cx * sn + cz * c
                depth = wz - cam_z
                xs.append(W / 2 + wx / depth * f_px)
                ys.append(H / 2 - (o + cy) / depth * f_px)
    got = [(x, y) for y in range(0, H, 2) for x in range(0, W, 2) if near(pixel(x, y), orange)]
    check(got, name, "no offering drawn")
    if got:
        gx0, gx1 = min(p[0] for p in got), max(p[0] for p in got)
        gy0, gy1 = min(p[1] for p in got), max(p[1] for p in got)
        want = (min(xs), max(xs), min(ys), max(ys))
        check(all(abs(g - e) <= 3 for g, e in zip((gx0, gx1, gy0, gy1), want)), name, "offering box", (gx0, gx1, gy0, gy1), "expected", want)
    # The tinted quad: painted the start's colour, then the end's at the logged tint frame, each to all its 4 vertices;
    # drawn in the colour painted last by the shot's frame (the vertex colour times the white texture, opaque), over the
    # box of its corners through the camera.
    paints = [(int(n), float(r_), float(g_), float(b_), float(a_), int(pf)) for n, r_, g_, b_, a_, pf in
              re.findall(r"^Widget sample: the quad's (\d+) vertices are painted ([0-9.e-]+) ([0-9.e-]+) ([0-9.e-]+) ([0-9.e-]+) at frame (\d+)$",
                         open(work + "/out" + name).read(), re.M)]
    wanted = [sample["startTint"], sample["endTint"]][:1 if name == "rise" else 2]
    check(len(paints) == len(wanted) and all(p_[0] == 4 and all(abs(p_[1 + i] - c[k]) < 1e-4 for i, k in enumerate("rgba")) for p_, c in zip(paints, wanted)),
          name, "the quad's paints", paints, "expected", wanted)
    shown = [p_ for p_ in paints if p_[5] <= f]
    if shown:
        colour = tuple(round(v * 255) for v in shown[-1][1:4])
        quad = comp(objects["Tinted"], "Transform")
        qpos, qscale = quad["m_LocalPosition"], quad["m_LocalScale"]
        qxs = [W / 2 + (qpos[0] + cx * qscale[0]) / (qpos[2] - cam_z) * f_px for cx in (-0.5, 0.5)]
        qys = [H / 2 - (qpos[1] + cy * qscale[1]) / (qpos[2] - cam_z) * f_px for cy in (-0.5, 0.5)]
        got = [(x, y) for y in range(int(min(qys)) - 20, int(max(qys)) + 20) for x in range(int(min(qxs)) - 20, min(W, int(max(qxs)) + 20)) if near(pixel(x, y), colour)]
        check(got, name, "no quad drawn in", colour)
        if got:
            box = (min(p_[0] for p_ in got), max(p_[0] for p_ in got) + 1, min(p_[1] for p_ in got), max(p_[1] for p_ in got) + 1)
            want = (min(qxs), max(qxs), min(qys), max(qys))
            check(all(abs(g - e) <= 2 for g, e in zip(box, want)), name, "quad box", box, "expected", want)
    if name == "rise":
        check(0.25 < b < 0.75, name, "the shot is not inside the rise:", b)
        # The label above the bar, for tesseract.
        lab = comp(child(child(canvas, "Bar"), "Label"), "RectTransform")
        ly0 = int((1 - (bar["m_AnchorMin"][1] + lab["m_AnchorMax"][1] * (bar["m_AnchorMax"][1] - bar["m_AnchorMin"][1]))) * H)
        ly1 = int((1 - (bar["m_AnchorMin"][1] + lab["m_AnchorMin"][1] * (bar["m_AnchorMax"][1] - bar["m_AnchorMin"][1]))) * H)
        x0, x1 = int(bx0), int(bx1)
        with open(work + "/label.ppm", "wb") as out:
            out.write(b"P6 %d %d 255\n" % (x1 - x0, ly1 - ly0))
            for y in range(ly0, ly1):
                out.write(bytes(v for x in range(x0, x1) for v in pixel(x, y)))
    elif name == "paused":
        check("the game is paused and the particles play at frame 130" in log and "the particles stop and the game goes on at frame 150" in log,
              name, "no pause at 130 or stop at 150")
        # The label state is on: its on object shows, its off object does not (the clear colour there).
        on_px, off_px = pixel(*centre(state, anchors_of(child(state, "On")))), pixel(*centre(state, anchors_of(child(state, "Off"))))
        want_on = tuple(c * 255 for c in image_colour(child(state, "On")))
        check(all(abs(on_px[i] - want_on[i]) <= 3 for i in range(3)), name, "the on object", on_px, "expected", want_on)
        check(all(abs(off_px[i] - clear[i]) <= 3 for i in range(3)), name, "where the off object was", off_px, "expected the clear colour", clear)
        x0, y0 = centre(state, ((0.25, 0), (0.75, 1)), 0.0)
        x1, _ = centre(state, ((0.25, 0), (0.75, 1)), 1.0)
        sy0, sy1 = int((1 - comp(state, "RectTransform")["m_AnchorMax"][1]) * H), int((1 - comp(state, "RectTransform")["m_AnchorMin"][1]) * H)
        with open(work + "/state.ppm", "wb") as out:
            out.write(b"P6 %d %d 255\n" % (x1 - x0, sy1 - sy0))
            for y in range(sy0, sy1):
                out.write(bytes(v for x in range(x0, x1) for v in pixel(x, y)))
    elif name == "end":
        check(b == 0.5 and 295 < m < 300, name, "the shot is not after the drop:", b, m)
    # The button's and the toggle's background (at 0.97 across, past the label) and icon, their tints worked out by hand
    # from their colour blocks: the state's colour times the multiplier (r, g, b and a), the tint's alpha over what is below.
    if name in ("tint", "paused"):
        b_tint, t_tint = button_tints["m_DisabledColor"], toggle_tints["m_PressedColor"]
    else:
        b_tint, t_tint = button_tints["m_NormalColor"], toggle_tints["m_NormalColor"]
    bg, icon = image_colour(button), image_colour(child(button, "Icon"))
    tbg, ticon = image_colour(toggle), image_colour(child(toggle, "Icon"))
    want_bg = tinted(bg, b_tint, clear)
    want_icon = tinted(icon, b_tint, want_bg)
    want_tbg = tinted(tbg, t_tint, clear)
    want_ticon = tinted(ticon, t_tint, want_tbg)
    for what, point, want in (("button", centre(button, ((0, 0), (1, 1)), 0.97), want_bg), ("button icon", centre(button, anchors_of(child(button, "Icon"))), want_icon),
                              ("toggle", centre(toggle, ((0, 0), (1, 1)), 0.97), want_tbg), ("toggle icon", centre(toggle, anchors_of(child(toggle, "Icon"))), want_ticon)):
        got = pixel(*point)
        check(all(abs(got[i] - want[i]) <= 3 for i in range(3)), name, what, "at", point, got, "expected", tuple(round(v) for v in want))
    # The badge button: locked with no count until frame 120 (its lock shows, no badge, the plain button's background
    # under the disabled tint), then unlocked with 3 (no lock, the badge, the background as it is).
    badged = child(canvas, "Badged")
    lock_pt, badge_pt = centre(badged, anchors_of(child(badged, "Lock"))), centre(badged, anchors_of(child(badged, "Badge")), 0.1)
    bbg = image_colour(badged)
    if name == "paused":
        want_lock, want_badge = tuple(c * 255 for c in bbg), tuple(c * 255 for c in image_colour(child(badged, "Badge")))
        x0, y0 = centre(badged, anchors_of(child(badged, "Badge")), 0.0)
        x1, _ = centre(badged, anchors_of(child(badged, "Badge")), 1.0)
        ba = anchors_of(child(badged, "Badge"))
        r0, r1 = anchors_of(badged)
        by0 = int((1 - (r0[1] + ba[1][1] * (r1[1] - r0[1]))) * H)
        by1 = int((1 - (r0[1] + ba[0][1] * (r1[1] - r0[1]))) * H)
        with open(work + "/badge.ppm", "wb") as out:
            out.write(b"P6 %d %d 255\n" % (x1 - x0, by1 - by0))
            for y in range(by0, by1):
                out.write(bytes(v for x in range(x0, x1) for v in pixel(x, y)))
    else:
        # The plain button keeps the default block: disabled (200, 200, 200, 128) of 255, multiplier 1.
        tint, a = 200 / 255.0, 128 / 255.0
        want_lock = tuple(c * 255 for c in image_colour(child(badged, "Lock")))
        want_badge = tuple(a * tint * bbg[i] * 255 + (1 - a) * clear[i] for i in range(3))
    for what, point, want in (("badge button's lock", lock_pt, want_lock), ("badge", badge_pt, want_badge)):
        got = pixel(*point)
        check(all(abs(got[i] - want[i]) <= 3 for i in range(3)), name, what, "at", point, got, "expected", tuple(round(v) for v in want))
    if name == "tint":
        # Both fades are over by the shot: the real time after each change is at least its block's duration.
        for what, line, fade in (("button", "the button is made non-interactable", button_fade), ("toggle", "the toggle is switched on", toggle_fade)):
            at = int(re.search(r"^Widget sample: " + line + r" at frame (\d+)$", log, re.M).group(1))
            after = sum(r for (f, t, s, b, m, o, a, p, r) in rows if f > at + 1)
            check(after >= fade, name, what, "fade of", fade, "s not over:", after, "s after the change")
        check("the button is made non-interactable" in log and re.search(r"toggle drawn on particles", log, re.M), name, "no disable or no toggle drawn on")
# The wrapped step: one start and one end hook, its length in ticks (one a frame, from the first) from the scene;
# the wait ends on the first frame whose scaled clock has passed its length since it started.
log = open(work + "/outend").read()
rows = {f: t for (f, t, *_rest) in frames("end")}
starts = [int(x) for x in re.findall(r"^Widget sample: the wrapped step starts at frame (\d+)$", log, re.M)]
ends = [int(x) for x in re.findall(r"^Widget sample: the wrapped step ends at frame (\d+)$", log, re.M)]
took = re.findall(r"^Widget sample: the wrapped step took (\d+) ticks$", log, re.M)
steps = sample["stepFrames"]
check(len(starts) == 1 and len(ends) == 1, "one start and one end hook expected:", starts, ends)
if len(starts) == 1 and len(ends) == 1:
    check(ends[0] - starts[0] == steps - 1, "the step should end", steps - 1, "frames after its start:", starts, ends)
check(took == [str(steps)], "the step's ticks:", took, "expected", steps)
wait = re.search(r"^Widget sample: a wait of ([0-9.]+) s starts at frame (\d+) time ([0-9.e-]+)$", log, re.M)
done = re.search(r"^Widget sample: the wait ends at frame (\d+) time ([0-9.e-]+)$", log, re.M)
check(wait and done, "the wait's lines are missing")
if wait and done:
    delay, t0, f1, t1 = float(wait.group(1)), float(wait.group(3)), int(done.group(1)), float(done.group(2))
    check(delay == sample["delaySeconds"], "the wait's length:", delay, sample["delaySeconds"])
    check(t1 - t0 >= delay - 1e-6, "the wait ended early:", t0, t1)
    check(f1 - 1 in rows and rows[f1 - 1] - t0 < delay - 1e-6, "the wait ended a frame late or more:", f1, rows.get(f1 - 1), t0)
# The dasher's dash (its controller's data): on entry its model's renderer moves onto the named layer and
# back on the exit; while the state plays the model stands at its start plus the provider's offset times the
# curve at the logged normalized time (the keys' slopes are their secants: straight between keys). After the
# dash its colour is drawn where its end puts it, and the clear colour where it started.
controller = json.load(open(assets + "/Resources/Animators/Samples/DashSample.controller.json"))
dash = next(st for st in controller["layers"][0]["stateMachine"]["states"] if st["name"] == "Dash")
dash_keys = next(b for b in dash["behaviours"] if b["class"] == "Game.StateMoveAlongCurve")["fields"]["Curve"]["m_Curve"]
dash_layer = next(b for b in dash["behaviours"] if b["class"] == "Game.StateLayerSwap")["fields"]["LayerName"]
layers = json.load(open(assets + "/ProjectSettings/GlobalGameManagers.json"))["TagManager"]["layers"]
dasher = objects["Dasher"]
dash_start = comp(dasher, "Transform")["m_LocalPosition"]
dash_offset = comp(dasher, "MonoBehaviour", "Game.MoveTargetProvider")["Offset"]
def dash_curve(t):
    if t <= dash_keys[0]["time"]:
        return dash_keys[0]["value"]
    for a, b in zip(dash_keys, dash_keys[1:]):
        if t <= b["time"]:
            return a["value"] + (b["value"] - a["value"]) * (t - a["time"]) / (b["time"] - a["time"])
    return dash_keys[-1]["value"]
dash_rows = [(int(f), s, float(t), float(x), int(l)) for f, s, t, x, l in
             re.findall(r"^Widget sample: dasher frame (\d+) state (\w+) t ([0-9.e-]+) x ([0-9.e-]+) layer (-?\d+)$", log, re.M)]
dash_at = int(re.search(r"^Widget sample: the dasher dashes at frame (\d+)$", log, re.M).group(1))
in_dash = [r for r in dash_rows if r[1] == "Dash"]
check(in_dash and in_dash[0][0] == dash_at, "the dash should start on the frame its trigger is set:", dash_at, in_dash[:1])
check(any(dash_curve(r[2]) > 1 for r in in_dash), "the dash never passed its target (the curve's top is above 1)")
dash_x = dash_start[0]
for f, st, t, x, l in dash_rows:
    if st == "Dash":
        dash_x = dash_start[0] + dash_offset[0] * dash_curve(t)
        check(abs(x - dash_x) < 1e-3, "dasher frame", f, "x", x, "expected", dash_x, "at t", t)
        check(l == layers.index(dash_layer), "dasher frame", f, "layer", l, "expected", dash_layer)
    else:
        check(abs(x - dash_x) < 1e-3, "dasher frame", f, "x", x, "expected it to stay at", dash_x)
        check(l == 0, "dasher frame", f, "layer", l, "expected its own layer 0")
check(dash_rows and dash_rows[-1][1] == "Idle" and in_dash, "the dash should be over by the end shot")
def project(x, y):
    # The scene's camera: at z cam_z looking along +z, a vertical field of fov degrees.
    h = math.tan(math.radians(fov) / 2) * (0 - cam_z)
    return int((x / (h * W / H) + 1) / 2 * W), int((1 - y / h) / 2 * H)
w, h, bpp, px = pngframe.read_rows(work + "/end.png", (W, H))
dash_colour = json.load(open(assets + "/Resources/Materials/WidgetSampleDasher.material"))["properties"]["_Color"]
dash_colour = tuple(round(c * 255) for c in dash_colour[:3])
for (x, y), want, what in ((project(dash_x, dash_start[1]), dash_colour, "the dasher's end"), (project(dash_start[0], dash_start[1]), clear, "the dasher's start")):
    got = tuple(px[y][x * bpp:x * bpp + 3])
    check(all(abs(got[i] - want[i]) <= 3 for i in range(3)), what, "at", (x, y), "drawn", got, "expected", want)
# The form: its button hands on each field's text, or its placeholder's when the field is empty (the scene's
# texts), once, when clicked; the received line is drawn (tesseract reads it in the tint shot).
form_node = child(canvas, "Form")
def form_text(name):
    return comp(child(form_node, name), "MonoBehaviour", "OrvanEngine.UI.Text")["m_Text"]
want_form = " ".join(form_text(f) or form_text(f + "Hint") for f in ("Name", "Town"))
handed = re.findall(r'^Widget sample: the form hands on "([^"]*)" at frame (\d+)$', log, re.M)
clicked = re.findall(r"^Widget sample: the form's button is clicked at frame (\d+)$", log, re.M)
check(len(handed) == 1 and len(clicked) == 1 and handed[0][1] == clicked[0], "one hand-on in the click's frame:", handed, clicked)
check(handed and handed[0][0] == want_form, "the form handed on", handed, "expected", want_form)
w, h, bpp, px = pngframe.read_rows(work + "/tint.png", (W, H))
fr = comp(form_node, "RectTransform")
rx0 = int((fr["m_AnchorMin"][0] + 0.45 * (fr["m_AnchorMax"][0] - fr["m_AnchorMin"][0])) * W)
rx1 = int(fr["m_AnchorMax"][0] * W)
ry0, ry1 = int((1 - fr["m_AnchorMax"][1]) * H), int((1 - fr["m_AnchorMin"][1]) * H)
with open(work + "/form.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (rx1 - rx0, ry1 - ry0))
    for y in range(ry0, ry1):
        out.write(bytes(v for x in range(rx0, rx1) for v in px[y][x * bpp:x * bpp + 3]))
open(work + "/form-want.txt", "w").write(want_form + "\n")
# The list: from its follow frame each frame's scroll share moves from the last by speed x frame time towards
# the share that brings the target row inside the view, worked out from the scene's rects (view, content, row,
# the list's place) and the logged shares; once inside it stays, and the row's colour is drawn at its place.
lst = child(canvas, "List")
rows_node = child(lst, "Rows")
row7 = child(rows_node, "Row7")
V = comp(lst, "RectTransform")["m_SizeDelta"][1]
C = comp(rows_node, "RectTransform")["m_SizeDelta"][1]
T = comp(row7, "RectTransform")["m_SizeDelta"][1]
list_y = comp(lst, "RectTransform")["m_AnchoredPosition"][1]
row_y = comp(row7, "RectTransform")["m_AnchoredPosition"][1]
list_speed = comp(lst, "MonoBehaviour", "Game.ScrollTargetFollower")["Speed"]
follow_at = int(re.search(r"^Widget sample: the list follows its target row at frame (\d+)$", open(work + "/outtint").read(), re.M).group(1))
list_rows = re.findall(r"^Widget sample: frame (\d+) time [0-9.e-]+ step ([0-9.e-]+) .* list ([0-9.e-]+) toggle", open(work + "/outtint").read(), re.M)
list_rows = [(int(f), float(s), float(n)) for f, s, n in list_rows]
rng = C - V
prev = None
moved = 0
for f, s_, n in list_rows:
    if prev is None or f < follow_at:
        want = 1.0 if prev is None else prev
    else:
        shown = rng * prev
        p = C - (list_y - row_y)
        low, high = shown - T / 2 + V, shown + T / 2
        d = p - low if p > low else (p - high if p < high else 0)
        wanted = (shown + d) / rng
        k = min(1.0, max(0.0, list_speed * s_))
        want = prev + (wanted - prev) * k if d != 0 else prev
        moved += d != 0
    check(abs(n - want) < 2e-3, "list frame", f, "share", n, "expected", want)
    prev = n
check(moved >= 3, "the list never moved towards its row")
w, h, bpp, px = pngframe.read_rows(work + "/tint.png", (W, H))
shown = rng * list_rows[-1][2]
row_centre = C + row_y  # the row's centre above the content's bottom
sy = int(H / 2 - list_y - V / 2 + (shown + V - row_centre))
sx = int(W / 2 + comp(lst, "RectTransform")["m_AnchoredPosition"][0])
cyan = tuple(round(comp(row7, "MonoBehaviour", "OrvanEngine.UI.Image")["m_Color"][k] * 255) for k in "rgb")
got = tuple(px[sy][sx * bpp:sx * bpp + 3])
check(all(abs(got[i] - cyan[i]) <= 3 for i in range(3)), "the target row at", (sx, sy), "drawn", got, "expected", cyan)
sys.exit(1 if bad else 0)
PY
tesseract "$work/label.ppm" "$work/ocr-label" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
tesseract "$work/state.ppm" "$work/ocr-state" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
tesseract "$work/badge.ppm" "$work/ocr-badge" --psm 10 -c tessedit_char_whitelist=0123456789 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qx "3" "$work/ocr-badge.txt" || { echo "OCR did not read '3' on the badge:"; cat "$work/ocr-badge.txt"; fail=1; }
grep -qF "READY" "$work/ocr-state.txt" || { echo "OCR did not read 'READY' on the label state:"; cat "$work/ocr-state.txt"; fail=1; }
tesseract "$work/form.ppm" "$work/ocr-form" --psm 7 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
grep -qF "$(cat "$work/form-want.txt")" "$work/ocr-form.txt" || { echo "OCR did not read the form's hand-on:"; cat "$work/ocr-form.txt"; fail=1; }
grep -qF "LEVEL 3" "$work/ocr-label.txt" || { echo "OCR did not read 'LEVEL 3':"; cat "$work/ocr-label.txt"; fail=1; }
exit $fail
