#!/bin/sh
# The settings and the quit confirmation through the real program, on a placed
# save, with floor 1 fought. Taps at window points worked out from the prefabs'
# anchors:
#   - the HUD's base-screen button opens the side menu (window 33), whose settings
#     button opens window 9 with the settings (content 47); tesseract reads the
#     version label in the last frame;
#   - the music toggle switches the music off: its state label reads the off text
#     (tesseract) and the save written at the end holds MusicEnabled false (openssl); the sound toggle raises the
#     sound event and the mix's sound volume reads -80 dB (the music reads the menu
#     snapshot's -12 dB: a window is open over the game); the low-tier toggle
#     stores the preference, which the next run shows (its check the sheet's colour times its tint); a link logs its opening; the
#     HUD panel toggle switches the HUD's statistics panel on in the save, and the next
#     run shows the panel;
#   - the back key with no menu open asks through window 28 with content 58, and
#     its leave button ends the program with status 0 before its frame limit, also in a
#     window under Xvfb;
#   - the settings list scrolls: two drags report their distance (in view heights) and the shade follows it;
#   - the analytics queue saved at the runs' ends holds one report a switch the
#     player made, none for an opening that showed the stored values.
#   player_settings_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
template="$assets/Resources/Config/PlayerTemplate.json"
fail=0
run() { n=$1; shift; run_on_placed_save "$n" -bundle "$work/bundle" $screen_args "$@" -console "enter 1" -console "later 80 phase Fight"; }
place() { put_save < "$template"; }

make_save_folder

place
run 1 -batchmode -frames 400
shown=$(sed -n 's/^HUD: shown at frame \([0-9]*\),.*/\1/p' "$work/out1" | head -n 1)
[ -n "$shown" ] || { tail -30 "$work/out1"; echo "the HUD was not shown when the floor was fought"; exit 1; }

"$python" - "$assets" "$work" <<'PY' || exit 1
import os
import json, sys
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
from prefabanchors import anchors, child, inside
def centre(r):
    return [(r[0][k] + r[1][k]) / 2 for k in range(2)]
def point(f):
    return "%.2f %.2f" % (f[0] * W / 2, (1 - f[1]) * H / 2)
lines = {}
hud = json.load(open(assets + "/Resources/Ui/Hud.prefab.json"))
content = anchors(child(hud, "Content"))
side = child(child(hud, "Content"), "SideButtons")
lines["ButtonC"] = point(centre(inside(inside(content, anchors(side)), anchors(child(side, "ButtonC")))))
side_menu = json.load(open(assets + "/Resources/Menus/Window33.prefab.json"))
template = json.load(open(assets + "/Templates/Window.prefab.json"))
panel = anchors(child(template, "Panel"))
lines["Settings"] = point(centre(inside(panel, anchors(child(child(side_menu, "Panel"), "Settings")))))
window = json.load(open(assets + "/Resources/Menus/Window9.prefab.json"))
wpanel = child(window, "Panel")
root = inside(inside(anchors(wpanel), anchors(child(wpanel, "Content"))), anchors(child(child(wpanel, "Content"), "Container")))
settings = json.load(open(assets + "/Resources/Menus/Content47.prefab.json"))
# The rows stand in the scroll view's list, which opens at its bottom: the view's own place.
rows = child(settings, "List")
lroot = inside(root, anchors(rows))
for name in ("MusicToggle", "SoundToggle", "LowTierToggle", "Community", "Links"):
    lines[name] = point(centre(inside(lroot, anchors(child(rows, name)))))
row = child(rows, "HudPanelRow")
lines["HudPanelToggle"] = point(centre(inside(inside(lroot, anchors(row)), anchors(child(row, "HudPanelToggle")))))
def pixels(name):
    (mn, mx) = inside(lroot, anchors(child(rows, name)))
    return [int(mn[0] * W), int(mx[0] * W), int((1 - mx[1]) * H), int((1 - mn[1]) * H)]
