#!/usr/bin/env python3
"""Packed rotation-curve layout, written from the stored format's description
(not from the engine's code); prints the figures the clip compression tests expect."""
import math
import struct


def f32(v):
    return struct.unpack('<f', struct.pack('<f', v))[0]


def pack_times(times):
    m = min(0.0, min(times))
    ints = [int(f32(f32(t - m) * f32(100.0))) for t in times]
    diffs = [b - a for a, b in zip([0] + ints[:-1], ints)]
    bits = max(diffs).bit_length()
    return diffs, bits, (len(times) * bits + 7) // 8


def unpack_times(diffs):
    out, acc = [], 0
    for d in diffs:
        acc += d
        out.append(acc * 0.01)
    return out


def pack_quat(q):
    largest = max(range(4), key=lambda i: (abs(q[i]), -i))
    word = largest | (4 if q[largest] < 0 else 0)
    shift, fields = 3, []
    for i in range(4):
        if i == largest:
            continue
        b = 9 if i == (largest + 1) % 4 else 10
        v = int(min(max((q[i] + 1) / 2, 0.0), 1.0) * ((1 << b) - 1))
        fields.append(v)
        word |= v << shift
        shift += b
    return word, largest, fields


def unpack_quat(word):
    largest = word & 3
    c, shift, s = [0.0] * 4, 3, 0.0
    for i in range(4):
        if i == largest:
            continue
        b = 9 if i == (largest + 1) % 4 else 10
        q = (word >> shift) & ((1 << b) - 1)
        shift += b
        c[i] = q / (((1 << b) - 1) / 2) - 1
        s += c[i] * c[i]
    c[largest] = math.sqrt(max(0.0, 1 - s)) * (-1 if word & 4 else 1)
    return c


if __name__ == '__main__':
    for times in ([0, 0.5, 1.004], [-0.5, 0.25, 1.0], [0.75]):
        diffs, bits, nbytes = pack_times(times)
        print('times', times, 'diffs', diffs, 'bits', bits, 'bytes', nbytes, 'read', unpack_times(diffs))
    for q in ((0, 0, 0, 1), (0, 0, 0, -1), (0.5, -0.5, 0.5, 0.5), (0, 0.70710678, 0, 0.70710678)):
        word, largest, fields = pack_quat(q)
        print('quat', q, 'word 0x%08x' % word, 'largest', largest, 'fields', fields, 'read', ['%.7f' % v for v in unpack_quat(word)])
