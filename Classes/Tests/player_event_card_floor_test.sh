#!/bin/sh
# A card taken in the boss hunt's event applies in the run's fight, through the real program on a
# placed save (level 5, 100 gems, an active run of the catalogue's event), at the screen size of
# screen_size.sh; every tap is a window point worked out from the prefabs' anchors:
#   - run 1 enters floor 1 with the run attached and no augments, and logs the hero's figures;
#     from the HUD the shop's event tab buys one unit, window 26 deals its cards, a tap takes the
#     left card and continue ends the picks; floor 1 is then entered again, the run still attached;
#   - the attach line names the card at its value for the event's count (the card table's value x
#     (1 + count x growth)), and the hero's figures grow by it as its effect says (a coin card: a
#     kill pays the whole part of its coins x (1 + value), against a kill before the card);
#   - the save holds the run active with the card; run 2 starts on that save, enters the floor and
#     shows the same figures.
#   player_event_card_floor_test.sh PLAYER WORKDIR DATABUILD ASSETS KEYFILE
set -u
player=$1 work=$2 databuild=$3 assets=$4 keyfile=$5
. "$(dirname "$0")/player_common.sh"
W=$SCREEN_W H=$SCREEN_H
. "$(dirname "$0")/checker_python.sh"
. "$(dirname "$0")/player_event_page.sh"
sample_case cipher python3
make_save_folder
event=$("$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["entries"][0]["key"])' "$assets/Resources/Config/EventCatalog.json")
place_event_run "$event"

# Window points (half the pixels, y from the top) from the prefabs' anchors; the left card and
# continue about window 26's presenters' middle in canvas units through the scaler's match of the height.
"$python" -c 'import sys; from eventpage import write_card_offer_points; write_card_offer_points(sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5])' \
  "$assets" "$work" "$W" "$H" Continue || exit 1
read_card_offer_points
printf '{ "events": [ %s, %s, %s, %s, %s, %s ] }\n' "$(drag_after "HUD: shown at frame" 20 1 "$fx" "$fy" "$tx")" \
  "$(tap_after "Shop: a drag from the right edge brings in window 34" 30 2 "$bx" "$by")" \
  "$(tap_after "Shop: the event page shows the event $event" 20 3 "$ox" "$oy")" \
  "$(tap_after "Purchase dialog: the event $event, " 20 4 "$rx" "$ry")" \
  "$(tap_after "Cards: shuffled to centre, left, right" 20 5 "$lx" "$ly")" \
  "$(tap_after "Cards: price buttons" 30 6 "$kx" "$ky")" > "$work/taps.json"
run_on_placed_save 1 -bundle "$work/bundle" $screen_args -batchmode -frames 2400 -scenario "$work/taps.json" -console "fight" -console "enter 1" \
  -console "later 80 phase Fight" -console "later 1500 enter 1" -console "later 1580 phase Fight" -console "later 2300 save"
grep -E "^(Floor entry: the run|Fight: event 1,|Cards: (picked|1 taken)|Ceremony: closed)" "$work/out1"
expect 1 "Ceremony: closed by itself"
[ "$(grep -c "^Floor entry: the run of the event $event stays attached" "$work/out1")" -eq 2 ] || { echo "run 1: the run was not attached to both entries"; fail=1; }

# The card's value and the figures it changes, worked out from the card table and the catalogue's count.
"$python" - "$work/out1" "$assets" "$event" > "$work/card" <<'PY' || { cat "$work/card"; echo "run 1: the card does not apply as its data says"; fail=1; }
import json, math, re, sys
out, assets, event = open(sys.argv[1]).read().split("\n"), sys.argv[2], sys.argv[3]
table = json.load(open(assets + "/Resources/Config/CardOffers.json"))
count = next(e["count"] for e in json.load(open(assets + "/Resources/Config/EventCatalog.json"))["entries"] if e["key"] == event)
taken = [re.match(r"Cards: 1 taken: (\w+)_(regular|special)$", l) for l in out]
taken = [m for m in taken if m]
if len(taken) != 1:
    print("not one card taken:", [m.group(0) for m in taken]); sys.exit(1)
card_id, special = taken[0].group(1), taken[0].group(2) == "special"
card = next(c for c in table["cards"] if c["id"] == card_id)
value = (card["specialValue"] if special else card["value"]) * (1 + count * card["growth"])
perk = ["None", "Damage", "Health", "CritChance", "CritDamage", "Speed"].index(card["effect"]) if card["effect"] != "Coins" else 9
attached = [l for l in out if l.startswith("Floor entry: the run of the event")]
want = "augments: %s x1 " % card_id
if not attached[0].endswith("augments: none"):
    print("the first entry already held augments:", attached[0]); sys.exit(1)
m = re.search(r"augments: (\w+) x1 ([0-9.eE+-]+) \(perk (\d+)\)$", attached[1])
if not m or m.group(1) != card_id or abs(float(m.group(2)) - value) > 1e-6 or int(m.group(3)) != perk:
    print("the second entry's augments:", attached[1], "where", card_id, value, "perk", perk, "was due"); sys.exit(1)
figures = [re.match(r"Fight: event 1, (.+?) has attack ([0-9.eE+-]+), max health ([0-9.eE+-]+), crit chance ([0-9.eE+-]+), move speed ([0-9.eE+-]+)$", l) for l in out]
figures = [[float(x) for x in f.groups()[1:]] for f in figures if f]
if len(figures) != 2:
    print("not two entries' figures:", figures); sys.exit(1)
before, after = figures
due = list(before)
effect = card["effect"]
if effect == "Damage": due[0] *= 1 + value
elif effect == "Health": due[1] *= 1 + value
elif effect == "CritChance": due[2] += value
elif effect == "Speed": due[3] *= 1 + value
for name, b, a, d in zip(("attack", "max health", "crit chance", "move speed"), before, after, due):
    if abs(a - d) > 1e-4 * max(1, abs(d)):
        print("%s: %g before, %g after, %g due for %s %g" % (name, b, a, d, effect, value)); sys.exit(1)
if effect == "Coins":
    # A kill's coins (the coins asked just before its experience line), before the card is taken
    # and on the floor entered after it: the amount paid is the whole part of the kill's coins x (1 + value).
    taken_at = next(i for i, l in enumerate(out) if l.startswith("Cards: 1 taken: "))
    second = next(i for i, l in enumerate(out) if l == attached[1])
    def kill_coins(lines):
        coins = None
        for l in lines:
            c = re.match(r"Fight: event 37, Coins ([0-9.eE+-]+) asked", l)
            if c: coins = float(c.group(1))
            elif l.startswith("Kill rewards: a kill on floor") and coins is not None: return coins
            elif l.startswith("Fight: event 37, "): coins = None
        return None
    b, a = kill_coins(out[:taken_at]), kill_coins(out[second:])
    if b is None or a is None or a != math.floor(b * (1 + value)) or a == b:
        print("a kill's coins: %s before, %s after, for Coins %g" % (b, a, value)); sys.exit(1)
print(card_id, effect, "%.6g" % value, " ".join("%.6g" % x for x in after))
PY
cat "$work/card"

# The save keeps the run active with the card, and a start on it fights with the same figures.
decrypt > "$work/save.json"
"$python" - "$work/save.json" "$event" "$work/card" <<'PY' || { echo "the save does not keep the run with its card"; fail=1; }
import json, sys
d = json.load(open(sys.argv[1]))
key = sys.argv[2]
card_id, effect, value = open(sys.argv[3]).read().split()[:3]
run = d["modeState"]["runs"][key]
tables = list(run.get("firstModifiers", {}).items()) + list(run.get("secondModifiers", {}).items())
ok = d["modeState"].get("activeRunId") == key and len(tables) == 1 and tables[0][0] == card_id and abs(tables[0][1]["value"] - float(value)) < 1e-6
if not ok:
    print("active", d["modeState"].get("activeRunId"), "augments", tables)
sys.exit(0 if ok else 1)
PY
run_on_placed_save 2 -bundle "$work/bundle" $screen_args -batchmode -frames 300 -console "fight" -console "enter 1" -console "later 80 phase Fight"
after1=$(grep "^Fight: event 1, " "$work/out1" | tail -n 1)
after2=$(grep "^Fight: event 1, " "$work/out2" | head -n 1)
[ -n "$after2" ] && [ "$after1" = "$after2" ] || { echo "run 2: '$after2' where run 1 ended with '$after1'"; fail=1; }
grep -q "^Floor entry: the run of the event $event stays attached; augments: $(cut -d' ' -f1 "$work/card") x1 " "$work/out2" ||
  { echo "run 2: the run came back without its card"; grep "^Floor entry: the run" "$work/out2"; fail=1; }
exit $fail
