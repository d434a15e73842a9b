#!/bin/sh
# The totem lesson in the real program on the sample bundle, on a placed save of a player who has
# unlocked the totem (id 14) while the hero does not use it. The console opens the skill list (window
# 9, content 25) in the fight and the lesson starts by itself: it points at the totem's cell (the
# point the prefabs' anchors give), a tap on the cleave's cell beside it changes nothing, and a tap on
# the totem's cell selects it (the hero takes it up, saved). The lesson then activates the list's
# choice: the totem's own screen (content 56) opens, tesseract reads its name, and the lesson
# completes; the save lists it. A player below the totem's level, without it unlocked, is not given the lesson.
#   player_tutorial_totem_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case cipher tesseract
run() {
  n=$1; shift
  timeout 250 "$player" -bundle "$work/bundle" $screen_args "$@" -console "enter 3" -console "later 80 phase Fight" -console "later 200 menu open 9 25" > "$work/out$n" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { tail -40 "$work/out$n"; echo "run $n: exit status $status"; exit 1; }
  grep -qF "Player save: the primary save is used" "$work/out$n" || { echo "run $n did not start on the placed save"; fail=1; }
  check_run_errors "$n"
}
lines() { n=$1; shift; grep -oE "$@" "$work/out$n" | tr '\n' '|'; }
done_before='"intro.first_floor","ondemand.golem_warning","ondemand.armour_tab","ondemand.equip_axe","ondemand.upgrade_sword","ondemand.reward_gift","ondemand.base_screen"'
place() { # UNLOCK_IDS [LEVEL]
  rm -rf "$work/home" && mkdir -p "$work/home" || exit 2
  make_save_folder
  printf '%s' '{"version":9,"chosenIdentifier":"local","activeCharacterIndex":0,"currencies":{"Coins":0,"Keys":0},"floorIndex":2,
"level":'"${2:-3}"',"flags":["tutorial.completed"],"unlockIds":['"$1"'],"completedRoutines":['"$done_before"'],
"characters":[{"prototype":"hero_knight","abilities":[{"slot":2,"level":1}],"abilityIds":[2],"items":{"stacks":[]},
"equipment":[{"slot":0,"stack":{"itemId":"sword_iron","count":1,"itemLevel":1,"equipped":true}},{"slot":1,"stack":null},{"slot":2,"stack":null}]}]}' | put_save
}

# Window points (half the pixels, y from the top) of the list's cells: the cleave's (the first row's
# second) and the totem's (the second row's first); the pixel box of content 56's name.
"$python" - "$assets" "$work" <<'PY' || exit 1
import os, json, sys
from prefabanchors import anchors, child, inside
assets, work = sys.argv[1], sys.argv[2]
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
s = H / 2208.0
def load(name):
    return json.load(open(assets + "/Resources/Menus/" + name + ".prefab.json"))
def component(node, script):
    return next(c for c in node["components"] if c.get("script") == script or c.get("class") == script)
panel9 = child(load("Window9"), "Panel")
area = inside(anchors(panel9), anchors(child(panel9, "Content")))
content, row = load("Content25"), load("Heroes/SkillRow")
(rmin, rmax) = inside(area, anchors(child(content, "Rows")))
row_h = component(row, "OrvanEngine.UI.LayoutElement")["m_PreferredHeight"] * s
left, right, top = rmin[0] * W, rmax[0] * W, (1 - rmax[1]) * H
def cell(r, name):
    (cmin, cmax) = anchors(child(row, name))
    return left + (right - left) * (cmin[0] + cmax[0]) / 2, top + row_h * r + row_h * (1 - (cmin[1] + cmax[1]) / 2)
with open(work + "/points", "w") as out:
    for (x, y) in (cell(0, "Second"), cell(1, "First")):
        out.write("%.2f %.2f %d %d\n" % (x / 2, y / 2, round(x), round(H - y)))
(nmin, nmax) = inside(area, anchors(child(load("Content56"), "Name")))
open(work + "/name.px", "w").write("%d %d %d %d\n" % (nmin[0] * W, nmax[0] * W, (1 - nmax[1]) * H, (1 - nmin[1]) * H))
PY
{ read cx cy _ _; read tx ty px py; } < "$work/points"
tap() { # after frames id x y
  printf '{ "after": "%s", "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "after": "%s", "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' \
    "$1" "$2" "$3" "$4" "$5" "$1" $(($2 + 2)) "$3" "$4" "$5"
}
printf '{ "events": [ %s, %s ] }\n' "$(tap "Tutorial: pointer at" 20 1 "$cx" "$cy")" "$(tap "Tutorial: pointer at" 60 2 "$tx" "$ty")" > "$work/taps.json"

