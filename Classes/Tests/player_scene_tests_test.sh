#!/bin/sh
# The in-scene test framework through the data builder and the real player: a
# bundle whose one scene holds a test runner and four tests (one passes by its
# marker line, one fails by a check read from a data asset, one times out, one
# passes when its checks find the script components its own components refer to
# on a later object of the scene, and that object's reference back), a
# batch marker and a network configuration naming a loopback receiver. The
# receiver here decodes every report with its own reading of the wire format
# (struct, big-endian) and the player must quit by itself after the run. Then
# a scene without tests: its run ends with 0 tests and the player quits too.
#   player_scene_tests_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the receiver"; exit 77; }
fresh_home
cp -r "$assets" "$work/assets" || exit 2

# A receiver of the reports into $work/$1.json, listening first on the port it writes
# to $work/$1.port, so the bundle can name that port; its process in $receiver. It ends
# after the list's last report, or once $work/$1.ended exists (the player has exited) and
# no connection waits, or when the case's shell has gone: never on a time of its own.
receive() {
rm -f "$work/$1.json" "$work/$1.port" "$work/$1.ended"
python3 - "$work/$1.json" "$work/$1.port" "$work/$1.ended" <<'PY' &
import json, os, socket, struct, sys
out, portfile, ended = sys.argv[1], sys.argv[2], sys.argv[3]
starter = os.getppid()
server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.bind(("127.0.0.1", 0))
server.listen(16)
server.settimeout(0.2)
open(portfile, "w").write(str(server.getsockname()[1]))
reports = []
def text(data, at):
    (n,) = struct.unpack_from(">i", data, at)
    return data[at + 4:at + 4 + n].decode("utf-8"), at + 4 + n
try:
    while True:
        try:
            conn, _ = server.accept()
        except socket.timeout:
            if os.path.exists(ended) or os.getppid() != starter:
                break
            continue
        conn.settimeout(None)
        data = b""
        while True:
            chunk = conn.recv(4096)
            if not chunk:
                break
            data += chunk
        conn.close()
        kind, count, index = struct.unpack_from(">Bii", data, 0)
        scene, at = text(data, 9)
        r = {"kind": kind, "sceneCount": count, "sceneBuildIndex": index, "scene": scene}
        if kind not in (0, 1, 2, 5, 6):
            r["test"], at = text(data, at)
            (r["timeLimit"],) = struct.unpack_from(">f", data, at)
            at += 4
        if kind not in (0, 1, 2, 3, 5, 6):
            r["state"] = data[at]; at += 1
            r["messages"], at = text(data, at)
            r["ran"] = data[at] != 0; at += 1
            r["name"], at = text(data, at)
            r["fullName"], at = text(data, at)
            r["id"], at = text(data, at)
            r["passed"] = data[at] != 0; at += 1
            (r["duration"],) = struct.unpack_from(">d", data, at); at += 8
            r["stackTrace"], at = text(data, at)
        r["rest"] = len(data) - at
        reports.append(r)
        json.dump(reports, open(out, "w"))
        if kind == 6:
            break
finally:
    server.close()
PY
receiver=$!
for i in $(seq 1 300); do [ -s "$work/$1.port" ] && break; sleep 0.1; done
port=$(cat "$work/$1.port") || { echo "the receiver did not start"; kill $receiver; exit 1; }
}
receive reports

