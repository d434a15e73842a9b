#pragma once
// Small value types shared by the graphics device, its back ends and callers.
#include <compare>
#include <cstdint>
#include <cstring>

// Renderer codes as stored in the device and handed to native plugins.
enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
};

inline bool IsGLSLRenderer(int renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererOpenGLCore;
}

enum GfxThreadingMode : int32_t
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeClientWorkerThread = 1,
    kGfxThreadingModeClientSingleThread = 2,
};

enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

// Primitives drawn from n vertices (or indices) of a topology, as the
// statistics count them: quads are two triangles each.
inline int GetPrimitiveCount(int n, GfxPrimitiveType type)
{
    switch (type)
    {
        case kPrimitiveTriangles: return n / 3;
        case kPrimitiveTriangleStrip: return n > 2 ? n - 2 : 0;
        case kPrimitiveQuads: return (n / 4) * 2;
        case kPrimitiveLines: return n / 2;
        case kPrimitiveLineStrip: return n > 1 ? n - 1 : 0;
        case kPrimitivePoints: return n;
    }
    return 0;
}

enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

enum ShaderStage : int32_t
{
    kShaderStageVertex = 0,
    kShaderStageFragment,
    kShaderStageHull,
    kShaderStageDomain,
    kShaderStageGeometry,
    kShaderStageCompute,
    kShaderStageCount
};

// Texture dimension 6 accepts any dimension in look-ups.
enum TextureDimension : int32_t
{
    kTexDimNone = 0,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDim2DArray = 5,
    kTexDimAny = 6,
};

typedef int32_t TextureID;

struct RectInt
{
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RectInt& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

// The eight vertex channels a mesh may carry.
enum ShaderChannel : int32_t
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal,
    kShaderChannelColor,
    kShaderChannelTexCoord0,
    kShaderChannelTexCoord1,
    kShaderChannelTexCoord2,
    kShaderChannelTexCoord3,
    kShaderChannelTangent,
    kShaderChannelCount
};

enum VertexChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16,
    kChannelFormatColor,
    kChannelFormatByte,
    kChannelFormatCount
};
int GetChannelFormatSize(int format);

// Program inputs (vertex attribute slots) a draw may feed.
enum { kVertexInputCount = 28 };

// Per channel: stream, byte offset, format, dimension (0 = absent). Compared as bytes.
struct ChannelLayout
{
    struct Channel
    {
        uint8_t stream = 0, offset = 0, format = 0, dimension = 0;
    };
    Channel channels[kShaderChannelCount];

    bool Has(int c) const { return channels[c].dimension != 0; }
    bool operator<(const ChannelLayout& o) const { return std::memcmp(this, &o, sizeof(*this)) < 0; }
    bool operator==(const ChannelLayout& o) const { return std::memcmp(this, &o, sizeof(*this)) == 0; }
};
static_assert(sizeof(ChannelLayout) == 32);

// Which program input reads which channel.
struct ChannelAssignments
{
    uint32_t inputMask = 0;
    uint32_t channelMask = 0;
    int8_t channelForInput[kVertexInputCount];

    ChannelAssignments() { std::memset(channelForInput, -1, sizeof(channelForInput)); }
    bool operator==(const ChannelAssignments& o) const
    {
        return inputMask == o.inputMask && channelMask == o.channelMask && std::memcmp(channelForInput, o.channelForInput, sizeof(channelForInput)) == 0;
    }
};

// The names the channels have in shader source and bind directives.
extern const char* const kShaderChannelNames[kShaderChannelCount];
// Case-insensitive (ASCII); -1 for none of the eight.
int FindShaderChannel(const char* name);
// inputSlot -1 only marks the channel as read.
void AssignChannel(ChannelAssignments& assignments, int channel, int inputSlot);

// Device buffers. A buffer is a list element of the device's buffer list of its kind.
class GfxBuffer
{
public:
    enum Target : int32_t { kVertex = 0, kIndex = 1 };
    enum Usage : int32_t { kStatic = 0, kDynamic = 1, kStream = 2 };

    explicit GfxBuffer(Target t) : target(t) {}
    virtual ~GfxBuffer();
    virtual void RecreateBuffer() {}

    // Intrusive links of the device's list of this kind; a buffer unlinks itself when destroyed.
    GfxBuffer* prev = nullptr;
    GfxBuffer* next = nullptr;
    GfxBuffer** listHead = nullptr;
    bool IsInList() const { return listHead != nullptr; }
    void InsertInList(GfxBuffer*& head);
    void RemoveFromList();

