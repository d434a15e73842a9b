#!/usr/bin/env python3
"""Key tables and their values by scipy's cubic Hermite spline, apart from the engine.

Prints, for a few curves of seeded random keys (times increasing, one slope a key, used on
both sides), "curve <count>", then "key <time> <value> <slope>" lines, then "sample <time>
<value per curve>" lines at times spread over the clip and at every key. Exits with 77 when
scipy is missing.
"""
import random
import sys

try:
    from scipy.interpolate import CubicHermiteSpline
except ImportError:
    sys.exit(77)

rng = random.Random(85)
curves = []
for c in range(6):
    n = rng.randint(2, 9)
    times = sorted(set(round(rng.uniform(0.0, 3.0), 3) for _ in range(n)))
    if len(times) < 2:
        times = [0.0, 3.0]
    # Every curve spans [0, 3]: outside its keys the engine holds the end values.
    times[0], times[-1] = 0.0, 3.0
    values = [round(rng.uniform(-2.0, 2.0), 4) for _ in times]
    slopes = [round(rng.uniform(-4.0, 4.0), 4) for _ in times]
    curves.append((times, values, slopes))
    print("curve %d" % len(times))
    for t, v, s in zip(times, values, slopes):
        print("key %r %r %r" % (t, v, s))
splines = [CubicHermiteSpline(t, v, s) for t, v, s in curves]
samples = sorted(set([i * 3.0 / 97 for i in range(98)] + [t for c in curves for t in c[0]]))
for x in samples:
    print("sample %r %s" % (x, " ".join("%.9g" % float(s(x)) for s in splines)))
