#!/usr/bin/env python3
"""Independent reader of serialized files (format versions 12 to 17).

Prints one JSON document: header, engine version, platform, types (with their
type-tree nodes as (depth, type, name, size, flags)), objects and externals.
Written from the byte layout alone, to cross-check the engine's writer and reader.
"""
import json
import struct
import sys

COMMON = (
    "AABB AnimationClip AnimationCurve AnimationState Array Base BitField bitset bool char "
    "ColorRGBA Component data deque double dynamic_array FastPropertyName first float Font "
    "GameObject |Generic Mono| GradientNEW GUID GUIStyle int list |long long| map Matrix4x4f MdFour "
    "MonoBehaviour MonoScript m_ByteSize m_Curve m_EditorClassIdentifier m_EditorHideFlags m_Enabled "
    "m_ExtensionPtr m_GameObject m_Index m_IsArray m_IsStatic m_MetaFlag m_Name m_ObjectHideFlags "
    "m_PrefabInternal m_PrefabParentObject m_Script m_StaticEditorFlags m_Type m_Version Object pair "
    "PPtr<Component> PPtr<GameObject> PPtr<Material> PPtr<MonoBehaviour> PPtr<MonoScript> PPtr<Object> "
    "PPtr<Prefab> PPtr<Sprite> PPtr<TextAsset> PPtr<Texture> PPtr<Texture2D> PPtr<Transform> Prefab "
    "Quaternionf Rectf RectInt RectOffset second set short size SInt16 SInt32 SInt64 SInt8 staticvector "
    "string TextAsset TextMesh Texture Texture2D Transform TypelessData UInt16 UInt32 UInt64 UInt8 "
    "|unsigned int| |unsigned long long| |unsigned short| vector Vector2f Vector3f Vector4f "
    "m_ScriptingClassIdentifier"
)


def common_table():
    names, word, quoted = [], "", False
    for ch in COMMON + " ":
        if ch == "|":
            quoted = not quoted
        elif ch == " " and not quoted:
            if word:
                names.append(word)
            word = ""
        else:
            word += ch
    table, offset = {}, 0
    for n in names:
        table[offset] = n
        offset += len(n) + 1
    assert len(names) == 99 and offset == 1042, (len(names), offset)
    return table


COMMON_BY_OFFSET = common_table()


class Reader:
    def __init__(self, data, big):
        self.d, self.p, self.e = data, 0, ">" if big else "<"

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.p + size > len(self.d):
            raise ValueError("metadata ends inside a field")
        v = struct.unpack_from(self.e + fmt, self.d, self.p)
        self.p += size
        return v if len(v) > 1 else v[0]

    def text(self):
        end = self.d.find(b"\0", self.p)
        if end < 0:
            end = len(self.d)
        s = self.d[self.p:end].decode("utf-8", "replace")
        self.p = min(end + 1, len(self.d))
        return s

    def align4(self):
        self.p = (self.p + 3) & ~3


def name(ref, strings):
    if ref & 0x80000000:
        return COMMON_BY_OFFSET[ref & 0x7FFFFFFF]
    end = strings.index(b"\0", ref)
    return strings[ref:end].decode()


def read_tree(r):
    count, size = r.take("I"), r.take("I")
    raw = [r.take("hBBIIiiI") for _ in range(count)]
    strings = r.d[r.p:r.p + size]
    r.p += size
    return [
        {"depth": depth, "type": name(t, strings), "name": name(n, strings), "size": size_,
         "index": index, "flags": flags, "version": version, "array": arr}
        for (version, depth, arr, t, n, size_, index, flags) in raw
    ]


def parse(data):
    md_size, file_size, version, data_offset = struct.unpack_from(">IIII", data, 0)
    big = data[16] == 1
    if not 12 <= version <= 17:
        raise ValueError("format version %d is not read here" % version)
    if file_size > len(data) or 20 + md_size > file_size:
        raise ValueError("sizes pass the end of the file")
    r = Reader(data[20:20 + md_size], big)
    out = {"metadataSize": md_size, "fileSize": file_size, "version": version, "dataOffset": data_offset,
           "bigEndian": big, "engineVersion": r.text(), "platform": r.take("i")}
    trees = r.take("B") != 0
    out["typeTrees"] = trees
    types = []
    for i in range(r.take("i")):
        t = {"classID": r.take("i")}
        if version >= 17:
            t["flag"], t["scriptIndex"] = r.take("B"), r.take("h")
            script = t["classID"] == 114
        else:
            script = t["classID"] < 0
        if script:
            t["scriptID"] = list(r.take("4I"))
        t["hash"] = list(r.take("4I"))
        if trees:
            t["tree"] = read_tree(r)
        types.append(t)
    out["types"] = types
    objects = []
    for i in range(r.take("i")):
        if version >= 14:
            r.align4()
            lid = r.take("q")
        else:
            lid = r.take("i")
        start, size, key = r.take("I"), r.take("I"), r.take("i")
        o = {"localID": lid, "start": start + data_offset, "size": size, "typeKey": key}
        if version >= 17:
            o["classID"] = types[key]["classID"]
        else:
            o["classID"], _ = r.take("h"), r.take("h")
            if version in (15, 16):
                r.take("B")
        if o["start"] + size > file_size:
            raise ValueError("object %d passes the end of the file" % lid)
        objects.append(o)
    out["objects"] = objects
    scripts = []
    for i in range(r.take("i")):
        fi = r.take("i")
        if version >= 14:
            r.align4()
            lid = r.take("q")
        else:
            lid = r.take("i")
        scripts.append([fi, lid])
    out["scriptTypes"] = scripts
    externals = []
    for i in range(r.take("i")):
        r.text()
        guid = list(r.take("4I"))
        typ = r.take("i")
        externals.append({"path": r.text(), "type": typ, "guid": guid})
    out["externals"] = externals
    return out


def summary(info):
    """One line per fact, the form the engine's tests print too."""
    lines = ["header %d %d %d %d %d" % (info["metadataSize"], info["fileSize"], info["version"],
                                        info["dataOffset"], 1 if info["bigEndian"] else 0),
             "engine %s platform %d trees %d" % (info["engineVersion"], info["platform"], 1 if info["typeTrees"] else 0)]
    for i, t in enumerate(info["types"]):
        tree = t.get("tree", [])
        lines.append("type %d %d nodes %d" % (i, t["classID"], len(tree)))
        for n in tree:
            lines.append("node %d %s %s %d %d" % (n["depth"], n["type"], n["name"], n["size"], n["flags"]))
    for o in info["objects"]:
        lines.append("object %d %d %d %d" % (o["localID"], o["start"], o["size"], o["classID"]))
    for e in info["externals"]:
        lines.append("external %s %d" % (e["path"], e["type"]))
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    with open(sys.argv[-1], "rb") as f:
        info = parse(f.read())
    if "--summary" in sys.argv:
        sys.stdout.write(summary(info))
    else:
        print(json.dumps(info, sort_keys=True))