mkdir -p "$work/assets/Resources/Testing"
printf '127.0.0.1:%s\n' "$port" > "$work/assets/Resources/Testing/TestNetwork.txt"
printf 'batch\n' > "$work/assets/Resources/Testing/TestBatchRun.txt"
cat > "$work/assets/Resources/Testing/FailingCheck.asset.json" <<'JSON'
{ "class": "Game.IntComparison", "fields": { "path": "SceneTestCase.platformMask", "operandMode": 1, "constant": 0, "mode": 0 } }
JSON
cat > "$work/assets/Resources/Testing/LaterLabel.asset.json" <<'JSON'
{ "class": "Game.TextComparison", "fields": { "path": "RewardItemView.label.text", "operandMode": 1, "constant": "probe", "mode": 0 } }
JSON
cat > "$work/assets/Resources/Testing/ReferenceBack.asset.json" <<'JSON'
{ "class": "Game.ObjectComparison", "fields": { "path": "RewardItemView.icon.sprite", "operandMode": 2, "mode": 1 } }
JSON
cat > "$work/assets/Scenes/SceneTests.scene.json" <<'JSON'
{
  "gameObjects": [
    { "m_Name": "Runner", "components": [ { "class": "Transform" }, { "class": "MonoBehaviour", "script": "Game.SceneTestRunner" } ] },
    { "m_Name": "Passes by marker",
      "components": [ { "class": "Transform" }, { "class": "MonoBehaviour", "script": "Game.SceneTestCase" },
                      { "class": "MonoBehaviour", "script": "Game.TestResultTrigger" } ] },
    { "m_Name": "Fails by a check",
      "components": [ { "class": "Transform" }, { "class": "MonoBehaviour", "script": "Game.SceneTestCase" },
                      { "class": "MonoBehaviour", "script": "Game.CheckComponent", "events": 2,
                        "check": "Assets/Resources/Testing/FailingCheck.asset.json" } ] },
    { "m_Name": "Times out",
      "components": [ { "class": "Transform" }, { "class": "MonoBehaviour", "script": "Game.SceneTestCase", "timeLimit": 0.5 } ] },
    { "m_Name": "Reads later objects",
      "components": [ { "class": "Transform" }, { "class": "MonoBehaviour", "script": "Game.SceneTestCase", "succeedWhenChecksDone": 1 },
                      { "class": "MonoBehaviour", "script": "Game.RewardItemView", "label": "Later:Game.TextLine", "icon": "Later:Game.SpriteImage" },
                      { "class": "MonoBehaviour", "script": "Game.CheckComponent", "events": 2,
                        "check": "Assets/Resources/Testing/LaterLabel.asset.json" },
                      { "class": "MonoBehaviour", "script": "Game.CheckComponent", "events": 2,
                        "check": "Assets/Resources/Testing/ReferenceBack.asset.json" } ] },
    { "m_Name": "Later",
      "components": [ { "class": "Transform" }, { "class": "MonoBehaviour", "script": "Game.TextLine", "text": "probe" },
                      { "class": "MonoBehaviour", "script": "Game.SpriteImage", "sprite": "Reads later objects:Game.RewardItemView" } ] }
  ]
}
JSON
python3 - "$work/assets/ProjectSettings/GlobalGameManagers.json" <<'PY' || exit 2
import json, sys
path = sys.argv[1]
managers = json.load(open(path))
managers["BuildSettings"]["scenes"] = ["Assets/Scenes/SceneTests.scene"]
managers["BuildSettings"]["isDebugBuild"] = True
json.dump(managers, open(path, "w"), indent=1)
PY
"$databuild" --assets "$work/assets" --out "$work/bundle" > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the data builder failed"; kill $receiver; exit 1; }

timeout 100 "$player" -bundle "$work/bundle" -frames 0 > "$work/out" 2>&1
status=$?
cat "$work/out"
: > "$work/reports.ended"
wait $receiver
fail=0
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0 (the run quits by itself)"; fail=1; }
for line in "Test report sent: Ping" "Scene tests: 2 passed, 2 failed" "Failed tests: Fails by a check, Times out" "Test report sent: SceneListDone"; do
  grep -qF -- "$line" "$work/out" || { echo "missing line: $line"; fail=1; }
done
python3 - "$work/reports.json" <<'PY' || fail=1
import json, sys
reports = json.load(open(sys.argv[1]))
kinds = [r["kind"] for r in reports]
want = [0, 1, 3, 4, 3, 4, 3, 4, 3, 4, 2, 6]
if kinds != want:
    sys.exit("report kinds %s, expected %s" % (kinds, want))