json.dump(pixels("Version"), open(work + "/version-rect.json", "w"))
# The low-tier toggle's check, switched on in run 2: its centre is the sheet's colour times its tint.
toggle = child(rows, "LowTierToggle")
check = child(toggle, "Check")
(cmn, cmx) = inside(inside(lroot, anchors(toggle)), anchors(check))
image = next(c for c in check["components"] if c.get("script") == "OrvanEngine.UI.Image")
sheet = {s["name"]: s["colour"] for s in json.load(open(assets + "/Resources/Sheets/MainSheet.sheet.json"))["sprites"]}
tint = image["m_Color"]
json.dump({"at": [int((cmn[0] + cmx[0]) / 2 * W), int((1 - (cmn[1] + cmx[1]) / 2) * H)],
           "colour": [round(255 * sheet[image["m_Sprite"].split("/")[-1]][k] * tint[c]) for k, c in enumerate("rgb")]},
          open(work + "/check.json", "w"))
# The drag of run 6 starts on the version row; the view's share of the screen's height and the heading's pixels once
# the list is at its top (moved down by the quarter of the view it is taller).
lines["Drag"] = point(centre(inside(lroot, anchors(child(rows, "Version")))))
open(work + "/view-share", "w").write("%.6f\n" % (root[1][1] - root[0][1]))
(hmn, hmx) = inside(inside(root, ([0, -0.25], [1, 1.0])), anchors(child(rows, "Heading")))
json.dump([int(hmn[0] * W), int(hmx[0] * W), int((1 - hmx[1]) * H), int((1 - hmn[1]) * H)], open(work + "/heading-rect.json", "w"))
json.dump(pixels("MusicState"), open(work + "/music-rect.json", "w"))
links = json.load(open(assets + "/Resources/Menus/Content60.prefab.json"))
lines["Link1"] = point(centre(inside(root, anchors(child(links, "Link1")))))
dialog_window = json.load(open(assets + "/Resources/Menus/Window28.prefab.json"))
dpanel = child(dialog_window, "Panel")
droot = inside(anchors(dpanel), anchors(child(dpanel, "Content")))
dialog = json.load(open(assets + "/Resources/Menus/Content58.prefab.json"))
lines["Leave"] = point(centre(inside(droot, anchors(child(dialog, "Second")))))
for name, value in lines.items():
    open(work + "/" + name, "w").write(value + "\n")
PY
tap() { # frame id point-file
  read px py < "$work/$3"
  printf '{ "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' \
    "$1" "$2" "$px" "$py" $(($1 + 2)) "$2" "$px" "$py"
}
# The console's "later" counts from the console's start, 80 frames before the fight's.
at() { echo $(($1 - shown + 80)); }

# Run 2: side menu, settings, music off, sound off, low tier on, the community link.
s=$((shown + 20))
printf '{ "events": [ %s, %s, %s, %s, %s, %s, %s ] }\n' "$(tap $s 1 ButtonC)" "$(tap $((s + 60)) 2 Settings)" "$(tap $((s + 120)) 3 MusicToggle)" \
  "$(tap $((s + 150)) 4 SoundToggle)" "$(tap $((s + 180)) 5 LowTierToggle)" "$(tap $((s + 210)) 6 Community)" "$(tap $((s + 240)) 7 HudPanelToggle)" > "$work/settings.json"
place
run 2 -frames $((s + 300)) -draw-last 10 -scenario "$work/settings.json" -screenshot "$work/settings.png" \
  -console "later $(at $((s + 100))) menu state" -console "later $(at $((s + 170))) audio state"
