// Objects, descriptors, the bundle, resources, states and libraries.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>

#include "Platform/Metal/Metal.h"
#include "Platform/Metal/MetalInternal.h"

namespace mtl
{
namespace
{
    // These counters can be raised from several threads at once. The live count needs only relaxed
    // increments, because it guards no other data.
    std::atomic<int> s_LiveObjects{0};
    std::atomic<int> s_Violations{0};

    void PrintViolation(const RuleViolation& v) { std::fprintf(stderr, "Metal rule broken: %s: %s\n", v.rule.c_str(), v.detail.c_str()); }
    // Never holds null: it starts as the printing handler, and SetRuleHandler swaps a null for
    // that one, so ReportViolation can call through it unchecked.
    std::atomic<RuleHandler> s_RuleHandler{&PrintViolation};
}

Object::Object() { s_LiveObjects.fetch_add(1, std::memory_order_relaxed); }
Object::~Object() { s_LiveObjects.fetch_sub(1, std::memory_order_relaxed); }
int Object::LiveCount() { return s_LiveObjects.load(); }

// Hands back the handler that was in force, so a caller can put it back later. Passing null
// restores printing to stderr.
RuleHandler SetRuleHandler(RuleHandler handler) { return s_RuleHandler.exchange(handler ? handler : &PrintViolation); }
int RuleViolationCount() { return s_Violations.load(); }

void ReportViolation(const char* rule, const std::string& detail)
{
    // Counted before the handler runs, so a handler that asks for RuleViolationCount sees this
    // violation included.
    s_Violations.fetch_add(1);
    // Runs on the thread that broke the rule, with no lock held, so it may be entered by several
    // threads at once. The violation is a temporary: a handler must copy what it wants to keep.
    s_RuleHandler.load()(RuleViolation{rule, detail});
}

// ---------------------------------------------------------------- formats

uint32_t BytesPerPixelOrBlock(PixelFormat f)
{
    // For the compressed formats the result covers a whole 4x4 block, so it is only meaningful
    // together with BlockWidth. There is no default label, which lets compilers warn when a new
    // format is not handled; the return after the switch catches values outside the enum.
    switch (f)
    {
        case PixelFormat::A8Unorm:
        case PixelFormat::R8Unorm:
        case PixelFormat::Stencil8: return 1;
        case PixelFormat::RG8Unorm: return 2;
        case PixelFormat::R32Float:
        case PixelFormat::RGBA8Unorm:
        case PixelFormat::RGBA8Unorm_sRGB:
        case PixelFormat::BGRA8Unorm:
        case PixelFormat::BGRA8Unorm_sRGB:
        case PixelFormat::Depth32Float:
        case PixelFormat::Depth24Unorm_Stencil8: return 4;
        case PixelFormat::RGBA16Float:
        case PixelFormat::Depth32Float_Stencil8: return 8;
        case PixelFormat::RGBA32Float:
        case PixelFormat::ASTC_4x4_LDR: return 16;
        case PixelFormat::PVRTC_RGBA_4BPP:
        case PixelFormat::ETC2_RGB8: return 8;
        case PixelFormat::Invalid: return 0;
    }
    return 0;
}

uint32_t BlockWidth(PixelFormat f)
{
    // Blocks are square, and callers use this value for heights too. A compressed format added to
    // BytesPerPixelOrBlock must also be added here, or the default would treat each block as one
    // pixel.
    switch (f)
    {
        case PixelFormat::PVRTC_RGBA_4BPP:
        case PixelFormat::ETC2_RGB8:
        case PixelFormat::ASTC_4x4_LDR: return 4;
        default: return 1;
    }
}

bool IsDepthFormat(PixelFormat f)
{
    // The combined depth and stencil formats answer true here and in HasStencil, so the two tests
    // do not exclude each other.
    return f == PixelFormat::Depth32Float || f == PixelFormat::Depth24Unorm_Stencil8 || f == PixelFormat::Depth32Float_Stencil8;
}

bool HasStencil(PixelFormat f)
{
    return f == PixelFormat::Stencil8 || f == PixelFormat::Depth24Unorm_Stencil8 || f == PixelFormat::Depth32Float_Stencil8;
}

// ---------------------------------------------------------------- descriptors

DepthStencilDescriptor::DepthStencilDescriptor() {}

VertexDescriptor::VertexDescriptor()
{
    // Every slot gets an object, so a slot can be configured without a null check.
    // IsVertexBufferIndex relies on this when it dereferences a layout.
    for (auto& a : attributes)
        a = Make<VertexAttributeDescriptor>();
    for (auto& l : layouts)
        l = Make<VertexBufferLayoutDescriptor>();
}

bool VertexDescriptor::IsVertexBufferIndex(int index) const
{
    // A layout counts as in use once its stride is nonzero. The range tests must stay first, as
    // they keep a bad index from reaching the array.
    return index >= 0 && index < kMaxBufferArguments && layouts[index]->stride != 0;
}

RenderPipelineDescriptor::RenderPipelineDescriptor()
{
    for (auto& c : colorAttachments)
        c = Make<RenderPipelineColorAttachmentDescriptor>();
}

RenderPassDescriptor::RenderPassDescriptor()
{
    for (auto& c : colorAttachments)
        c = Make<RenderPassColorAttachmentDescriptor>();
    depthAttachment = Make<RenderPassDepthAttachmentDescriptor>();
    stencilAttachment = Make<RenderPassStencilAttachmentDescriptor>();
}

namespace
{
    // A factory that hides the concrete descriptor type, so a bundle can create one from its name
    // alone.
    template <class T>
    class ClassOf : public DescriptorClass
    {
    public:
        explicit ClassOf(const char* name) : m_Name(name) {}
        const char* Name() const override { return m_Name; }
        Ref<Object> New() const override { return Make<T>(); }