for r in reports:
    if r["rest"] != 0 or r["scene"] != "SceneTests" or r["sceneCount"] != 1:
        sys.exit("a report with a wrong header or trailing bytes: %s" % r)
# The tree orders tests by its own comparison; each test's begin comes right before its end.
ends = {r["name"]: r for r in reports if r["kind"] == 4}
got = sorted((r["name"], r["state"], r["passed"], r["ran"]) for r in ends.values())
expected = [("Fails by a check", 6, False, True), ("Passes by marker", 4, True, True), ("Reads later objects", 4, True, True),
            ("Times out", 7, False, True)]
if got != expected:
    sys.exit("results %s, expected %s" % (got, expected))
# The check read from the data asset arrives whole: its path, operand and constant
# are in its own failure text, and nothing else (a null check, a marker) failed it.
check = ends["Fails by a check"]
failure = "CheckFailedException: Game.IntComparison failed: Fails by a check.SceneTestCase.platformMask, Constant, 0; other 0, value -1"
if failure not in check["messages"].split("\n"):
    sys.exit("the check's own failure is not among its test's messages: %r" % check["messages"])
if "NullReferenceException" in check["messages"] or "TEST FAILED" in check["messages"]:
    sys.exit("the check's test failed by something else too: %r" % check["messages"])
if not check["stackTrace"].startswith("Check created at"):
    sys.exit("the check's failure carries a stack trace of %r" % check["stackTrace"])
if not ends["Times out"]["duration"] > 0.5:
    sys.exit("the time-out came after %s s" % ends["Times out"]["duration"])
pairs = [(a["test"], a["timeLimit"], b["name"]) for a, b in zip(reports[2:10:2], reports[3:10:2])]
if any(test != name for test, _, name in pairs):
    sys.exit("a test's end does not follow its begin: %s" % pairs)
if sorted((t, limit) for t, limit, _ in pairs) != [("Fails by a check", 5.0), ("Passes by marker", 5.0), ("Reads later objects", 5.0), ("Times out", 0.5)]:
    sys.exit("test starts %s" % pairs)
print("the receiver decoded %d reports" % len(reports))
PY

# A scene without tests: its run begins and ends with 0 tests, the list ends, and the player quits by itself.
receive empty
printf '127.0.0.1:%s\n' "$port" > "$work/assets/Resources/Testing/TestNetwork.txt"
cat > "$work/assets/Scenes/SceneTests.scene.json" <<'JSON'
{ "gameObjects": [ { "m_Name": "Runner", "components": [ { "class": "Transform" }, { "class": "MonoBehaviour", "script": "Game.SceneTestRunner" } ] } ] }
JSON
"$databuild" --assets "$work/assets" --out "$work/bundle-empty" > "$work/build-empty.log" 2>&1 || { cat "$work/build-empty.log"; echo "the data builder failed"; kill $receiver; exit 1; }
timeout 100 "$player" -bundle "$work/bundle-empty" -frames 0 > "$work/out-empty" 2>&1
status=$?
: > "$work/empty.ended"
wait $receiver
[ "$status" -eq 0 ] || { tail -20 "$work/out-empty"; echo "the scene without tests: exit status $status, expected 0 (the run quits by itself)"; fail=1; }
for line in "Scene tests: 0 tests" "Test report sent: RunEnd" "Test report sent: SceneListDone"; do
  grep -qF -- "$line" "$work/out-empty" || { echo "the scene without tests: missing line: $line"; fail=1; }
done
python3 -c 'import json, sys; k = [r["kind"] for r in json.load(open(sys.argv[1]))]; sys.exit(0 if k == [0, 1, 2, 6] else "the scene without tests sent reports %s, expected [0, 1, 2, 6]" % k)' "$work/empty.json" || fail=1
exit $fail
