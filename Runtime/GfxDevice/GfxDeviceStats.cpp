/*
 * Keeps a device's per-frame counters, its timers and an estimate of screen memory. Draws add to
 * the counters through AddDrawRange, and a Begin/End pair adds elapsed seconds to one of two
 * running times. Two copy functions move separate groups of figures between objects, and neither
 * touches the screen parameters. Nothing here locks, so callers must keep threads from using one
 * object at the same time.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace
{
    double SteadySeconds()
    {
        // Zero is the first call of this clock; the timers use only differences between readings.
        static const auto start = std::chrono::steady_clock::now();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}

double (*g_GfxStatsClock)() = &SteadySeconds;

GfxDeviceStats::GfxDeviceStats() = default;

void GfxDeviceStats::SetScreenParams(int width, int height, int newSampleBytesA, int newPixelBytes, int newSampleBytesB, int newSampleCount)
{
    screenWidth = width;
    screenHeight = height;
    if (newSampleBytesA >= 0)
        sampleBytesA = newSampleBytesA;
    if (newPixelBytes >= 0)
        pixelBytes = newPixelBytes;
    if (newSampleBytesB >= 0)
        sampleBytesB = newSampleBytesB;
    if (newSampleCount >= 0)
        sampleCount = newSampleCount;
    // A sample count of 0 counts as one. The defaults give 4 + 1 * (4 + 4) = 12 bytes per pixel,
    // and 64 * 64 * 12 = 49152, the initial screenBytes; four samples would give 36 per pixel.
    const int64_t perPixel = pixelBytes + static_cast<int64_t>(std::max(sampleCount, 1)) * (sampleBytesA + sampleBytesB);
    screenBytes = static_cast<int32_t>(static_cast<int64_t>(height) * width * perPixel);
}

// Leaves memoryFigure, both running times and the screen parameters as they are.
void GfxDeviceStats::ResetFrame()
{
    renderTargetSwitches = vertexBufferUploads = vertexBufferUploadBytes = indexBufferUploads = indexBufferUploadBytes = 0;
    drawCalls = batches = triangles = primitives = vertices = 0;
    dynamicBatches = dynamicBatchedDrawCalls = dynamicBatchedTriangles = dynamicBatchedVertices = 0;
    std::memset(moduleCounters, 0, sizeof(moduleCounters));
    setPassCalls = 0;
    dynamicBatchTicks = 0;
    memoryBytesA = memoryBytesB = 0;
    std::memset(framePairs, 0, sizeof(framePairs));
}

void GfxDeviceStats::ResetMemory()
{
    memoryFigure = 0;
    memoryBytesA = memoryBytesB = 0;
    // frameTime is cleared here and not in ResetFrame, as it travels with the memory figures in
    // CopyMemoryFigures; until then the timed spans add up.
    frameTime = 0.0f;
}

// Both End functions measure from this one frameStart, so spans cannot nest: a second Begin
// restarts the measurement. Neither End checks the timing flag, so each needs its own Begin.
void GfxDeviceStats::BeginTiming()
{
    timing = true;
    frameStart = g_GfxStatsClock();
}

void GfxDeviceStats::EndTiming()
{
    timing = false;
    frameTime += static_cast<float>(g_GfxStatsClock() - frameStart);
}

void GfxDeviceStats::EndRenderThreadTiming()
{
    timing = false;
    renderThreadTime += static_cast<float>(g_GfxStatsClock() - frameStart);
}

// Overwrites the destination instead of adding to it. The memory figures, frameTime and a running
// measurement's start are left alone.
void GfxDeviceStats::CopyFrameFigures(GfxDeviceStats& d, const GfxDeviceStats& s)
{
    d.renderTargetSwitches = s.renderTargetSwitches;
    d.vertexBufferUploads = s.vertexBufferUploads;
    d.vertexBufferUploadBytes = s.vertexBufferUploadBytes;
    d.indexBufferUploads = s.indexBufferUploads;
    d.indexBufferUploadBytes = s.indexBufferUploadBytes;
    d.drawCalls = s.drawCalls;
    d.batches = s.batches;
    d.triangles = s.triangles;
    d.primitives = s.primitives;
    d.vertices = s.vertices;
    d.dynamicBatches = s.dynamicBatches;
    d.dynamicBatchedDrawCalls = s.dynamicBatchedDrawCalls;
    d.dynamicBatchedTriangles = s.dynamicBatchedTriangles;
    d.dynamicBatchedVertices = s.dynamicBatchedVertices;
    std::memcpy(d.moduleCounters, s.moduleCounters, sizeof(d.moduleCounters));
    d.setPassCalls = s.setPassCalls;
    d.dynamicBatchTicks = s.dynamicBatchTicks;
    std::memcpy(d.framePairs, s.framePairs, sizeof(d.framePairs));
    d.renderThreadTime = s.renderThreadTime;
}

void GfxDeviceStats::CopyMemoryFigures(GfxDeviceStats& d, const GfxDeviceStats& s)
{
    d.memoryFigure = s.memoryFigure;
    d.memoryBytesA = s.memoryBytesA;
    d.memoryBytesB = s.memoryBytesB;
    d.frameTime = s.frameTime;
}

// A draw of three ranges adds one draw call and three batches. Instances multiply the rest, with 0
// counting as 1: 100 primitives at 4 instances add 400 to both triangles and primitives.
void GfxDeviceStats::AddDrawRange(bool firstRange, int prims, int verts, int instances)
{
    const int n = std::max(instances, 1);
    if (firstRange)
        ++drawCalls;
    ++batches;
    triangles += prims * n;
    primitives += prims * n;
    vertices += verts * n;
}
