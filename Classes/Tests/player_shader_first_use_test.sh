#!/bin/sh
# A shader's GPU programs are compiled at its first use, through the real program (-verbose names them): a
# batchmode start compiles only the error shader's (checked before it stands in for others), a drawn start
# those of the shaders its frames draw, each once.
#   player_shader_first_use_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
sample_case
fail=0
run() {
  name=$1; shift
  # Each a first start, as the other is.
  ORVAN_HOME="$work/home-$name"; mkdir -p "$ORVAN_HOME" || exit 2
  timeout 150 "$player" -bundle "$work/bundle" -verbose "$@" > "$work/$name" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { echo "$name: exit status $status"; tail -30 "$work/$name"; fail=1; }
}
compiled() { grep '^orvan-player: GPU programs compiled' "$work/$1"; }
want_batch="orvan-player: GPU programs compiled for 1 of the 104 shaders parsed: Hidden/InternalErrorShader"
want_drawn="orvan-player: GPU programs compiled for 8 of the 106 shaders parsed: Game/Preview Default, Hidden/InternalErrorShader, Orvan/Lit, \
Orvan/Lit Fade, Particles/Alpha Blended, UI/Curtain, UI/Default, Unlit/Color"
run batch -batchmode -frames 1
run drawn -screen-width 640 -screen-height 1136 -frames 60 -draw-last 10 -console "enter 1" -console "later 40 phase Fight" \
  -screenshot "$work/shot.png"
for name in batch drawn; do
  got=$(compiled $name)
  eval "want=\$want_$name"
  [ "$got" = "$want" ] || { echo "$name: $got"; echo "expected: $want"; fail=1; }
done
exit $fail
