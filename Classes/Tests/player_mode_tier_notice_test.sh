#!/bin/sh
# A mode tier reached during a fight is announced by the main screen through the real program, on the
# template's save: the first check of the fight only notes the tier the save holds (tier 1), 120 mode
# points ("boost 120") reach tier 2, and window 27 opens with content 69 over the fight: tesseract reads
# its title, the text with the tier's name and the row of the tier's reward (the balance's 50 gems; the "+" is not read).
# The reward is queued before the window opens; once the window is closed the chain shows it as a gem
# delivery in window 26, granted and saved first, so the save holds exactly 50 more gems.
#   player_mode_tier_notice_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
frames_case
make_save_folder
read base_gems title text name amount <<EOT
$("$python" - "$assets" <<'PY'
import json, sys
assets = sys.argv[1]
gems = int(json.load(open(assets + "/Resources/Config/PlayerTemplate.json"))["currencies"]["Gems"])
en = json.load(open(assets + "/Resources/Localization/en.json"))
row = next(r for r in json.load(open(assets + "/Resources/Config/GameConfig9.json"))["Balance"]["ModeTiers"] if r["tier"] == 2)
print(gems, en["mode.tier.new.title"].upper().replace(" ", "_"), en["mode.tier.new.text"].replace(" ", "_"), en["mode.tier.2"], row["amount"])
PY
)
EOT
title=$(echo "$title" | tr '_' ' ') text=$(echo "$text" | tr '_' ' ')
gems() { decrypt | "$python" -c 'import json, sys; print(int(json.load(sys.stdin)["currencies"]["Gems"]))'; }
announced="Main screen: tier 2 \"$name\" is announced at 120 points, its reward (tier.currency $amount) queued; window 27 opens"

# Run 1, drawn: the announcement on top at the end.
put_save < "$assets/Resources/Config/PlayerTemplate.json"
run_on_placed_save 1 $screen_args -bundle "$work/bundle" -frames 330 -draw-last 10 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 150 boost 120" -console "later 230 menu state" -screenshot "$work/tier.png"
grep -E "^Main screen: tier|^Menus: top" "$work/out1"
[ "$(grep -c '^Main screen: tier' "$work/out1")" -eq 1 ] || { echo "run 1: the tier is not announced exactly once"; fail=1; }
expect 1 "$announced"
grep -q "^Menus: top 27 content 69 " "$work/out1" || { echo "run 1: the announcement is not on top"; fail=1; }
grep -qF "orvan-player: last frame (${W}x${H}) written to $work/tier.png" "$work/out1" || { echo "run 1: no frame written"; exit 1; }
"$python" - "$work" "$W" "$H" "$title" "$(echo "$text" | sed "s/\\\$tier\\\$/$name/")" "+$amount" <<'PY' || fail=1
import subprocess, sys
work, W, H = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
wants = sys.argv[4:]
import pngframe
w, h, bpp, rows = pngframe.read_rows(work + "/tier.png", (W, H))
with open(work + "/tier.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (W, H))
    for y in range(H):
        out.write(bytes(b for x in range(W) for b in rows[y][x * bpp:x * bpp + 3]))
subprocess.run(["tesseract", work + "/tier.ppm", work + "/tier", "--psm", "11"], capture_output=True)
read = " ".join(open(work + "/tier.txt").read().split())
bad = 0
for want in wants:
    if want.rstrip("!").lstrip("+") not in read:
        print("tesseract did not read %r:\n%s" % (want, read)); bad = 1
sys.exit(bad)
PY
# Nothing paid by the announcement itself: the reward waits queued in the save.
[ "$(gems)" = "$base_gems" ] || { echo "run 1: the save holds $(gems) gems, not $base_gems"; fail=1; }

# Run 2: the announcement closed, the queued reward follows as a delivery, granted and saved before its window.
put_save < "$assets/Resources/Config/PlayerTemplate.json"
run_on_placed_save 2 -batchmode -bundle "$work/bundle" -frames 520 -console "fight" -console "enter 1" -console "later 80 phase Fight" \
  -console "later 150 boost 120" -console "later 260 menu close"
expect 2 "$announced"
expect 2 "Main screen: a reward of type 28 is granted and shown in window 26"
grep -qE "^Ceremony: \"[^\"]*\" shows 1 cells \(\+$amount\)" "$work/out2" || { grep "^Ceremony" "$work/out2"; echo "run 2: the delivery's window did not show the reward"; fail=1; }
[ "$(grep -c '^Main screen: tier' "$work/out2")" -eq 1 ] || { echo "run 2: the tier was announced again"; fail=1; }
[ "$(gems)" = "$((base_gems + amount))" ] || { echo "run 2: the save holds $(gems) gems, not $((base_gems + amount))"; fail=1; }
exit $fail
