# Sourced by the player cases that reach window 34's event page by the real input path (a
# drag from the shop's edge, a tap on the event tab); the points come from eventpage.py.

# Scenario events after the first log line holding AFTER: a tap by touch ID (down FRAME
# frames later, up two frames after), and a drag of ten moves over ten frames from X0 to X1.
tap_after() { # after frame id x y
  printf '{ "after": "%s", "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }, { "after": "%s", "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' \
    "$1" "$2" "$3" "$4" "$5" "$1" $(($2 + 2)) "$3" "$4" "$5"
}
drag_after() { # after frame id x0 y x1
  printf '{ "after": "%s", "frame": %d, "do": "touchBegan", "id": %d, "x": %s, "y": %s }' "$1" "$2" "$3" "$4" "$5"
  for k in 1 2 3 4 5 6 7 8 9 10; do
    printf ', { "after": "%s", "frame": %d, "do": "touchMoved", "id": %d, "x": %s, "y": %s }' "$1" $(($2 + k)) "$3" \
      "$("$python" -c "import sys; a, b, k = map(float, sys.argv[1:]); print('%.2f' % (a + (b - a) * k / 10))" "$4" "$6" "$k")" "$5"
  done
  printf ', { "after": "%s", "frame": %d, "do": "touchEnded", "id": %d, "x": %s, "y": %s }' "$1" $(($2 + 11)) "$3" "$6" "$5"
}
# The page's three points as EventPage.write left them: the edge drag's start (fx fy) and end
# (tx), and the event tab (bx by).
read_event_page_points() {
  read fx fy < "$work/edge_from"
  read tx ty < "$work/edge_to"
  read bx by < "$work/tab1"
}
# The card cases' points as write_card_offer_points left them: the offers (ox oy), the purchase row (rx ry),
# the left card (lx ly) and the presenter's button (kx ky), with the page's three.
read_card_offer_points() {
  read_event_page_points
  read ox oy < "$work/offers"
  read rx ry < "$work/row"
  read lx ly < "$work/left"
  read kx ky < "$work/button"
}
# The template's save placed at level 5 on floor index 2 with 100 gems, no rewards and an active
# run of the event EVENT (the card cases' start).
place_event_run() { # event
  "$python" - "$assets/Resources/Config/PlayerTemplate.json" "$1" <<'PY' | put_save
import json, sys
save = json.load(open(sys.argv[1]))
key = sys.argv[2]
save["level"] = 5
save["floorIndex"] = 2
save.setdefault("currencies", {})["Gems"] = 100
save["rewards"] = []
save["modeState"] = {"runs": {key: {"id": key, "floorIndex": 2}}, "activeRunId": key}
print(json.dumps(save))
PY
}