# Run 1: the pointer on the totem's cell, a tap beside it, a tap on it; the totem's screen opens.
place 1,2,14
run 1 -batchmode -frames 700 -scenario "$work/taps.json" -console "later 550 menu state" -console "later 551 tutorial state"
grep -qF "tutorial prepare" "$work/out1" && { echo "run 1 asked for the lesson"; fail=1; }
got=$(lines 1 "Tutorial: on-demand routine ondemand.totem_choice plays|Tutorial: pointer at [-0-9]* [-0-9]*|Skill list: [A-Z]* in place of [a-zA-Z]*|Tutorial: the tap reaches [A-Za-z]*|Tutorial: choice [0-9]* of menu 9 content 25 is activated|Skill details: more about [A-Z]*|Tutorial: routine ondemand.totem_choice completed|Menus: top [0-9]* content [0-9]*|Tutorial: intro [^,]*, on-demand [^,]*" |
  sed -E 's/Tutorial: intro [^,]*, /Tutorial: /g')
want="Tutorial: on-demand routine ondemand.totem_choice plays|Tutorial: pointer at $px $py|Tutorial: the tap reaches First|Skill list: TOTEM in place of nothing|Tutorial: choice 14 of menu 9 content 25 is activated|Skill details: more about TOTEM|Tutorial: routine ondemand.totem_choice completed|Menus: top 9 content 56|Tutorial: on-demand none|"
[ "$got" = "$want" ] || { grep -E "^(Tutorial|Skill|Menus)" "$work/out1"; echo "run 1, the lesson in the skill list: $got"; echo "expected: $want"; fail=1; }
[ "$(saved '"completedRoutines":\[[^]]*\]')" = '"completedRoutines":['"$done_before"',"ondemand.totem_choice"]' ] ||
  { echo "run 1 saved: $(saved '"completedRoutines":[^]]*')"; fail=1; }
saved '"abilityIds":\[[^]]*\]' | grep -qE '^"abilityIds":\[(2,14|14,2)\]$' || { echo "run 1 saved abilities: $(saved '"abilityIds":[^]]*')"; fail=1; }

# Run 2: drawn, ended 30 frames after the totem's screen came; tesseract reads its name.
printf '{ "events": [ %s, %s, { "after": "Skill menu: TOTEM", "frame": 30, "do": "terminate" } ] }\n' \
  "$(tap "Tutorial: pointer at" 20 1 "$cx" "$cy")" "$(tap "Tutorial: pointer at" 60 2 "$tx" "$ty")" > "$work/shot.json"
place 1,2,14
run 2 -frames 900 -draw-last 10 -scenario "$work/shot.json" -screenshot "$work/totem.png"
"$python" - "$work" "$(dirname "$0")" <<'PY' || fail=1
import os, subprocess, sys
work, here = sys.argv[1], sys.argv[2]
sys.path.insert(0, here)
import numpy, pngframe
W, H = int(os.environ["SCREEN_W"]), int(os.environ["SCREEN_H"])
w, h, bpp, rows = pngframe.read_rows(work + "/totem.png", (W, H))
image = pngframe.rgb(w, h, bpp, rows, float)
left, right, top, bottom = (int(v) for v in open(work + "/name.px").read().split())
band = 255 - image[top:bottom, left:right, :].astype("uint8")
with open(work + "/name.ppm", "wb") as out:
    out.write(b"P6 %d %d 255\n" % (band.shape[1], band.shape[0]) + band.tobytes())
got = " ".join(subprocess.run(["tesseract", work + "/name.ppm", "-", "--psm", "7"], capture_output=True, text=True).stdout.lower().split())
if "totem" not in got:
    print("tesseract read %r as the skill screen's name, not 'totem'" % got); sys.exit(1)
PY

# Run 3: a player of level 2 has not unlocked the totem (level 3 does): the list opens and no lesson plays.
place 1,2 2
run 3 -batchmode -frames 400 -console "later 300 menu state"
expect 3 "Menus: top 9 content 25"
[ "$(count 3 "ondemand.totem_choice")" -eq 0 ] || { grep "totem_choice" "$work/out3"; echo "run 3: the lesson played without the totem unlocked"; fail=1; }
exit $fail
