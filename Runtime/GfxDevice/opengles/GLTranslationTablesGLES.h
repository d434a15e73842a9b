#pragma once
// Engine enumerations to GL enums: fixed tables, and the per-device record
// filled once from the capabilities and the context level. An index without
// a GL equivalent gives kGLInvalidEnum, so GL reports an invalid enum instead
// of acting on a wrong one.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct GfxDeviceCaps;

constexpr uint32_t kGLInvalidEnum = 0xBEEFBEEFu;

enum FormatFlagsGLES : uint32_t
{
    kFormatCompressed = 0x01,
    kFormatMipsStopAt4 = 0x02,
    kFormatImmutableStorage = 0x04,
    kFormatDepth = 0x08,
    kFormatStencil = 0x10,
    kFormatFloat32 = 0x20,
    kFormatFloat16 = 0x40,
    kFormatInteger = 0x80,
};

struct FormatDescGLES
{
    uint32_t internalFormat = 0;
    uint32_t externalFormat = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    uint32_t swizzle = 0;
    uint32_t bytes = 0;

    bool IsDepthStencil() const { return (flags & kFormatDepth) && (flags & kFormatStencil); }
    bool IsFloat() const { return (flags & (kFormatFloat32 | kFormatFloat16)) != 0; }
    bool IsInteger() const { return (flags & kFormatInteger) != 0; }
};

enum
{
    kFormatRowCount = 74,
    kEngineTextureFormatCount = 62,
    kEngineRenderTextureFormatCount = 23,
    kGLBufferTargetCount = 14,
    kGLCapabilityCount = 27,
};

struct GLBlendStateGLES
{
    GfxBlendState source;
    uint32_t srcColor, dstColor, srcAlpha, dstAlpha;
    uint32_t colorOp, alphaOp;
    int equationKind;   // 0 plain, 1 min/max, 2 advanced, 3 min/max and advanced
};

struct GLStencilStateGLES
{
    bool enabled;
    uint8_t readMask, writeMask;
    uint32_t funcFront, passFront, failFront, zFailFront;
    uint32_t funcBack, passBack, failBack, zFailBack;
};

class GLTranslationTablesGLES
{
public:
    void Fill(const GfxDeviceCaps& caps, int contextLevel);

    uint32_t FramebufferTarget(int which) const { return which == 0 ? m_DrawTarget : m_ReadTarget; }
    uint32_t TextureTarget(int dimension) const { return dimension >= 2 && dimension <= 5 ? m_TextureTargets[dimension - 2] : kGLInvalidEnum; }
    const FormatDescGLES& FormatRow(int row) const { return m_Formats[row]; }
    int FormatRowForTexture(int textureFormat, bool sRGB) const;
    // -1 when the format has no row.
    int FormatRowForRenderTexture(int renderTextureFormat, bool sRGB) const;
    int DepthFormatRow(int depthKind) const { return depthKind == 1 ? 30 : depthKind == 2 ? 31 : 0; }
    uint32_t VertexComponentType(int index) const { return index >= 0 && index < 5 ? m_VertexTypes[index] : kGLInvalidEnum; }
    uint32_t BufferTarget(int index) const;
    uint32_t LabelKind(int kind) const { return kind >= 0 && kind < 11 ? m_LabelKinds[kind] : kGLInvalidEnum; }

    static int SRGBVariant(int row);

private:
    uint32_t m_DrawTarget = 0, m_ReadTarget = 0;
    uint32_t m_TextureTargets[4] = {};
    FormatDescGLES m_Formats[kFormatRowCount];
    uint32_t m_VertexTypes[5] = {};
    uint32_t m_LabelKinds[11] = {};
};

// Fixed tables.
uint32_t GLCompareFunction(int index);
uint32_t GLStencilOperation(int index);
uint32_t GLBlendFactor(int index);
uint32_t GLBlendOperation(int index);
uint32_t GLShaderStage(int index);
const char* GLShaderStageName(int index);
uint32_t GLTopology(GfxPrimitiveType topology);
uint32_t GLReadBuffer(int index);
uint32_t GLMinFilter(int filter, bool hasMips);
uint32_t GLMagFilter(int filter);
uint32_t GLWrapMode(int mode);
uint32_t GLBlitMask(int index);
uint32_t GLCapability(int index);
uint32_t GLMemoryBarrierBit(int index);
uint32_t GLSRGBDecode(int index);
// The four channel sources of swizzle row index.
const uint32_t* GLSwizzle(int index);
uint8_t GLVertexAttributePacking(int kind, int componentCount, int componentType);

uint32_t ShaderStageFromGL(uint32_t glShaderType);   // 0..5, or kGLInvalidEnum
int FormatRowFromGL(uint32_t internalFormat);
GLBlendStateGLES TranslateBlendState(const GfxBlendState& state);
GLStencilStateGLES TranslateStencilState(const GfxStencilState& state);
