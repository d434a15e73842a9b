// The Metal back end's resources: vertex and index buffers, textures and samplers,
// GPU programs and the internal clear and blit shaders, readback and copies, and the
// interface native plugins reach the device through.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalInternal.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

using metalinternal::Fmt;

// ---------------------------------------------------------------- buffers

template <class Base>
BufferMetalImpl<Base>::~BufferMetalImpl() = default;

// Gives only the current slot fresh, unfilled storage of the size the buffer already has. The
// other slots keep their contents, and assigning the slot drops its reference to the old Metal
// buffer.
template <class Base>
void BufferMetalImpl<Base>::RecreateBuffer()
{
    slots[current].buffer = m_Device.NewMetalBuffer(nullptr, size_t(this->size));
}

// Puts data in one slot. New storage is made when the slot is empty, its length differs from size
// or the caller asks for it; otherwise the bytes are copied over the old ones. With null data a
// buffer that is kept also keeps its contents.
template <class Base>
void BufferMetalImpl<Base>::FillSlot(int index, bool recreate, const void* data, size_t size)
{
    Slot& slot = slots[index];
    if (!slot.buffer || slot.buffer->Length() != size || recreate)
        slot.buffer = m_Device.NewMetalBuffer(data, size);
    else if (data)
    {
        // The range is marked for as long as the copy runs, and -1 in both fields means no write
        // is in progress. BeginBufferWrite and EndBufferWrite use the same marks.
        slot.writeOffset = 0, slot.writeSize = int64_t(size);
        std::memcpy(slot.buffer->Contents(), data, size);
        slot.writeOffset = slot.writeSize = -1;
    }
}

// The template's members are defined in this source file, so their code exists only for the bases
// instantiated here. Another base needs a line of its own, or its users will not link.
template class BufferMetalImpl<IndexBuffer>;
template class BufferMetalImpl<VertexBuffer>;

// The target tag picks the downcast, and any target but kIndex is treated as a vertex buffer, so
// the tag has to agree with the object's real type. The pointer returned is borrowed from the
// current slot and changes when BeginBufferWrite moves to another slot.
mtl::Buffer* CurrentMetalBuffer(GfxBuffer* buffer)
{
    if (!buffer)
        return nullptr;
    if (buffer->target == GfxBuffer::kIndex)
        return static_cast<IndexBufferMetal*>(buffer)->CurrentBuffer();
    return static_cast<VertexBufferMetal*>(buffer)->CurrentBuffer();
}

namespace
{
    // Lets one generic lambda work on both buffer classes, which share slots but no common type
    // that exposes them. The return type is deduced from both branches, so the lambda must return
    // the same type for either class.
    template <class F>
    auto WithSlots(GfxBuffer* buffer, F&& f)
    {
        if (buffer->target == GfxBuffer::kIndex)
            return f(*static_cast<IndexBufferMetal*>(buffer));
        return f(*static_cast<VertexBufferMetal*>(buffer));
    }

    void CountUpload(GfxDeviceStats& stats, const GfxBuffer& buffer, size_t bytes)
    {
        if (buffer.target == GfxBuffer::kIndex)
            ++stats.indexBufferUploads, stats.indexBufferUploadBytes += int32_t(bytes);
        else
            ++stats.vertexBufferUploads, stats.vertexBufferUploadBytes += int32_t(bytes);
    }
}

// Shared storage lets the CPU write through Contents(), which FillSlot and BeginBufferWrite depend
// on. Null data gives a buffer of the same length without initial contents to copy.
mtl::Ref<mtl::Buffer> GfxDeviceMetal::NewMetalBuffer(const void* data, size_t length)
{
    return data ? m_MetalDevice->NewBuffer(data, length, mtl::kResourceStorageModeShared)
                : m_MetalDevice->NewBuffer(length, mtl::kResourceStorageModeShared);
}

IndexBuffer* GfxDeviceMetal::CreateIndexBuffer()
{
    auto* b = new IndexBufferMetal(*this);
    RegisterBuffer(b);
    return b;
}

VertexBuffer* GfxDeviceMetal::CreateVertexBuffer()
{
    auto* b = new VertexBufferMetal(*this);
    RegisterBuffer(b);
    return b;
}

// Sets the size, usage and contents of the whole buffer. A usage other than kStatic keeps four
// copies, so later writes can move to another one while the GPU reads the last; kStatic keeps one.
void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t)
{
    if (!buffer)
        return;
    if (data)
        CountUpload(m_FrameStats, *buffer, size);
    WithSlots(buffer, [&](auto& b) {
        // Storage is reused only when the usage is unchanged and is kDynamic or kStream. In each
        // other case FillSlot allocates anew, so work that still reads the old storage is not
        // overwritten.
        const bool recreate = usage != b.usage || (usage != GfxBuffer::kDynamic && usage != GfxBuffer::kStream);
        b.multiCopy = usage != GfxBuffer::kStatic;
        const int used = b.multiCopy ? 4 : 1;
        // Every copy in use gets the same data, so whichever one BeginBufferWrite turns to next
        // already holds it. The size is read back from the Metal buffer and becomes 0 if the
        // allocation gave none.
        for (int i = 0; i < used; ++i)
        {
            b.FillSlot(i, recreate, data, size);
            b.size = b.slots[i].buffer ? b.slots[i].buffer->Length() : 0;
        }
        // A buffer that was dynamic before may have been on slot 2, say. Its spare copies are
        // released and current goes back to 0, the only slot just filled.
        if (!b.multiCopy)
        {
            for (int i = 1; i < 4; ++i)
                b.slots[i].buffer = nullptr;
            b.current = 0;
        }
        b.usage = usage;
        b.count = mode;
        return 0;
    });
}

// Returns a CPU pointer at offset into the current copy, or null if there is no storage or the
// range runs past its end. A write should be closed with EndBufferWrite, which clears the range
// marked here.
void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (!buffer)
        return nullptr;
    CountUpload(m_FrameStats, *buffer, size_t(buffer->size));
    return WithSlots(buffer, [&](auto& b) -> void* {
        const uint32_t frame = m_FrameCounter.load();
        // The copy advances at most once per frame, so several writes in one frame land in the
        // same one and add up. From slot 3 the next is (3 + 1) % 4 = 0.
        if (b.multiCopy && frame != b.lastWriteFrame)
        {
            b.lastWriteFrame = frame;
            b.current = (b.current + 1) % 4;
            auto& slot = b.slots[b.current];
            // A copy the GPU may still read is replaced by a fresh one holding the same bytes.
            if (slot.buffer && slot.frame > m_LastCompletedFrame.load())
                slot.buffer = NewMetalBuffer(slot.buffer->Contents(), slot.buffer->Length());
            // Stamping the slot with this frame is what lets a later turn tell whether the GPU is
            // done with it. A slot stamped 10 while the last completed frame is 8 counts as still
            // in use.
            slot.frame = frame;
        }
        auto& slot = b.slots[b.current];
        if (!slot.buffer || offset + size > slot.buffer->Length())
            return nullptr;
        slot.writeOffset = int64_t(offset), slot.writeSize = int64_t(size);
        return static_cast<uint8_t*>(slot.buffer->Contents()) + offset;
    });
}

// Clears the marked range on the current slot. No copy or flush is needed, as the caller wrote
// straight into shared storage.
void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t)
{
    if (buffer)
        WithSlots(buffer, [](auto& b) {
            b.slots[b.current].writeOffset = b.slots[b.current].writeSize = -1;
            return 0;
        });
}

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer)
{
    if (!buffer)
        return;
    UnregisterBuffer(buffer);
    // The stream table holds bare pointers, which would dangle once the slots release their
    // buffers. All four slots are compared, because the bound copy need not be the current one,
    // and offset -1 matches no real binding.
    for (int k = 0; k < 4; ++k)
        if (m_BoundStream[k] && buffer->target == GfxBuffer::kVertex)
            for (auto& slot : static_cast<VertexBufferMetal*>(buffer)->slots)
                if (slot.buffer.Get() == m_BoundStream[k])
                    m_BoundStream[k] = nullptr, m_BoundOffset[k] = -1;
    delete buffer;
}

