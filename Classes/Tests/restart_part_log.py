#!/usr/bin/env python3
"""A restarted part's log against the first start's, line for line.

  restart_part_log.py FIRST RESTARTED

Each file is one part's output (split_parts). From its "Console: part K of the lines runs" line on,
every message of the restarted part must be the first part's, in order, once the engine's own
counters are lined up: the frame counter and the audio clock run on across a restart, so each
frame number of the restarted part is the first part's plus one offset, and each audio sample
plus another (both taken from the first such line, then held for every line). Game times
(seconds since the engine started) are masked. The calendar's stamps differ by the seconds the first
part ran, so on the lines that carry them by name (fight_log_compare.py: the visit stamp, a mission's
start and end) they may move, all stamps of a line by one shift; a ten-digit number anywhere else is
compared as it is. Left out, by name:
what a restart keeps by design (the app services' once-a-process work, the loading view, which the
restart shows itself and whose bar runs from its own start, the engine's unload statistics and the
effects' instance numbers). Prints the lines compared and exits 1 with the first differences when they differ.
"""
import re
import sys

sys.dont_write_bytecode = True  # the shared stamp rules sit in the source tree: leave no cache there
from fight_log_compare import stamps_alike  # noqa: E402

# Kept across a restart by design, so a restarted part logs them otherwise or not at all.
KEPT = [
    re.compile(r"^Competitions: "),
    re.compile(r"^Online: startup took "),
    re.compile(r"^Social: the start found "),
    re.compile(r"^Test game service: score "),
    re.compile(r"^Rankings: level \d+ reported"),
    re.compile(r"^Loading view: "),
    re.compile(r"^UnloadTime: "),
    re.compile(r"^Unloading \d+ [Uu]nused "),
    re.compile(r"^Total: [0-9.]+ ms \(FindLiveObjects"),
]
STACK = re.compile(r"^(\(Filename: |[A-Za-z_.<>]+:[A-Za-z_<>]+ \(|System\.)")
FRAME = re.compile(r"\bframe (\d+)")
SAMPLE = re.compile(r"\bsample (\d+)")
GAME_TIME = re.compile(r"(\btime |\bat |\bfell at )-?\d+\.\d+( s\b)?")
INSTANCE = re.compile(r"\b([A-Za-z]+)-\d+\b")


def messages(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    start = next((i for i, l in enumerate(lines) if re.match(r"^Console: part \d+ of the lines runs$", l)), None)
    if start is None:
        sys.exit(f"{path}: no part line")
    kept = []
    for line in lines[start + 1:]:
        if not line.strip() or STACK.match(line) or any(k.match(line) for k in KEPT):
            continue
        kept.append(line)
    return kept


def first_number(lines, pattern):
    for line in lines:
        m = pattern.search(line)
        if m:
            return int(m.group(1))
    return None


def lined_up(lines, frame_shift, sample_shift):
    out = []
    for line in lines:
        line = FRAME.sub(lambda m: f"frame {int(m.group(1)) - frame_shift}", line)
        line = SAMPLE.sub(lambda m: f"sample {int(m.group(1)) - sample_shift}", line)
        line = GAME_TIME.sub(lambda m: m.group(1) + "T" + (m.group(2) or ""), line)
        line = INSTANCE.sub(lambda m: m.group(1) + "-I", line)
        out.append(line)
    return out


def main():
    first, restarted = messages(sys.argv[1]), messages(sys.argv[2])
    shifts = []
    for pattern in (FRAME, SAMPLE):
        a, b = first_number(first, pattern), first_number(restarted, pattern)
        shifts.append(0 if a is None or b is None else b - a)
    a = lined_up(first, 0, 0)
    b = lined_up(restarted, shifts[0], shifts[1])
    print(f"{len(a)} and {len(b)} lines; the restarted part runs {shifts[0]} frames and {shifts[1]} audio samples later")
    shown = 0
    for i in range(max(len(a), len(b))):
        x = a[i] if i < len(a) else "(none)"
        y = b[i] if i < len(b) else "(none)"
        if x != y and not stamps_alike(x, y):
            print(f"line {i + 1}:\n  first:     {x}\n  restarted: {y}")
            shown += 1
            if shown == 5:
                break
    return 1 if shown else 0


if __name__ == "__main__":
    sys.exit(main())
