#!/bin/sh
# The JSON node tree and its binary form through the real player: Game.JsonTreeSample
# (Assets/Scenes/JsonTreeSample.scene.json) reads Assets/Resources/Texts/JsonTreeSample.json
# into a tree, writes the tree's binary form to a file of the persistent data folder,
# reads it back and logs it as Base64. Python decodes the file and the Base64 text with
# its own reading of the tagged little-endian form and compares both with its own
# parse of the resource: every member in order, the tag each value must take (12 an
# integer, 1.5 a 32-bit float, 3.14159265358979 a 64-bit float, true a boolean, "007"
# text), and nothing after the tree.
#   player_json_tree_test.sh PLAYER WORKDIR DATABUILD ASSETS
set -u
player=$1 work=$2 databuild=$3 assets=$4
. "$(dirname "$0")/player_common.sh"
need_data_builder
command -v python3 > /dev/null 2>&1 || { echo "python3 is needed for the decoder"; exit 77; }
fresh_home
. "$(dirname "$0")/scene_bundle.sh"
build_scene_bundle Assets/Scenes/JsonTreeSample.scene
# Nothing here reads a frame: the player runs without drawing.
timeout 100 "$player" -batchmode -bundle "$work/bundle" -frames 10 > "$work/out" 2>&1
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
python3 - "$work/out" "$assets/Resources/Texts/JsonTreeSample.json" <<'PY' || exit 1
import base64, json, re, struct, sys
out = open(sys.argv[1], encoding="utf-8", errors="replace").read()
doc = json.load(open(sys.argv[2], encoding="utf-8"), object_pairs_hook=lambda pairs: pairs)
m = re.search(r"JsonTreeSample: (\d+) members, (\d+) nodes, written to (\S+)", out)
if not m:
    sys.exit("the sample did not report its tree")
members, nodes, path = int(m.group(1)), int(m.group(2)), m.group(3)
if "JsonTreeSample: read back the same: " not in out:
    sys.exit("the file did not read back as the same tree")
b = re.search(r"JsonTreeSample: base64 (\S+)", out)
if not b:
    sys.exit("no Base64 line")
from_text = base64.b64decode(b.group(1), validate=True)
from_file = open(path, "rb").read()
if from_text != from_file:
    sys.exit("the Base64 text and the file differ (%d and %d bytes)" % (len(from_text), len(from_file)))

class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0
    def take(self, fmt):
        (v,) = struct.unpack_from("<" + fmt, self.data, self.at)
        self.at += struct.calcsize("<" + fmt)
        return v
    def string(self):
        n, shift = 0, 0
        while True:
            byte = self.take("B")
            n |= (byte & 0x7F) << shift
            shift += 7
            if not byte & 0x80:
                break
        s = self.data[self.at:self.at + n].decode("utf-8")
        self.at += n
        return s
    def node(self):
        tag = self.take("B")
        if tag == 1:
            return ("array", [self.node() for _ in range(self.take("i"))])
        if tag == 2:
            return ("object", [(self.string(), self.node()) for _ in range(self.take("i"))])
        return {3: lambda: ("text", self.string()), 4: lambda: ("int", self.take("i")), 5: lambda: ("double", self.take("d")),
                6: lambda: ("bool", self.take("B") != 0), 7: lambda: ("float", self.take("f"))}[tag]()

def expected(value):
    # The tag the tree must choose for each JSON value of the resource.
    if isinstance(value, list) and (not value or isinstance(value[0], tuple)):
        return ("object", [(k, expected(v)) for k, v in value])
    if isinstance(value, list):
        return ("array", [expected(v) for v in value])
    if isinstance(value, bool):
        return ("bool", value)
    if isinstance(value, int):
        return ("int", value)
    if isinstance(value, float):
        return ("float", value) if float(struct.unpack("<f", struct.pack("<f", value))[0]) == value or len(repr(value)) <= 8 else ("double", value)
    return ("text", value)

def same(a, b):
    if a[0] != b[0]:
        return False
    if a[0] in ("object",):
        return len(a[1]) == len(b[1]) and all(ka == kb and same(va, vb) for (ka, va), (kb, vb) in zip(a[1], b[1]))
    if a[0] == "array":
        return len(a[1]) == len(b[1]) and all(same(x, y) for x, y in zip(a[1], b[1]))
    if a[0] == "float":
        return abs(a[1] - b[1]) <= 1e-6 * max(1.0, abs(b[1]))
    return a[1] == b[1]

r = Reader(from_file)
tree = r.node()
if r.at != len(from_file):
    sys.exit("%d bytes after the tree" % (len(from_file) - r.at))
want = expected(doc)
if not same(tree, want):
    sys.exit("the binary form holds %r,\nexpected %r" % (tree, want))
def count(n):
    return 1 + sum(count(v) for _, v in n[1]) if n[0] == "object" else 1 + sum(count(v) for v in n[1]) if n[0] == "array" else 1
if members != len(doc) or nodes != count(want) - 1:
    sys.exit("the sample reported %d members and %d nodes, expected %d and %d" % (members, nodes, len(doc), count(want) - 1))
print("the binary form of %d bytes holds the resource's %d nodes" % (len(from_file), nodes))
PY
exit 0