grep -qF "orvan-player: last frame (${SCREEN_W}x${SCREEN_H}) written to $work/settings.png" "$work/out2" || { echo "no frame written"; exit 1; }
grep -qF "Side menu: settings" "$work/out2" || { grep "Menus:" "$work/out2"; echo "run 2: the side menu's settings button was not tapped"; fail=1; }
grep -qF "Menus: top 9 content 47" "$work/out2" || { grep "Menus: top" "$work/out2"; echo "run 2: the settings are not in front"; fail=1; }
got=$(grep -oE "^Settings: (music|sound|low tier) [a-z]+$" "$work/out2" | tr '\n' '|')
want="Settings: music off|Settings: sound off|Settings: low tier forced|"
[ "$got" = "$want" ] || { echo "run 2 toggles: $got"; echo "expected: $want"; fail=1; }
grep -qE "^Audio: SoundVolume -80 dB, MusicVolume -12 dB$" "$work/out2" || { grep "Audio:" "$work/out2"; echo "run 2: the sound volume is not at -80 dB"; fail=1; }
link=$("$python" -c "import json,sys; print(json.load(open(sys.argv[1]))['Balance']['LinkText1'])" "$assets/Resources/Config/GameConfig9.json")
grep -qxF "orvan: open URL $link" "$work/out2" || { grep "open URL\|Links:" "$work/out2"; echo "run 2: the community link ($link) was not opened"; fail=1; }
save=$(ls "$folder"/PlayerSave.json 2> /dev/null)
[ -n "$save" ] || { echo "run 2 wrote no save"; exit 1; }
openssl enc -d -aes-128-cbc -K "$key" -iv "$iv" -in "$save" -out "$work/save.json" || { echo "the save does not decrypt"; exit 1; }
"$python" -c "import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if d['MusicEnabled'] is False and d['SoundEnabled'] is False and d['ShowHudPanel'] is True else 1)" "$work/save.json" ||
  { grep -o '"MusicEnabled":[a-z]*\|"SoundEnabled":[a-z]*\|"ShowHudPanel":[a-z]*' "$work/save.json"; echo "the save does not hold the switched music, sound and HUD panel"; fail=1; }
expect 2 "Settings: HUD panel on"
# The screen's log hooks tell the community link's tap, once, by the content's name.
[ "$(grep -cxF "Log hook A: 47" "$work/out2")" -eq 1 ] || { grep "Log hook" "$work/out2"; echo "run 2: the community tap's hook did not tell it once"; fail=1; }
grep -q "^Log hook B:" "$work/out2" && { echo "run 2: the terms hook told a tap nobody made"; fail=1; }
"$python" - "$work" "$(dirname "$0")" <<'PY' || fail=1
import os
import json, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/settings.png", (W, H))
for name in ("version", "music"):
    x0, x1, y0, y1 = json.load(open(work + "/" + name + "-rect.json"))
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
check = json.load(open(work + "/check.json"))
x, y = check["at"]
got = list(rows[y][x * bpp:x * bpp + 3])
if any(abs(g - e) > 3 for g, e in zip(got, check["colour"])):
    sys.exit("run 2: the low-tier toggle's check at (%d, %d) is %s, worked out %s" % (x, y, got, check["colour"]))
PY
version=$(sed -n 's/^Settings: open, .*, version "\(.*\)"$/\1/p' "$work/out2" | head -n 1)
[ -n "$version" ] || { echo "run 2: the settings logged no version"; fail=1; }
tesseract "$work/version.ppm" "$work/version" --psm 7 > /dev/null 2>&1
first=${version%% *}
grep -qF "$first" "$work/version.txt" || { echo "OCR of the version label (expected '$first' of '$version'):"; cat "$work/version.txt"; fail=1; }
# The music toggle's state label reads the off text, upper-cased.
off=$(sed -n 's/^  "settings.off": "\(.*\)",$/\1/p' "$assets/Resources/Localization/en.json" | tr '[:lower:]' '[:upper:]')
tesseract "$work/music.ppm" "$work/music" --psm 7 > /dev/null 2>&1
[ -n "$off" ] && grep -qF "$off" "$work/music.txt" || { echo "OCR of the music state label (expected '$off'):"; cat "$work/music.txt"; fail=1; }

