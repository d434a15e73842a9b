# Sourced by the player tests: "$python" is the first python3 with Pillow and NumPy (Debian
# python3-pil and python3-numpy, which ./orvan installs), else the first with NumPy, else
# python3. pngframe decodes frames through Pillow where it is there, the checks over whole
# frames need NumPy (a script that needs it says so).
# The probe costs four interpreter starts where the first python3 lacks both: CTest's bundle
# build makes it once a run (ORVAN_SAMPLE_BUNDLE.python) and a case reads its answer.
probe_checker_python() {
  for need in "PIL, numpy" numpy; do
    for p in python3 /usr/bin/python3; do
      if command -v "$p" > /dev/null 2>&1 && "$p" -c "import $need" > /dev/null 2>&1; then echo "$p"; return 0; fi
    done
  done
  echo python3
}
python=
if [ -n "${ORVAN_SAMPLE_BUNDLE:-}" ] && [ -f "$ORVAN_SAMPLE_BUNDLE.python" ]; then
  read -r python < "$ORVAN_SAMPLE_BUNDLE.python" || python=
  # A file left by an older run may name an interpreter since removed.
  command -v "$python" > /dev/null 2>&1 || python=
fi
[ -n "$python" ] || python=$(probe_checker_python)
