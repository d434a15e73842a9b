#!/usr/bin/env bash
# The data builder as a program on the sample tree: it builds with status 0 and
# reports nothing but its summary (no false script errors from the message
# handler checks); a copy of the tree with a JSON resource that does not parse
# stops with status 1 and "<file>: <problem>", and so does one nested too deep; a failed build into a
# built folder leaves that bundle whole, or, once it wrote, no start file a player would load; and
# copies whose game data the game would refuse (a configuration member of the
# wrong type or name, a free level, a language text that is no string or missing, a bad cell
# of the character or companion table, a stage range the wrong way round or a stage with
# nothing to defeat, a screen prefab naming a key, sprite or template that is not there, an avatar
# mapping a bone to a transform its prefab lacks or with a limit above its maximum, a view preset
# or a character material table the game would refuse).
# Arguments: BUILDER ASSETS
set -u
builder="$1"
assets="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
"$builder" --assets "$assets" --out "$work/bundle" > "$work/out" 2> "$work/err" || status=$?
if [ "$status" -ne 0 ]; then
  echo "sample tree: status $status"; cat "$work/out" "$work/err"; exit 1
fi
if [ -s "$work/err" ] || grep -q "error" "$work/out"; then
  echo "sample tree: the build reported more than its summary:"; cat "$work/out" "$work/err"; exit 1
fi
cp -r "$assets" "$work/Assets"
bad="$work/Assets/Resources/Config/Broken.json"
printf '{"Version": 1,}' > "$bad"
status=0
"$builder" --assets "$work/Assets" --out "$work/bad" > "$work/out" 2> "$work/err" || status=$?
if [ "$status" -ne 1 ]; then
  echo "broken JSON resource: status $status, expected 1"; cat "$work/out" "$work/err"; exit 1
fi
expected="orvan-databuild: $bad: not valid JSON at offset 14: Missing a name for object member."
if [ "$(cat "$work/err")" != "$expected" ]; then
  echo "broken JSON resource: expected '$expected', got:"; cat "$work/err"; exit 1
fi
# The same failure into the folder of the good build: it fails before writing, and that bundle stays whole.
status=0
"$builder" --assets "$work/Assets" --out "$work/bundle" > "$work/out" 2> "$work/err" || status=$?
if [ "$status" -ne 1 ] || [ ! -s "$work/bundle/Data/globalgamemanagers" ]; then
  echo "a build failing before it writes: status $status, expected 1 and the earlier bundle whole"; ls "$work/bundle/Data"; exit 1
fi
# A resource nested 200,000 arrays deep is refused by its depth, naming the file,
# before anything walks it (the parse would take stack for every level).
rm -f "$bad"
deep="$work/Assets/Resources/Config/Deep.json"
python3 -c "import sys; sys.stdout.write('[' * 200000 + ']' * 200000)" > "$deep"
status=0
"$builder" --assets "$work/Assets" --out "$work/deep" > "$work/out" 2> "$work/err" || status=$?
if [ "$status" -ne 1 ]; then
  echo "deeply nested JSON resource: status $status, expected 1"; cat "$work/out" "$work/err"; exit 1
fi
expected="orvan-databuild: $deep: nested deeper than 256 arrays and objects"
if [ "$(cat "$work/err")" != "$expected" ]; then
  echo "deeply nested JSON resource: expected '$expected', got:"; cat "$work/err"; exit 1