prefs=$(find "$work/home" -path "*Preferences*" -name "*.json" | head -n 1)
"$python" -c "import json,sys; sys.exit(0 if json.load(open(sys.argv[1]))['orvan.lowTierForced']['v'] == 1 else 1)" "$prefs" ||
  { cat "$prefs"; echo "run 2 did not store the low tier as 1"; fail=1; }

# Run 3, on run 2's save: the settings open showing what run 2 stored.
run 3 -batchmode -frames 400 -console "later 100 menu open 9 47"
grep -qF "Settings: open, music off, sound off, low tier forced, HUD panel on" "$work/out3" || { grep "Settings:" "$work/out3"; echo "run 3: the settings do not show what run 2 stored"; fail=1; }
expect 3 "HUD: statistics panel shown at frame "

# Run 4, on the device's own tier again: the back key with no menu open asks; leave ends the program with status 0.
"$python" -c "import json,sys; d=json.load(open(sys.argv[1])); d.pop('orvan.lowTierForced'); json.dump(d, open(sys.argv[1], 'w'))" "$prefs" || exit 2
k=$((shown + 20))
printf '{ "events": [ { "frame": %d, "do": "key", "code": 27, "pressed": true }, { "frame": %d, "do": "key", "code": 27, "pressed": false }, %s ] }\n' \
  "$k" $((k + 2)) "$(tap $((k + 60)) 1 Leave)" > "$work/quit.json"
place
run 4 -batchmode -frames $((k + 400)) -scenario "$work/quit.json" -console "later $(at $((k + 40))) menu state" -console "later $(at $((k + 380))) menu state"
grep -qF "Quit: asked" "$work/out4" || { echo "run 4: the back key asked nothing"; fail=1; }
grep -qF "Menus: top 28 content 58" "$work/out4" || { grep "Menus: top" "$work/out4"; echo "run 4: the dialog is not in front"; fail=1; }
grep -qF "Quit: the game ends" "$work/out4" || { tail -20 "$work/out4"; echo "run 4: the leave button did not end the game"; fail=1; }
[ "$(grep -c "Menus: top" "$work/out4")" -eq 1 ] || { echo "run 4: the program ran on to its frame limit"; fail=1; }
# Run 5, on the device's own tier as run 4: the settings' links button brings the links content over the settings in window 9
# (tesseract reads its first link's description and the window's title), and its first button opens the news address.
s=$((shown + 20))
printf '{ "events": [ %s, %s, %s, %s ] }\n' "$(tap $s 1 ButtonC)" "$(tap $((s + 60)) 2 Settings)" "$(tap $((s + 120)) 3 Links)" \
  "$(tap $((s + 180)) 4 Link1)" > "$work/links.json"
place
run 5 -frames $((s + 240)) -draw-last 10 -scenario "$work/links.json" -screenshot "$work/links.png" -console "later $(at $((s + 170))) menu state"
grep -qxF "Settings: links" "$work/out5" || { echo "run 5: the links button was not tapped"; fail=1; }
grep -qF "Menus: top 9 content 60" "$work/out5" || { grep "Menus: top" "$work/out5"; echo "run 5: the links content is not in front"; fail=1; }
news=$("$python" -c "import json,sys; print(json.load(open(sys.argv[1]))['Balance']['LinkText2'])" "$assets/Resources/Config/GameConfig9.json")
grep -qxF "orvan: open URL $news" "$work/out5" || { grep "open URL\|Links:" "$work/out5"; echo "run 5: the news link ($news) was not opened"; fail=1; }
# The links content's labels in the frame: its first link's description, and window 9's header its title.
"$python" - "$assets" "$work" "$(dirname "$0")" <<'PY' || fail=1
import json, os, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import pngframe
from prefabanchors import anchors, child, inside
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/links.png", (W, H))
window = json.load(open(assets + "/Resources/Menus/Window9.prefab.json"))
wpanel = child(window, "Panel")
root = inside(inside(anchors(wpanel), anchors(child(wpanel, "Content"))), anchors(child(child(wpanel, "Content"), "Container")))
links = json.load(open(assets + "/Resources/Menus/Content60.prefab.json"))
for name, r in (("about1", inside(root, anchors(child(links, "About1")))), ("header", inside(anchors(wpanel), anchors(child(wpanel, "Header"))))):
    (mn, mx) = r
    x0, x1, y0, y1 = int(mn[0] * W), int(mx[0] * W), int((1 - mx[1]) * H), int((1 - mn[1]) * H)
    with open(work + "/" + name + ".ppm", "wb") as out:
        out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
        for y in range(y0, y1):
            out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
