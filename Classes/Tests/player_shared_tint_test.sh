#!/bin/sh
# The floor's ground takes a tint through its shared material copy and gives it
# back, in the real program at the screen size of screen_size.sh: three runs,
# each on a home of its own, enter floor 1 and write their last frame; run 2
# tints the ground red ("tint Ground 1 0 0"), run 3 tints it and then ends the
# tint ("tint Ground off"). Two patches of open ground (left and right of the
# fight, below it), checked by hand: the stone's colour (0.45, 0.42, 0.38) lit
# gives its plain reading; red (1, 0, 0) under the same light reads red at
# about the plain red / 0.45, with green and blue near nothing; the ended tint
# reads as the plain ground again.
#   player_shared_tint_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
. "$(dirname "$0")/checker_python.sh"
sample_case
shot() {
  n=$1; shift
  export ORVAN_HOME="$work/home$n"
  mkdir -p "$ORVAN_HOME"
  run_checked "$n" -bundle "$work/bundle" $screen_args -draw-last 10 -frames 600 -console "enter 1" "$@" -screenshot "$work/frame$n.png"
  expect "$n" "$(frame_line "$work/frame$n.png")"
}
shot 1 -console "later 450 menu state"
shot 2 -console "later 450 tint Ground 1 0 0"
expect 2 "Tint: Ground is tinted 1.00 0.00 0.00 1.00 on FloorStone (tinted)"
shot 3 -console "later 400 tint Ground 1 0 0" -console "later 450 tint Ground off"
expect 3 "Tint: Ground is back to 0.45 0.42 0.38 1.00"
"$python" - "$work" <<'PY' || { echo "the ground's colours"; fail=1; }
import sys
from pngframe import read_rows, screen
work = sys.argv[1]
W, H = screen()
def patch(n, fx):
    w, h, bpp, rows = read_rows("%s/frame%d.png" % (work, n), (W, H))
    x0, x1, y0, y1 = int(fx * W), int((fx + 0.12) * W), int(0.62 * H), int(0.69 * H)
    sums, count = [0, 0, 0], 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            for k in range(3):
                sums[k] += rows[y][x * bpp + k]
            count += 1
    return [s / count for s in sums]
for fx in (0.22, 0.66):
    plain, red, back = patch(1, fx), patch(2, fx), patch(3, fx)
    # The plain stone: red above green above blue, as its colour.
    assert plain[0] > plain[1] > plain[2] > 40, plain
    assert abs(red[0] - plain[0] / 0.45) < 0.1 * plain[0] / 0.45, (plain, red)
    assert red[1] < 0.15 * red[0] and red[2] < 0.15 * red[0], red
    assert all(abs(a - b) <= 2 for a, b in zip(back, plain)), (plain, back)
PY
exit $fail
