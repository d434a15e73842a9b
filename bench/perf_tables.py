#!/usr/bin/env python3
"""Runs every benchmark and prints one markdown table per benchmark for docs/performance.md.

  python3 bench/perf_tables.py BIN_FOLDER [--cpu N] [--min-time S] [--only NAME,...] > tables.md

Each benchmark runs once, pinned to one CPU (taskset), with JSON output. A pair (a case with the
counters orvan_ns, ref_ns and ratio, or orvan_ms, ref_ms and ratio) reports its engine and
reference times and their ratio from that one run; other cases report their CPU time a call.
The description under each heading is the benchmark file's own header comment."""
import json
import os
import re
import subprocess
import sys
import tempfile


def header_comment(source):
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
    text = " ".join(lines)
    # The first sentence or two is the "what".
    m = re.match(r"(.{40,300}?\.)(\s|$)", text)
    if m:
        return m.group(1)
    return text if len(text) <= 300 else text[: text.rfind(" ", 0, 300)] + " …"


def fmt(value, unit):
    if value >= 1e6 and unit == "ns":
        return "%.2f ms" % (value / 1e6)
    if value >= 1e3 and unit == "ns":
        return "%.2f µs" % (value / 1e3)
    if unit == "ns":
        return "%.1f ns" % value
    return "%.2f %s" % (value, unit)


def to_ns(value, unit):
    return value * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[unit]


STANDARD = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions", "repetition_index",
            "threads", "iterations", "real_time", "cpu_time", "time_unit", "label", "aggregate_name", "aggregate_unit",
            "error_occurred", "error_message", "orvan_ns", "ref_ns", "orvan_ms", "ref_ms", "ratio"}


def counters_of(b):
    parts = []
    for k, v in b.items():
        if k in STANDARD or not isinstance(v, (int, float)):
            continue
        if k in ("items_per_second", "bytes_per_second"):
            continue
        parts.append("%s %s" % (k, ("%.4g" % v)))
    return ", ".join(parts)


def rows_of(report):
    rows = []
    for b in report.get("benchmarks", []):
        name = b["name"]
        if b.get("error_occurred"):
            rows.append((name, "error: " + b.get("error_message", ""), "", "", "", ""))
            continue
        if "orvan_ns" in b and "ref_ns" in b:
            ratio = b.get("ratio", b["orvan_ns"] / b["ref_ns"] if b["ref_ns"] else 0)
            rows.append((name, "", fmt(b["orvan_ns"], "ns"), fmt(b["ref_ns"], "ns"), "%.2f" % ratio, counters_of(b)))
        elif "orvan_ms" in b and "ref_ms" in b:
            ratio = b.get("ratio", b["orvan_ms"] / b["ref_ms"] if b["ref_ms"] else 0)
            rows.append((name, "", "%.2f ms" % b["orvan_ms"], "%.2f ms" % b["ref_ms"], "%.2f" % ratio, counters_of(b)))
        else:
            rows.append((name, fmt(to_ns(b["cpu_time"], b["time_unit"]), "ns"), "", "", "", counters_of(b)))
    return rows


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    bin_folder = args[0]
    cpu = "1"
    min_time = "0.2"
    only = None
    i = 1
    while i < len(args):
        if args[i] == "--cpu":
            cpu = args[i + 1]
            i += 2
        elif args[i] == "--min-time":
            min_time = args[i + 1]
            i += 2
        elif args[i] == "--only":
            only = set(args[i + 1].split(","))
            i += 2
        else:
            print("unknown argument " + args[i], file=sys.stderr)
            return 2
    source_dir = os.path.dirname(os.path.abspath(__file__))
    names = sorted(f[:-4] for f in os.listdir(source_dir) if f.endswith("Bench.cpp"))
    failed = False
    for name in names:
        if only and name not in only:
            continue
        program = os.path.join(bin_folder, name)
        if not os.access(program, os.X_OK):
            continue
        env = dict(os.environ)
        env.pop("ORVAN_BENCH_SMOKE", None)
        # The threaded forward frame needs a process of its own.
        runs = [["--benchmark_filter=-ForwardFrameThreaded"], ["--benchmark_filter=ForwardFrameThreaded"]] if name == "RecordingDeviceBench" else [[]]
        rows = []
        for extra in runs:
            # The report goes to a file of its own: engine log lines share standard output.
            with tempfile.NamedTemporaryFile(suffix=".json") as report:
                out = subprocess.run(["taskset", "-c", cpu, program, "--benchmark_out_format=json", "--benchmark_out=" + report.name,
                                      "--benchmark_min_time=" + min_time] + extra, capture_output=True, text=True, env=env)
                try:
                    rows += rows_of(json.load(open(report.name)))
                except (OSError, ValueError):
                    rows.append(("(the program)", "failed: exit %d" % out.returncode, "", "", "", ""))
                    failed = True
        print("## %s (`bench/%s.cpp`)\n" % (name, name))
        print(header_comment(os.path.join(source_dir, name + ".cpp")) + "\n")
        print("| case | CPU a call | engine | reference | ratio | counters |")
        print("|---|---|---|---|---|---|")
        for r in rows:
            print("| `%s` | %s | %s | %s | %s | %s |" % r)
        print()
        sys.stdout.flush()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
