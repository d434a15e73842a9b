# The end label of window 34's event page, shared by the cases that read it (the shop's featured event,
# a server competition); sourced after player_common.sh, its crops made with eventends.py.
# ends_lines RUN KEY EXPECTED: window 34 was on top in run RUN and the label's lines for the event KEY
# were EXPECTED, each followed by "|".
ends_lines() {
  grep -E "^Shop: the event |^Menus: top" "$work/out$1"
  grep -qF "Menus: top 34 content 0 busy false" "$work/out$1" || { echo "window 34 is not on top"; fail=1; }
  got=$(grep -oE "^Shop: the event $2 (ends in .*|has no end ahead)" "$work/out$1" | tr '\n' '|')
  [ "$got" = "$3" ] || { echo "the label's lines: $got"; echo "expected:          $3"; fail=1; }
}
# ends_ocr BASE PART EXPECT [WHAT]: tesseract reads EXPECT in the crop BASE.ppm of the PART label (left
# out where no crop was made); a zero of the time reads as an O as often as not.
ends_ocr() {
  [ -f "$1.ppm" ] || return 0
  tesseract "$1.ppm" "$1" --psm 7 > /dev/null 2>&1
  tr -d '\n' < "$1.txt" | { [ "$2" = Time ] && tr 'Oo' '00' || cat; } | grep -qiF "$3" ||
    { echo "${4:+$4: }OCR of the $2 label (expected $3): $(cat "$1.txt")"; fail=1; }
}
