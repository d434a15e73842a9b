#pragma once
// Per-frame rendering figures and the screen-memory estimate of one device.
#include <cstdint>

class GfxDeviceStats
{
public:
    GfxDeviceStats();
    virtual ~GfxDeviceStats() = default;
    GfxDeviceStats(const GfxDeviceStats&) = default;
    GfxDeviceStats& operator=(const GfxDeviceStats&) = default;

    // A negative byte count or sample count keeps the stored value.
    virtual void SetScreenParams(int width, int height, int sampleBytesA, int pixelBytes, int sampleBytesB, int sampleCount);

    void ResetFrame();
    void ResetMemory();
    void BeginTiming();
    void EndTiming();
    void EndRenderThreadTiming();
    static void CopyFrameFigures(GfxDeviceStats& destination, const GfxDeviceStats& source);
    static void CopyMemoryFigures(GfxDeviceStats& destination, const GfxDeviceStats& source);

    // Counters of one draw submission: the first range counts the draw call.
    void AddDrawRange(bool firstRange, int primitives, int vertices, int instances);

    // Group 1: target switches and buffer uploads.
    int32_t renderTargetSwitches = 0;
    int32_t vertexBufferUploads = 0;
    int32_t vertexBufferUploadBytes = 0;
    int32_t indexBufferUploads = 0;
    int32_t indexBufferUploadBytes = 0;
    // Group 2: the frame's counters.
    int32_t drawCalls = 0;
    int32_t batches = 0;
    int32_t triangles = 0;
    int32_t primitives = 0;
    int32_t vertices = 0;
    int32_t dynamicBatches = 0;
    int32_t dynamicBatchedDrawCalls = 0;
    int32_t dynamicBatchedTriangles = 0;
    int32_t dynamicBatchedVertices = 0;
    int32_t moduleCounters[8] = {};   // kept for the rendering modules
    int32_t setPassCalls = 0;
    uint64_t dynamicBatchTicks = 0;
    // Group 3: memory figures.
    int32_t memoryFigure = 0;
    int64_t memoryBytesA = 0;
    int64_t memoryBytesB = 0;
    // Group 4: screen parameters.
    int32_t screenWidth = 64;
    int32_t screenHeight = 64;
    int32_t pixelBytes = 4;
    int32_t sampleBytesA = 4;
    int32_t sampleBytesB = 4;
    int32_t sampleCount = 0;
    int32_t screenBytes = 49152;
    int64_t screenExtra = 0;
    int32_t antiAliasing = 0;
    // Group 5: further pairs reset each frame.
    int64_t framePairs[8] = {};
    // Group 6: timing.
    double frameStart = 0.0;
    float frameTime = 0.0f;
    float renderThreadTime = 0.0f;
    bool timing = false;
};

// Seconds since start-up as the frame timers read it; tests may replace it.
extern double (*g_GfxStatsClock)();
