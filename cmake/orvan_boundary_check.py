#!/usr/bin/env python3
"""Checks that a library written against the script API reaches nothing else.

Two checks, on what the build produced rather than on how the sources spell
their includes:
  headers  every header the compiler read for an object of the library (and of
           its tests, for their own sources) lies outside the source tree, in
           the build folder, in the library's own folder, or in a folder of the
           script API and what it is built on;
  symbols  no symbol the library's objects leave undefined is one that only an
           engine library defines (a function declared by hand instead of
           included is found here).
"""
import argparse
import os
import re
import subprocess
import sys


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--name", required=True)
    p.add_argument("--source-dir", required=True)
    p.add_argument("--build-dir", required=True)
    p.add_argument("--folder", required=True, help="the library's folder, relative to the source dir")
    p.add_argument("--allow", action="append", default=[], help="another folder whose headers are allowed")
    p.add_argument("--objects", action="append", default=[], help="a file listing a target's objects, one a line")
    p.add_argument("--library", required=True, help="the library archive")
    p.add_argument("--api-library", action="append", default=[])
    p.add_argument("--engine-library", action="append", default=[])
    p.add_argument("--nm", required=True)
    p.add_argument("--ninja", default="")
    return p.parse_args()


def inside(path, folder):
    return path == folder or path.startswith(folder.rstrip("/") + "/")


def objects_of(listing):
    with open(listing, encoding="utf-8") as f:
        return [os.path.normpath(line.strip()) for line in f if line.strip()]


def object_source(obj):
    """The source an object was compiled from, relative to its target's source
    folder ("__" for each step above it), or None for a unity blob."""
    marker = obj.find(".dir" + os.sep)
    rel = obj[marker + len(".dir" + os.sep):] if marker >= 0 else os.path.basename(obj)
    if rel.startswith("Unity" + os.sep):
        return None
    return os.path.splitext(rel)[0]


def unity_sources(obj):
    """The sources a unity blob includes (CMake writes them as #include lines)."""
    blob = os.path.splitext(obj)[0]
    sources = []
    try:
        with open(blob, encoding="utf-8", errors="replace") as f:
            for line in f:
                line = line.strip()
                if line.startswith("#include"):
                    sources.append(line.split('"')[1])
    except OSError:
        return None
    return sources


def read_depfile(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read().replace("\\\n", " ")
    _target, _sep, rest = text.partition(": ")
    return [d for d in rest.split() if d]


def dependencies(objects, args):
    """Header paths per object, from the compiler's depfiles or ninja's log of them."""
    deps = {}
    via_ninja = []
    for obj in objects:
        if os.path.exists(obj + ".d"):
            deps[obj] = read_depfile(obj + ".d")
        else:
            via_ninja.append(obj)
    if via_ninja:
        if not args.ninja:
            sys.exit("%s: no dependency information for %d objects" % (args.name, len(via_ninja)))
        rel = [os.path.relpath(o, args.build_dir) for o in via_ninja]
        out = subprocess.run([args.ninja, "-C", args.build_dir, "-t", "deps"] + rel, check=True,
                             stdout=subprocess.PIPE, universal_newlines=True).stdout
        current = None
        for line in out.splitlines():
            if not line.strip():
                current = None
            elif not line.startswith(" ") and ": #deps" in line:
                current = os.path.normpath(os.path.join(args.build_dir, line.split(": #deps")[0]))
                deps[current] = []
            elif current is not None:
                deps[current].append(line.strip())
        missing = [o for o in via_ninja if os.path.normpath(o) not in deps]
        if missing:
            sys.exit("%s: ninja has no dependency record of %s (build the library and its tests first)"
                     % (args.name, ", ".join(os.path.relpath(o, args.build_dir) for o in missing[:5])))
    return {os.path.normpath(k): v for k, v in deps.items()}


def check_headers(args):
    source = os.path.realpath(args.source_dir)
    build = os.path.realpath(args.build_dir)
    folder = os.path.join(source, args.folder)
    allowed = [folder] + [os.path.join(source, a) for a in args.allow]
    # Build inputs the compiler lists as dependencies (the sanitizer ignore list) are no code.
    build_inputs = os.path.join(source, "cmake")
    objects = []
    skipped = 0
    for listing in args.objects:
        for obj in objects_of(listing):
            src = object_source(obj)
            if src is None:
                # A blob is checked when every source it includes is the library's.
                sources = unity_sources(obj)
                if sources is None or not all(inside(os.path.realpath(s), folder) for s in sources):
                    skipped += 1
                    continue
            elif src.startswith("__" + os.sep):
                continue   # a source from elsewhere the target compiles too
            objects.append(obj)
    missing = [o for o in objects if not os.path.exists(o)]
    if not objects or missing:
        sys.exit("%s: objects not built: %s (build the library and its tests first)"
                 % (args.name, ", ".join(missing[:5]) or "none listed"))
    faults = []
    for obj, headers in sorted(dependencies(objects, args).items()):
        for h in headers:
            path = os.path.realpath(h if os.path.isabs(h) else os.path.join(args.build_dir, h))
            if not inside(path, source) or inside(path, build) or inside(path, build_inputs):
                continue
            if not any(inside(path, a) for a in allowed):
                faults.append("%s reads %s" % (os.path.relpath(obj, args.build_dir), os.path.relpath(path, source)))
    return len(objects), skipped, faults


def nm_symbols(nm, archive):
    """(defined, strongly defined, undefined) external symbols of an archive."""
    out = subprocess.run([nm, "-P", "-g", archive], check=True, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, universal_newlines=True).stdout
    defined, strong, undefined = set(), set(), set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 2 or line.endswith(":"):
            continue
        name, kind = fields[0], fields[1]
        if kind == "U":
            undefined.add(name)
        elif kind in "wv":
            continue
        else:
            defined.add(name)
            if kind not in "WVu":
                strong.add(name)
    return defined, strong, undefined


# The global allocation functions: the engine replaces them for the whole program,
# which every program's code calls through the standard library's declarations.
REPLACEABLE = re.compile(r"^_Z(nw|na|dl|da)")


def check_symbols(args):
    own, _own_strong, wanted = nm_symbols(args.nm, args.library)
    wanted = {sym for sym in wanted - own if not REPLACEABLE.match(sym)}
    provided = set()
    for lib in args.api_library:
        provided |= nm_symbols(args.nm, lib)[0]
    faults = []
    for lib in args.engine_library:
        _d, strong, _u = nm_symbols(args.nm, lib)
        for sym in sorted((wanted & strong) - provided):
            faults.append("%s uses %s, defined by %s" % (os.path.basename(args.library), sym, os.path.basename(lib)))
    return len(wanted), faults


def main():
    args = parse_args()
    checked, skipped, header_faults = check_headers(args)
    wanted, symbol_faults = check_symbols(args)
    for f in header_faults[:50] + symbol_faults[:50]:
        print(f)
    if header_faults or symbol_faults:
        print("%s: %d header and %d symbol faults; %s reaches the engine through %s only"
              % (args.name, len(header_faults), len(symbol_faults), args.folder, ", ".join(args.allow)))
        return 1
    print("%s: %d objects' headers (%d mixed unity blobs skipped) and %d undefined symbols checked"
          % (args.name, checked, skipped, wanted))
    return 0


if __name__ == "__main__":
    sys.exit(main())