void GfxDeviceMetal::SetBufferName(GfxBuffer* buffer, const char* name)
{
    // Only the current copy gets the label. A null name leaves the old label alone.
    if (mtl::Buffer* b = name ? CurrentMetalBuffer(buffer) : nullptr)
        b->label = name;
}

// ---------------------------------------------------------------- formats

mtl::PixelFormat GetMetalRenderTargetFormat(int f, bool srgb)
{
    // Indexed directly by f, so it must keep exactly 23 entries to agree with the range check
    // below. For example f = 7 gives 70, or RGBA8Unorm_sRGB when srgb is set.
    static const uint32_t linear[23] = {80, 0, 115, 0, 40, 42, 41, 70, 90, 92, 0, 125, 105, 65, 55, 25, 10, 123, 103, 53, 80, 0, 92};
    if (f < 0 || f > 22)
        return mtl::PixelFormat::Invalid;
    // Formats without a case here ignore the srgb flag and fall through to their linear entry.
    if (srgb && (f == 0 || f == 20))
        return mtl::PixelFormat::BGRA8Unorm_sRGB;
    if (srgb && f == 7)
        return mtl::PixelFormat::RGBA8Unorm_sRGB;
    if (srgb && f == 16)
        return mtl::PixelFormat(11);
    return mtl::PixelFormat(linear[f]);
}

// Looks up the Metal format for a texture format and reports through uploadFormat which layout the
// bytes must have when they are written. The two differ when Metal has no direct match, and
// UploadTextureMetal then converts. uploadFormat may be null.
mtl::PixelFormat GetMetalPixelFormat(int f, bool srgb, int* uploadFormat)
{
    struct Row
    {
        int format;
        uint32_t linear, srgb;
        int convertTo;
    };
    // Each row holds the format, its linear and sRGB Metal formats, and the format to convert to,
    // with 0 for none. Format 3 becomes 70 or 71 and is uploaded as format 4, whose own row has
    // the same pair; a converted row must keep agreeing with its target like that.
    static const Row rows[] = {
        {1, 1, 1, 0},       {2, 42, 42, 13},    {3, 70, 71, 4},     {5, 70, 71, 4},     {8, 70, 71, 4},     {4, 70, 71, 0},
        {6, 125, 125, 0},   {20, 125, 125, 0},  {7, 40, 40, 0},     {9, 20, 20, 0},     {13, 42, 42, 0},    {14, 80, 81, 0},
        {15, 25, 25, 0},    {16, 65, 65, 0},    {17, 115, 115, 0},  {18, 55, 55, 0},    {19, 105, 105, 0},  {30, 160, 161, 0},
        {31, 164, 165, 0},  {32, 162, 163, 0},  {33, 166, 167, 0},  {41, 170, 170, 0},  {42, 172, 172, 0},  {43, 174, 174, 0},
        {44, 176, 176, 0},  {45, 180, 181, 0},  {46, 182, 183, 0},  {47, 178, 179, 0},  {48, 204, 186, 0},  {54, 204, 186, 0},
        {49, 206, 188, 0},  {55, 206, 188, 0},  {50, 208, 190, 0},  {56, 208, 190, 0},  {51, 212, 194, 0},  {57, 212, 194, 0},
        {52, 216, 198, 0},  {58, 216, 198, 0},  {53, 218, 200, 0},  {59, 218, 200, 0},
    };
    // Set before the search, so a caller gets its own format back both for rows without conversion
    // and for a format the table lacks.
    if (uploadFormat)
        *uploadFormat = f;
    for (const Row& r : rows)
        if (r.format == f)
        {
            if (uploadFormat && r.convertTo)
                *uploadFormat = r.convertTo;
            return mtl::PixelFormat(srgb ? r.srgb : r.linear);
        }
    return mtl::PixelFormat::Invalid;
}

// ---------------------------------------------------------------- textures and samplers

namespace
{
    // Side of the upload format's blocks, as the level count sees it.
    int UploadBlockSide(int format, bool cube)
    {
        if (format == 30 || format == 31)
            return 16;
        if (format == 32 || format == 33)
            return cube ? 16 : 8;
        if (format == 60 || format == 61)
            return 8;
        return IsAnyCompressedTextureFormat(format) ? 4 : 1;
    }

    // Counts the levels from side down to 1, so 1 gives 1, 4 gives 3 and 16 gives 5. For a power
    // of two, the result less one is its base-two logarithm.
    int LevelsOfSquare(int side)
    {
        int n = 1;
        while (side > 1)
            side >>= 1, ++n;
        return n;
    }

    // Packs the eight settings bytes into a map key. GetSamplerState unpacks them with the same
    // kind of copy, so byte order does not matter, and the copy makes no demand on the array's
    // alignment.
    uint64_t SamplerKey(const uint8_t settings[8])
    {
        uint64_t k;
        std::memcpy(&k, settings, 8);
        return k;
    }
}

// The result is borrowed from the record. It is null both for an unknown ID and for a record that
// has no texture.
mtl::Texture* GfxDeviceMetal::FindTexture(TextureID texture) const
{
    const MetalTextureRecord* record = m_Textures.Find(texture);
    return record ? record->texture.Get() : nullptr;
}

// Replaces whatever the ID stood for and holds a reference of its own, so the record does not rely
// on the caller to keep the native texture alive.
void GfxDeviceMetal::SetNativeTexture(TextureID texture, mtl::Texture* native)
{
    m_Textures.Get(texture).texture = mtl::Ref<mtl::Texture>::Retained(native);
}

void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension)
{
    SetNativeTexture(texture, reinterpret_cast<mtl::Texture*>(nativeTexture));
}

intptr_t GfxDeviceMetal::GetNativeTexturePointer(TextureID texture) { return reinterpret_cast<intptr_t>(FindTexture(texture)); }

// The binding cache must forget the ID too. SetTextures skips a unit whose cached ID matches, so a
// new texture given the same ID would otherwise never be bound there.
void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    m_Textures.Erase(texture);
    for (auto& stage : m_BoundTextures)
        for (TextureID& bound : stage)
            if (bound == texture)
                bound = 0;
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    if (mtl::Texture* t = FindTexture(texture))
        t->label = name ? name : "";
}

// The depth and stencil singles are named only on surfaces that are not colour surfaces. Surfaces
// flagged as having no platform object are left out before the downcast.
void GfxDeviceMetal::SetRenderSurfaceName(GfxRenderSurface* surface, const char* name)
{
    if (!surface || (surface->flags & kSurfaceNoPlatformObject) || !name)
        return;
    RenderSurfaceMetal& s = *static_cast<RenderSurfaceMetal*>(surface);
    for (mtl::Texture* t : {s.texture, s.second, surface->colorSurface ? nullptr : s.singleDepth, surface->colorSurface ? nullptr : s.singleStencil})
        if (t)
            t->label = name;
}

// Only stores the settings in the record; the sampler itself is looked up when the texture is
// bound. An ID without a record is ignored, so the texture has to be registered or uploaded first.
void GfxDeviceMetal::SetTextureParams(TextureID texture, TextureDimension, int filter, int wrap, int anisoLevel, float, bool, int flag, int)
{
    MetalTextureRecord* record = m_Textures.Find(texture);
    if (!record)
        return;
    uint8_t* s = record->settings;
    // Bytes 4, 5 and 6 hold filter, wrap and anisotropy, where GetSamplerState reads them back.
    // Clamping keeps each within its byte and its known cases: a filter of 5 becomes 2, and a
    // negative anisotropy becomes 0.
    s[4] = uint8_t(std::clamp(filter, 0, 2));
    s[5] = uint8_t(std::clamp(wrap, 0, 1));
    s[6] = uint8_t(std::clamp(anisoLevel, 0, 255));
    // Replaces bit 0 and keeps the other seven bits of the byte.
    s[7] = uint8_t((s[7] & ~1u) | (flag ? 1u : 0u));
}

