# Sourced by the player tests: "$python" is the first python3 with Pillow and NumPy (Debian
# python3-pil and python3-numpy, which ./orvan installs), else the first with NumPy, else
# python3. pngframe decodes frames through Pillow where it is there, the checks over whole
# frames need NumPy (a script that needs it says so).
python=python3
for need in "PIL, numpy" numpy; do
  for p in python3 /usr/bin/python3; do
    if command -v "$p" > /dev/null 2>&1 && "$p" -c "import $need" > /dev/null 2>&1; then python=$p; break 2; fi
  done
done
