#!/bin/sh
# The in-scene test run's report window in the real player: a scene whose runner holds one test
# passing by its marker and one failing by a check read from a data asset, run outside batch mode,
# so the player stays up after the run and draws the report. The last frame is read by OCR: the
# red headline counts the one problem, the report names the scene and the failed test, and the
# green all-passed line is absent; the headline's pixels are red. A second run taps the report's
# Quit button (found in the first frame by OCR's word boxes) and the player must end by itself.
#   player_test_results_window_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
fresh_home
. "$(dirname "$0")/screen_size.sh"
. "$(dirname "$0")/checker_python.sh"
cp -r "$assets" "$work/assets" || exit 2
mkdir -p "$work/assets/Resources/Testing"
cat > "$work/assets/Resources/Testing/FailingCheck.asset.json" <<'JSON'
{ "class": "Game.IntComparison", "fields": { "path": "SceneTestCase.platformMask", "operandMode": 1, "constant": 0, "mode": 0 } }
JSON
cat > "$work/assets/Scenes/ReportedTests.scene.json" <<'JSON'
{
  "gameObjects": [
    { "m_Name": "Runner", "components": [ { "class": "Transform" }, { "class": "MonoBehaviour", "script": "Game.SceneTestRunner" } ] },
    { "m_Name": "Passes by marker",
      "components": [ { "class": "Transform" }, { "class": "MonoBehaviour", "script": "Game.SceneTestCase" },
                      { "class": "MonoBehaviour", "script": "Game.TestResultTrigger" } ] },
    { "m_Name": "Fails by a check",
      "components": [ { "class": "Transform" }, { "class": "MonoBehaviour", "script": "Game.SceneTestCase" },
                      { "class": "MonoBehaviour", "script": "Game.CheckComponent", "events": 2,
                        "check": "Assets/Resources/Testing/FailingCheck.asset.json" } ] }
  ]
}
JSON
"$python" - "$work/assets/ProjectSettings/GlobalGameManagers.json" <<'PY' || exit 2
import json, sys
path = sys.argv[1]
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/ReportedTests.scene"]
managers["BuildSettings"]["isDebugBuild"] = True
json.dump(managers, open(path, "w"), indent=1)
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; exit 1; }

fail=0
timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 180 -draw-last 10 -screenshot "$work/report.png" > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; fail=1; }
for line in "Scene tests: 1 passed, 1 failed" "Failed tests: Fails by a check" "$(frame_line "$work/report.png")"; do
  grep -qF -- "$line" "$work/out" || { echo "missing line: $line"; fail=1; }
done
[ -f "$work/report.png" ] || { echo "no last frame"; exit 1; }
command -v tesseract > /dev/null 2>&1 && "$python" -c "import PIL" 2>/dev/null || { echo "tesseract and PIL are needed"; exit 77; }
"$python" - "$work" <<'PY' || fail=1
import subprocess, sys
from PIL import Image
work = sys.argv[1]
im = Image.open(work + "/report.png").convert("RGB")
# Light text (white, or the headline's red) on darker ground: black on white, twice the size.
ink = im.point(lambda v: 255 if v > 150 else 0).convert("L").point(lambda v: 0 if v > 0 else 255)
ink.resize((im.width * 2, im.height * 2)).save(work + "/big.png")
tsv = subprocess.run(["tesseract", work + "/big.png", "-", "--psm", "11", "tsv"], capture_output=True, text=True).stdout
words = []
for row in tsv.splitlines()[1:]:
    cols = row.split("\t")
    if len(cols) == 12 and cols[11].strip():
        words.append((cols[11].strip(), int(cols[6]) // 2, int(cols[7]) // 2, int(cols[8]) // 2, int(cols[9]) // 2))
text = " ".join(w[0] for w in words)
print("OCR:", text)
problems = []
for want in ["Failed", "tests:", "1", "Scene", "ReportedTests:", "Fails", "check"]:
    if want not in text.split():
        problems.append("OCR did not read %r" % want)
if "All tests passed" in text or "passed" in [w[0] for w in words]:
    problems.append("the all-passed line is drawn")
# The headline is red: among the pixels of the word "Failed" nearest the top, strong red ones.
failed = sorted((w for w in words if w[0] == "Failed"), key=lambda w: w[2])
if failed:
    _, x, y, w, h = failed[0]
    reds = sum(1 for px in range(x, x + w) for py in range(y, y + h)
               for r, g, b in [im.getpixel((px, py))] if r > 180 and g < 80 and b < 80)
    if reds < 20:
        problems.append("the headline is not red (%d red pixels)" % reds)
quit = [w for w in words if w[0] == "Quit"]
if not quit:
    problems.append("OCR found no Quit button")
else:
    _, x, y, w, h = quit[0]
    open(work + "/quit.txt", "w").write("%d %d" % (x + w // 2, y + h // 2))
if problems:
    sys.exit("\n".join(problems))
PY
[ -f "$work/quit.txt" ] || exit 1
read qx qy < "$work/quit.txt"
# Touches are window points: half the pixels, y from the top.
tx=$((qx / 2)) ty=$((qy / 2))
cat > "$work/scenario.json" <<JSON
{ "events": [
  { "after": "Scene tests: 1 passed, 1 failed", "frame": 30, "do": "touchBegan", "id": 1, "x": $tx, "y": $ty },
  { "after": "Scene tests: 1 passed, 1 failed", "frame": 33, "do": "touchEnded", "id": 1, "x": $tx, "y": $ty }
] }
JSON
timeout 100 "$player" -bundle "$work/bundle" $screen_args -frames 0 -scenario "$work/scenario.json" > "$work/out2" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/out2"; echo "the tap on Quit: exit status $status, expected 0 (the player quits by itself)"; fail=1; }
grep -qF "Scene tests: 1 passed, 1 failed" "$work/out2" || { echo "the second run did not finish its tests"; fail=1; }
# The player stays up after its report (run 1 drew it at frame 180): the tap, 30 frames after
# the report, is what ends it.
grep -qF "Scene tests: the report's Quit button quits the player" "$work/out2" || { echo "the second run ended without its Quit button"; fail=1; }
grep -qF "Scene tests: the report's Quit button" "$work/out" && { echo "the first run quit by its button untouched"; fail=1; }
exit $fail