// Samplers are made on first use and shared by all textures with equal settings. Changed settings
// form another key, so an existing entry never needs updating. The map keeps the reference, and
// callers get a borrowed pointer.
mtl::SamplerState* GfxDeviceMetal::GetSamplerState(uint64_t key)
{
    auto it = m_Samplers.find(key);
    if (it != m_Samplers.end())
        return it->second.Get();
    uint8_t s[8];
    std::memcpy(s, &key, 8);
    mtl::Ref<mtl::SamplerDescriptor> d = NewDescriptor<mtl::SamplerDescriptor>(kSamplerDescriptor);
    const int filter = s[4], wrap = s[5], aniso = s[6];
    // Filter 0 is nearest throughout, 1 is linear within a level but picks the nearest level, and
    // 2 is linear between levels as well.
    d->minFilter = d->magFilter = filter == 0 ? mtl::SamplerMinMagFilter::Nearest : mtl::SamplerMinMagFilter::Linear;
    d->mipFilter = filter == 2 ? mtl::SamplerMipFilter::Linear : mtl::SamplerMipFilter::Nearest;
    d->sAddressMode = d->tAddressMode = d->rAddressMode = wrap == 0 ? mtl::SamplerAddressMode::Repeat : mtl::SamplerAddressMode::ClampToEdge;
    // Zero leaves the descriptor's own value in place. Larger settings are capped at 16, the most
    // Metal accepts.
    if (aniso != 0)
        d->maxAnisotropy = uint32_t(std::min(aniso, 16));
    d->label = Fmt("Sampler_flt%i_wrap%i", filter, wrap);
    mtl::Ref<mtl::SamplerState> state = m_MetalDevice->NewSamplerState(*d);
    m_Samplers[key] = state;
    return state.Get();
}

// Returns whether the binding was made, and SetTextures caches only on true. Without a record or
// an open encoder nothing is bound, so the same request is tried again later.
bool GfxDeviceMetal::BindTextureMetal(int stage, int unit, int samplerUnit, TextureID texture)
{
    MetalTextureRecord* record = m_Textures.Find(texture);
    if (!record || !m_Commands.renderEncoder)
        return false;
    mtl::SamplerState* sampler = GetSamplerState(SamplerKey(record->settings));
    mtl::Texture* t = record->texture.Get();
    // A negative sampler unit means the sampler shares the texture's unit.
    if (samplerUnit < 0)
        samplerUnit = unit;
    if (unit < 0 || unit >= mtl::kMaxTextureArguments)
        return false;
    // Metal has fewer sampler slots than texture slots, so a high unit can take a texture but no
    // sampler. The texture is still bound then.
    const bool samplerFits = samplerUnit < mtl::kMaxSamplerArguments;
    if (stage == kShaderStageFragment)
    {
        m_Commands.renderEncoder->SetFragmentTexture(t, unit);
        if (samplerFits)
            m_Commands.renderEncoder->SetFragmentSamplerState(sampler, samplerUnit);
    }
    else if (stage == kShaderStageVertex)
    {
        m_Commands.renderEncoder->SetVertexTexture(t, unit);
        if (samplerFits)
            m_Commands.renderEncoder->SetVertexSamplerState(sampler, samplerUnit);
    }
    return true;
}

void GfxDeviceMetal::SetTextures(ShaderStage stage, int count, const GfxTextureParam* textures)
{
    if (stage < 0 || stage >= kShaderStageCount)
        return;
    for (int i = 0; i < count; ++i)
    {
        const GfxTextureParam& t = textures[i];
        // Skips units outside the 32 the cache covers, and units that already hold this texture.
        if (t.unit < 0 || t.unit >= 32 || m_BoundTextures[stage][t.unit] == t.textureID)
            continue;
        if (BindTextureMetal(stage, t.unit, t.samplerUnit, t.textureID))
            m_BoundTextures[stage][t.unit] = t.textureID;
    }
}

void GfxDeviceMetal::UploadTexture2D(TextureID texture, TextureDimension, const uint8_t* data, size_t size, int width, int height, int format,
                                     int mipCount, uint32_t, int colorSpace)
{
    if (width <= 0 || height <= 0)
        return;
    UploadTextureMetal(texture, kTexDim2D, format, data, size, size, width, height, 1, mipCount, colorSpace);
}

// The data holds six faces, each starting faceSize bytes after the one before, with that face's
// mip levels inside it.
void GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceSize, int cubeSize, int format, int mipCount,
                                       uint32_t, int colorSpace)
{
    UploadTextureMetal(texture, kTexDimCUBE, format, data, size, faceSize, cubeSize, cubeSize, 1, mipCount, colorSpace);
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int depth, int format, int mipCount,
                                     uint32_t)
{
    UploadTextureMetal(texture, kTexDim3D, format, data, size, size, width, height, depth, mipCount, 0);
}

// Here size is the bytes of one slice, so the total is size times slices and the slice size serves
// as the stride. A negative slice count gives a total of 0, and UploadTextureMetal then rejects
// the depth.
void GfxDeviceMetal::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t size, int width, int height, int slices, int format,
                                          int mipCount, uint32_t, int colorSpace)
{
    UploadTextureMetal(texture, kTexDim2DArray, format, data, size * size_t(std::max(slices, 0)), size, width, height, slices, mipCount, colorSpace);
}

