#pragma once
// Compute on the OpenGL ES device: compute and constant buffers, random-write
// targets, append/consume counters in one shared counter buffer, and the
// memory-barrier bookkeeping that draws and dispatches share.
#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class DataBufferGLES;
class GLStateCacheGLES;

enum BarrierKindGLES : int
{
    kBarrierVertexAttrib = 0,
    kBarrierElementArray,
    kBarrierUniform,
    kBarrierTextureFetch,
    kBarrierImageAccess,
    kBarrierCommand,
    kBarrierPixelBuffer,
    kBarrierTextureUpdate,
    kBarrierBufferUpdate,
    kBarrierFramebuffer,
    kBarrierTransformFeedback,
    kBarrierAtomicCounter,
    kBarrierStorage,
    kBarrierKindCount
};

constexpr uint32_t kBarrierMaskDraw = 0x3C2F;
constexpr uint32_t kBarrierMaskDispatch = 0x382C;
constexpr uint32_t kBarrierMaskIndirectDraw = 0x3C6F;

// Shader writes only record a counter; a barrier is issued once, before the
// first later draw or dispatch that can see the write.
class BarrierTrackerGLES
{
public:
    explicit BarrierTrackerGLES(GLStateCacheGLES& state) : m_State(state) {}

    void Reset();
    uint64_t WriteCounter() const { return m_WriteCounter; }
    // Queue the kind when the resource was written after its last issue.
    void Request(int kind, uint64_t lastWritten);
    // Issue the kind at once when the resource was written after its last issue.
    void Immediate(int kind, uint64_t lastWritten);
    void SetRelevantMask(uint32_t mask) { m_Relevant = mask; }
    // Before a draw or dispatch: the pending kinds the operation can observe.
    void IssuePending();
    uint32_t PendingBits() const { return m_Pending; }
    // Calls to glMemoryBarrier so far, with the bits of the last one.
    int IssuedCount() const { return m_Issued; }
    uint32_t LastIssuedBits() const { return m_LastBits; }

private:
    GLStateCacheGLES& m_State;
    uint64_t m_WriteCounter = 1;
    uint64_t m_LastIssue[kBarrierKindCount] = {};
    uint32_t m_Pending = 0;
    uint32_t m_Relevant = kBarrierMaskDraw;
    int m_Issued = 0;
    uint32_t m_LastBits = 0;
};

struct ComputeBufferGLES
{
    DataBufferGLES* data = nullptr;
    uint64_t count = 0, stride = 0;
    uint32_t flags = 0;
    uint64_t lastWritten = 0;
    DataBufferGLES* counter = nullptr;
    int32_t counterBinding = -1;
    int32_t counterOffset = 0;
    int32_t counterSlot = -1;
    uint64_t lastAtomicUse = 0;
};

struct ComputeProgramGLES
{
    uint32_t program = 0;
};

struct ComputeStateGLES
{
    explicit ComputeStateGLES(GLStateCacheGLES& state) : barriers(state) {}

    BarrierTrackerGLES barriers;
    std::map<int, ComputeBufferGLES> buffers;
    std::map<int, DataBufferGLES*> constantBuffers;
    // Random-write slots: a texture id or a compute buffer id.
    TextureID randomWriteTextures[8] = {};
    int randomWriteBuffers[8] = {};
    int highestRandomWrite = -1;
    DataBufferGLES* counterBuffer = nullptr;   // 256 four-byte slots
    int counterOwners[256] = {};
    // Sampler objects of the four sampler kinds (point or bilinear, clamp or repeat), made on first use,
    // and the kind bound on each texture unit (4: none, the texture's own parameters).
    uint32_t samplers[4] = {};
    uint8_t unitSamplerKind[32] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
};