fi
rm -f "$deep"
# A build into the good build's folder whose scene does not parse: the first scene fails before anything
# is written, and the bundle stays whole; the third fails after the first two levels were written, and
# the folder keeps no start file, so no player starts on a mix of the two builds.
for broken in Boot:whole Floor1:no-start; do
  scene=${broken%%:*} want=${broken#*:}
  "$builder" --assets "$assets" --out "$work/bundle" > /dev/null 2>&1 || { echo "the good build failed"; exit 1; }
  rm -f "$work/bundle/Data/level0" "$work/bundle/Data/level1"
  cp "$work/Assets/Scenes/$scene.scene.json" "$work/scene.json"
  printf '{"objects": [' > "$work/Assets/Scenes/$scene.scene.json"
  status=0
  "$builder" --assets "$work/Assets" --out "$work/bundle" > "$work/out" 2> "$work/err" || status=$?
  cp "$work/scene.json" "$work/Assets/Scenes/$scene.scene.json"
  got=no-start
  [ -s "$work/bundle/Data/globalgamemanagers" ] && got=whole
  written=no
  [ -s "$work/bundle/Data/level1" ] && written=yes
  if [ "$status" -ne 1 ] || [ "$got" != "$want" ] || [ "$written" != "$([ "$want" = whole ] && echo no || echo yes)" ]; then
    echo "$scene broken: status $status, start files $got, level1 written $written; expected 1 and $want"; cat "$work/err"; exit 1
  fi
done

# Game data the game would refuse or trip over: one edit of a fresh copy each
# (a Python statement over the file's text), refused with status 1 and the file,
# the member or row and the value.
refused() {
  what=$1 file=$2 edit=$3 message=$4
  rm -rf "$work/Edited" && cp -r "$assets" "$work/Edited" || exit 2
  python3 -c '
import json, sys
path, edit = sys.argv[1], sys.argv[2]
text = open(path, encoding="utf-8").read()
exec(edit)
open(path, "w", encoding="utf-8").write(text)
' "$work/Edited/Resources/$file" "$edit" || exit 2
  status=0
  "$builder" --assets "$work/Edited" --out "$work/edited" > "$work/out" 2> "$work/err" || status=$?
  got=$(cat "$work/err")
  if [ "$status" -ne 1 ] || [ "$got" != "orvan-databuild: $work/Edited/Resources/$file: $message" ]; then
    echo "$what: status $status, expected 1 and '$message'; got:"; cat "$work/out" "$work/err"; exit 1
  fi
}
balance() { printf 'd = json.loads(text); d["Balance"].update(%s); text = json.dumps(d)' "$1"; }
row2() { printf 'lines = text.split("\\n"); cells = lines[1].split("\\t"); %s; lines[1] = "\\t".join(cells); text = "\\n".join(lines)' "$1"; }
refused "a mistyped member" Config/GameConfig9.json "$(balance '{"SeriesGrowth": "abc"}')" 'Balance.SeriesGrowth is "abc", not a number'
refused "a misspelt member" Config/GameConfig9.json "$(balance '{"SeriesGrowht": 1.2}')" 'Balance.SeriesGrowht is no balance member (a misspelt name?)'
refused "a free level" Config/GameConfig9.json "$(balance '{"ExponentialBase": 0}')" 'Balance.ExponentialBase is 0: a level must cost more than 0'
refused "a setting that is a list" Config/GameConfig9.json 'd = json.loads(text); d["Values"]["Motd"] = [1]; text = json.dumps(d)' \
  'Values.Motd is [1], not a text, number or flag'
first=$(python3 -c 'import json, sys; print(list(json.load(open(sys.argv[1])))[0])' "$assets/Resources/Localization/en.json")
refused "a text that is no string" Localization/en.json 'd = json.loads(text); d[list(d)[0]] = {"a": 1}; text = json.dumps(d)' \
  "the text of \"$first\" is {\"a\":1}, not a string"
refused "a catalogue text missing" Localization/ar.json 'd = json.loads(text); del d["Game.Loading"]; text = json.dumps(d)' \
  "the text of \"Game.Loading\", which the game names, is missing"
refused "a notification text only some languages have" Localization/tr.json 'd = json.loads(text); del d["notify.title"]; text = json.dumps(d)' \
  "the text of \"notify.title\", which Localization/ar.json has, is missing"
refused "a bad character cell" Config/Characters.tsv "$(row2 'cells[13] = "many"')" "line 2, cell 14 (hero_knight): 'many' is not a number"
# An enum cell names a member, a number or members joined by commas, as the game reads it:
# each (cell, value, enum) below is refused with its place.
enum_cell() {
  refused "an unknown name in a character cell" Config/Characters.tsv "$(row2 "cells[$(($1 - 1))] = \"$2\"")" \
    "line 2, cell $1 (hero_knight): '$2' is not a member of $3"
}
enum_cell 4 Beastt Game.CharacterCategory
enum_cell 7 "Melee, Sword" Game.CharacterTag
enum_cell 12 health Game.PerkType
enum_cell 13 1.5 Game.CharacterOption
# The companion table the same way: (cell, value, what is wrong with it).
companion_cell() {
  refused "a bad companion cell" Config/Companions.tsv "$(row2 "cells[$(($1 - 1))] = \"$2\"")" \
    "line 2, cell $1 (wisp): '$2' $3"
}
companion_cell 5 Followers "is not a member of Game.CharacterKind"
companion_cell 8 Flyng "is not a member of Game.CharacterTag"
companion_cell 13 Some "is not a member of Game.CharacterOption"
companion_cell 9 Damge=0.05 "does not name a member of Game.PerkType"
companion_cell 10 Health=lots "gives no number after '='"
companion_cell 6 first "is not a whole number"
companion_cell 16 fast "is not a number"
refused "an unknown stage category" Config/ModeStages.tsv "$(row2 'cells[4] = "Beast;Undaed"')" "line 2, cell 5: 'Undaed' is not a member of Game.CharacterCategory"
refused "a range the wrong way round" Config/ModeStages.tsv "$(row2 'cells[2] = "5"; cells[3] = "2"')" \
  "line 2, cell 3: the enemy count range 5 to 2 has its smallest above its largest"