    Target target;
    int32_t usage = kStatic;
    int32_t count = 0;
    uint64_t size = 0;
};

class IndexBuffer : public GfxBuffer
{
public:
    IndexBuffer() : GfxBuffer(kIndex) {}
};

class VertexBuffer : public GfxBuffer
{
public:
    VertexBuffer() : GfxBuffer(kVertex) {}
};

class GPUSkinPoseBuffer
{
public:
    virtual int GetBoneCount() const { return boneCount; }
    virtual ~GPUSkinPoseBuffer() = default;
    int32_t boneCount = 0;
};

class VertexDeclaration
{
public:
    virtual ~VertexDeclaration() = default;
};

// One vertex stream of a draw.
struct VertexStreamSource
{
    VertexBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

// One GPU skinning call (SkinOnGPU's job): source vertices with position (3 floats), then
// normal (3 floats) and tangent (4 floats) when the channel mask has them (bits 0, 1, 7);
// bone weights per vertex: 1 bone one 32-bit index, 2 bones two weights then two indices,
// 4 bones four weights then four indices. With flush, every queued job runs.
struct GPUSkinningJob
{
    VertexStreamSource source;
    VertexBuffer* boneWeights = nullptr;
    uint32_t vertexCount = 0;
    int32_t bonesPerVertex = 4;
    uint32_t channelMask = 1;
    bool flush = true;
};

// One range of a draw.
struct DrawBuffersRange
{
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0;   // 0 counts as 1
};

// Common head of every render-surface record of the device; back ends append
// their own fields. (The shell's RenderSurfaceBase stands for the screen until
// the OpenGL ES back end wraps it in one of these.)
struct GfxRenderSurface
{
    TextureID textureID = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t samples = 1;
    int32_t flags = 0;
    int32_t dim = kTexDim2D;
    uint8_t loadAction = 0;
    uint8_t storeAction = 0;
    bool colorSurface = false;
    bool backBuffer = false;
};
typedef GfxRenderSurface* GfxRenderSurfaceHandle;

enum RenderSurfaceFlags : int32_t
{
    kSurfaceShadowMap = 0x08,   // a depth surface sampled with depth comparison
    kSurfaceNoPlatformObject = 0x40,
    kSurfaceVR = 0x400,   // an eye texture of a headset
};

// The record SetRenderTargets receives.
struct RenderTargetSetup
{
    GfxRenderSurface* color[8] = {};
    GfxRenderSurface* depth = nullptr;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubemapFace = -1;
    int32_t depthSlice = 0;
    int32_t flags = 0;
    uint8_t colorLoadAction[8] = {};
    uint8_t colorStoreAction[8] = {};
    uint8_t depthLoadAction = 0;
    uint8_t depthStoreAction = 0;
};

// Interned render-state descriptions.
struct GfxBlendState
{
    bool operator==(const GfxBlendState&) const = default;
    auto operator<=>(const GfxBlendState&) const = default;
    uint8_t srcBlend = 1, dstBlend = 0, srcBlendAlpha = 1, dstBlendAlpha = 0;
    uint8_t blendOp = 0, blendOpAlpha = 0, renderTargetWriteMask = 15;
    bool alphaToMask = false;
};
struct GfxDepthState
{
    bool operator==(const GfxDepthState&) const = default;
    auto operator<=>(const GfxDepthState&) const = default;
    int32_t depthFunc = 4;   // less-equal
    bool depthWrite = true;
};
struct GfxStencilState
{
    bool operator==(const GfxStencilState&) const = default;
    auto operator<=>(const GfxStencilState&) const = default;
    bool stencilEnable = false;
    uint8_t readMask = 255, writeMask = 255;
    uint8_t funcFront = 8, passFront = 0, failFront = 0, zFailFront = 0;
    uint8_t funcBack = 8, passBack = 0, failBack = 0, zFailBack = 0;
};
struct GfxRasterState
{
    bool operator==(const GfxRasterState&) const = default;
    auto operator<=>(const GfxRasterState&) const = default;
    int32_t cullMode = 2;   // back
    float depthBias = 0.0f;
    float slopeScaledDepthBias = 0.0f;
};
// The handles the devices give out; compared by identity.
struct DeviceBlendState { GfxBlendState source; };
struct DeviceDepthState { GfxDepthState source; };
struct DeviceStencilState { GfxStencilState source; };
struct DeviceRasterState { GfxRasterState source; };

// One texture binding of SetTextures.
struct GfxTextureParam
{
    int32_t unit = 0;
    TextureID textureID = 0;
    int32_t samplerUnit = -1;
};
