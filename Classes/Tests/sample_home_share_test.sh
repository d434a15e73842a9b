#!/bin/sh
# The shared first-start home (shared_home_build.sh, sample_home.sh) with a stand-in player that
# logs each start and writes a home as a first start does (the stored configuration encrypted, the
# preferences with their times):
#   - made once: a second build of the same inputs starts nothing;
#   - a case of the same start gets a copy (no start), its read-back times set to now, its log run 0's;
#   - another seed, another bundle, a home not empty or named by another ORVAN_HOME: no copy;
#   - two first starts that differ beyond their times: the build fails and shares nothing.
#   sample_home_share_test.sh WORKDIR
set -u
work=$1
here=$(dirname "$0")
rm -rf "$work" && mkdir -p "$work/bundle/Data" "$work/other/Data" || exit 2
touch "$work/bundle/Data/globalgamemanagers" "$work/other/Data/globalgamemanagers"
printf '00112233445566778899aabbccddeeff\n0f0e0d0c0b0a09080706050403020100\n' > "$work/keyfile"
fake="$work/fake-player"
cat > "$fake" <<'FAKE'
#!/bin/sh
# Stand-in first start: FAKE_LABEL goes into the stored configuration (a value a start could vary).
echo call >> "$FAKE_CALLS"
key=$(sed -n 1p "$FAKE_KEYFILE") iv=$(sed -n 2p "$FAKE_KEYFILE")
mkdir -p "$ORVAN_HOME/Documents" "$ORVAN_HOME/Library/Preferences"
printf '{"Label":"%s","SavedAt":%s}' "${FAKE_LABEL:-sample}" "$(date +%s)" |
  openssl enc -aes-128-cbc -K "$key" -iv "$iv" -out "$ORVAN_HOME/Documents/GameConfig.json"
cat > "$ORVAN_HOME/Library/Preferences/org.test.json" <<JSON
{
  "loamwick.LastConnection": { "t": "q", "v": 1000 },
  "loamwick.Total": { "t": "q", "v": 5 },
  "orvan.player_session_background_time": { "t": "@", "v": "1000000" },
  "orvan.player_sessionid": { "t": "@", "v": "$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')" },
  "kept": { "t": "q", "v": 7 }
}
JSON
echo "HUD: shown at frame 12, seed ${ORVAN_RANDOM_SEED:-none}"
FAKE
chmod +x "$fake"
export FAKE_CALLS="$work/calls" FAKE_KEYFILE="$work/keyfile" ORVAN_SAMPLE_BUNDLE="$work/bundle" ORVAN_RANDOM_SEED=2
unset ORVAN_SAMPLE_HOME
out="$work/Home"
fail=0
calls() { [ -f "$FAKE_CALLS" ] && grep -c . "$FAKE_CALLS" || echo 0; }
. "$here/sample_home.sh"

sh "$here/shared_home_build.sh" "$out" "$fake" "$work/keyfile" > "$work/log1" || { cat "$work/log1"; echo "the first build failed"; exit 1; }
[ "$(calls)" -eq 2 ] && [ -f "$out/home/Documents/GameConfig.json" ] && grep -q "seed 2" "$out/out0" ||
  { cat "$work/log1"; echo "the first build: $(calls) starts (2 expected: one and its check) or no home"; fail=1; }
sh "$here/shared_home_build.sh" "$out" "$fake" "$work/keyfile" > "$work/log2" || { cat "$work/log2"; echo "the second build failed"; exit 1; }
[ "$(calls)" -eq 2 ] || { cat "$work/log2"; echo "the same inputs made the home again ($(calls) starts)"; fail=1; }

# A case: its home empty and named by ORVAN_HOME, the same player, bundle (through a link) and seed.
export ORVAN_SAMPLE_HOME="$out"
case_home() { rm -rf "$work/case" && mkdir -p "$work/case/home" && ln -s "$work/bundle" "$work/case/bundle" && ORVAN_HOME="$work/case/home"; }
case_home
before=$(date +%s)
if ORVAN_HOME="$work/case/home" shared_sample_home "$fake" "$work/case/bundle" "$work/case/home" "$work/case/out0"; then
  prefs="$work/case/home/Library/Preferences/org.test.json"
  python3 - "$prefs" "$before" <<'PY' || fail=1
import json, sys
p, before = json.load(open(sys.argv[1])), int(sys.argv[2])
ok = p["loamwick.LastConnection"]["v"] >= before and int(p["orvan.player_session_background_time"]["v"]) >= before * 1000
ok = ok and p["loamwick.Total"]["v"] > 5 and p["kept"] == {"t": "q", "v": 7}
if not ok:
    print("the copy's preferences: %s" % p)
sys.exit(0 if ok else 1)
PY
  cmp -s "$work/case/home/Documents/GameConfig.json" "$out/home/Documents/GameConfig.json" && cmp -s "$work/case/out0" "$out/out0" ||
    { echo "the copy's configuration or log is not the shared one's"; fail=1; }
  [ "$(calls)" -eq 2 ] || { echo "the copy started the player"; fail=1; }
else
  echo "a case of the same first start got no copy"; fail=1
fi
# Not the same start: each refused, the home left alone.
refused() { # WHAT BUNDLE [HOME]
  if ORVAN_HOME="${3:-$work/case/home}" shared_sample_home "$fake" "$2" "$work/case/home" "$work/case/out0"; then
    echo "copied for $1"; fail=1
  fi
}
case_home; ORVAN_RANDOM_SEED=7 refused "another seed" "$work/case/bundle"
case_home; refused "another bundle" "$work/other"
case_home; touch "$work/case/home/placed"; refused "a home not empty" "$work/case/bundle"
case_home; refused "another ORVAN_HOME" "$work/case/bundle" "$work/elsewhere"
[ -z "$(ls -A "$work/case/home")" ] || { echo "a refused copy wrote into the home"; fail=1; }

# Two first starts that differ beyond their times: nothing is shared.
printf 'x\n' >> "$work/bundle/Data/globalgamemanagers"
cat > "$work/fake-varying" <<EOF2
#!/bin/sh
FAKE_LABEL=\$(od -An -N4 -tu4 /dev/urandom | tr -d ' ') exec "$fake" "\$@"
EOF2
chmod +x "$work/fake-varying"
sh "$here/shared_home_build.sh" "$work/Varies" "$work/fake-varying" "$work/keyfile" > "$work/log4" 2>&1 &&
  { cat "$work/log4"; echo "two different first starts were shared"; fail=1; }
[ ! -e "$work/Varies" ] && grep -q "differs from another's: Documents/GameConfig.json" "$work/log4" ||
  { cat "$work/log4"; echo "two different first starts: a home was published, or the file that differs not named"; fail=1; }

[ $fail -eq 0 ] && rm -rf "$work"
exit $fail