    private:
        // The pointer is kept, not the text, so the name must outlive the bundle. Load passes
        // string literals, which do.
        const char* m_Name;
    };

    template <class T>
    void AddClass(std::vector<std::unique_ptr<DescriptorClass>>& classes, const char* name, const std::vector<std::string>& without)
    {
        // The comparison is by text, and an entry of `without` that matches no class has no
        // effect.
        if (std::find(without.begin(), without.end(), name) == without.end())
            classes.push_back(std::make_unique<ClassOf<T>>(name));
    }
}

const std::vector<std::string>& Bundle::DescriptorClassNames()
{
    // This list and the calls in Load are kept in step by hand. A name added only here would make
    // ClassNamed return null for it even in a bundle loaded with nothing left out.
    static const std::vector<std::string> names = {"MTLDepthStencilDescriptor",
                                                   "MTLStencilDescriptor",
                                                   "MTLRenderPipelineDescriptor",
                                                   "MTLRenderPipelineColorAttachmentDescriptor",
                                                   "MTLRenderPassDescriptor",
                                                   "MTLRenderPassAttachmentDescriptor",
                                                   "MTLRenderPassColorAttachmentDescriptor",
                                                   "MTLRenderPassDepthAttachmentDescriptor",
                                                   "MTLRenderPassStencilAttachmentDescriptor",
                                                   "MTLSamplerDescriptor",
                                                   "MTLVertexDescriptor",
                                                   "MTLVertexAttributeDescriptor",
                                                   "MTLVertexBufferLayoutDescriptor",
                                                   "MTLTextureDescriptor",
                                                   "MTLCompileOptions"};
    return names;
}

// Builds a bundle that lacks the classes named in `without`. With only "MTLSamplerDescriptor" in
// it, 14 of the 15 classes are registered and ClassNamed gives null for the sampler's.
Ref<Bundle> Bundle::Load(const std::vector<std::string>& without)
{
    Ref<Bundle> b = Make<Bundle>();
    auto& c = b->m_Classes;
    AddClass<DepthStencilDescriptor>(c, "MTLDepthStencilDescriptor", without);
    AddClass<StencilDescriptor>(c, "MTLStencilDescriptor", without);
    AddClass<RenderPipelineDescriptor>(c, "MTLRenderPipelineDescriptor", without);
    AddClass<RenderPipelineColorAttachmentDescriptor>(c, "MTLRenderPipelineColorAttachmentDescriptor", without);
    AddClass<RenderPassDescriptor>(c, "MTLRenderPassDescriptor", without);
    AddClass<RenderPassAttachmentDescriptor>(c, "MTLRenderPassAttachmentDescriptor", without);
    AddClass<RenderPassColorAttachmentDescriptor>(c, "MTLRenderPassColorAttachmentDescriptor", without);
    AddClass<RenderPassDepthAttachmentDescriptor>(c, "MTLRenderPassDepthAttachmentDescriptor", without);
    AddClass<RenderPassStencilAttachmentDescriptor>(c, "MTLRenderPassStencilAttachmentDescriptor", without);
    AddClass<SamplerDescriptor>(c, "MTLSamplerDescriptor", without);
    AddClass<VertexDescriptor>(c, "MTLVertexDescriptor", without);
    AddClass<VertexAttributeDescriptor>(c, "MTLVertexAttributeDescriptor", without);
    AddClass<VertexBufferLayoutDescriptor>(c, "MTLVertexBufferLayoutDescriptor", without);
    AddClass<TextureDescriptor>(c, "MTLTextureDescriptor", without);
    AddClass<CompileOptions>(c, "MTLCompileOptions", without);
    return b;
}

// The result is owned by the bundle, so it must not be used after the bundle is gone. Null means
// the class is unknown or was left out at load.
const DescriptorClass* Bundle::ClassNamed(const std::string& name) const
{
    for (const auto& c : m_Classes)
        if (name == c->Name())
            return c.get();
    return nullptr;
}

// ---------------------------------------------------------------- resources

Buffer::Buffer(Device&, size_t length, uint32_t options)
    : m_Contents(static_cast<uint8_t*>(::operator new(std::max<size_t>(length, 1), std::align_val_t(256)))), m_Length(length), m_Options(options)
{
    // A zero length still allocates one byte, which is not cleared here.
    std::memset(m_Contents, 0, length);
}

// The alignment must equal the one given to operator new in the constructor; a mismatch is
// undefined behaviour.
Buffer::~Buffer() { ::operator delete(m_Contents, std::align_val_t(256)); }

Texture::Texture(const TextureDescriptor& d)
    : m_Type(d.textureType), m_Format(d.pixelFormat), m_Width(std::max(d.width, 1u)), m_Height(std::max(d.height, 1u)), m_Depth(std::max(d.depth, 1u)),
      m_Levels(std::max(d.mipmapLevelCount, 1u)), m_ArrayLength(std::max(d.arrayLength, 1u)), m_Samples(std::max(d.sampleCount, 1u))
{
    // One byte vector per slice and level, with the levels of a slice side by side. In a cube
    // texture with 3 levels there are 18 entries, and slice 2, level 1 is entry 2 * 3 + 1 = 7.
    m_Storage.resize(size_t(SliceCount()) * m_Levels);
    // A 3D level keeps its depth planes in one vector, and their number halves per level: depth 8
    // leaves 2 planes at level 2. Samples multiply the size as well.
    for (uint32_t s = 0; s < SliceCount(); ++s)
        for (uint32_t l = 0; l < m_Levels; ++l)
            m_Storage[size_t(s) * m_Levels + l].assign(BytesPerImage(l) * (m_Type == TextureType::Type3D ? std::max(m_Depth >> l, 1u) : 1u) * m_Samples,
                                                       0);
}

// Cube faces count as slices, so a cube array of length 2 has 12. The depth of a 3D texture does
// not count.
uint32_t Texture::SliceCount() const { return m_ArrayLength * (m_Type == TextureType::TypeCube ? 6u : 1u); }
// Halves per level, rounding down but never below 1: a width of 5 gives 5, 2, 1, 1.
uint32_t Texture::LevelWidth(uint32_t level) const { return std::max(m_Width >> level, 1u); }
uint32_t Texture::LevelHeight(uint32_t level) const { return std::max(m_Height >> level, 1u); }

size_t Texture::BytesPerRow(uint32_t level) const
{
    const uint32_t block = BlockWidth(m_Format);
    // A partly covered block takes its full bytes. An ASTC level 10 pixels wide needs (10 + 3) / 4
    // = 3 blocks, or 48 bytes.
    return size_t((LevelWidth(level) + block - 1) / block) * BytesPerPixelOrBlock(m_Format);
}

size_t Texture::BytesPerImage(uint32_t level) const
{
    const uint32_t block = BlockWidth(m_Format);
    // Rows here are rows of blocks. This is the size of a single plane with one sample; the
    // constructor multiplies in depth and samples.
    return BytesPerRow(level) * ((LevelHeight(level) + block - 1) / block);
}

// Points into the texture's own storage, so it is valid only while the texture lives.
uint8_t* Texture::LevelData(uint32_t level, uint32_t slice)
{
    if (level >= m_Levels || slice >= SliceCount())
        return nullptr;
    return m_Storage[size_t(slice) * m_Levels + level].data();
}

bool Texture::CheckRegion(const Region& r, uint32_t level, uint32_t slice, const char* operation) const
{
    std::ostringstream why;
    // Only the first failing test is reported. Level goes first because the size tests below shift
    // by it. The sums are widened to 64 bits since an origin of 4294967295 plus a width of 2 would
    // wrap to 1 in 32 bits and pass.
    if (level >= m_Levels)
        why << "level " << level << " of a texture with " << m_Levels;
    else if (slice >= SliceCount())
        why << "slice " << slice << " of a texture with " << SliceCount();
    else if (uint64_t(r.origin.x) + r.size.width > LevelWidth(level) || uint64_t(r.origin.y) + r.size.height > LevelHeight(level))
        why << "region " << r.origin.x << "," << r.origin.y << " " << r.size.width << "x" << r.size.height << " outside level " << level << " of "
            << LevelWidth(level) << "x" << LevelHeight(level);
    else if (m_Samples > 1)
        why << "a multisample texture has no CPU access";
    // An empty message is the sign of success, so each failing branch has to write something.
    if (why.str().empty())
        return true;
    ReportViolation("texture bounds", std::string(operation) + ": " + why.str());
    return false;
}

void Texture::ReplaceRegion(const Region& r, uint32_t level, uint32_t slice, const void* bytes, size_t bytesPerRow, size_t)
{
    // The region is checked before the pointer, so a bad region is reported even when bytes is
    // null. A null pointer with a good region returns silently.
    if (!CheckRegion(r, level, slice, "replaceRegion") || !bytes)
        return;
    const uint32_t block = BlockWidth(m_Format);
    const size_t rowBytes = size_t((r.size.width + block - 1) / block) * BytesPerPixelOrBlock(m_Format);
    // With a shorter pitch, the source rows would overlap and the last copy could read past the
    // caller's data.
    if (bytesPerRow < rowBytes)
    {
        ReportViolation("texture bounds", "replaceRegion: bytesPerRow smaller than a row of the region");
        return;
    }
    uint8_t* base = LevelData(level, slice);
    const size_t pitch = BytesPerRow(level);
    // Turns a pixel column into a byte offset by way of its block: in ETC2_RGB8, x = 8 is block 2,
    // so byte 16.
    const size_t x = size_t(r.origin.x / block) * BytesPerPixelOrBlock(m_Format);
    const uint32_t rows = (r.size.height + block - 1) / block;
    // Each step copies one row of blocks. Only rowBytes are read per row, so the source need not
    // be padded after its last row.
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(base + (r.origin.y / block + y) * pitch + x, static_cast<const uint8_t*>(bytes) + y * bytesPerRow, rowBytes);
}

void Texture::GetBytes(void* destination, size_t bytesPerRow, const Region& r, uint32_t level, uint32_t slice) const
{
    if (!CheckRegion(r, level, slice, "getBytes") || !destination)
        return;
    const uint32_t block = BlockWidth(m_Format);
    const size_t rowBytes = size_t((r.size.width + block - 1) / block) * BytesPerPixelOrBlock(m_Format);
    // Indexes the storage directly because LevelData is not const; CheckRegion has already bounded
    // level and slice.
    const uint8_t* base = m_Storage[size_t(slice) * m_Levels + level].data();
    const size_t pitch = BytesPerRow(level);
    const size_t x = size_t(r.origin.x / block) * BytesPerPixelOrBlock(m_Format);
    const uint32_t rows = (r.size.height + block - 1) / block;
    // Unlike ReplaceRegion, a short pitch is accepted and cuts each row: 16 RGBA8 pixels with a
    // pitch of 32 yield the first 8. This keeps a row from running into the next one.
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(static_cast<uint8_t*>(destination) + y * bytesPerRow, base + (r.origin.y / block + y) * pitch + x, std::min(rowBytes, bytesPerRow));
}

namespace
{
DepthStencilState::Face StencilFace(const StencilDescriptor* s)
{
    // Without a descriptor the face is marked absent and compares as Always, while its operations
    // and masks keep the defaults of Face.
    DepthStencilState::Face f{s != nullptr, s ? s->stencilCompareFunction : CompareFunction::Always};
    if (s)
    {
        f.stencilFailure = s->stencilFailureOperation;
        f.depthFailure = s->depthFailureOperation;
        f.depthStencilPass = s->depthStencilPassOperation;
        f.readMask = s->readMask;
        f.writeMask = s->writeMask;
    }
    return f;
}
}

// One face descriptor is enough to enable stencil; the other face then gets the absent form from
// StencilFace.
DepthStencilState::DepthStencilState(const DepthStencilDescriptor& d)
    : depthCompareFunction(d.depthCompareFunction), depthWriteEnabled(d.depthWriteEnabled), stencilEnabled(d.frontFaceStencil || d.backFaceStencil),
      frontStencil(StencilFace(d.frontFaceStencil.Get())), backStencil(StencilFace(d.backFaceStencil.Get())), label(d.label)
{
}

RenderPipelineState::RenderPipelineState(const RenderPipelineDescriptor& d)
    : vertexFunction(d.vertexFunction), fragmentFunction(d.fragmentFunction), vertexDescriptor(d.vertexDescriptor),
      depthFormat(d.depthAttachmentPixelFormat), stencilFormat(d.stencilAttachmentPixelFormat), sampleCount(d.sampleCount),
      alphaToCoverageEnabled(d.alphaToCoverageEnabled), label(d.label)
{
    // An attachment slot set to null is skipped, leaving that index's format and blend at their
    // defaults.
    for (int i = 0; i < RenderPipelineDescriptor::kColorAttachments; ++i)
        if (const RenderPipelineColorAttachmentDescriptor* a = d.colorAttachments[i].Get())
        {
            colorFormats[i] = a->pixelFormat;
            // Filled by position, so the order must match the fields of the blend struct. Swapping
            // two factors would still compile and blend wrongly.
            blend[i] = {a->blendingEnabled,      a->sourceRGBBlendFactor, a->destinationRGBBlendFactor, a->sourceAlphaBlendFactor, a->destinationAlphaBlendFactor,
                        a->rgbBlendOperation,    a->alphaBlendOperation,  a->writeMask};
        }
}

Ref<Function> Library::NewFunctionWithName(const std::string& name) const
{
    // Returns the function the library already holds, not a fresh one, so repeated calls with one
    // name share an object. If two share a name, the first wins; null means no match.
    for (const Ref<Function>& f : m_Functions)
        if (f->Name() == name)
            return f;
    return nullptr;
}
}
