#!/bin/sh
# A shader's GPU programs are compiled at its first use, through the real program (-verbose names them): a
# batchmode start compiles only the error shader's (checked before it stands in for others), a drawn start
# those of the shaders its frames draw, each once.
# The same drawn start on bundles whose engine shaders (SHADERS, copied and built in with the data builder's
# --shaders) give Unlit/Color, which that start draws, a first sub shader whose programs this device refuses:
#   - next: the good sub shader after it draws from the first draw on: the frame is the same bytes, its failure is
#     logged once (the compile at its first use) and no default shader stands in;
#   - none: that broken sub shader alone: the error shader stands in, said once, and the frame differs;
#   - refused: every program of Orvan/Lit (its shadow caster too) and of the error shader itself refused, as by a
#     device that runs none of them: the start still draws its frames and ends well, the error shader's
#     refusal said once.
#   player_shader_first_use_test.sh PLAYER WORKDIR DATABUILD ASSETS SHADERS
set -u
player=$1 work=$2 databuild=$3 assets=$4 shaders=$5
. "$(dirname "$0")/player_common.sh"
sample_case
fail=0
run() {
  name=$1 bundle=$2; shift 2
  # Each a first start, as the other is.
  ORVAN_HOME="$work/home-$name"; mkdir -p "$ORVAN_HOME" || exit 2
  timeout 150 "$player" -bundle "$bundle" -verbose "$@" > "$work/$name" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { echo "$name: exit status $status"; tail -30 "$work/$name"; fail=1; }
}
compiled() { grep '^orvan-player: GPU programs compiled' "$work/$1"; }
want_batch="orvan-player: GPU programs compiled for 1 of the 104 shaders parsed: Hidden/InternalErrorShader"
want_drawn="orvan-player: GPU programs compiled for 8 of the 106 shaders parsed: Game/Preview Default, Hidden/InternalErrorShader, Orvan/Lit, \
Orvan/Lit Fade, Particles/Alpha Blended, UI/Curtain, UI/Default, Unlit/Color"
drawn() {
  run "$1" "$2" -screen-width 640 -screen-height 1136 -frames 60 -draw-last 10 -console "enter 1" -console "later 40 phase Fight" \
    -screenshot "$work/shot-$1.png"
}

# The engine's shaders with Unlit/Color's sub shader first made again on programs that read an undeclared colour.
for kind in next none refused; do
  rm -rf "$work/shaders-$kind" && cp -R "$shaders" "$work/shaders-$kind" || exit 2
  python3 - "$work/shaders-$kind" "$kind" <<'PY' || exit 2
import glob, sys
folder, kind = sys.argv[1], sys.argv[2]
if kind == "refused":
    for path in glob.glob(folder + "/Lit-*.glsl") + glob.glob(folder + "/Internal-ErrorShader.*.glsl"):
        lines = open(path).read().split("\n")
        open(path, "w").write("\n".join(lines[:1] + ["#error refused here"] + lines[1:]))
    sys.exit(0)
for suffix, line in (("gles3", "_glesFragData0 = _Color;"), ("gles", "gl_FragColor = _Color;")):
    text = open("%s/Unlit-Color.%s.glsl" % (folder, suffix)).read()
    assert text.count(line) == 1, (suffix, line)
    open("%s/Unlit-ColorBroken.%s.glsl" % (folder, suffix), "w").write(text.replace(line, line.replace("_Color", "_Colour")))
path = folder + "/Unlit-Color.shader"
text = open(path).read()
start = text.index("SubShader {")
end = text.rindex("}", 0, text.rindex("}")) + 1
good = text[start:end]
broken = good.replace("file:Unlit-Color.gles", "file:Unlit-ColorBroken.gles")
assert broken.count("Unlit-ColorBroken") == 2
open(path, "w").write(text[:start] + broken + ("\n" + good if kind == "next" else "") + text[end:])
PY
  "$databuild" --assets "$assets" --out "$work/bundle-$kind" --shaders "$work/shaders-$kind" > "$work/databuild-$kind.log" 2>&1 ||
    { cat "$work/databuild-$kind.log"; echo "the data builder failed on the $kind shaders"; exit 1; }
done

run batch "$work/bundle" -batchmode -frames 1
drawn drawn "$work/bundle"
drawn next "$work/bundle-next"
drawn none "$work/bundle-none"
drawn refused "$work/bundle-refused"
for name in batch drawn next none refused; do
  got=$(compiled $name)
  [ "$name" = batch ] && want=$want_batch || want=$want_drawn
  [ "$got" = "$want" ] || { echo "$name: $got"; echo "expected: $want"; fail=1; }
done
count() { grep -cF "$2" "$work/$1"; }
failed="Creation of internal variant of shader 'Unlit/Color' failed."
standin="WARNING: Shader Unsupported: 'Unlit/Color' - Setting to default shader."
for name in drawn next none; do
  [ "$name" = drawn ] && want=0 || want=1
  [ "$(count $name "$failed")" -eq "$want" ] || { echo "$name: not $want failed compile of Unlit/Color"; grep -F "Unlit/Color" "$work/$name"; fail=1; }
  [ "$name" = none ] && want=1 || want=0
  [ "$(count $name "$standin")" -eq "$want" ] || { echo "$name: the default shader stood in for Unlit/Color not $want times"; fail=1; }
  [ "$(grep -c 'Setting to default shader' "$work/$name")" -eq "$want" ] || { echo "$name: another shader fell back to the default"; fail=1; }
done
cmp -s "$work/shot-drawn.png" "$work/shot-next.png" || { echo "next: the frame is not the one the good sub shader draws"; fail=1; }
cmp -s "$work/shot-drawn.png" "$work/shot-none.png" && { echo "none: the frame is the one the good sub shader draws"; fail=1; }
[ "$(count refused "WARNING: Shader Unsupported: 'Hidden/InternalErrorShader' - Setting to default shader.")" -eq 1 ] ||
  { echo "refused: the error shader's refusal not said once"; fail=1; }
grep -qF 'orvan-player: -draw-last 10: 10 of the display refreshes drew' "$work/refused" || { echo "refused: the frames were not drawn"; fail=1; }
exit $fail