// All whole-texture uploads end here. It picks the Metal format, creates or reuses the texture,
// then walks face, level and depth slice in the order the data is packed, converting each image
// where needed. The depth argument is the slice count for arrays and the real depth for 3D
// textures.
void GfxDeviceMetal::UploadTextureMetal(TextureID texture, TextureDimension dim, int format, const uint8_t* data, size_t dataSize, size_t bytesPerFace,
                                        int width, int height, int depth, int mipCount, int colorSpace)
{
    if (width <= 0 || height <= 0 || depth <= 0 || width > 16384 || height > 16384 || depth > 2048)
        return;
    const bool srgb = colorSpace == 1;
    int uploadFormat = format;
    mtl::PixelFormat pixelFormat;
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    // Compressed formats the device cannot sample are unpacked to RGBA32, four bytes per pixel.
    // From here on format describes the source bytes and uploadFormat the bytes Metal receives.
    if (IsAnyCompressedTextureFormat(format) && NeedsSoftwareDecompression(format, caps.supportsTextureFormat))
    {
        PrintDecompressionWarning(format);
        uploadFormat = kTexFormatRGBA32;
        pixelFormat = srgb ? mtl::PixelFormat::RGBA8Unorm_sRGB : mtl::PixelFormat::RGBA8Unorm;
    }
    else
        pixelFormat = GetMetalPixelFormat(format, srgb, &uploadFormat);
    if (pixelFormat == mtl::PixelFormat::Invalid)
    {
        ErrorString(Fmt("Metal: texture format %d cannot be uploaded", format).c_str());
        return;
    }
    const int block = UploadBlockSide(uploadFormat, dim == kTexDimCUBE);
    // Drops the levels smaller than one block. With a block side of 4, nine levels of a 256
    // texture become 9 - (3 - 1) = 7, the last being 4 by 4. At least one level always remains.
    const int levels = std::max(std::max(mipCount, 1) - (LevelsOfSquare(block) - 1), 1);
    const int arrayLength = dim == kTexDim2DArray ? depth : 1;
    const int texDepth = dim == kTexDim3D ? depth : 1;

    MetalTextureRecord& record = m_Textures.Get(texture);
    mtl::Texture* existing = record.texture.Get();
    // A re-upload of another size, format or shape needs another texture: writing the old one would overrun it.
    if (existing && (existing->Width() != uint32_t(width) || existing->Height() != uint32_t(height) || existing->GetPixelFormat() != pixelFormat ||
                     existing->MipmapLevelCount() != uint32_t(levels) || existing->Depth() != uint32_t(texDepth) ||
                     existing->ArrayLength() != uint32_t(arrayLength)))
        record.texture = nullptr;
    if (!record.texture)
    {
        mtl::Ref<mtl::TextureDescriptor> d = NewDescriptor<mtl::TextureDescriptor>(kTextureDescriptor);
        d->width = uint32_t(width), d->height = uint32_t(height), d->depth = uint32_t(texDepth);
        d->pixelFormat = pixelFormat;
        d->arrayLength = uint32_t(arrayLength);
        d->mipmapLevelCount = uint32_t(levels);
        d->textureType = dim == kTexDim3D     ? mtl::TextureType::Type3D
                         : dim == kTexDimCUBE ? mtl::TextureType::TypeCube
                         : dim == kTexDim2DArray ? mtl::TextureType::Type2DArray
                                                 : mtl::TextureType::Type2D;
        record.texture = m_MetalDevice->NewTexture(*d);
        // Without a texture the record is removed as well, so later lookups treat the ID as
        // unknown instead of finding an empty record.
        if (!record.texture)
        {
            m_Textures.Erase(texture);
            return;
        }
    }
    // Null data only sets up storage, to be filled later.
    if (!data)
        return;
    mtl::Texture& t = *record.texture;
    const int faces = dim == kTexDimCUBE ? 6 : dim == kTexDim2DArray ? depth : 1;
    const bool converting = uploadFormat != format;
    std::vector<uint8_t> scratch;
    // Sized for level 0, the largest image, and reused for each smaller level and slice.
    if (converting)
        scratch.resize(size_t(CalculateImageSize64(width, height, uploadFormat)));
    for (int f = 0; f < faces; ++f)
    {
        // Faces sit at fixed strides: with 1000 bytes per face, face 2 starts at 2000. If the data
        // ends before a face starts, that face and those after it are left unwritten.
        const uint64_t faceStart = uint64_t(f) * bytesPerFace;
        if (faceStart >= dataSize)
            break;
        const uint8_t* source = data + faceStart;
        uint64_t remaining = dataSize - faceStart;
        for (int level = 0; level < levels; ++level)
        {
            // Each level halves the sides but never goes below 1, so level 3 of a 16 by 4 texture
            // is 2 by 1.
            const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
            // Only 3D textures lose depth from level to level; cube faces and array slices are
            // handled by the outer loop.
            const int slicesOfLevel = dim == kTexDim3D ? std::max(depth >> level, 1) : 1;
            // The source advances by its size in the original format, while the row length handed
            // to Metal is that of the upload format. The two disagree whenever the image is
            // converted.
            const uint64_t sourceImage = CalculateImageSize64(w, h, format);
            const size_t rowBytes = size_t(GetRowBytesFromWidthAndFormat(w, uploadFormat));
            for (int z = 0; z < slicesOfLevel; ++z)
            {
                // Never read past the data given: a short buffer stops the upload.
                if (sourceImage > remaining)
                    return;
                const uint8_t* bytes = source;
                if (converting)
                {
                    if (IsAnyCompressedTextureFormat(format))
                        DecompressImage(format, w, h, sourceImage, source, w, h, scratch.data());
                    else
                    {
                        // The view takes a mutable pointer, hence the cast; the source is only
                        // read by the copy.
                        ImageView from(w, h, GetRowBytesFromWidthAndFormat(w, format), format, const_cast<uint8_t*>(source));
                        ImageView to(w, h, int(rowBytes), uploadFormat, scratch.data());
                        BlitImage(from, to, kImageBlitCopy);
                    }
                    bytes = scratch.data();
                }
                // Compressed rows are rows of blocks, as the texture counts them.
                t.ReplaceRegion({{0, 0, uint32_t(z)}, {uint32_t(w), uint32_t(h), 1}}, uint32_t(level), uint32_t(f), bytes,
                                IsAnyCompressedTextureFormat(uploadFormat) ? t.BytesPerRow(uint32_t(level)) : rowBytes, 0);
                source += sourceImage;
                remaining -= sourceImage;
            }
        }
    }
}

// Writes one rectangle of one level into an existing texture, always slice 0. Bad arguments or too
// little data make it return without a message and without a partial write.
void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x, int y, int width, int height,
                                            int format, int)
{
    mtl::Texture* t = FindTexture(texture);
    if (!t || !data || width <= 0 || height <= 0 || x < 0 || y < 0 || mipLevel < 0)
        return;
    // A row of blocks for compressed formats.
    const int blockEdge = IsCompressedASTCFormat(format) ? GetASTCBlockEdge(format) : IsAnyCompressedTextureFormat(format) ? 4 : 1;
    // For block formats one row covers a whole row of blocks, so its bytes are those of an image
    // one block high.
    const size_t rowBytes = blockEdge > 1 ? size_t(CalculateImageSize64(width, blockEdge, format)) : size_t(GetRowBytesFromWidthAndFormat(width, format));
    // The row count rounds up to whole blocks: a height of 10 with 4-pixel blocks needs (10 + 3) /
    // 4 = 3 rows.
    if (size < rowBytes * size_t((height + blockEdge - 1) / blockEdge))
        return;
    t->ReplaceRegion({{uint32_t(x), uint32_t(y), 0}, {uint32_t(width), uint32_t(height), 1}}, uint32_t(mipLevel), 0, data, rowBytes, 0);
}

// ---------------------------------------------------------------- readback and copies

namespace
{
    // Names the engine format that matches the bytes GetBytes will deliver. sRGB and linear
    // variants share a layout, so both map to the same one.
    int ReadbackFormat(mtl::PixelFormat f)
    {
        switch (f)
        {
            case mtl::PixelFormat::RGBA8Unorm:
            case mtl::PixelFormat::RGBA8Unorm_sRGB: return kTexFormatRGBA32;
            case mtl::PixelFormat::RGBA16Float: return kTexFormatRGBAHalf;
            case mtl::PixelFormat::RGBA32Float: return kTexFormatRGBAFloat;
            default: return kTexFormatBGRA32;
        }
    }
}

// The load action is kept on the surface and again in the target set, so both copies are changed
// together. Only depth and the first colour target are touched.
void GfxDeviceMetal::ResetLoadActionsForReadback()
{
    if (m_Targets.depth)
        m_Targets.depth->loadAction = 0;
    if (m_Targets.color[0])
        m_Targets.color[0]->loadAction = 0;
    m_Targets.depthLoadAction = 0;
    m_Targets.colorLoadAction[0] = 0;
}

// Letting go of the old buffer first is what makes AcquireCommandBuffer supply another. The
// callers of ReadPixels need this, since it leaves none behind.
void GfxDeviceMetal::StartNewCommandBuffer()
{
    m_Commands.commandBuffer = nullptr;
    AcquireCommandBuffer();
}