for label in about1:links.news.about header:links.title; do
  name=${label%%:*} key=${label#*:}
  text=$(sed -n "s/^  \"$key\": \"\(.*\)\",\$/\1/p" "$assets/Resources/Localization/en.json")
  text=${text%.}
  [ "$name" = header ] && text=$(echo "$text" | tr '[:lower:]' '[:upper:]')
  tesseract "$work/$name.ppm" "$work/$name" --psm 7 > /dev/null 2>&1
  [ -n "$text" ] && grep -qF "$text" "$work/$name.txt" || { echo "run 5: OCR of the links content's $name (expected '$text'):"; cat "$work/$name.txt"; fail=1; }
done

# The analytics queue the runs saved at their ends (no server takes it): each switch the player made in run 2
# is one report with its state, and no opening that showed the stored values (run 3) made one.
need_cipher   # again: the OCR loop above took $key for a text key
queue=$(find "$work/home" -name AnalyticsQueue.json | head -n 1)
[ -n "$queue" ] || { echo "no analytics queue saved"; fail=1; }
[ -z "$queue" ] || decrypt "$queue" | "$python" -c '
import json, sys
events = json.load(sys.stdin)["Events"]
got = [(e["Params"]["category"], e["Params"].get("detail")) for e in events if e["Header"]["name"] == "menu_value"]
want = [("music", "off"), ("sound", "off"), ("low_tier", "forced"), ("hud_panel", "on")]
sys.exit(0 if got == want else "the switches reported: %s, not %s" % (got, want))' || fail=1
# Run 6: the settings list is a scroll view reporting its scroll distance. Two drags down on the version row: the first by a
# tenth of the view (the rows move by it; the distance counts in view heights over the quarter the list is taller, so 0.4 of
# the view), the second past the list's top (held there: the whole view). The shade over the top follows the distance's curve,
# and the heading the top of the list holds is in the last frame.
read dx dy < "$work/Drag"
share=$(cat "$work/view-share")
"$python" - "$dx" "$dy" "$share" "$shown" > "$work/scroll.json" <<'PY'
import json, os, sys
x, y, share, shown = float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
H = int(os.environ["SCREEN_H"])
step = share * H / 2 * 0.1   # a tenth of the view, in points (two pixels each)
events, f = [], shown + 100
for moves in ([20, 20 + step], [20, 20 + 4 * step]):
    events.append({"frame": f, "do": "touchBegan", "id": 1, "x": x, "y": y})
    for k, m in enumerate(moves + [moves[-1]]):
        events.append({"frame": f + 2 * (k + 1), "do": "touchMoved", "id": 1, "x": x, "y": y + m})
    events.append({"frame": f + 10, "do": "touchEnded", "id": 1, "x": x, "y": y + moves[-1]})
    f += 40
print(json.dumps({"events": events}))
PY
place
run 6 -frames $((shown + 200)) -draw-last 10 -scenario "$work/scroll.json" -screenshot "$work/scroll.png" -console "later 100 menu open 9 47"
"$python" - "$work/out6" "$assets" <<'PY' || fail=1
import json, re, sys
out, assets = sys.argv[1], sys.argv[2]
lines = [re.match(r"Settings: the list scrolled (-?[0-9.]+) \(in all (-?[0-9.]+) of a view ([0-9.]+) high\); its shade at alpha ([0-9.]+)$", l)
         for l in open(out).read().splitlines() if l.startswith("Settings: the list scrolled")]
if not lines or None in lines:
    sys.exit("run 6: no scroll distances logged, or one in another form")
moves = [float(m.group(1)) for m in lines]
total, height, alpha = float(lines[-1].group(2)), float(lines[-1].group(3)), float(lines[-1].group(4))
# Each line's sum is the one before plus its move (to the rounding of two decimals).
sums = [float(m.group(2)) for m in lines]
for i in range(1, len(sums)):
    if abs(sums[i] - sums[i - 1] - moves[i]) > 0.02:
        sys.exit("run 6: line %d adds %.2f to %.2f but says %.2f" % (i, moves[i], sums[i - 1], sums[i]))
first = [s for s in sums if s > 0.3 * height]
if not first or abs(first[0] - 0.4 * height) > 0.01 * height:
    sys.exit("run 6: the first drag's distance is %s, not 0.4 of the view's %.1f" % (first[:1], height))
if abs(total - height) > 0.001 * height:
    sys.exit("run 6: past the top the distance is %.2f, not the view's %.1f" % (total, height))
menu = next(c for c in json.load(open(assets + "/Resources/Menus/Content47.prefab.json"))["components"] if c.get("script") == "Game.SettingsMenu")
keys, factor = menu["ShadeCurve"]["curve"]["m_Curve"], menu["ShadeCurve"]["factor"]
def curve(t):   # two flat keys: the Hermite step between them
    a, b = keys[0], keys[-1]
    if t <= a["time"]: return a["value"]
    if t >= b["time"]: return b["value"]
    u = (t - a["time"]) / (b["time"] - a["time"])
    return a["value"] + (b["value"] - a["value"]) * (3 * u * u - 2 * u * u * u)
for m in lines:
    want = min(1.0, max(0.0, curve(float(m.group(2)) / float(m.group(3))) * factor))
    if abs(float(m.group(4)) - want) > 0.002:
        sys.exit("run 6: the shade at %s for a distance of %s, not %.3f" % (m.group(4), m.group(2), want))
PY
"$python" - "$work" "$(dirname "$0")" <<'PY' || fail=1
import json, os, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/scroll.png", (W, H))
x0, x1, y0, y1 = json.load(open(work + "/heading-rect.json"))
with open(work + "/heading.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
heading=$(sed -n 's/^  "settings.title": "\(.*\)",$/\1/p' "$assets/Resources/Localization/en.json")
tesseract "$work/heading.ppm" "$work/heading" --psm 7 > /dev/null 2>&1
[ -n "$heading" ] && grep -qiF "$heading" "$work/heading.txt" || { echo "run 6: OCR of the list's heading at its top (expected '$heading'):"; cat "$work/heading.txt"; fail=1; }

# Run 7: run 4 in a window under Xvfb (-window): the back key asks, leave ends the program with status 0
# before its frame limit. No pixel is read.
if command -v xvfb-run > /dev/null 2>&1; then
  "$python" -c "import json,sys; d=json.load(open(sys.argv[1])); d.pop('orvan.lowTierForced', None); json.dump(d, open(sys.argv[1], 'w'))" "$prefs" || exit 2
  place
  player_launch=in_window
  run 7 -window -fixed-step -frames $((k + 400)) -scenario "$work/quit.json" -console "later $(at $((k + 40))) menu state" -console "later $(at $((k + 380))) menu state"
  player_launch=
  check_in_window 7
  grep -qF "Menus: top 28 content 58" "$work/out7" || { grep "Menus: top\|^-> application" "$work/out7"; echo "run 7 (in a window): the dialog is not in front"; fail=1; }
  grep -qF "Quit: the game ends" "$work/out7" || { tail -20 "$work/out7"; echo "run 7 (in a window): the leave button did not end the game"; fail=1; }
  [ "$(grep -c "Menus: top" "$work/out7")" -eq 1 ] || { echo "run 7 (in a window): the program ran on to its frame limit"; fail=1; }
else
  echo "no xvfb-run: the windowed run is left out"
fi
exit $fail
