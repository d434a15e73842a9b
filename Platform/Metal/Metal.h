#pragma once
// The Metal object model this platform does not have, as far as the engine's Metal
// back end uses it: reference-counted devices, queues, command buffers, encoders,
// buffers, textures, samplers, states, libraries, functions and descriptors, a
// bundle that answers the descriptor classes by name, and a layer of drawables.
//
// Encoders record commands into their command buffer and check the rules a real
// driver would enforce (one open encoder per buffer, draws inside a pass, bounds,
// 256-byte constant offsets); a broken rule goes to the rule handler. A committed
// buffer goes to the device's one "GPU timeline" thread, where an executor replays
// it and its completion handlers run.
//
//   mtl::Ref<mtl::Device> device = mtl::CreateSystemDefaultDevice();
//   mtl::Ref<mtl::CommandQueue> queue = device->NewCommandQueue();
//   mtl::Ref<mtl::CommandBuffer> buffer = queue->CommandBuffer();
//   mtl::Ref<mtl::RenderCommandEncoder> pass = buffer->RenderCommandEncoder(*passDescriptor);
//   ... pass->EndEncoding(); buffer->Commit();
#include <atomic>
#include <deque>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mtl
{
// ---------------------------------------------------------------- reference counting

// Every kit object: made with one reference, which its maker owns.
class Object
{
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    void Retain() const { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release() const
    {
        if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int RetainCount() const { return m_References.load(std::memory_order_relaxed); }
    // Objects alive in the process (tests check that nothing leaks).
    static int LiveCount();

protected:
    virtual ~Object();

private:
    mutable std::atomic<int> m_References{1};
};

// Owns one reference. Adopt takes the maker's reference; a copy retains.
template <class T>
class Ref
{
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    static Ref Adopt(T* object)
    {
        Ref r;
        r.m_Object = object;
        return r;
    }
    static Ref Retained(T* object)
    {
        if (object)
            object->Retain();
        return Adopt(object);
    }
    Ref(const Ref& other) : m_Object(other.m_Object)
    {
        if (m_Object)
            m_Object->Retain();
    }
    template <class U>
    Ref(const Ref<U>& other) : m_Object(other.Get())
    {
        if (m_Object)
            m_Object->Retain();
    }
    Ref(Ref&& other) noexcept : m_Object(std::exchange(other.m_Object, nullptr)) {}
    Ref& operator=(Ref other) noexcept
    {
        std::swap(m_Object, other.m_Object);
        return *this;
    }
    ~Ref()
    {
        if (m_Object)
            m_Object->Release();
    }
    T* Get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }
    bool operator==(const Ref& other) const { return m_Object == other.m_Object; }

private:
    T* m_Object = nullptr;
};

template <class T, class... Args>
Ref<T> Make(Args&&... args)
{
    return Ref<T>::Adopt(new T(std::forward<Args>(args)...));
}

// ---------------------------------------------------------------- rules

// A Metal rule broken by the caller: which rule, and what was done.
struct RuleViolation
{
    std::string rule;
    std::string detail;
};
typedef void (*RuleHandler)(const RuleViolation& violation);
// The default handler prints the violation; tests install one that fails them.
// Returns the handler that was installed; null puts the default back.
RuleHandler SetRuleHandler(RuleHandler handler);
// Violations reported since the process started.
int RuleViolationCount();

// ---------------------------------------------------------------- values

enum class PixelFormat : uint32_t
{
    Invalid = 0,
    A8Unorm = 1,
    R8Unorm = 10,
    RG8Unorm = 30,
    R32Float = 55,
    RGBA8Unorm = 70,
    RGBA8Unorm_sRGB = 71,
    BGRA8Unorm = 80,
    BGRA8Unorm_sRGB = 81,
    RGBA16Float = 115,
    RGBA32Float = 125,
    PVRTC_RGBA_4BPP = 166,
    ETC2_RGB8 = 180,
    ASTC_4x4_LDR = 204,
    Depth32Float = 252,
    Stencil8 = 253,
    Depth24Unorm_Stencil8 = 255,
    Depth32Float_Stencil8 = 260,
};
// Bytes of one pixel, or of one block for block formats; BlockWidth gives the block's side.
uint32_t BytesPerPixelOrBlock(PixelFormat format);
uint32_t BlockWidth(PixelFormat format);
bool IsDepthFormat(PixelFormat format);
bool HasStencil(PixelFormat format);

enum class TextureType : uint32_t { Type1D = 0, Type1DArray = 1, Type2D = 2, Type2DArray = 3, Type2DMultisample = 4, TypeCube = 5, Type3D = 7 };
enum class LoadAction : uint32_t { DontCare = 0, Load = 1, Clear = 2 };
enum class StoreAction : uint32_t { DontCare = 0, Store = 1, MultisampleResolve = 2, StoreAndMultisampleResolve = 3 };
enum class PrimitiveType : uint32_t { Point = 0, Line = 1, LineStrip = 2, Triangle = 3, TriangleStrip = 4 };
enum class IndexType : uint32_t { UInt16 = 0, UInt32 = 1 };
enum class CullMode : uint32_t { None = 0, Front = 1, Back = 2 };
enum class Winding : uint32_t { Clockwise = 0, CounterClockwise = 1 };
enum class TriangleFillMode : uint32_t { Fill = 0, Lines = 1 };
enum class CompareFunction : uint32_t { Never = 0, Less = 1, Equal = 2, LessEqual = 3, Greater = 4, NotEqual = 5, GreaterEqual = 6, Always = 7 };
enum class StencilOperation : uint32_t { Keep = 0, Zero = 1, Replace = 2, IncrementClamp = 3, DecrementClamp = 4, Invert = 5, IncrementWrap = 6, DecrementWrap = 7 };
enum class BlendFactor : uint32_t { Zero = 0, One = 1, SourceColor = 2, OneMinusSourceColor = 3, SourceAlpha = 4, OneMinusSourceAlpha = 5, DestinationColor = 6,
                                    OneMinusDestinationColor = 7, DestinationAlpha = 8, OneMinusDestinationAlpha = 9, SourceAlphaSaturated = 10 };
enum class BlendOperation : uint32_t { Add = 0, Subtract = 1, ReverseSubtract = 2, Min = 3, Max = 4 };
enum class SamplerMinMagFilter : uint32_t { Nearest = 0, Linear = 1 };
enum class SamplerMipFilter : uint32_t { NotMipmapped = 0, Nearest = 1, Linear = 2 };
enum class SamplerAddressMode : uint32_t { ClampToEdge = 0, MirrorClampToEdge = 1, Repeat = 2, MirrorRepeat = 3, ClampToZero = 4 };
enum class VertexFormat : uint32_t { Invalid = 0, UChar4Normalized = 9, Half2 = 25, Half4 = 27, Float = 28, Float2 = 29, Float3 = 30, Float4 = 31 };
enum class VertexStepFunction : uint32_t { Constant = 0, PerVertex = 1, PerInstance = 2 };
enum class FunctionType : uint32_t { Vertex = 1, Fragment = 2 };

struct Origin
{
    uint32_t x = 0, y = 0, z = 0;
};
struct Size
{
    uint32_t width = 0, height = 0, depth = 1;
};
struct Region
{
    Origin origin;
    Size size;
};
struct Viewport
{
    double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1;
};
struct ScissorRect
{
    uint32_t x = 0, y = 0, width = 0, height = 0;
};
struct ClearColor
{
    double red = 0, green = 0, blue = 0, alpha = 1;
};

// Limits of the argument tables.
constexpr int kMaxBufferArguments = 31;
constexpr int kMaxTextureArguments = 31;
constexpr int kMaxSamplerArguments = 16;
constexpr uint32_t kConstantOffsetAlignment = 256;

class Device;
class Texture;
class Function;
class CommandBuffer;

// An error object: what failed and why.
class Error : public Object
{
public:
    Error(int code, std::string description, std::string reason) : m_Code(code), m_Description(std::move(description)), m_Reason(std::move(reason)) {}
    int Code() const { return m_Code; }
    const std::string& LocalizedDescription() const { return m_Description; }
    const std::string& LocalizedFailureReason() const { return m_Reason; }

private:
    int m_Code;
    std::string m_Description, m_Reason;
};

// ---------------------------------------------------------------- descriptors

class TextureDescriptor : public Object
{
public:
    TextureType textureType = TextureType::Type2D;
    PixelFormat pixelFormat = PixelFormat::RGBA8Unorm;
    uint32_t width = 1, height = 1, depth = 1;
    uint32_t mipmapLevelCount = 1, sampleCount = 1, arrayLength = 1;
    uint32_t usage = 1;
};

class SamplerDescriptor : public Object
{
public:
    SamplerMinMagFilter minFilter = SamplerMinMagFilter::Nearest, magFilter = SamplerMinMagFilter::Nearest;
    SamplerMipFilter mipFilter = SamplerMipFilter::NotMipmapped;
    SamplerAddressMode sAddressMode = SamplerAddressMode::ClampToEdge, tAddressMode = SamplerAddressMode::ClampToEdge,
                       rAddressMode = SamplerAddressMode::ClampToEdge;
    uint32_t maxAnisotropy = 1;
    float lodMinClamp = 0, lodMaxClamp = 3.402823466e38f;
    CompareFunction compareFunction = CompareFunction::Never;
    std::string label;
};

class StencilDescriptor : public Object
{
public:
    CompareFunction stencilCompareFunction = CompareFunction::Always;
    StencilOperation stencilFailureOperation = StencilOperation::Keep, depthFailureOperation = StencilOperation::Keep,
                     depthStencilPassOperation = StencilOperation::Keep;
    uint32_t readMask = 0xFFFFFFFFu, writeMask = 0xFFFFFFFFu;
};

class DepthStencilDescriptor : public Object
{
public:
    DepthStencilDescriptor();
    CompareFunction depthCompareFunction = CompareFunction::Always;
    bool depthWriteEnabled = false;
    Ref<StencilDescriptor> frontFaceStencil, backFaceStencil;   // null: stencil off on that face
    std::string label;
};

class RenderPipelineColorAttachmentDescriptor : public Object
{
public:
    PixelFormat pixelFormat = PixelFormat::Invalid;
    bool blendingEnabled = false;
    BlendFactor sourceRGBBlendFactor = BlendFactor::One, destinationRGBBlendFactor = BlendFactor::Zero;
    BlendFactor sourceAlphaBlendFactor = BlendFactor::One, destinationAlphaBlendFactor = BlendFactor::Zero;
    BlendOperation rgbBlendOperation = BlendOperation::Add, alphaBlendOperation = BlendOperation::Add;
    uint32_t writeMask = 0xF;
};

class VertexAttributeDescriptor : public Object
{
public:
    VertexFormat format = VertexFormat::Invalid;
    uint32_t offset = 0;
    uint32_t bufferIndex = 0;
};

class VertexBufferLayoutDescriptor : public Object
{
public:
    uint32_t stride = 0;
    VertexStepFunction stepFunction = VertexStepFunction::PerVertex;
    uint32_t stepRate = 1;
};

class VertexDescriptor : public Object
{
public:
    static constexpr int kAttributes = 31;
    VertexDescriptor();
    Ref<VertexAttributeDescriptor> attributes[kAttributes];
    Ref<VertexBufferLayoutDescriptor> layouts[kMaxBufferArguments];
    // Buffer indices that carry vertices (a layout with a stride), not constants.
    bool IsVertexBufferIndex(int index) const;
};

class RenderPipelineDescriptor : public Object
{
public:
    static constexpr int kColorAttachments = 8;
    RenderPipelineDescriptor();
    Ref<Function> vertexFunction, fragmentFunction;
    Ref<VertexDescriptor> vertexDescriptor;
    Ref<RenderPipelineColorAttachmentDescriptor> colorAttachments[kColorAttachments];
    PixelFormat depthAttachmentPixelFormat = PixelFormat::Invalid, stencilAttachmentPixelFormat = PixelFormat::Invalid;
    uint32_t sampleCount = 1;
    bool alphaToCoverageEnabled = false;
    std::string label;
};

class RenderPassAttachmentDescriptor : public Object
{
public:
    Ref<Texture> texture;
    uint32_t level = 0, slice = 0, depthPlane = 0;
    LoadAction loadAction = LoadAction::DontCare;
    StoreAction storeAction = StoreAction::DontCare;
    Ref<Texture> resolveTexture;
    uint32_t resolveLevel = 0, resolveSlice = 0;
};

class RenderPassColorAttachmentDescriptor : public RenderPassAttachmentDescriptor
{
public:
    ClearColor clearColor;
};

class RenderPassDepthAttachmentDescriptor : public RenderPassAttachmentDescriptor
{
public:
    double clearDepth = 1.0;
};

class RenderPassStencilAttachmentDescriptor : public RenderPassAttachmentDescriptor
{
public:
    uint32_t clearStencil = 0;
};

class RenderPassDescriptor : public Object
{
public:
    static constexpr int kColorAttachments = 8;
    RenderPassDescriptor();
    Ref<RenderPassColorAttachmentDescriptor> colorAttachments[kColorAttachments];
    Ref<RenderPassDepthAttachmentDescriptor> depthAttachment;
    Ref<RenderPassStencilAttachmentDescriptor> stencilAttachment;
};

class CompileOptions : public Object
{
public:
    bool fastMathEnabled = true;
};

// The framework bundle: descriptor classes by name, each able to make an instance.
class DescriptorClass
{
public:
    virtual ~DescriptorClass() = default;
    virtual const char* Name() const = 0;
    virtual Ref<Object> New() const = 0;
};
class Bundle : public Object
{
public:
    // The 15 descriptor classes; a bundle may be made without some (to test a missing one).
    static Ref<Bundle> Load(const std::vector<std::string>& withoutClasses = {});
    const DescriptorClass* ClassNamed(const std::string& name) const;
    static const std::vector<std::string>& DescriptorClassNames();

private:
    std::vector<std::unique_ptr<DescriptorClass>> m_Classes;
};

// ---------------------------------------------------------------- resources and states

enum ResourceOptions : uint32_t
{
    kResourceStorageModeShared = 0,
    kResourceCPUCacheModeWriteCombined = 1,
    kResourceStorageModePrivate = 0x20,
};

class Buffer : public Object
{
public:
    Buffer(Device& device, size_t length, uint32_t options);
    ~Buffer() override;
    // Memory the CPU writes and the GPU reads when it executes (shared storage).
    void* Contents() { return m_Contents; }
    const void* Contents() const { return m_Contents; }
    size_t Length() const { return m_Length; }
    uint32_t Options() const { return m_Options; }
    std::string label;

private:
    uint8_t* m_Contents;
    size_t m_Length;
    uint32_t m_Options;
};

class Texture : public Object
{
public:
    explicit Texture(const TextureDescriptor& descriptor);
    TextureType GetTextureType() const { return m_Type; }
    PixelFormat GetPixelFormat() const { return m_Format; }
    uint32_t Width() const { return m_Width; }
    uint32_t Height() const { return m_Height; }
    uint32_t Depth() const { return m_Depth; }
    uint32_t MipmapLevelCount() const { return m_Levels; }
    uint32_t ArrayLength() const { return m_ArrayLength; }
    uint32_t SampleCount() const { return m_Samples; }
    uint32_t SliceCount() const;   // array slices, six per cube
    // Bytes of one row and one image of a level (block rows for block formats).
    size_t BytesPerRow(uint32_t level) const;
    size_t BytesPerImage(uint32_t level) const;
    uint32_t LevelWidth(uint32_t level) const;
    uint32_t LevelHeight(uint32_t level) const;
    void ReplaceRegion(const Region& region, uint32_t level, uint32_t slice, const void* bytes, size_t bytesPerRow, size_t bytesPerImage);
    void ReplaceRegion(const Region& region, uint32_t level, const void* bytes, size_t bytesPerRow) { ReplaceRegion(region, level, 0, bytes, bytesPerRow, 0); }
    void GetBytes(void* destination, size_t bytesPerRow, const Region& region, uint32_t level, uint32_t slice = 0) const;
    // The stored bytes of a level and slice (the executors draw into them).
    uint8_t* LevelData(uint32_t level, uint32_t slice);
    std::string label;

private:
    bool CheckRegion(const Region& region, uint32_t level, uint32_t slice, const char* operation) const;
    TextureType m_Type;
    PixelFormat m_Format;
    uint32_t m_Width, m_Height, m_Depth, m_Levels, m_ArrayLength, m_Samples;
    std::vector<std::vector<uint8_t>> m_Storage;   // per (slice, level)
};

class SamplerState : public Object
{
public:
    explicit SamplerState(const SamplerDescriptor& d)
        : minFilter(d.minFilter), magFilter(d.magFilter), mipFilter(d.mipFilter), sAddressMode(d.sAddressMode), tAddressMode(d.tAddressMode),
          maxAnisotropy(d.maxAnisotropy), label(d.label)
    {
    }
    const SamplerMinMagFilter minFilter, magFilter;
    const SamplerMipFilter mipFilter;
    const SamplerAddressMode sAddressMode, tAddressMode;
    const uint32_t maxAnisotropy;
    const std::string label;
};

class DepthStencilState : public Object
{
public:
    explicit DepthStencilState(const DepthStencilDescriptor& d);
    CompareFunction depthCompareFunction;
    bool depthWriteEnabled;
    bool stencilEnabled;
    // Which faces test the stencil, and how.
    struct Face
    {
        bool enabled;
        CompareFunction compare;
        StencilOperation stencilFailure = StencilOperation::Keep, depthFailure = StencilOperation::Keep, depthStencilPass = StencilOperation::Keep;
        uint32_t readMask = 0xFFFFFFFFu, writeMask = 0xFFFFFFFFu;
    } frontStencil, backStencil;
    const std::string label;
};

class Function : public Object
{
public:
    Function(std::string name, FunctionType type, std::string source) : m_Name(std::move(name)), m_Type(type), m_Source(std::move(source)) {}
    const std::string& Name() const { return m_Name; }
    FunctionType GetFunctionType() const { return m_Type; }
    // The entry's own text in the library's dialect.
    const std::string& Source() const { return m_Source; }

private:
    std::string m_Name;
    FunctionType m_Type;
    std::string m_Source;
};

// A library compiled from the stand-in's dialect: GLSL ES 3.00 text in which each
// entry opens with "#pragma entry vertex NAME" or "#pragma entry fragment NAME" and
// runs to the next one; the text before the first entry is shared by all.
class Library : public Object
{
public:
    Ref<Function> NewFunctionWithName(const std::string& name) const;
    const std::vector<Ref<Function>>& Functions() const { return m_Functions; }

private:
    friend class Device;
    std::vector<Ref<Function>> m_Functions;
};

class RenderPipelineState : public Object
{
public:
    explicit RenderPipelineState(const RenderPipelineDescriptor& d);
    Ref<Function> vertexFunction, fragmentFunction;
    Ref<VertexDescriptor> vertexDescriptor;
    PixelFormat colorFormats[RenderPipelineDescriptor::kColorAttachments] = {};
    struct Blend
    {
        bool enabled = false;
        BlendFactor sourceRGB = BlendFactor::One, destinationRGB = BlendFactor::Zero, sourceAlpha = BlendFactor::One, destinationAlpha = BlendFactor::Zero;
        BlendOperation rgbOperation = BlendOperation::Add, alphaOperation = BlendOperation::Add;
        uint32_t writeMask = 0xF;
    } blend[RenderPipelineDescriptor::kColorAttachments];
    PixelFormat depthFormat, stencilFormat;
    uint32_t sampleCount;
    bool alphaToCoverageEnabled;
    std::string label;
};

// ---------------------------------------------------------------- commands

// One recorded command; the executors replay them in order.
struct Command
{
    enum Kind : uint32_t
    {
        kBeginRenderPass,
        kEndEncoder,
        kSetPipeline,
        kSetDepthStencil,
        kSetStencilReference,
        kSetCullMode,
        kSetWinding,
        kSetFillMode,
        kSetDepthBias,
        kSetViewport,
        kSetScissor,
        kSetVertexBuffer,
        kSetFragmentBuffer,
        kSetVertexTexture,
        kSetFragmentTexture,
        kSetVertexSampler,
        kSetFragmentSampler,
        kDraw,
        kDrawIndexed,
        kBeginBlit,
        kCopyTexture,
        kCopyBuffer,
        kGenerateMipmaps,
        kPresent,
        kSetVertexBufferOffset,     // the buffer bound at the index stays, at another offset
        kSetFragmentBufferOffset,
    };
    explicit Command(Kind k) : kind(k) {}
    Kind kind;
    uint32_t index = 0;
    uint64_t offset = 0;
    // No command uses both: integers or reals (a viewport's, a depth bias's) share the record.
    union
    {
        uint64_t values[6] = {};
        double reals[6];
    };
    Ref<Object> object, second;   // what the command names, kept alive until it has run
};

class RenderCommandEncoder;
class BlitCommandEncoder;
class Drawable;
class Timeline;

// A queue does not keep its device alive: the device outlives its queues and buffers.
class CommandQueue : public Object
{
public:
    explicit CommandQueue(Device& device) : m_Device(&device) {}
    Ref<mtl::CommandBuffer> CommandBuffer();
    Device& GetDevice() const { return *m_Device; }

private:
    Device* m_Device;
};

class CommandBuffer : public Object
{
public:
    enum Status : uint32_t { kNotEnqueued = 0, kEnqueued = 1, kCommitted = 2, kScheduled = 3, kCompleted = 4 };
    explicit CommandBuffer(CommandQueue& queue);
    ~CommandBuffer() override;
    void Enqueue();
    void Commit();
    void AddCompletedHandler(std::function<void(CommandBuffer&)> handler);
    void WaitUntilCompleted();
    Status GetStatus() const { return m_Status.load(); }
    Ref<mtl::RenderCommandEncoder> RenderCommandEncoder(const RenderPassDescriptor& descriptor);
    Ref<mtl::BlitCommandEncoder> BlitCommandEncoder();
    void PresentDrawable(Drawable& drawable);
    // A deque: recorded commands never move once recorded (a frame holds tens of thousands).
    const std::deque<Command>& Commands() const { return m_Commands; }
    Device& GetDevice() const { return *m_Device; }
    // The commit order on the device's timeline, from 1; 0 before commit.
    uint64_t CommitNumber() const { return m_CommitNumber; }
    std::string label;

private:
    friend class CommandEncoder;
    friend class mtl::RenderCommandEncoder;
    friend class Timeline;
    bool CheckOpenForEncoding(const char* operation);
    void Record(Command command) { m_Commands.push_back(std::move(command)); }
    void EncoderEnded() { --m_OpenEncoders; }
    void Complete();

    Device* m_Device;
    std::deque<Command> m_Commands;
    std::vector<std::function<void(CommandBuffer&)>> m_Handlers;
    std::vector<Ref<Drawable>> m_Presented;
    std::atomic<Status> m_Status{kNotEnqueued};
    int m_OpenEncoders = 0;
    uint64_t m_CommitNumber = 0;
};

class CommandEncoder : public Object
{
public:
    void EndEncoding();
    bool IsEnded() const { return m_Ended; }
    std::string label;

protected:
    explicit CommandEncoder(CommandBuffer& buffer) : m_Buffer(Ref<CommandBuffer>::Retained(&buffer)) {}
    // Recording is allowed: the encoder is open and its buffer not committed.
    bool CheckOpen(const char* operation) const;
    void Record(Command command) const { m_Buffer->Record(std::move(command)); }
    Ref<CommandBuffer> m_Buffer;
    bool m_Ended = false;
};

class RenderCommandEncoder : public CommandEncoder
{
public:
    RenderCommandEncoder(CommandBuffer& buffer, const RenderPassDescriptor& descriptor);
    void SetRenderPipelineState(RenderPipelineState* state);
    void SetDepthStencilState(DepthStencilState* state);
    void SetStencilReferenceValue(uint32_t value);
    void SetCullMode(CullMode mode);
    void SetFrontFacingWinding(Winding winding);
    void SetTriangleFillMode(TriangleFillMode mode);
    void SetDepthBias(float bias, float slopeScale, float clamp);
    void SetViewport(const Viewport& viewport);
    void SetScissorRect(const ScissorRect& rect);
    void SetVertexBuffer(Buffer* buffer, size_t offset, int index);
    void SetFragmentBuffer(Buffer* buffer, size_t offset, int index);
    // A new offset into the buffer already bound at the index (none bound is a broken rule).
    void SetVertexBufferOffset(size_t offset, int index);
    void SetFragmentBufferOffset(size_t offset, int index);
    void SetVertexTexture(Texture* texture, int index);
    void SetFragmentTexture(Texture* texture, int index);
    void SetVertexSamplerState(SamplerState* sampler, int index);
    void SetFragmentSamplerState(SamplerState* sampler, int index);
    void DrawPrimitives(PrimitiveType type, size_t vertexStart, size_t vertexCount, size_t instanceCount = 1);
    void DrawIndexedPrimitives(PrimitiveType type, size_t indexCount, IndexType indexType, Buffer* indexBuffer, size_t indexBufferOffset,
                               size_t instanceCount = 1);
    // The pass's targets as the descriptor gave them.
    uint32_t TargetWidth() const { return m_TargetWidth; }
    uint32_t TargetHeight() const { return m_TargetHeight; }

private:
    struct Binding
    {
        Buffer* buffer = nullptr;
        size_t offset = 0;
    };
    bool CheckDrawState(const char* operation);
    bool CheckBufferBinding(Buffer* buffer, size_t offset, int index, const char* operation) const;
    Ref<RenderPipelineState> m_Pipeline;
    Binding m_VertexBuffers[kMaxBufferArguments];
    Binding m_FragmentBuffers[kMaxBufferArguments];
    uint32_t m_TargetWidth = 0, m_TargetHeight = 0;
};

class BlitCommandEncoder : public CommandEncoder
{
public:
    explicit BlitCommandEncoder(CommandBuffer& buffer);
    void CopyFromTexture(Texture* source, uint32_t sourceSlice, uint32_t sourceLevel, Origin sourceOrigin, Size size, Texture* destination,
                         uint32_t destinationSlice, uint32_t destinationLevel, Origin destinationOrigin);
    void CopyFromBuffer(Buffer* source, size_t sourceOffset, Buffer* destination, size_t destinationOffset, size_t size);
    void GenerateMipmapsForTexture(Texture* texture);
};

// ---------------------------------------------------------------- execution

// Replays committed command buffers on the timeline thread, in commit order. One
// executor serves one device.
class Executor
{
public:
    virtual ~Executor() = default;
    virtual void Execute(CommandBuffer& buffer) = 0;
    // On the timeline thread, after its last buffer: what it holds there goes.
    virtual void TimelineEnding() {}
};

// Draws no pixels: replays the records, reading bound buffers when it executes (so
// memory the CPU rewrote before then shows), and can complete buffers late.
class ValidatingExecutor : public Executor
{
public:
    // What a draw saw when it was executed.
    struct ExecutedDraw
    {
        uint64_t commitNumber = 0;
        PrimitiveType primitive = PrimitiveType::Triangle;
        size_t count = 0, instances = 1;
        bool indexed = false;
        std::vector<uint8_t> vertexConstants[kMaxBufferArguments];     // bytes from the bound offset to the buffer's end, as they were
        std::vector<uint8_t> fragmentConstants[kMaxBufferArguments];
        const RenderPipelineState* pipeline = nullptr;
    };
    typedef std::function<void(const ExecutedDraw&)> DrawObserver;
    void SetDrawObserver(DrawObserver observer) { m_Observer = std::move(observer); }
    void Execute(CommandBuffer& buffer) override;
    // Bytes copied for each bound buffer a draw saw (tests keep it small).
    size_t snapshotBytes = 256;

private:
    DrawObserver m_Observer;
};

class Device : public Object
{
public:
    struct Options
    {
        std::string name = "Orvan Metal stand-in";
        bool supportsFeatureSet1 = true;          // the second phone GPU family: ASTC
        bool answersSampleCount = true;           // false: the device does not respond to the question
        uint32_t sampleCountMask = (1u << 1) | (1u << 2) | (1u << 4);
        // Buffers complete only once this many later buffers were committed (or on a wait).
        uint32_t completionLag = 0;
        std::shared_ptr<Executor> executor;       // null: a validating executor
    };
    explicit Device(Options options);
    ~Device() override;
    const std::string& Name() const { return m_Options.name; }
    bool SupportsFeatureSet(uint32_t featureSet) const { return featureSet == 1 && m_Options.supportsFeatureSet1; }
    bool RespondsToSupportsTextureSampleCount() const { return m_Options.answersSampleCount; }
    bool SupportsTextureSampleCount(uint32_t count) const { return count < 32 && (m_Options.sampleCountMask >> count & 1u); }

    Ref<CommandQueue> NewCommandQueue();
    Ref<Buffer> NewBuffer(size_t length, uint32_t options);
    Ref<Buffer> NewBuffer(const void* bytes, size_t length, uint32_t options);
    Ref<Texture> NewTexture(const TextureDescriptor& descriptor);
    Ref<SamplerState> NewSamplerState(const SamplerDescriptor& descriptor);
    Ref<DepthStencilState> NewDepthStencilState(const DepthStencilDescriptor& descriptor);
    Ref<RenderPipelineState> NewRenderPipelineState(const RenderPipelineDescriptor& descriptor, Ref<Error>* error);
    Ref<Library> NewLibraryWithSource(const std::string& source, const CompileOptions* options, Ref<Error>* error);

    Executor& GetExecutor() const { return *m_Options.executor; }
    Timeline& GetTimeline() const { return *m_Timeline; }
    // Blocks until every committed buffer has completed (lag or not).
    void WaitUntilIdle();

private:
    Options m_Options;
    std::unique_ptr<Timeline> m_Timeline;
};

// The stand-in as the shell finds it: only when a setting or a test enables it.
void EnableSystemDevice(bool enabled, Device::Options options = Device::Options());
bool IsSystemDeviceEnabled();
Ref<Device> CreateSystemDefaultDevice();

// ---------------------------------------------------------------- layer and drawables

// A layer's drawables and their lock; a drawable reaches it only while the layer lives,
// so one still in flight when its layer is remade returns to nothing.
struct LayerState;
class Drawable : public Object
{
public:
    Drawable(std::weak_ptr<LayerState> layer, Ref<mtl::Texture> texture) : m_Layer(std::move(layer)), m_Texture(std::move(texture)) {}
    mtl::Texture* Texture() const { return m_Texture.Get(); }

private:
    friend class Layer;
    friend class CommandBuffer;
    void Return();   // back among its layer's free drawables
    std::weak_ptr<LayerState> m_Layer;
    Ref<mtl::Texture> m_Texture;
    bool m_InFlight = false;
};

// Three drawables of the layer's size; NextDrawable blocks while all are in flight
// (given out and still held, or waiting for the buffer that presents them to complete).
// While it blocks, the device's late timeline runs what was committed.
class Layer : public Object
{
public:
    static constexpr int kDrawables = 3;
    Layer(Device& device, PixelFormat format, uint32_t width, uint32_t height);
    ~Layer() override;
    Ref<Drawable> NextDrawable();
    // A drawable given out and not presented: back to the layer.
    void DropDrawable(Drawable& drawable);
    int InFlightCount() const;
    PixelFormat GetPixelFormat() const { return m_Format; }
    uint32_t Width() const { return m_Width; }
    uint32_t Height() const { return m_Height; }

private:
    std::shared_ptr<LayerState> m_State;
    Device* m_Device;   // outlives its layers, as its queues
    PixelFormat m_Format;
    uint32_t m_Width, m_Height;
};
}
