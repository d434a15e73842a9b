#pragma once
// The GL-side state cache: bindings and enables the back end has set, so a
// call that would set the value already in force never reaches the driver.
// ResetState puts GL and the cache into one known state; between resets the
// cache is trusted, so every state change of the back end goes through here.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GLInterfaceGLES;

constexpr uint32_t kGLNameInvalid = 0xFFFFFFFFu;

enum GLCapabilityIndex : int
{
    kGLCapBlend = 0,
    kGLCapCullFace = 2,
    kGLCapDepthTest = 6,
    kGLCapDither = 7,
    kGLCapFramebufferSRGB = 8,
    kGLCapMultisample = 10,
    kGLCapPolygonOffsetFill = 11,
    kGLCapPolygonOffsetLine = 12,
    kGLCapAlphaToCoverage = 18,
    kGLCapScissorTest = 23,
    kGLCapStencilTest = 24,
    kGLCapSeamlessCube = 25,
};

class GLStateCacheGLES
{
public:
    enum { kUnitCount = 32, kAttributeCount = 11, kUniformSlots = 64, kFeedbackSlots = 4, kStorageSlots = 24, kCounterSlots = 8 };

    explicit GLStateCacheGLES(GLInterfaceGLES& gl) : m_GL(gl) {}

    GLInterfaceGLES& GL() const { return m_GL; }
    bool CachingEnabled() const { return m_Caching; }

    void ResetState(uint32_t defaultFramebuffer);

    void UseProgram(uint32_t program, bool hasTessellation = false);
    uint32_t CurrentProgram() const { return m_Program; }
    void DeleteProgram(uint32_t& program);

    void Enable(int capability);
    void Disable(int capability);
    bool IsEnabled(int capability) const { return (m_Enabled >> capability) & 1; }

    // target 0 draw, 1 read; GL_FRAMEBUFFER (no separate targets) sets both.
    void BindFramebuffer(int target, uint32_t name);
    uint32_t GetFramebufferBinding(int target) const { return m_Framebuffer[target]; }
    void DeleteFramebuffer(uint32_t& name, uint32_t fallback);
    // Forget the framebuffer bindings (someone else bound one).
    void InvalidateFramebuffers() { m_Framebuffer[0] = m_Framebuffer[1] = kGLNameInvalid; }

    // Engine buffer targets of the translation tables (0 element array, 1 array, 2 copy write ...).
    void BindBuffer(uint32_t name, int target);
    void UnbindBuffer(int target);
    void BindElementBuffer(uint32_t name);
    void BindUniformBufferBase(int slot, uint32_t name);
    void BindTransformFeedbackBufferBase(int slot, uint32_t name);
    void BindShaderStorageBufferBase(int slot, uint32_t name);
    void DeleteBuffer(uint32_t& name);
    // The target buffer data is uploaded on (copy write at ES 3, array at ES 2).
    int UpdateTarget() const { return m_UpdateTarget; }

    void BindVertexArray(uint32_t name);
    // The vertex array bound after a reset: vertex arrays belong to one context, so each context has its own.
    uint32_t DefaultVertexArray() const { return m_DefaultVertexArray; }
    void SetDefaultVertexArray(uint32_t name) { m_DefaultVertexArray = name; }
    // kind 0 float, 1 normalised, 2 integer; component type index of the translation tables.
    void SetVertexAttribute(int attribute, uint32_t buffer, int kind, int componentCount, int componentType, int stride, uint64_t offset);
    void DisableVertexAttribute(int attribute);
    uint32_t EnabledAttributeMask() const { return m_AttributeMask; }

    void SetCullMode(int mode);   // 0 off, 1 front, 2 back
    void SetStencilState(const void* identity, const GfxStencilState& state, int reference);
    void SetWireframe(bool on);

    void ActiveTexture(int unit);
    void BindTexture(uint32_t name, int dimension);
    void BindTextureToUnit(int unit, uint32_t name, int dimension);
    void BindSampler(int unit, uint32_t name);
    uint32_t BoundTexture(int unit) const { return m_Units[unit].texture; }
    int BoundDimension(int unit) const { return static_cast<int>(m_Units[unit].dimension); }
    int ActiveUnit() const { return static_cast<int>(m_ActiveUnit); }
    void DeleteTexture(uint32_t& name);

    void DrawArrays(GfxPrimitiveType topology, int first, int count, int instances);
    // 16-bit indices; byte offset into the bound element buffer.
    void DrawElements(GfxPrimitiveType topology, uintptr_t byteOffset, int count, int baseVertex, int instances);
    void DrawTransformFeedback(GfxPrimitiveType topology, int count);
    // GL clear mask (colour 0x4000, depth 0x100, stencil 0x400).
    void Clear(uint32_t mask, const float color[4], bool alphaOnly, int stencil, float depth);
    void SetDrawBuffers(int count, const uint32_t* attachments);

private:
    struct Attribute
    {
        uint64_t offset = 0;
        int32_t stride = 0;
        uint32_t buffer = 0;
        uint8_t description = 0;
        bool operator==(const Attribute&) const = default;
    };
    struct Unit
    {
        uint32_t texture = 0;
        uint32_t dimension = kTexDim2D;
        uint32_t sampler = 0;
    };

    GLInterfaceGLES& m_GL;
    uint32_t m_Program = 0;
    bool m_ProgramTessellation = false;
    uint32_t m_Framebuffer[2] = {kGLNameInvalid, kGLNameInvalid};
    uint32_t m_Buffers[10];
    uint32_t m_UniformSlots[kUniformSlots];
    uint32_t m_FeedbackSlots[kFeedbackSlots];
    uint32_t m_StorageSlots[kStorageSlots];
    uint32_t m_CounterSlots[kCounterSlots];
    uint32_t m_VertexArray = 0;
    Attribute m_Attributes[kAttributeCount];
    uint32_t m_DefaultVertexArray = 0;
    uint32_t m_AttributeMask = 0;
    uint32_t m_CullMode = kGLNameInvalid;
    const void* m_StencilIdentity = nullptr;
    uint32_t m_StencilReference = kGLNameInvalid;
    uint64_t m_Enabled = 0;
    bool m_Wireframe = false;
    uint32_t m_ActiveUnit = kGLNameInvalid;
    Unit m_Units[kUnitCount];
    bool m_Caching = false;
    int m_UpdateTarget = 1;
};