// Flushes the device's work, waits for the GPU and copies a rectangle to the CPU. The caller owns
// the returned array and frees it with delete[]. Rows come out top first. The format is set only
// on success.
uint8_t* GfxDeviceMetal::ReadPixels(RenderSurfaceMetal* surface, int x, int y, int width, int height, int& format)
{
    ResetLoadActionsForReadback();
    if (m_Commands.renderEncoder)
    {
        // Metal requires an encoder to be ended before its command buffer is committed.
        m_Commands.renderEncoder->EndEncoding();
        m_Commands.renderEncoder = nullptr;
    }
    m_PassOpen = false;
    mtl::Texture* source = surface ? (surface->second && surface->colorSurface ? surface->second : surface->texture) : nullptr;
    // The wait makes the GPU's results visible to GetBytes. It comes before the arguments are
    // checked, so even a null return has flushed the work and left no command buffer; callers
    // start a new one in both cases.
    if (m_Commands.commandBuffer)
    {
        m_Commands.commandBuffer->Commit();
        m_Commands.commandBuffer->WaitUntilCompleted();
        m_Commands.commandBuffer = nullptr;
    }
    // GetBytes cannot read a multisampled texture, and the rectangle must lie within the source.
    if (!source || source->SampleCount() > 1 || x < 0 || y < 0 || width <= 0 || height <= 0 || uint32_t(x + width) > source->Width() ||
        uint32_t(y + height) > source->Height())
        return nullptr;
    format = ReadbackFormat(source->GetPixelFormat());
    // In a texture 100 rows high, y = 10 with a height of 20 starts at Metal row 100 - 10 - 20 =
    // 70.
    const size_t rowBytes = size_t(width) * size_t(GetBytesFromTextureFormat(format));
    uint8_t* pixels = new uint8_t[rowBytes * size_t(height)];
    // The engine counts rows from the bottom, Metal from the top.
    source->GetBytes(pixels, rowBytes, {{uint32_t(x), source->Height() - uint32_t(y) - uint32_t(height), 0}, {uint32_t(width), uint32_t(height), 1}}, 0);
    return pixels;
}

// Fills rgba32, which must have room for width * height * 4 bytes, with rows running from the
// bottom up. Returns false if the buffer is null or the read fails.
bool GfxDeviceMetal::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    if (!rgba32)
        return false;
    // The main display's surfaces become the targets; the read is of the back buffer they alias.
    const GfxDeviceMetalShell& shell = GetGfxDeviceMetalShell();
    if (shell.setMainDisplayRenderTarget)
        shell.setMainDisplayRenderTarget();
    else
    {
        RenderTargetSetup setup;
        setup.color[0] = m_OwnColor;
        setup.depth = m_OwnDepth;
        setup.colorCount = 1;
        SetRenderTargetsDirect(setup);
    }
    int format = 0;
    uint8_t* pixels = ReadPixels(m_OwnColor, x, y, width, height, format);
    bool ok = false;
    if (pixels)
    {
        ImageView read(width, height, width * GetBytesFromTextureFormat(format), format, pixels);
        // ReadPixels delivers the top row first, while the engine's images start at the bottom.
        read.FlipImageY();
        ImageView out(width, height, width * 4, kTexFormatRGBA32, rgba32);
        BlitImage(read, out, kImageBlitCopy);
        delete[] pixels;
        ok = true;
    }
    // Needed after a failed read too, because ReadPixels has given up the command buffer by then.
    StartNewCommandBuffer();
    return ok;
}

// Reads from the first colour target into part of an existing image, converting to that image's
// format. The destination rectangle must fit entirely; it is refused, not clipped.
bool GfxDeviceMetal::ReadbackImage(void* imageView, int x, int y, int width, int height, int destX, int destY)
{
    ImageView* image = static_cast<ImageView*>(imageView);
    if (!image || !image->IsValid() || width <= 0 || height <= 0 || destX < 0 || destY < 0 || destX + width > image->GetWidth() ||
        destY + height > image->GetHeight())
        return false;
    int format = 0;
    uint8_t* pixels = ReadPixels(static_cast<RenderSurfaceMetal*>(m_Targets.color[0]), x, y, width, height, format);
    bool ok = false;
    if (pixels)
    {
        ImageView read(width, height, width * GetBytesFromTextureFormat(format), format, pixels);
        read.FlipImageY();
        ImageView into = image->GetSubImage(destX, destY, width, height);
        BlitImage(read, into, kImageBlitCopy);
        delete[] pixels;
        ok = true;
    }
    StartNewCommandBuffer();
    m_PassOpen = false;
    // A new encoder starts with no bindings, so the cached state must not be taken as still set.
    InvalidateState();
    return ok;
}

// Copies part of the active colour target into the top left corner of another texture. Equal
// formats are copied on the GPU within the current command buffer; others go through the CPU,
// which waits for the GPU.
void GfxDeviceMetal::GrabIntoRenderTexture(GfxRenderSurface* color, GfxRenderSurface*, int x, int y, int width, int height)
{
    RenderSurfaceMetal* active = static_cast<RenderSurfaceMetal*>(m_Targets.color[0]);
    RenderSurfaceMetal* into = static_cast<RenderSurfaceMetal*>(color);
    mtl::Texture* source = active ? (active->second ? active->second : active->texture) : nullptr;
    mtl::Texture* destination = into ? into->texture : nullptr;
    if (!source || !destination)
        return;
    ResetLoadActionsForReadback();
    x = std::max(x, 0), y = std::max(y, 0);
    // Limits the size to what remains of the source past x and to the destination. With a source
    // 100 wide, x = 30 and a destination 64 wide, a request for 90 becomes min(70, 64) = 64. The
    // inner minimum keeps the unsigned subtraction from wrapping when x lies beyond the source.
    width = std::min<int>(width, int(std::min(source->Width() - std::min<uint32_t>(uint32_t(x), source->Width()), destination->Width())));
    height = std::min<int>(height, int(std::min(source->Height() - std::min<uint32_t>(uint32_t(y), source->Height()), destination->Height())));
    if (width <= 0 || height <= 0)
        return;
    if (source->GetPixelFormat() == destination->GetPixelFormat())
    {
        // A command buffer can have only one encoder open at a time, so the render encoder ends
        // before the blit encoder starts.
        if (m_Commands.renderEncoder)
        {
            m_Commands.renderEncoder->EndEncoding();
            m_Commands.renderEncoder = nullptr;
        }
        AcquireCommandBuffer();
        mtl::Ref<mtl::BlitCommandEncoder> blit = m_Commands.commandBuffer->BlitCommandEncoder();
        // Rows counted from the bottom, as the converting path's read counts them.
        const uint32_t top = source->Height() - uint32_t(y) - uint32_t(height);
        blit->CopyFromTexture(source, 0, 0, {uint32_t(x), top, 0}, {uint32_t(width), uint32_t(height), 1}, destination, 0, 0, {0, 0, 0});
        blit->EndEncoding();
    }
    else
    {
        int format = 0;
        uint8_t* pixels = ReadPixels(active, x, y, width, height, format);
        if (pixels)
        {
            ImageView read(width, height, width * GetBytesFromTextureFormat(format), format, pixels);
            // The pixels pass through half floats on their way to the destination. No flip is
            // needed, since both the read and the write go from the top row down.
            ImageBuffer half(width, height, kTexFormatRGBAHalf);
            BlitImage(read, half, kImageBlitCopy);
            destination->ReplaceRegion({{0, 0, 0}, {uint32_t(width), uint32_t(height), 1}}, 0, 0, half.GetPixels(), size_t(half.GetRowBytes()),
                                       size_t(half.GetRowBytes()) * size_t(height));
            delete[] pixels;
        }
        StartNewCommandBuffer();
    }
    m_PassOpen = false;
    InvalidateState();
}

