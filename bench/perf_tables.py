#!/usr/bin/env python3
"""Runs the benchmarks and writes docs/performance.md: the goals with where each stands, the cause and
next lever of each goal missed, and one table of every benchmark case.

  python3 bench/perf_tables.py BIN_FOLDER [--cpus 1,2,3,4,5,6] [--min-time S] [--only NAME,...]
                               [--reports DIR] [--from-reports] [--load TEXT] > docs/performance.md

Each benchmark runs once with JSON output, pinned to one CPU of --cpus (several programs at once, one a
CPU); the programs that hand work to other threads get four CPUs of their own, run alone. --reports
keeps each program's JSON report; --from-reports writes the page from kept reports without running.
A pair (a case with the counters orvan_ns, ref_ns and ratio, or orvan_ms, ref_ms and ratio) reports
its engine and reference times and their ratio from that one run; other cases report CPU time a call.
The goals, what they measure, the notes on them (cause and next lever of a missed one) and a missed
goal's short reason for its status are in bench/goals.tsv. Every line the page
gets is at most 200 characters."""
import concurrent.futures
import datetime
import json
import os
import re
import subprocess
import sys
import textwrap

# Their pairs hand work to worker threads: four CPUs each, one program at a time.
MULTI_CORE = {"JobsBench", "SkinningBench", "WorkerCpuBench", "FighterAnimatorBench"}
MAX_LINE = 200
# Prose is wrapped near the line limit: the page must stay short (under 600 lines).
WRAP = MAX_LINE - 4


def header_comment(source, limit):
    lines = []
    try:
        with open(source) as f:
            for line in f:
                if line.startswith("// bench-deps:"):
                    continue
                if not line.startswith("//"):
                    break
                lines.append(line[2:].strip())
    except OSError:
        pass
    text = " ".join(lines).replace("|", "/")
    # The first sentence, when it fits; a cut inside brackets would leave them open.
    m = re.match(r"(.{20,%d}?\.)(\s|$)" % limit, text)
    if m and m.group(1).count("(") == m.group(1).count(")"):
        return m.group(1)
    return text if len(text) <= limit else text[: text.rfind(" ", 0, limit - 2)] + " …"


def fmt(ns):
    if ns >= 1e6:
        return "%.2f ms" % (ns / 1e6)
    if ns >= 1e3:
        return "%.2f µs" % (ns / 1e3)
    return "%.1f ns" % ns


def to_ns(value, unit):
    return value * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[unit]


STANDARD = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions", "repetition_index",
            "threads", "iterations", "real_time", "cpu_time", "time_unit", "label", "aggregate_name", "aggregate_unit",
            "error_occurred", "error_message", "orvan_ns", "ref_ns", "orvan_ms", "ref_ms", "ratio",
            "items_per_second", "bytes_per_second"}


def short_name(name):
    return re.sub(r"/(min_time:[0-9.]+|iterations:\d+)", "", name)


def measure(b):
    """(engine ns, reference ns, ratio) of a pair, or (cpu ns, None, None); None on an error."""
    if b.get("error_occurred"):
        return None
    if "orvan_ns" in b and "ref_ns" in b:
        return b["orvan_ns"], b["ref_ns"], b.get("ratio", b["orvan_ns"] / b["ref_ns"] if b["ref_ns"] else 0.0)
    if "orvan_ms" in b and "ref_ms" in b:
        return b["orvan_ms"] * 1e6, b["ref_ms"] * 1e6, b.get("ratio", b["orvan_ms"] / b["ref_ms"] if b["ref_ms"] else 0.0)
    return to_ns(b["cpu_time"], b["time_unit"]), None, None


def counters_of(b):
    return ", ".join("%s %s" % (k, "%.4g" % v) for k, v in b.items() if k not in STANDARD and isinstance(v, (int, float)))


def run_one(bin_folder, name, cpus, min_time, reports):
    program = os.path.join(bin_folder, name)
    env = dict(os.environ)
    env.pop("ORVAN_BENCH_SMOKE", None)
    merged = {"benchmarks": [], "failures": []}
    path = os.path.join(reports, "%s.0.json" % name)
    out = subprocess.run(["taskset", "-c", cpus, program, "--benchmark_out_format=json", "--benchmark_out=" + path,
                          "--benchmark_min_time=" + min_time], capture_output=True, text=True, env=env)
    try:
        with open(path) as f:
            merged["benchmarks"] = json.load(f).get("benchmarks", [])
    except (OSError, ValueError):
        merged["failures"].append("exit %d" % out.returncode)
    if out.returncode != 0 and "exit %d" % out.returncode not in merged["failures"]:
        merged["failures"].append("exit %d" % out.returncode)
    merged["cpus"] = cpus
    with open(os.path.join(reports, name + ".json"), "w") as f:
        json.dump(merged, f)
    return name, merged


