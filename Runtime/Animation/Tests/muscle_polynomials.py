#!/usr/bin/env python3
"""The muscle-space polynomials transcribed in single precision, apart from the engine.

Every operation is rounded to float32 (a double result of two float32 operands rounds
to the correctly rounded float32 one). Prints "sin|cos <input bits> <result bits>" and
"atan2 <y bits> <x bits> <result bits>", one line a case, as hexadecimal words.
"""
import math
import struct


def f(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def nearest(x):
    c = f(math.copysign(8388608.0, x))
    return f(f(x + c) - c)


def wave(y):
    y2 = f(y * y)
    y4 = f(y2 * y2)
    inner = f(f(f(6.2831855) + f(y2 * f(-41.283184))) + f(y4 * f(76.03546)))
    return f(y * inner)


def sin_poly(h):
    u = f(h * f(0.15915494))
    v = f(u - 0.25)
    return wave(f(0.25 - abs(f(v - nearest(v)))))


def cos_poly(h):
    u = f(h * f(0.15915494))
    return wave(f(0.25 - abs(f(u - nearest(u)))))


def atan2_poly(y, x):
    ay, ax = abs(y), abs(x)
    big = max(ay, ax, f(1.1754944e-38))
    a = f(min(ay, ax) / big)
    p = f(a * f(f(f(a * a) * f(-0.18951416)) + f(0.97056276)))
    if ay > ax:
        p = f(f(1.5707964) - p)
    if x < 0:
        p = f(f(3.1415927) - p)
    return math.copysign(p, y)


def main():
    for i in range(-400, 401):
        h = f(i * 0.0390625 + 0.001)
        print("sin %08x %08x" % (bits(h), bits(sin_poly(h))))
        print("cos %08x %08x" % (bits(h), bits(cos_poly(h))))
    for i in range(-20, 21):
        for j in range(-20, 21):
            y, x = f(i * 0.37), f(j * 0.29 + 0.01)
            print("atan2 %08x %08x %08x" % (bits(y), bits(x), bits(atan2_poly(y, x))))


if __name__ == "__main__":
    main()
