#!/bin/sh
# The global ranking through the real program against the stand-in game server
# on a fresh home: after the account log-in the game fetches it (four rows
# served, one with a level that is no number dropped), and the rankings' second
# tab (window 9 on content 29) lists the three kept rows with the player's own
# account's row second and highlighted, the nameless one under the default name.
# Experience bought meanwhile raises the level step by step, and each new level
# is reported to the game service once. Checked: the log lines, the fixture's
# record of the path, the menu state and OCR of the rows' names in the frame.
#   player_global_ranking_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
here=$(dirname "$0")
. "$here/player_common.sh"
. "$here/checker_python.sh"
need_data_builder
need_python3
need_tesseract
need_cipher
fresh_home
# No promotions: their windows would take the main screen.
echo '[]' > "$work/promotions.json"
start_game_server "$work/fixture.log" --seconds 280 --promotions "$work/promotions.json"
build_game_server_bundle
fail=0

printf '{ "events": [ { "after": "Menus: top 9 content 29", "frame": 20, "do": "terminate" } ] }\n' > "$work/end.json"
run_checked 1 -bundle "$work/bundle" $screen_args -frames 3000 -draw-last 10 -scenario "$work/end.json" \
  -console "when Rankings: the global ranking holds then later 5 gain Energy 5000" \
  -console "when Rankings: the global ranking holds then later 20 social rankings 1" -console "when Rankings: tab 1 shows then later 60 menu state" -console "when Rankings: tab 1 shows then later 30 save" \
  -screenshot "$work/global.png"
got=$(grep -o '^Rankings: the global.*\|^Rankings: tab .*\|^Menus: top .*' "$work/out1" | sed 's/position [0-9.]*/position P/' | tr '\n' '|')
want="Rankings: the global ranking holds 3 rows|Rankings: tab 1 shows 3 rows, own row 2, position P, connect footer shown|Menus: top 9 content 29 busy false|"
[ "$got" = "$want" ] || { echo "run 1: $got"; echo "expected: $want"; fail=1; }
# The 5000 experience buy level after level from 1: each new level up to the saved one goes to the game service once, in order.
save=$(find "$work/home" -name PlayerSave.json | head -n 1)
[ -n "$save" ] && decrypt "$save" > "$work/save1.json" || { echo "run 1: no save to read the level from"; fail=1; }
"$python" - "$work/out1" "$work/save1.json" <<'PY' || { echo "run 1: the levels reported"; fail=1; }
import json, re, sys
text = open(sys.argv[1]).read()
final = json.load(open(sys.argv[2]))["level"]
scores = [int(v) for v in re.findall(r"^Test game service: score (\d+)$", text, re.M)]
reported = [int(v) for v in re.findall(r"^Rankings: level (\d+) reported$", text, re.M)]
assert final > 2 and scores == list(range(2, final + 1)) and reported == scores, (final, scores, reported)
PY
grep -qF "Rankings: global row 3 dropped" "$work/out1" || { echo "run 1: the row without a whole level was not refused"; fail=1; }
"$python" - "$work" <<'PY' || { echo "the fixture's record"; fail=1; }
import json, sys
log = [json.loads(l) for l in open(sys.argv[1] + "/fixture.log")]
paths = [e["path"] for e in log if e["path"].startswith("/v1/rankings/")]
# The log-in answer's settings name the environment "dev": the path's last segment.
assert paths and all(p == "/v1/rankings/global/dev" for p in paths), paths
PY
"$python" "$here/ranking_list_ocr.py" "$assets" "$work/global.png" "$work/list.pgm" || fail=1
tesseract "$work/list.pgm" "$work/ocr-list" --psm 6 > /dev/null 2>&1 || { echo "tesseract failed"; fail=1; }
for name in Vera Ada Wanderer; do
  grep -qF "$name" "$work/ocr-list.txt" || { echo "OCR did not read '$name' in the list:"; cat "$work/ocr-list.txt"; fail=1; }
done
[ "$fail" -eq 0 ] || tail -40 "$work/out1"
exit $fail
