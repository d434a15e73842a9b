#!/usr/bin/env python3
"""What an avatar built from a prefab must hold, computed apart from the builder.

Usage: avatar_expectation.py PREFAB.json AVATAR.json
Prints one line per avatar node: "node <index> <parent> <id> <t x y z> <q x y z w> <s x y z>",
then "human <index> <avatar index>" per human skeleton node, then
"reverse <avatar index> <human index>" per avatar node and "bone <bone> <human index>".
Ids are zlib CRC-32 of the transform paths below the prefab's root.
"""
import json
import math
import sys
import zlib

BONES = ["Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot", "Spine",
         "Chest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",
         "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes", "LeftEye", "RightEye", "Jaw"]


def transform_of(desc):
    t, q, s = [0.0, 0.0, 0.0], [0.0, 0.0, 0.0, 1.0], [1.0, 1.0, 1.0]
    for c in desc.get("components", []):
        if c.get("class") == "Transform":
            t = list(c.get("m_LocalPosition", t))
            q = list(c.get("m_LocalRotation", q))
            s = list(c.get("m_LocalScale", s))
    n = math.sqrt(sum(v * v for v in q))
    return t, [v / n for v in q], s


def walk(desc, path, parent, out):
    index = len(out)
    out.append((path, parent, transform_of(desc)))
    for child in desc.get("children", []):
        name = child["m_Name"]
        walk(child, name if not path else path + "/" + name, index, out)


def main():
    prefab = json.load(open(sys.argv[1]))
    avatar = json.load(open(sys.argv[2]))
    nodes = []
    walk(prefab, "", -1, nodes)
    paths = [p for p, _, _ in nodes]
    for i, (path, parent, (t, q, s)) in enumerate(nodes):
        nums = " ".join("%.9g" % v for v in t + q + s)
        print("node %d %d %d %s" % (i, parent, zlib.crc32(path.encode()), nums))
    human = avatar.get("human")
    if not human:
        return
    mapped = {b: paths.index(v["path"]) for b, v in human.items()}
    keep = {0}
    for n in mapped.values():
        while n >= 0:
            keep.add(n)
            n = nodes[n][1]
    order = sorted(keep)
    for h, a in enumerate(order):
        print("human %d %d" % (h, a))
    for a in range(len(nodes)):
        print("reverse %d %d" % (a, order.index(a) if a in keep else -1))
    for b, name in enumerate(BONES):
        print("bone %d %d" % (b, order.index(mapped[name]) if name in mapped else -1))


if __name__ == "__main__":
    main()