def load_goals(path):
    goals = []
    with open(path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            bench, case, what, reference, goal, note, why = (line.rstrip("\n").split("\t") + [""] * 7)[:7]
            goals.append(dict(bench=bench, case=case, what=what, reference=reference, goal=goal, note=note, why=why))
    return goals


def matching(results, goal):
    cases = results.get(goal["bench"], {}).get("benchmarks", [])
    if goal["case"] == "*":
        return cases
    return [b for b in cases if goal["case"] in b["name"]]


def evaluate(goal, cases):
    """The figure the goal is judged on for each case, and whether each meets it."""
    m = re.match(r"(?:(\S+) )?(<=|~) ([0-9.]+)$", goal["goal"])
    figures, met = [], []
    for b in cases:
        r = measure(b)
        if r is None:
            figures.append("error")
            met.append(False)
            continue
        value = b.get(m.group(1)) if m and m.group(1) else r[2]
        if value is None:
            figures.append(fmt(r[0]))
            met.append(None)
            continue
        figures.append("%.2f" % value)
        if not m:
            met.append(None)
        elif m.group(2) == "<=":
            met.append(value <= float(m.group(3)))
        else:
            met.append(abs(value - float(m.group(3))) <= 0.15 * float(m.group(3)))
    return figures, met


def cell(text):
    return text.replace("|", "/")


def row(cells, give=(-1,)):
    """A table row of at most MAX_LINE characters: the cells named by give (indexes, in turn) are cut to fit."""
    cells = list(cells)
    for i in give:
        over = len("| " + " | ".join(cells) + " |") - MAX_LINE
        if over <= 0:
            break
        text = cells[i]
        cells[i] = text[: len(text) - over - 2].rstrip() + " …" if len(text) > over + 2 else ""
    return "| " + " | ".join(cells) + " |"


def page(results, goals, source_dir, load, when):
    out = []
    out.append("# Performance")
    out.append("")
    out += textwrap.wrap(
        "Every pair in `bench/` (one program per file) measures the engine and its reference in the same run; a case with no "
        "reference reports its CPU time a call. This page is made "
        "by `bench/perf_tables.py` from one run of every program; the goals and the notes on them are `bench/goals.tsv`. "
        "What each measured before is in git (`git log -p docs/performance.md`).", WRAP, break_on_hyphens=False)
    out.append("")
    out += textwrap.wrap(
        "**How these figures were taken.** On %s, the development build (gcc 12, `-O2` with line tables), a 15-core VM with no "
        "hardware counters shared with other work (%s). Each program ran once, pinned to one core (%s on four cores of their own), "
        "`--benchmark_min_time=0.1`. Absolute times are noisy under load; ratios hold better: both sides of a pair run in "
        "alternating rounds on the same core, each timed by its thread's CPU clock (`bench/BenchPair.h`; wall time for work on "
        "other threads, the process's CPU for a GL driver's threads). A ratio is engine over reference: below 1 the engine is "
        "faster. To refresh one benchmark: `--only NAME --reports DIR`, then `--from-reports` over the kept reports."
        % (when, load, ", ".join("`%s`" % n for n in sorted(MULTI_CORE))), WRAP, break_on_hyphens=False)
    out.append("")
    out.append("## Goals")
    out.append("")
    out.append("| path | case | reference | goal | now | status |")
    out.append("|---|---|---|---|---|---|")
    missed, kept = [], []
    for g in goals:
        cases = matching(results, g)
        figures, met = evaluate(g, cases)
        if not cases:
            status, now = "not run", "—"
        else:
            now = " / ".join(figures)
            status = "met" if all(x is True for x in met) else ("not met" if any(x is False for x in met) else "by the note")
        if status != "met":
            missed.append((g, now, status))
            if g["why"]:
                status += " (%s)" % g["why"]
        elif g["note"]:
            kept.append((g, now))
        out.append(row([cell(g["what"]), "`%s` `%s`" % (g["bench"], g["case"]) if g["case"] != "*" else "`%s`" % g["bench"],
                        cell(g["reference"]), g["goal"].replace("<=", "≤"), now, status], give=(2, 0)))
    out.append("")
    out.append("## Goals not met: cause and next lever")
    out.append("")
    for g, now, status in missed:
        head = "- **%s** `%s` (%s against %s): " % (g["bench"], g["case"], now, g["goal"].replace("<=", "≤"))
        text = g["note"] or "No note on record."
        out += textwrap.wrap(head + text, WRAP, subsequent_indent="  ", break_on_hyphens=False)
    if kept:
        out.append("")
        out.append("## Goals met: the notes on record")
        out.append("")
    for g, now in kept:
        head = "- **%s** `%s` (%s against %s): " % (g["bench"], g["case"], now, g["goal"].replace("<=", "≤"))
        out += textwrap.wrap(head + g["note"], WRAP, subsequent_indent="  ", break_on_hyphens=False)
    out.append("")
    out.append("## Every benchmark")
    out.append("")
    out.append("| case | CPU a call | engine | reference | ratio | counters |")
    out.append("|---|---|---|---|---|---|")
    for name in sorted(results):
        rep = results[name]
        what = header_comment(os.path.join(source_dir, name + ".cpp"), 150)
        out.append(row(["**%s**: %s" % (name, cell(what)), "", "", "", "", ""]))
        for f in rep.get("failures", []):
            out.append(row(["(the program)", "failed: " + f, "", "", "", ""]))
        for b in rep.get("benchmarks", []):
            r = measure(b)
            if r is None:
                out.append(row(["`%s`" % short_name(b["name"]), "error: " + cell(b.get("error_message", "")), "", "", "", ""]))
            elif r[1] is None:
                out.append(row(["`%s`" % short_name(b["name"]), fmt(r[0]), "", "", "", cell(counters_of(b))]))
            else:
                out.append(row(["`%s`" % short_name(b["name"]), "", fmt(r[0]), fmt(r[1]), "%.2f" % r[2], cell(counters_of(b))]))
    return "\n".join(out) + "\n"


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    bin_folder = args[0]
    cpus = ["1"]
    min_time = "0.1"
    only = None
    reports = None
    from_reports = False
    load = "load not given"
    i = 1
    while i < len(args):
        a = args[i]
        if a in ("--cpus", "--cpu"):
            cpus = args[i + 1].split(",")
        elif a == "--min-time":
            min_time = args[i + 1]
        elif a == "--only":
            only = set(args[i + 1].split(","))
        elif a == "--reports":
            reports = args[i + 1]
        elif a == "--load":
            load = args[i + 1]
        elif a == "--from-reports":
            from_reports = True
            i += 1
            continue
        else:
            print("unknown argument " + a, file=sys.stderr)
            return 2
        i += 2
    source_dir = os.path.dirname(os.path.abspath(__file__))
    if reports is None:
        reports = os.path.join(bin_folder, "perf-reports")
    os.makedirs(reports, exist_ok=True)
    names = sorted(f[:-4] for f in os.listdir(source_dir) if f.endswith("Bench.cpp"))
    wanted = [n for n in names if (not only or n in only) and (from_reports or os.access(os.path.join(bin_folder, n), os.X_OK))]
    results = {}
    if not from_reports:
        multi = ",".join(cpus[:4]) if len(cpus) >= 4 else ",".join(cpus)
        for n in wanted:
            if n in MULTI_CORE:
                results[n] = run_one(bin_folder, n, multi, min_time, reports)[1]
                print("ran " + n, file=sys.stderr)
        single = [n for n in wanted if n not in MULTI_CORE]
        free = list(cpus)
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(cpus)) as pool:
            pending = {}
            for n in single:
                if not free:
                    done, _ = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
                    for d in done:
                        name, rep = d.result()
                        results[name] = rep
                        free.append(pending.pop(d))
                        print("ran " + name, file=sys.stderr)
                cpu = free.pop(0)
                pending[pool.submit(run_one, bin_folder, n, cpu, min_time, reports)] = cpu
            for d in concurrent.futures.as_completed(pending):
                name, rep = d.result()
                results[name] = rep
                print("ran " + name, file=sys.stderr)
    # Kept reports fill in what this run did not measure.
    for n in names:
        if n in results:
            continue
        path = os.path.join(reports, n + ".json")
        if os.path.exists(path):
            try:
                with open(path) as f:
                    results[n] = json.load(f)
            except ValueError:
                print("skipped an unreadable report: " + path, file=sys.stderr)
    when = datetime.date.today().isoformat()
    sys.stdout.write(page(results, load_goals(os.path.join(source_dir, "goals.tsv")), source_dir, load, when))
    failed = any(r.get("failures") or any(b.get("error_occurred") for b in r.get("benchmarks", [])) for r in results.values())
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
