# The audio sample's mix model: the kit's tones, its fast decibel gain and its group fader
# ramp, in float32 as the engine computes them.
import numpy as np

f32 = np.float32


def tone(f, n):
    # A sine of f Hz at the sample indices n, as the synthesised 16-bit clip holds it.
    s = np.sin(2 * np.pi * f * n / 48000).astype(np.float32)
    return np.round(s * np.float32(32767)).astype(np.float64) / 32768


def db_to_gain(v):
    # The mixer's fast power of two, in float32 as the engine computes it.
    v = f32(v)
    if not v > f32(-80):
        return f32(0)
    y = max(f32(3.3229959) * (v * f32(0.05)), f32(-127))
    i = np.floor(y)
    f = f32(y - i)
    return f32((f32(1) + f32(0.6822701) * f) + f32(0.31772992) * f * f) * f32(np.ldexp(f32(1), int(i)))

def fader(frames, at, target, block=800):
    # A group fader at 1 until frame `at`, ramping to the target over the kit's block from there.
    g = np.ones(frames, dtype=np.float64)
    step = f32((f32(target) - f32(1)) / f32(block))
    ramp, x = [], f32(1)
    for k in range(block):
        ramp.append(x)
        x = f32(x + step)
    g[at:at + block] = ramp
    g[at + block:] = target
    return g

def ramp_block(measured, at, model):
    # The kit mixes a frame's audio in blocks of at most 1024 frames: the length whose ramp fits.
    window = slice(at - 10, at + 1100)
    errors = [(np.abs(measured[window] - model(L)[window]).max(), L) for L in range(800, 1025)]
    return min(errors)[1]