refused "a stage with nothing to defeat" Config/ModeStages.tsv "$(row2 'cells[2] = "0"; cells[3] = "0"')" \
  "line 2, cell 3: the stage has no boss and no enemies to defeat (0 of 'Beast'), so it never completes"
refused "a floor paying experience" Config/FloorRewards.tsv "$(row2 'cells[1] = "Energy"')" \
  "line 2, cell 2: the currency 'Energy' is not one a floor pays (Coins, Gems, Keys or Souls)"
refused "a floor paying nothing" Config/FloorRewards.tsv "$(row2 'cells[2] = "-5"')" \
  "line 2, cell 3: the amount '-5' is not a number above 0 and at most 1000000000"
refused "a shop without milestones" Config/ShopSettings.json 'd = json.loads(text); d["milestoneTable"] = []; text = json.dumps(d)' \
  "milestoneTable: the milestone table is empty"
refused "milestone floors out of order" Config/ShopSettings.json 'd = json.loads(text); d["milestoneTable"][1]["floor"] = 5; text = json.dumps(d)' \
  "milestoneTable[1].floor: floors count from 1 and ascend, not 5"
refused "two milestone intervals" Config/ShopSettings.json 'd = json.loads(text); d["milestoneIntervals"] = [4, 10]; text = json.dumps(d)' \
  "milestoneIntervals: three intervals (kinds 1, 2 and 3), not 2"
refused "a restart floor that is no number" Config/ShopSettings.json 'd = json.loads(text); d["restartUnlockFloor"] = "five"; text = json.dumps(d)' \
  "restartUnlockFloor is \"five\", not a whole number"
refused "an offer price for a key no slot offers" Config/ShopSettings.json 'd = json.loads(text); d["offers"]["priceTable"][0]["key"] = "chest.wood"; text = json.dumps(d)' \
  "offers.priceTable[0].key: \"chest.wood\" is no slot offer's key"
refused "a slot that sells nothing" Config/ShopSettings.json 'd = json.loads(text); d["offers"]["secondSlotLimit"] = 0; text = json.dumps(d)' \
  "offers.secondSlotLimit: from 1 to 1000, not 0"
refused "a quick-start pack of no units" Config/ShopSettings.json 'd = json.loads(text); d["quickStart"]["units"] = 0; text = json.dumps(d)' \
  "quickStart.units: from 1 to 1000, not 0"
refused "an exchange claim paying nothing" Config/ShopSettings.json 'd = json.loads(text); d["exchange"]["value"] = 0; text = json.dumps(d)' \
  "exchange.value: a finite amount from 1 to 1000000000"
refused "a paid restart of step 0" Config/ShopSettings.json 'd = json.loads(text); d["restart"]["paidStep"] = 0; text = json.dumps(d)' \
  "restart.paidStep: from 1 to 1000000, not 0"
refused "a restart cost that is no whole number" Config/ShopSettings.json 'd = json.loads(text); d["restart"]["cost"] = 2.5; text = json.dumps(d)' \
  "restart.cost is 2.5, not a whole number"
