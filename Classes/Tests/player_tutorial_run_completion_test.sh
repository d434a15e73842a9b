#!/bin/sh
# A mode run's floor that ends the run, through the real program on a placed save (an active run
# of the event catalogue's first event, attached when floor 1 is entered): "finish 3" ends the
# floor with outcome 3 as the floor's watch would, the floor finishes its run, and the tutorial
# runner's run completion routine waits for the finished run, sets phase 3 (Skip) and hands over
# to the floor completion sequence under the run-complete title, which plays in its place. The
# lines of the whole hand-over are read exactly and in order, once each; the save holds the floor.
#   player_tutorial_run_completion_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher python3
make_save_folder
event=$("$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["entries"][0]["key"])' "$assets/Resources/Config/EventCatalog.json")
title=$("$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["tutorial.run.complete"].upper())' "$assets/Resources/Localization/en.json")
"$python" - "$assets/Resources/Config/PlayerTemplate.json" "$event" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
key = sys.argv[2]
save["level"] = 5
save["floorIndex"] = 2
save["rewards"] = []
save["modeState"] = {"runs": {key: {"id": key, "floorIndex": 2}}, "activeRunId": key}
print(json.dumps(save))
PY
run_on_placed_save 1 -bundle "$work/bundle" -batchmode -frames 900 -console "enter 1" -console "later 80 phase Fight" -console "later 200 finish 3"
got=$(grep -oE '^(Floor entry: the run of the event .*|Floor result: .*|Floor finish: .*|Tutorial runner: (run completion routine (started|ended)|the run .*|the floor is in phase .*|end-of-floor sequence started)|Completion: (floor [0-9]+ is complete; .*|the floor is in phase .*|the notice "[^"]*" is open in window [0-9]+, top menu [0-9]+))' "$work/out1" | tr '\n' '|')
want="Floor entry: the run of the event $event stays attached; augments: none|Floor result: the console ends the floor with outcome 3|\
Floor finish: outcome 3 on floor 1|Floor finish: the floor ends its mode run|Floor result: outcome 3, the player is saved at floor index 2|\
Tutorial runner: run completion routine started|Tutorial runner: the run completion waits for the finished run and the result windows|\
Tutorial runner: the run is finished: phase 3|Tutorial runner: the floor is in phase Skip|\
Tutorial runner: the run completion hands over to the floor completion \"$title\"|Tutorial runner: run completion routine ended|\
Tutorial runner: end-of-floor sequence started|Completion: floor 1 is complete; \"$title\"|Completion: the floor is in phase Skip|\
Completion: the notice \"FLOOR COMPLETE\" is open in window 28, top menu 28|"
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }
grep -q "^Tutorial runner: .* failed" "$work/out1" && { grep "^Tutorial runner: .* failed" "$work/out1"; echo "run 1: a routine failed"; fail=1; }
# A floor that does not end its run plays no run completion: outcome 0 is the cleared floor's.
run_on_placed_save 2 -bundle "$work/bundle" -batchmode -frames 500 -console "enter 1" -console "later 80 phase Fight" -console "later 200 finish 0"
grep -qE "^Floor finish: outcome 0 on floor 1$" "$work/out2" || { echo "run 2: the floor was not finished"; fail=1; }
grep -qE "^(Floor finish: the floor ends its mode run|Tutorial runner: run completion routine started)$" "$work/out2" && { echo "run 2: a won floor ended the run"; fail=1; }
grep -q "^Tutorial runner: floor cleared routine started$" "$work/out2" || { echo "run 2: the cleared floor's routine did not start"; fail=1; }

# Drawn: the notice the hand-over opens is on top, its footer the run-complete title (read by tesseract in the frame).
need_tesseract
steps='{ "events": [ { "after": "is open in window 28, top menu 28", "frame": 30, "do": "terminate" } ] }'
echo "$steps" > "$work/stop.json"
run_on_placed_save 3 -bundle "$work/bundle" $screen_args -draw-last 10 -frames 1500 -scenario "$work/stop.json" -console "enter 1" \
  -console "later 80 phase Fight" -console "later 200 finish 3" -screenshot "$work/notice.png"
grep -q "^Tutorial runner: the run completion hands over to the floor completion \"$title\"$" "$work/out3" || { echo "run 3: no hand-over"; exit 1; }
"$python" - "$assets" "$work" "$(dirname "$0")" "$SCREEN_W" "$SCREEN_H" <<'PY' || { echo "the frame could not be cut"; exit 1; }
import json, sys
assets, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
from prefabanchors import anchors, child
import pngframe
W, H = int(sys.argv[4]), int(sys.argv[5])
panel = child(json.load(open(assets + "/Resources/Menus/Window28.prefab.json")), "Panel")
w, h, bpp, rows = pngframe.read_rows(work + "/notice.png", (W, H))
(pmin, pmax) = anchors(panel)
x0, x1, y0, y1 = int(pmin[0] * W), int(pmax[0] * W), int((1 - pmax[1]) * H), int((1 - pmin[1]) * H)
with open(work + "/notice.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0))
    for y in range(y0, y1):
        out.write(bytes(b for x in range(x0, x1) for b in rows[y][x * bpp:x * bpp + 3]))
PY
tesseract "$work/notice.ppm" "$work/ocr-notice" --psm 11 > /dev/null 2>&1 || { echo "tesseract failed"; exit 1; }
for label in "FLOOR COMPLETE" "$title"; do
  grep -qF "$label" "$work/ocr-notice.txt" || { echo "run 3: OCR did not read '$label' on the notice:"; cat "$work/ocr-notice.txt"; fail=1; }
done
exit $fail
