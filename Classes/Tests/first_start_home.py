#!/usr/bin/env python3
"""The home a first start of the player writes, for sharing it between cases (sample_home.sh).

  first_start_home.py same HOME_A HOME_B KEYFILE   exits 1, naming what differs, unless two first
                                                   starts' homes are alike where the game reads them
  first_start_home.py refresh HOME                 sets the times a next start reads back to now

A first start leaves the same files whatever its seed, home path or bundle link, but for times: the
stored configuration's SavedAt (written, never read back), the native clock's last connection and
uptime and the analytics session's background time (read back by the next start: a session paused
over half an hour is a new one, an uptime below the stored one a reboot), the session's elapsed
milliseconds and its id (drawn from the system, not the game's seed). A shared home gets the read-back
times of a start made a moment before its copy; the rest it keeps as the shared start wrote them.
"""
import fnmatch
import glob
import json
import os
import re
import subprocess
import sys
import time

# Read back by the next start; set at each copy.
REFRESHED = ("loamwick.LastConnection", "loamwick.Total", "orvan.player_session_background_time")
# Differ from start to start and no check can read them as exact values.
PER_START = REFRESHED + ("orvan.player_session_elapsed_time", "orvan.player_sessionid")
CONFIG = "Documents/GameConfig.json"
PREFERENCES = "Library/Preferences/*.json"


def files(home):
    return sorted(os.path.relpath(os.path.join(d, f), home) for d, _, fs in os.walk(home) for f in fs)


def config_text(path, keyfile):
    key, iv = open(keyfile).read().split()[:2]
    plain = subprocess.run(["openssl", "enc", "-d", "-aes-128-cbc", "-K", key, "-iv", iv, "-in", path],
                           capture_output=True, check=True).stdout
    return re.sub(rb'"SavedAt":-?\d+', b'"SavedAt":0', plain)


def preferences(path):
    return {k: v for k, v in json.load(open(path)).items() if k not in PER_START}


def same(a, b, keyfile):
    differs = []
    if files(a) != files(b):
        differs.append("the files: %s and %s" % (files(a), files(b)))
    for name in set(files(a)) & set(files(b)):
        pa, pb = os.path.join(a, name), os.path.join(b, name)
        if name == CONFIG:
            alike = config_text(pa, keyfile) == config_text(pb, keyfile)
        elif fnmatch.fnmatch(name, PREFERENCES):
            alike = preferences(pa) == preferences(pb)
        else:
            alike = open(pa, "rb").read() == open(pb, "rb").read()
        if not alike:
            differs.append(name)
    for d in differs:
        print("a first start's home differs from another's: %s" % d)
    return not differs


def refresh(home):
    now = time.time()
    uptime = int(float(open("/proc/uptime").read().split()[0]))
    values = {"loamwick.LastConnection": int(now), "loamwick.Total": uptime,
              "orvan.player_session_background_time": str(int(now * 1000))}
    for path in glob.glob(os.path.join(home, PREFERENCES)):
        prefs = json.load(open(path))
        for k, v in values.items():
            if k in prefs:
                prefs[k]["v"] = v
        with open(path, "w") as f:
            json.dump(prefs, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    if sys.argv[1:2] == ["same"] and len(sys.argv) == 5:
        sys.exit(0 if same(*sys.argv[2:]) else 1)
    if sys.argv[1:2] == ["refresh"] and len(sys.argv) == 3:
        refresh(sys.argv[2])
        sys.exit(0)
    sys.exit(__doc__)