# A reward-target type the HUD's board counts on the other badge (or none): the game would leave it
# out at start-up, so the flight of that chest would find no badge.
refused "a first-table type the board counts on the other badge" Config/RewardTargets.json \
  'd = json.loads(text); d["firstTypes"] = [7, 8]; d["groupedTypes"] = [9]; text = json.dumps(d)' \
  "firstTypes[0]: the type 7 is no chest the HUD's board counts on badge 2 (the interval chests 6, 8)"
# The roster cell's slot look: a portrait reference that names no child of the cell.
refused "a slot cell's portrait the cell lacks" Menus/Heroes/CharacterSelectCell.prefab.json 'text = text.replace("\"~/Icon:OrvanEngine.UI.Image\"", "\"~/Ikon:OrvanEngine.UI.Image\"")' \
  "field components[4].Portrait: names no object: 'CharacterSelectCell/Ikon:OrvanEngine.UI.Image'"
# The character pool's cell without its slot: the pool would refuse every cell and the roster open empty.
refused "the roster's cell without its slot" Menus/Heroes/CharacterSelectCell.prefab.json \
  'd = json.loads(text); d["components"] = [c for c in d["components"] if c.get("script") != "Game.CharacterSlotCell"]; [c.pop("Slot", None) for c in d["components"]]; text = json.dumps(d)' \
  "components[4].Slot: the roster's cell needs its Slot"
# The screens' prefabs: a reference that names nothing stops the build with the
# prefab and the field (after the template's merge).
refused "a title key in no table" Menus/Content82.prefab.json 'text = text.replace("menu.content.82", "menu.content.820")' \
  "field components[1].TitleKey: no text 'menu.content.820' in Localization/en.json"
# A product whose bonus is no perk: the game would refuse the whole catalogue.
refused "a product bonus the perk table lacks" Config/Products.tsv 'lines = text.split("\n"); kinds = lines[2].split("\t"); kinds[8] = "Armour"; lines[2] = "\t".join(kinds); text = "\n".join(lines)' \
  "line 3, cell 9 (bonus of bonus.ferocity): 'Armour' is not a perk of Config/Perks.tsv"
refused "a sprite the sheet lacks" Menus/Window7.prefab.json 'd = json.loads(text); d["children"][1]["components"][2]["m_Sprite"] = "sprite:MainSheet/knob"; text = json.dumps(d)' \
  "field children[1].components[2].m_Sprite: the sheet 'MainSheet' has no sprite 'knob'"
refused "an unknown template" Menus/Content82.prefab.json 'text = text.replace("\"Content\"", "\"Contnt\"")' \
  "field template: no template 'Contnt' (Templates/Contnt.prefab.json)"
# An avatar whose bone map names a transform its prefab lacks, or whose limits run the wrong way.
refused "an avatar bone the prefab lacks" Avatars/Mannequin.avatar.json 'text = text.replace("\"Pelvis/Spine/Chest/UpperArm.L\"", "\"Pelvis/Spine/Chest/Wing.L\"")' \
  "field human.LeftUpperArm: the prefab has no transform 'Pelvis/Spine/Chest/Wing.L'"
refused "an avatar limit above its maximum" Avatars/Mannequin.avatar.json 'd = json.loads(text); d["human"]["LeftUpperArm"]["min"] = [120, -60, -60]; text = json.dumps(d)' \
  "field human.LeftUpperArm: the x minimum 120 lies above the maximum 100"
# The character views' tables: a view preset's field of view no camera takes, and a material
# table slot past its renderer's one material.
refused "a view preset wider than a camera takes" Prefabs/SceneCamera.prefab.json 'text = text.replace("\"fieldOfView\": 72", "\"fieldOfView\": 180")' \
  "components[6].presets[0].fieldOfView: degrees from 1 to 179 (0 keeps the camera's)"
refused "a material slot past its renderer's materials" Characters/knight.prefab.json \
  'd = json.loads(text); d["components"].append({"class": "MonoBehaviour", "script": "Game.CharacterMaterialTable", "slots": [{"renderer": "~/Body:SkinnedMeshRenderer", "index": 1}]}); text = json.dumps(d)' \
  "components[9].slots[0].index: 1 is no material of ~/Body:SkinnedMeshRenderer, which has 1"
echo ok
