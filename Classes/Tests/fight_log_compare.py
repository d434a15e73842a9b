#!/usr/bin/env python3
"""Two runs' logs of the same fight, line for line.

  fight_log_compare.py HEADLESS WINDOW

Every line alike, in order, but two kinds whose numbers alone may differ: the lines that report the
machine (wall-clock durations, a context handle, a module address) and the calendar's stamps, by
name: the kill rewards' visit stamp and a mission's start and end (epoch seconds), which may differ
by the minutes between the two runs, each stamp of a line shifted by the same amount. A ten-digit
number anywhere else is compared as it is. Exits 1 with the first line that differs.
"""
import re
import sys

# The lines that report the machine: their numbers are the wall clock's or the process's.
MACHINE = re.compile(r"(-> registered mono modules |OPENGL LOG: Creating |UnloadTime: |Total: .* ms \(FindLiveObjects|Timing: |Online: startup took )")
NUMBER = re.compile(r"-?(0x)?[0-9a-f]*[0-9][0-9a-f.]*")
# The calendar's stamps by line: the text around them the same, the stamps the groups.
STAMPED = [
    re.compile(r"^Kill rewards: the visit is stamped at (1[0-9]{9})$"),
    re.compile(r"^Mission: [a-z_.]+ started with [0-9]+ goals, from (1[0-9]{9}) to (1[0-9]{9})$"),
]
ALLOWANCE = 600


def without_stamps(match):
    text, parts, last = match.string, [], 0
    for i in range(1, match.re.groups + 1):
        parts += [text[last:match.start(i)], "T"]
        last = match.end(i)
    return "".join(parts) + text[last:]


def stamps_alike(x, y):
    for pattern in STAMPED:
        mx, my = pattern.match(x), pattern.match(y)
        if mx and my:
            # The text around the stamps the same, and one shift for every stamp of the line.
            shifts = {int(q) - int(p) for p, q in zip(mx.groups(), my.groups())}
            return without_stamps(mx) == without_stamps(my) and len(shifts) == 1 and abs(shifts.pop()) <= ALLOWANCE
    return False


def compare(a, b):
    if len(a) != len(b):
        return "%d lines headless, %d in the window" % (len(a), len(b)), 0
    masked = 0
    for i, (x, y) in enumerate(zip(a, b)):
        if x == y:
            continue
        if (MACHINE.match(x) and NUMBER.sub("N", x) == NUMBER.sub("N", y)) or stamps_alike(x, y):
            masked += 1
            continue
        return "line %d differs:\n  headless %s\n  window   %s" % (i + 1, x, y), masked
    return None, masked


if __name__ == "__main__":
    a, b = (open(p, errors="replace").read().splitlines() for p in sys.argv[1:3])
    problem, masked = compare(a, b)
    if problem:
        sys.exit(problem)
    print("the window's %d lines are the headless run's (%d machine or calendar lines alike but for their numbers)" % (len(a), masked))
