#!/bin/sh
# The account service's asks through the main screen: a console line stands for
# the backend's ask, the main screen opens window 28 with content 78 (a record)
# or 55 (a flagged state) on its own, tesseract reads the question's values where
# the prefabs put them, a tap on the prefab's accept or decline point answers it,
# and the service's completion turns the prompt into its completion text. Opened bare, content 55
# draws its heading without a placeholder.
#   player_account_prompts_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
W=$SCREEN_W H=$SCREEN_H
sample_case python3 tesseract
record='Main screen: the account'"'"'s record in window 28 with content 78'
state='Main screen: the account'"'"'s state in window 28 with content 55'
"$python" - "$assets" "$work" "$W" "$H" "$record" "$state" <<'PY' || exit 2
import json, sys
assets, work, W, H, record, state = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], sys.argv[6]
from prefabanchors import anchors, child, inside
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
w28 = load("Window28")
panel = child(w28, "Panel")
area = inside(anchors(panel), anchors(child(panel, "Content")))
def point(content, name):
    c = load(content)
    buttons = inside(area, anchors(child(c, "Buttons")))
    (a, b) = inside(buttons, anchors(child(child(c, "Buttons"), name)))
    return ((a[0] + b[0]) / 2 * W / 2, (1 - (a[1] + b[1]) / 2) * H / 2)
def tap(after, p):
    return [{"after": after, "frame": 30, "do": "touchBegan", "id": 1, "x": p[0], "y": p[1]},
            {"after": after, "frame": 32, "do": "touchEnded", "id": 1, "x": p[0], "y": p[1]}]
json.dump([int(area[0][0] * W), int(area[1][0] * W), int((1 - area[1][1]) * H), int((1 - area[0][1]) * H)], open(work + "/panel.json", "w"))
json.dump({"events": [{"after": record, "frame": 30, "do": "terminate"}]}, open(work + "/asked.json", "w"))
json.dump({"events": tap(record, point("Content78", "Accept"))}, open(work + "/accept.json", "w"))
# The decline button's centre in frame pixels, for the drawn check.
d = point("Content78", "Decline")
open(work + "/decline-pixel", "w").write("%d %d\n" % (int(d[0] * 2), int(d[1] * 2)))
json.dump({"events": tap(state, point("Content55", "Decline"))}, open(work + "/decline.json", "w"))
PY
# read_panel RUN: the window's panel of the run's last frame, read by tesseract into ocrRUN.txt.
read_panel() {
  "$python" - "$work" "$(dirname "$0")" "$1" <<'PY' || fail=1
import json, os, sys
work, here, run = sys.argv[1], sys.argv[2], sys.argv[3]
sys.path.insert(0, here)
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/frame" + run + ".png", (W, H))
x0, x1, y0, y1 = json.load(open(work + "/panel.json"))
with open(work + "/panel" + run + ".ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
  tesseract "$work/panel$1.ppm" "$work/ocr$1" --psm 11 > /dev/null 2>&1 || { echo "run $1: tesseract failed"; fail=1; }
}
ocr_has() { grep -qF -- "$2" "$work/ocr$1.txt" || { echo "run $1: OCR did not read '$2':"; cat "$work/ocr$1.txt"; fail=1; }; }

# Run 1: the record's question with its two values.
run_checked 1 -bundle "$work/bundle" $screen_args -frames 3000 -draw-last 5 -scenario "$work/asked.json" -screenshot "$work/frame1.png" \
  -console "later 60 account ask 7 1001"
expect 1 "$record"
expect 1 "Account prompt: content 78 is shown, account_prompt_shown tracked"
[ "$(count 1 "$record")" -eq 1 ] || { echo "run 1: the record was asked for more than once"; fail=1; }
read_panel 1
for word in "RECORD 7" "PLAYER 1001" "progress"; do ocr_has 1 "$word"; done

# Run 2: accept, then the service's completion: the completion text in place of the buttons.
run_checked 2 -bundle "$work/bundle" $screen_args -frames 400 -draw-last 5 -scenario "$work/accept.json" -screenshot "$work/frame2.png" \
  -console "later 60 account ask 7 1001" -console "later 250 account done" -console "later 300 menu state" -console "later 310 account state"
expect 2 "Account prompt: the record's answer is yes"
expect 2 "Account prompt: content 78 shows the completion"
expect 2 "Menus: top 28 content 78 busy false"
expect 2 "Account: record flags 7 decision yes done, state none, completed"
read_panel 2
ocr_has 2 "All set"
# The buttons' green at the decline button's centre while asking, gone after the completion.
"$python" - "$work" "$(dirname "$0")" <<'PY' || { echo "run 2: the buttons are still drawn after completion"; fail=1; }
import os, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
x, y = map(int, open(work + "/decline-pixel").read().split())
def at(run):
    w, h, bpp, rows = pngframe.read_rows(work + "/frame%d.png" % run, (W, H))
    return tuple(rows[y][x * bpp:x * bpp + 3])
asked, done = at(1), at(2)
green = lambda c: c[1] > c[0] + 40 and c[1] > c[2] + 40
print("decline centre: asked %s, done %s" % (asked, done))
sys.exit(0 if green(asked) and not green(done) else 1)
PY

# Run 3: the flagged state, variant 4 with code 250; decline closes the window and leaves the matter open.
run_checked 3 -bundle "$work/bundle" $screen_args -frames 400 -draw-last 5 -screenshot "$work/frame3.png" \
  -console "later 60 account flag 4 250 1001" -console "later 150 menu state"
expect 3 "$state"
expect 3 "Menus: top 28 content 55 busy false"
read_panel 3
for word in "ACCOUNT MOVE 250" "Move your progress" "PLAYER 1001"; do ocr_has 3 "$word"; done
run_checked 4 -batchmode -bundle "$work/bundle" $screen_args -frames 400 -scenario "$work/decline.json" \
  -console "later 60 account flag 4 250 1001" -console "later 300 menu state" -console "later 310 account state"
expect 4 "Account: the player answered no"
expect 4 "Menus: top 0 content 0 busy false"
expect 4 "Account: record none, state variant 4 decision no, not completed"
[ "$(count 4 "$state")" -eq 1 ] || { echo "run 4: the declined prompt came back"; fail=1; }

# Run 5: content 55 opened bare (no state, no code): its heading alone, no placeholder left in any label.
run_checked 5 -bundle "$work/bundle" $screen_args -frames 300 -draw-last 5 -screenshot "$work/frame5.png" \
  -console "later 60 menu open 28 55" -console "later 200 menu state"
expect 5 "Menus: top 28 content 55 busy false"
read_panel 5
ocr_has 5 "ACCOUNT MOVE"
if grep -qiE 'VALUE|\$' "$work/ocr5.txt"; then echo "run 5: a placeholder is drawn:"; cat "$work/ocr5.txt"; fail=1; fi
exit $fail