// Copies the area both depth textures share, from the top left corner. A multisampled source is
// skipped, since a blit copy does not resolve samples.
void GfxDeviceMetal::ResolveDepthIntoTexture(GfxRenderSurface*, GfxRenderSurface* depth)
{
    RenderSurfaceMetal* active = static_cast<RenderSurfaceMetal*>(m_Targets.depth);
    RenderSurfaceMetal* into = static_cast<RenderSurfaceMetal*>(depth);
    if (!active || !active->texture || !into || !into->texture || active->texture->SampleCount() > 1)
        return;
    if (m_Commands.renderEncoder)
    {
        m_Commands.renderEncoder->EndEncoding();
        m_Commands.renderEncoder = nullptr;
    }
    AcquireCommandBuffer();
    const uint32_t w = std::min(active->texture->Width(), into->texture->Width()), h = std::min(active->texture->Height(), into->texture->Height());
    mtl::Ref<mtl::BlitCommandEncoder> blit = m_Commands.commandBuffer->BlitCommandEncoder();
    blit->CopyFromTexture(active->texture, 0, 0, {0, 0, 0}, {w, h, 1}, into->texture, 0, 0, {0, 0, 0});
    blit->EndEncoding();
    m_PassOpen = false;
}

// ---------------------------------------------------------------- programs

namespace
{
    // Prefers the device supplied by the shell, so shaders can compile without a graphics device
    // of our own; otherwise the real device's is used. Null if neither exists.
    mtl::Device* CompilingDevice()
    {
        if (GetGfxDeviceMetalShell().device)
            if (mtl::Device* d = GetGfxDeviceMetalShell().device())
                return d;
        GfxDeviceMetal* real = GetRealGfxDeviceMetal();
        return real ? &real->MetalDevice() : nullptr;
    }
}

// Returns null without a message when there is no device. Otherwise problems are logged along with
// the source.
mtl::Ref<mtl::Library> CompileMetalLibrary(const std::string& source)
{
    mtl::Device* device = CompilingDevice();
    if (!device)
        return nullptr;
    mtl::CompileOptions options;
    options.fastMathEnabled = true;
    mtl::Ref<mtl::Error> error;
    mtl::Ref<mtl::Library> library = device->NewLibraryWithSource(source, &options, &error);
    // Metal may report warnings through the error object and still deliver a library, so an error
    // does not end the function; callers judge by whether the library is null.
    if (error)
    {
        const std::string& d = error->LocalizedDescription();
        ErrorString(Fmt("%s\n%s\n\n", d.empty() ? "<unknown>" : d.c_str(), error->LocalizedFailureReason().c_str()).c_str());
        PrintConsoleLines(source.c_str());
    }
    return library;
}

// Always returns a program that the caller owns, even when compiling or finding the entry point
// fails. Failure shows only in m_NotSupported, so test IsSupported before use.
GpuProgramMetal* CreateGpuProgramMetalEntry(int stage, const std::string& source, const char* entry)
{
    GpuProgramMetal* program = new GpuProgramMetal;
    program->m_Stage = stage;
    program->programKind = stage == kShaderStageVertex ? 1 : 2;
    mtl::Ref<mtl::Library> library = CompileMetalLibrary(source);
    if (!library)
    {
        program->m_NotSupported = true;
        return program;
    }
    program->m_Function = library->NewFunctionWithName(entry);
    if (!program->m_Function)
    {
        ErrorString(Fmt("Metal: Failed to get shader entry point '%s'\n", entry).c_str());
        program->m_NotSupported = true;
    }
    return program;
}

// Any type other than the Metal vertex one is built as a fragment program, and both use the same
// entry point name. Null source is compiled as empty text.
GpuProgram* CreateGpuProgramMetal(int type, const char* source, void*)
{
    return CreateGpuProgramMetalEntry(type == kShaderGpuProgramMetalVS ? kShaderStageVertex : kShaderStageFragment, source ? source : "", "xlatMtlMain");
}

namespace
{
    // One text holds both stages, each under its own entry name, which must match the names
    // EnsureClearShaders asks for. The matrix name and block likewise have to agree with the
    // parameters declared there.
    const char* const kClearSource =
        "#version 300 es\n"
        "precision highp float;\n"
        "#pragma entry vertex mtlClearVertexShader\n"
        "layout(std140) uniform vbuffer_0 { mat4 glstate_matrix_mvp; };\n"
        "layout(location = 0) in vec4 _vertex;\n"
        "layout(location = 1) in vec4 _color;\n"
        "out mediump vec4 v_color;\n"
        "void main() { v_color = _color; gl_Position = glstate_matrix_mvp * vec4(_vertex.xyz, 1.0); }\n"
        "#pragma entry fragment mtlClearFragmentShader\n"
        "in mediump vec4 v_color;\n"
        "out mediump vec4 frag_color;\n"
        "void main() { frag_color = v_color; }\n";

    // Takes position and texture coordinate from a single vec4, matching the four floats per
    // vertex that PrepareFinalBlit lays out.
    const char* const kBlitSource =
        "#version 300 es\n"
        "precision highp float;\n"
        "#pragma entry vertex vprog\n"
        "layout(location = 0) in vec4 in_pos;\n"
        "out vec2 texcoord;\n"
        "void main() { texcoord = in_pos.zw; gl_Position = vec4(in_pos.xy, 0.0, 1.0); }\n"
        "#pragma entry fragment fshader\n"
        "in vec2 texcoord;\n"
        "uniform mediump sampler2D ftexture_0;\n"
        "out mediump vec4 frag_data;\n"
        "void main() { frag_data = texture(ftexture_0, texcoord); }\n";

    // Answers every lookup with an empty value, for programs whose parameters should get nothing
    // from any property sheet.
    struct NoProperties : ShaderPropertyLookup
    {
        Value FindValue(int, int32_t) const override { return {}; }
        Texture FindTexture(int32_t, int) const override { return {}; }
        Value FindBuffer(int32_t) const override { return {}; }
    };

    // The sheet's own values, for writing into the current block what it defines.
    class SheetLookup : public ShaderPropertyLookup
    {
    public:
        // Keeps only a reference, so the sheet must outlive the lookup. Values handed out point
        // straight into the sheet's storage.
        explicit SheetLookup(const ShaderPropertySheet& sheet) : m_Sheet(sheet) {}
        Value FindValue(int kind, int32_t name) const override
        {
            Value v;
            // A negative index means the sheet lacks the property, and the default value is
            // returned without the sheet as its source.
            const int i = m_Sheet.FindPropertyIndex(name, kind);
            if (i >= 0)
            {
                const int n = ShaderPropertySheet::ArraySizeOf(m_Sheet.DescriptorAt(i));
                v.data = m_Sheet.ValueData() + ShaderPropertySheet::OffsetOf(m_Sheet.DescriptorAt(i));
                // A plain property reports an array size of 0 but still holds one value.
                v.count = n ? n : 1;
                v.source = kPropertyFromSheet;
            }
            return v;
        }
        Texture FindTexture(int32_t name, int) const override
        {
            Texture t;
            const int i = m_Sheet.FindPropertyIndex(name, ShaderPropertySheet::kTexture);
            if (i >= 0)
                t.textureID = m_Sheet.TextureAt(i)->binding.textureID, t.source = kPropertyFromSheet;
            return t;
        }
        Value FindBuffer(int32_t) const override { return {}; }

    private:
        const ShaderPropertySheet& m_Sheet;
    };
}

// Writes the sheet's values into the constants of each stage that has both a program and
// parameters. An empty sheet costs nothing.
void GfxDeviceMetal::ApplyShaderProperties(const ShaderPropertySheet& sheet)
{
    if (sheet.Count() == 0)
        return;
    SheetLookup lookup(sheet);
    std::vector<uint8_t> buffer;
    MaterializeForwardCopy();
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        if (m_Programs[stage] && m_Params[stage])
        {
            // The scratch buffer is shared by the stages, so one stage's bytes are cleared before
            // the next is prepared.
            buffer.clear();
            m_Params[stage]->PrepareBlockValues(lookup, buffer);
            WriteParameterValues(stage, *m_Params[stage], buffer.data());
        }
}

// Builds the clear programs and their parameters on first use. The vertex program marks the set as
// ready: it is stored only if it compiled, so after a failure the next clear tries again.
bool GfxDeviceMetal::EnsureClearShaders()
{
    if (m_Clear.vertex)
        return true;
    GpuProgramMetal* vertex = CreateGpuProgramMetalEntry(kShaderStageVertex, kClearSource, "mtlClearVertexShader");
    GpuProgramMetal* fragment = CreateGpuProgramMetalEntry(kShaderStageFragment, kClearSource, "mtlClearFragmentShader");
    if (!vertex->IsSupported())
    {
        delete vertex;
        delete fragment;
        return false;
    }
    vertex->label = "Hidden/InternalClearMetal";
    m_Clear.vertex = vertex;
    // A failed fragment program does not stop the set-up; m_Clear.fragment just stays null.
    if (fragment->IsSupported())
    {
        fragment->label = "Hidden/InternalClearMetal";
        m_Clear.fragment = fragment;
    }
    else
        delete fragment;
    m_Clear.vertexParams = CreateProgramParameters();
    // 64 bytes hold the one 4 by 4 matrix of four-byte floats that the vertex shader reads.
    const int cb = m_Clear.vertexParams->AddConstantBuffer("mtlClearShaderUniform", 0, 64);
    m_Clear.vertexParams->AddMatrixParameter("glstate_matrix_mvp", 0, 0, 0, 4, 4, cb);
    m_Clear.vertexParams->Finish();
    m_Clear.fragmentParams = CreateProgramParameters();
    m_Clear.fragmentParams->Finish();
    m_Clear.channels = ChannelAssignments();
    AssignChannel(m_Clear.channels, kShaderChannelVertex, 12);
    AssignChannel(m_Clear.channels, kShaderChannelColor, 13);
    return true;
}

void GfxDeviceMetal::DestroyClearShaders()
{
    delete m_Clear.vertex;
    delete m_Clear.fragment;
    if (m_Clear.vertexParams)
        DestroyProgramParameters(m_Clear.vertexParams);
    if (m_Clear.fragmentParams)
        DestroyProgramParameters(m_Clear.fragmentParams);
    // Resetting the whole set clears its pointers, so a second call frees nothing twice and
    // EnsureClearShaders can build it again.
    m_Clear = MetalInternalShaders();
}

// Clears by drawing a quad over the viewport, with the state chosen so that only the flagged
// buffers change. Everything it alters on the device is saved first and put back afterwards.
void GfxDeviceMetal::ClearWithShader(uint32_t flags, const ColorRGBAf& color)
{
    if (!EnsureClearShaders())
        return;   // nothing to clear with: the pass keeps its contents
    const DeviceBlendState* blend = m_Blend;
    const DeviceRasterState* raster = m_Raster;
    const DeviceDepthState* depth = m_Depth;
    const DeviceStencilState* stencil = m_Stencil;
    const int stencilRef = m_StencilRef;
    GpuProgram* savedPrograms[kShaderStageCount];
    const GpuProgramParameters* savedParams[kShaderStageCount];
    std::copy(std::begin(m_Programs), std::end(m_Programs), savedPrograms);
    std::copy(std::begin(m_Params), std::end(m_Params), savedParams);
    // The restored programs get no values below: their block, as the last draw or write left it,
    // is put back after the clear so a draw with unchanged shaders keeps its constants.
    std::vector<uint8_t> savedBlock;
    if (!m_Ring.refused && m_Ring.blockSize && m_Ring.mapped)
    {
        // The block is copied out of the ring, since the clear's own draw writes there. A pending
        // source takes precedence over the current position.
        const uint8_t* from = m_Ring.pendingFrom ? m_Ring.pendingFrom : m_Ring.mapped + m_Ring.used;
        savedBlock.assign(from, from + m_Ring.blockSize);
    }

    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* params[kShaderStageCount] = {};
    programs[kShaderStageVertex] = m_Clear.vertex, params[kShaderStageVertex] = m_Clear.vertexParams;
    programs[kShaderStageFragment] = m_Clear.fragment, params[kShaderStageFragment] = m_Clear.fragmentParams;
    std::vector<uint8_t> vertexValues, fragmentValues;
    NoProperties none;
    m_Clear.vertexParams->PrepareValues(none, vertexValues);
    m_Clear.fragmentParams->PrepareValues(none, fragmentValues);
    const uint8_t* buffers[kShaderStageCount] = {};
    buffers[kShaderStageVertex] = vertexValues.data();
    buffers[kShaderStageFragment] = fragmentValues.data();
    SetShadersThreadable(programs, params, buffers);

    GfxBlendState b;
    // 15 enables all four colour channels; without the colour flag the quad writes no colour.
    b.renderTargetWriteMask = (flags & kGfxClearColor) ? 15 : 0;
    SetBlendState(CreateBlendState(b));
    GfxDepthState d;
    d.depthFunc = 8;
    d.depthWrite = (flags & kGfxClearDepth) != 0;
    SetDepthState(CreateDepthState(d));
    GfxStencilState s;
    s.stencilEnable = (flags & kGfxClearStencil) != 0;
    s.readMask = s.writeMask = 255;
    s.funcFront = s.funcBack = 8;
    s.passFront = s.passBack = s.stencilEnable ? 1 : 0;
    // With the stencil flag set the reference value is 0 and both masks cover all eight bits.
    SetStencilState(CreateStencilState(s), 0);
    GfxRasterState r;
    r.cullMode = 0;
    SetRasterState(CreateRasterState(r));
    const bool wireframe = m_Wireframe;
    // In wireframe only the quad's edges would be filled.
    SetWireframe(false);

    const Matrix4x4f world = m_WorldMatrix, view = GetViewMatrix(), projection = GetProjectionMatrix();
    Matrix4x4f ortho;
    // With identity world and view matrices, the unit square fills the viewport under this
    // projection. The quad's z of -100 lies at the far distance of 100, so a depth clear writes
    // the far plane.
    ortho.SetOrtho(0, 1, 0, 1, -1, 100);
    SetWorldMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()));
    SetViewMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()));
    SetProjectionMatrix(ortho);
    ImmediateBegin(kPrimitiveQuads, &m_Clear.channels);
    ImmediateColor(color.r, color.g, color.b, color.a);
    ImmediateVertex(0, 0, -100);
    ImmediateVertex(0, 1, -100);
    ImmediateVertex(1, 1, -100);
    ImmediateVertex(1, 0, -100);
    ImmediateEnd();

    SetWireframe(wireframe);
    // Passing no values leaves the constants of the restored programs unset, which is why the
    // saved block is copied back right after.
    SetShadersThreadable(savedPrograms, savedParams, nullptr);
    // Copied only if the ring still accepts data and the block size is the same as when it was
    // saved; another size would mean another layout.
    if (!savedBlock.empty() && !m_Ring.refused && m_Ring.blockSize == savedBlock.size())
        std::memcpy(m_Ring.mapped + m_Ring.used, savedBlock.data(), savedBlock.size());
    SetBlendState(blend);
    SetDepthState(depth);
    SetStencilState(stencil, stencilRef);
    SetRasterState(raster);
    InvalidateState();
    SetWorldMatrix(world);
    SetViewMatrix(view);
    SetProjectionMatrix(projection);
}

// ---------------------------------------------------------------- final blit

bool GfxDeviceMetal::PrepareFinalBlit(FinalBlitShaders& set, mtl::Texture* target)
{
    if (!set.vertexFunction)
    {
        mtl::Ref<mtl::Library> library = CompileMetalLibrary(kBlitSource);
        if (library)
        {
            set.vertexFunction = library->NewFunctionWithName("vprog");
            set.fragmentFunction = library->NewFunctionWithName("fshader");
        }
        // Each vertex is x, y, u, v. The top left corner (-1, 1) gets (0, 0) and the bottom left
        // (-1, -1) gets (0, 1), as Metal counts texture rows from the top. The indices form two
        // triangles over the four corners.
        const float vertices[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
        const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
        set.vertices = NewMetalBuffer(vertices, sizeof(vertices));
        set.indices = NewMetalBuffer(indices, sizeof(indices));
        set.vertexDescriptor = NewDescriptor<mtl::VertexDescriptor>(kVertexDescriptor);
        set.vertexDescriptor->attributes[0]->format = mtl::VertexFormat::Float4;
        set.vertexDescriptor->attributes[0]->offset = 0;
        set.vertexDescriptor->attributes[0]->bufferIndex = 0;
        // Four floats of four bytes each make one vertex.
        set.vertexDescriptor->layouts[0]->stride = 16;
        set.vertexDescriptor->layouts[0]->stepFunction = mtl::VertexStepFunction::PerVertex;
        set.vertexDescriptor->layouts[0]->stepRate = 1;
    }
    if (!set.vertexFunction || !set.fragmentFunction || !target)
        return false;
    // A pipeline works only with the colour format it was built for, so a target of another format
    // needs a new one. A null pipeline from an earlier failure is tried again here.
    if (!set.pipeline || set.targetFormat != target->GetPixelFormat())
    {
        mtl::Ref<mtl::RenderPipelineDescriptor> d = NewDescriptor<mtl::RenderPipelineDescriptor>(kRenderPipelineDescriptor);
        d->sampleCount = 1;
        d->colorAttachments[0] = NewDescriptor<mtl::RenderPipelineColorAttachmentDescriptor>(kRenderPipelineColorAttachmentDescriptor);
        d->colorAttachments[0]->pixelFormat = target->GetPixelFormat();
        d->vertexFunction = set.vertexFunction;
        d->fragmentFunction = set.fragmentFunction;
        d->vertexDescriptor = set.vertexDescriptor;
        d->label = "Final Blit";
        mtl::Ref<mtl::Error> error;
        set.pipeline = m_MetalDevice->NewRenderPipelineState(*d, &error);
        if (error)
            ErrorString(
                Fmt("Metal: Error creating pipeline state: %s\n%s\n", error->LocalizedDescription().c_str(), error->LocalizedFailureReason().c_str()).c_str());
        set.targetFormat = target->GetPixelFormat();
        ++set.pipelinesMade;
    }
    // Holds the target until the next call replaces it.
    set.target = mtl::Ref<mtl::Texture>::Retained(target);
    return true;
}

void GfxDeviceMetal::DrawFinalBlit(FinalBlitShaders& set, TextureID sourceTexture)
{
    if (!set.pipeline || !set.target)
        return;
    // The blit runs in a pass of its own, so the encoder in use must end first.
    if (m_Commands.renderEncoder)
    {
        m_Commands.renderEncoder->EndEncoding();
        m_Commands.renderEncoder = nullptr;
    }
    AcquireCommandBuffer();
    mtl::Ref<mtl::RenderPassDescriptor> pass = NewDescriptor<mtl::RenderPassDescriptor>(kRenderPassDescriptor);
    pass->colorAttachments[0] = NewDescriptor<mtl::RenderPassColorAttachmentDescriptor>(kRenderPassColorAttachmentDescriptor);
    pass->colorAttachments[0]->texture = set.target;
    // The quad covers the whole target, so its old contents need not be loaded.
    pass->colorAttachments[0]->loadAction = mtl::LoadAction::DontCare;
    pass->colorAttachments[0]->storeAction = mtl::StoreAction::Store;
    mtl::Ref<mtl::RenderCommandEncoder> encoder = m_Commands.commandBuffer->RenderCommandEncoder(*pass);
    encoder->SetRenderPipelineState(set.pipeline.Get());
    encoder->SetCullMode(mtl::CullMode::None);
    encoder->SetVertexBuffer(set.vertices.Get(), 0, 0);
    encoder->SetFragmentTexture(FindTexture(sourceTexture), 0);
    // Uses the byte layout of SetTextureParams: byte 4 as filter 1 is linear, byte 5 as wrap 1
    // clamps to the edge. The sampler therefore comes from the same cache as those of ordinary
    // textures.
    uint8_t linearClamp[8] = {0, 0, 0, 0, 1, 1, 0, 0};
    encoder->SetFragmentSamplerState(GetSamplerState(SamplerKey(linearClamp)), 0);
    encoder->DrawIndexedPrimitives(mtl::PrimitiveType::Triangle, 6, mtl::IndexType::UInt16, set.indices.Get(), 0);
    encoder->EndEncoding();
    // Whatever pass the device had open is closed now.
    m_PassOpen = false;
}

// ---------------------------------------------------------------- native plugins

namespace
{
    // The shell's hook is optional; without it plugins get null.
    mtl::Bundle* PluginBundle() { return GetGfxDeviceMetalShell().bundle ? GetGfxDeviceMetalShell().bundle() : nullptr; }
    mtl::Device* PluginDevice()
    {
        GfxDeviceMetal* d = GetRealGfxDeviceMetal();
        return d ? &d->MetalDevice() : nullptr;
    }
    // Null without a device. The pointer is borrowed, and readbacks replace the command buffer, so
    // it should not be kept across them.
    mtl::CommandBuffer* PluginCommandBuffer()
    {
        GfxDeviceMetal* d = GetRealGfxDeviceMetal();
        return d ? d->CurrentCommandBuffer() : nullptr;
    }
    mtl::RenderCommandEncoder* PluginEncoder()
    {
        GfxDeviceMetal* d = GetRealGfxDeviceMetal();
        return d ? d->CurrentRenderEncoder() : nullptr;
    }
    void PluginEndEncoder()
    {
        if (GfxDeviceMetal* d = GetRealGfxDeviceMetal())
            d->EndRenderPass();
    }
    // The main device turns the handle into its native surface. Without a main device the handle
    // is taken to be the native surface already.
    RenderSurfaceMetal* PluginSurface(GfxRenderSurface* surface)
    {
        GfxDevice* main = GetUncheckedGfxDevice();
        return static_cast<RenderSurfaceMetal*>(main ? main->GetNativeRenderSurfacePointer(surface) : surface);
    }
    mtl::Texture* PluginTexture(RenderSurfaceMetal* s) { return s ? s->texture : nullptr; }
    // The second texture has two roles, told apart by colorSurface: on colour surfaces it is
    // returned here, on others PluginStencil returns it.
    mtl::Texture* PluginAATexture(RenderSurfaceMetal* s) { return s && s->colorSurface ? s->second : nullptr; }
    mtl::Texture* PluginStencil(RenderSurfaceMetal* s) { return s && !s->colorSurface ? s->second : nullptr; }

    // The functions are matched to the interface's fields by position, so a change to that
    // struct's order must be made here too.
    MetalPluginInterface s_PluginInterface = {&PluginBundle,  &PluginDevice,  &PluginCommandBuffer, &PluginEncoder, &PluginEndEncoder,
                                              &PluginSurface, &PluginTexture, &PluginAATexture,     &PluginStencil};

    // At start-up, as every back end's interfaces are.
    const bool s_Registered = (RegisterMetalPluginInterface(), true);
}

// Publishes the plugin table under its GUID and installs the factory for Metal programs. It runs
// once during static initialisation through s_Registered; calling it again passes the same
// pointers.
void RegisterMetalPluginInterface()
{
    (void)s_Registered;
    RegisterPluginInterface(kMetalPluginInterfaceGUID, &s_PluginInterface);
    GetGpuProgramFactories().createMetal = &CreateGpuProgramMetal;
}
