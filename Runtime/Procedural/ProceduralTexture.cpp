/*
 * Puts the pixels of one procedural output on the graphics device, from baked bytes, from a
 * generated image or, failing both, from a one-pixel placeholder. The upload state records which
 * of these is showing, while the kUploaded flag records whether a device texture exists to be
 * deleted. A baked upload empties the byte buffer but keeps its parameters, so a later upload
 * knows there is something to reload from disk. For readable materials, a generated upload stores
 * a copy of the pixels, which the read methods then use.
 */
#include "Runtime/Procedural/ProceduralTexture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
// Baked pixels are uploaded only when their parameters describe at most the bytes stored.
bool BakedParametersFit(const TextureParameters& p, size_t bytes)
{
    // The sides and the format are checked first, so the size computation below works on bounded
    // values.
    if (p.width <= 0 || p.height <= 0 || p.width > Texture2D::kMaxTextureSide || p.height > Texture2D::kMaxTextureSide || !IsValidTextureFormat(p.textureFormat))
        return false;
    if (p.mipLevels < 0 || p.mipLevels > ProceduralFullMipChainLength(p.width, p.height))
        return false;
    // A level count of 0 is treated as one level. In a format with four bytes per pixel, a single
    // 4x4 level needs 64 bytes, so 60 stored bytes are refused. A computed size of 0 is refused as
    // well.
    const uint32_t needed = ProceduralImageChainSize(p.width, p.height, p.textureFormat, std::max(p.mipLevels, 1));
    return needed != 0 && needed <= bytes;
}
}

ProceduralTexture::ProceduralTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode), m_BakedData(kMemTexture), m_SecondBuffer(kMemTexture)
{
    m_MipCount = 0;
}

ProceduralTexture::~ProceduralTexture() = default;

ProceduralTexture* ProceduralTexture::Create(int awakeMode, MemoryLabel label)
{
    ProceduralTexture* texture = static_cast<ProceduralTexture*>(CreateObjectFromCode(ClassID(ProceduralTexture), label));
    (void)awakeMode;   // created from code: awoken with mode 4
    return texture;
}

// Makes a texture that takes over the source's description and settings but not its pixels. Until
// its first generated upload, material slots keep showing the source.
ProceduralTexture* ProceduralTexture::CloneForMaterial(ProceduralTexture& source, ProceduralMaterial& material)
{
    ProceduralTexture* clone = Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    if (!clone)
        return nullptr;
    clone->m_SubstanceMaterial = PPtr<ProceduralMaterial>(&material);
    // Set directly, so the later SetOwnerMaterial call finds an owner and changes nothing.
    clone->m_Owner = &material;
    clone->m_Output = source.m_Output;
    clone->m_Output.hadImage = source.m_Width != 0;
    clone->m_Output.usageMode = source.m_Output.usageMode;
    // The copied description still carries the source's ID and has to be corrected.
    clone->m_Output.instanceID = clone->GetInstanceID();
    // RebindMaterialProperties uses this ID to find the slots that show the source.
    clone->m_SourceTextureID = source.GetTextureID();
    clone->SetName(source.GetName());
    clone->m_UsageMode = source.m_UsageMode;
    clone->m_ColorSpace = source.m_ColorSpace;
    clone->m_Output.flags = (clone->m_Output.flags & ~ProceduralOutputDescription::kCloneMask) | ProceduralOutputDescription::kRebindProperties;
    return clone;
}

void ProceduralTexture::CleanupBeforeDestroy()
{
    UnloadFromGfxDevice(false);
    Super::CleanupBeforeDestroy();
}

// Makes sure something is on the device after loading: baked pixels if there are any, otherwise
// the placeholder if nothing has been uploaded yet. Pixels already uploaded are not replaced.
void ProceduralTexture::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    m_Output.instanceID = GetInstanceID();
    if (!(awakeMode & 2))
        (void)static_cast<ProceduralMaterial*>(m_SubstanceMaterial);
    const int state = m_Output.uploadState;
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        if (state == ProceduralOutputDescription::kNothingUploaded || state == ProceduralOutputDescription::kPlaceholderUploaded)
            UploadBakedData();
    }
    else if (state == ProceduralOutputDescription::kNothingUploaded)
        UploadPlaceholder();
    ChooseOutputFormat();
}

// Derives the texture format from the output format and replaces usage mode 3 with 4. The mode is
// kept both in the member and in the description, so the two are written together.
void ProceduralTexture::ChooseOutputFormat()
{
    m_Output.outputTextureFormat = ProceduralMaterial::GetTextureFormatForOutputFormat(m_Output.format);
    if (m_UsageMode == 3)
        m_UsageMode = 4;
    m_Output.usageMode = m_UsageMode;
}

// Upload state and flags describe this texture's own device copy, so they survive the assignment.
// Taking them from the other description could make kUploaded claim a texture that doesn't exist.
void ProceduralTexture::CopyOutputDescription(const ProceduralOutputDescription& other)
{
    const int32_t state = m_Output.uploadState, flags = m_Output.flags;
    m_Output = other;
    m_Output.uploadState = state;
    m_Output.flags = flags;
    m_Output.hadImage = m_Width != 0;
}

// The first owner stays; later calls are ignored.
void ProceduralTexture::SetOwnerMaterial(ProceduralMaterial* material)
{
    if (!m_Owner)
        m_Owner = material;
}

// Forgets the size and format without touching the device, so that the comparison in
// UploadGeneratedOutput fails next time.
void ProceduralTexture::ResetCurrentImage()
{
    m_Width = m_Height = m_MipCount = 0;
    m_Format = 62;
}

// Deletes the device texture if there is one. The upload state is left alone because the upload
// methods that call this set it themselves.
void ProceduralTexture::UnloadDeviceTexture()
{
    if ((m_Output.flags & ProceduralOutputDescription::kUploaded) && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Output.flags &= ~ProceduralOutputDescription::kUploaded;
}

void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    if (!(m_Output.flags & ProceduralOutputDescription::kUploaded))
        return;
    UnloadDeviceTexture();
    // Allows a later AwakeAfterLoad to upload again.
    m_Output.uploadState = ProceduralOutputDescription::kNothingUploaded;
}

void ProceduralTexture::ApplyDeviceSettings(bool mipMaps)
{
    if (IsGfxDevice())
        m_TextureSettings.ApplyToDevice(m_TexID, GetDimension(), mipMaps, GetActiveTextureColorSpace(), GetShadowSamplingMode(), false);
}

// Restores baked pixels only. A width of 0 means nothing was baked. An empty buffer with a valid
// width means the bytes were handed over in an earlier upload, so they are fetched from disk if
// possible.
void ProceduralTexture::UploadToGfxDevice()
{
    if (m_BakedParameters.width == 0)
        return;
    if (!m_BakedData.empty())
        UploadBakedData();
    else if (CanReloadFromDisk())
        ReloadFromDisk();
}

void ProceduralTexture::UploadPlaceholder()
{
    UnloadDeviceTexture();
    static const uint8_t kPlaceholder[4] = {0xFF, 0x00, 0x00, 0xFF};   // ARGB: opaque blue
    if (IsGfxDevice())
        GetGfxDevice().UploadTexture2D(m_TexID, kTexDim2D, kPlaceholder, sizeof(kPlaceholder), 1, 1, 5, 1, 0, 0);
    // Registration lets a lookup by texture ID find this object.
    RegisterTextureID(m_TexID, this);
    m_Output.flags |= ProceduralOutputDescription::kUploaded;
    m_Output.uploadState = ProceduralOutputDescription::kPlaceholderUploaded;
    ApplyDeviceSettings(false);
}

void ProceduralTexture::UploadBakedData()
{
    if (!BakedParametersFit(m_BakedParameters, m_BakedData.size()))
    {
        // Parameters that ask for more pixels than are stored: the placeholder stands in.
        char message[160];
        snprintf(message, sizeof(message), "Procedural texture baked data is damaged: %dx%d, format %d, %d mip levels, %zu bytes", m_BakedParameters.width,
                 m_BakedParameters.height, m_BakedParameters.textureFormat, m_BakedParameters.mipLevels, m_BakedData.size());
        ErrorStringObject(message, GetInstanceID());
        // Bytes and parameters are reset together; with width 0, a later UploadToGfxDevice returns
        // at once and doesn't try the same data again.
        m_BakedData.clear();
        m_BakedParameters = TextureParameters();
        UploadPlaceholder();
        return;
    }
    // Deleted only after the check has passed.
    UnloadDeviceTexture();
    const TextureParameters& p = m_BakedParameters;
    const int mips = std::max(p.mipLevels, 1);
    m_TexelSizeX = 1.0f / (float)p.width;
    m_TexelSizeY = 1.0f / (float)p.height;
    // Passes the size the parameters call for, which may be less than the number of bytes stored.
    const uint32_t size = ProceduralImageChainSize(p.width, p.height, p.textureFormat, mips);
    UploadTexture2DSkippingMips(m_TexID, m_BakedData.data(), size, p.width, p.height, mips, p.textureFormat, 2, GetActiveTextureColorSpace(),
                                GetMasterTextureLimit());
    RegisterTextureID(m_TexID, this);
    m_Output.flags |= ProceduralOutputDescription::kUploaded;
    m_Output.uploadState = ProceduralOutputDescription::kBakedUploaded;
    ApplyDeviceSettings(p.mipLevels != 1);
    m_Width = p.width;
    m_Height = p.height;
    m_MipCount = p.mipLevels;
    m_Format = p.textureFormat;
    // The bytes are no longer needed after the upload, but m_BakedParameters stays for reloading.
    m_BakedData.resize_uninitialized(0);
}

// Uploads a finished image from the kit and updates the recorded size and format. The image's mip
// count may be changed: 0 is replaced by the full chain, which for 256x256 is 9 levels.
void ProceduralTexture::UploadGeneratedOutput(SubstanceOutputImage& image)
{
    if (image.mipCount == 0)
        image.mipCount = (uint8_t)ProceduralFullMipChainLength(image.width, image.height);
    int format = TextureFormatForKitPixelFormat(image.format);
    // An unknown pixel format is reported, and the upload continues as format 4.
    if (format < 0)
    {
        char message[120];
        snprintf(message, sizeof(message), "Substance output format %d is not supposed to be generated by the Substance engine", image.format);
        ErrorString(message);
        format = 4;
    }
    const int width = image.width, height = image.height, mips = image.mipCount;
    uint32_t uploadFlags = 0;
    // If size, level count and format all match the current image, the existing device texture is
    // reused with flags 0. Any difference deletes it first and uploads with flag 2.
    if (!(width == m_Width && height == m_Height && mips == m_MipCount && format == m_Format))
    {
        UnloadDeviceTexture();
        uploadFlags = 2;
    }
    // The lower bound of 1 avoids dividing by zero.
    m_TexelSizeX = 1.0f / (float)std::max(width, 1);
    m_TexelSizeY = 1.0f / (float)std::max(height, 1);
    const uint32_t size = ProceduralImageChainSize(width, height, format, mips);
    UploadTexture2DSkippingMips(m_TexID, static_cast<const uint8_t*>(image.pixels), size, width, height, mips, format, uploadFlags,
                                GetActiveTextureColorSpace(), GetMasterTextureLimit());
    RegisterTextureID(m_TexID, this);
    m_Output.flags |= ProceduralOutputDescription::kUploaded;
    m_Width = width;
    m_Height = height;
    m_MipCount = mips;
    m_Format = format;
    // Keeps a copy for CopyReadablePixels, which needs only the top level: 256x256 takes 262144
    // bytes. It is made only for format 4 and an owner marked readable.
    if (m_Owner && format == 4 && m_Owner->IsReadable() && image.pixels)
    {
        const size_t level0 = (size_t)width * (size_t)height * 4;
        m_BakedData.resize_uninitialized(level0);
        std::memcpy(m_BakedData.data(), image.pixels, level0);
        m_BakedParameters = TextureParameters{width, height, mips, format};
    }
    // Done after the upload, so material slots switch to this texture only once it has pixels.
    if (m_Output.flags & ProceduralOutputDescription::kRebindProperties)
        RebindMaterialProperties();
    ApplyDeviceSettings(image.mipCount != 1);
    m_Output.uploadState = ProceduralOutputDescription::kGeneratedUploaded;
}

// Moves the owner's texture slots from the source texture to this clone. The request flag is
// cleared even without an owner, so this is tried once.
void ProceduralTexture::RebindMaterialProperties()
{
    if (m_Owner)
    {
        Material& material = *m_Owner;
        // Every texture slot that shows the source texture shows this one from now on.
        std::vector<int32_t> names;
        // Names are collected first and assigned afterwards, so SetTexture doesn't alter the
        // property map while it is being walked.
        for (const auto& t : material.GetSavedProperties().texEnvs)
        {
            Texture* shown = dynamic_cast<Texture*>(FindObjectByInstanceID(t.second.texture));
            if (shown && shown->GetTextureID() == m_SourceTextureID)
                names.push_back(t.first);
        }
        for (int32_t name : names)
            material.SetTexture(name, this);
    }
    m_Output.flags &= ~ProceduralOutputDescription::kRebindProperties;
}

// The caller's buffer must hold width * height * 4 bytes of the baked size. The first two refusals
// log a warning that names the material; missing or unsuitable pixel data returns false without
// one.
bool ProceduralTexture::CopyReadablePixels(uint8_t* pixels) const
{
    const char* name = m_Owner ? m_Owner->GetName() : GetName();
    char message[300];
    if (m_Output.format != 1)
    {
        snprintf(message, sizeof(message), "Substance %s should be set to RAW in order to use GetPixels32 on its texture outputs.", name);
        WarningStringObject(message, GetInstanceID());
        return false;
    }
    if (m_Owner && !m_Owner->IsReadable())
    {
        snprintf(message, sizeof(message), "The isReadable property of Substance %s should be set to true in order to use GetPixels32 on its texture outputs.",
                 name);
        WarningStringObject(message, GetInstanceID());
        return false;
    }
    const TextureParameters& p = m_BakedParameters;
    // The stored size is compared with the top level alone, as nothing else is read.
    if (m_BakedData.empty() || (p.textureFormat != 4 && p.textureFormat != 5) || p.width <= 0 || p.height <= 0 ||
        (size_t)p.width * (size_t)p.height * 4 > m_BakedData.size())
        return false;
    // The view needs a mutable pointer, but the source is only read. The blit also converts format
    // 5 to 4.
    ImageView source(p.width, p.height, p.width * 4, p.textureFormat, const_cast<uint8_t*>(m_BakedData.data()));
    ImageView destination(p.width, p.height, p.width * 4, 4, pixels);
    destination.BlitImage(source, kImageBlitCopy);
    return true;
}

// Writes straight into the target if its format and size match. Otherwise the pixels go through a
// temporary image in format 4, and the blit adapts them to the target.
bool ProceduralTexture::ExtractImage(ImageView& image, int blitMode, bool, int) const
{
    bool ok = false;
    if (image.GetFormat() == 4 && image.GetWidth() == m_BakedParameters.width && image.GetHeight() == m_BakedParameters.height)
        ok = CopyReadablePixels(image.GetPixels());
    else if (m_BakedParameters.width > 0 && m_BakedParameters.height > 0)
    {
        ImageBuffer temp(m_BakedParameters.width, m_BakedParameters.height, 4);
        ok = temp.IsValid() && CopyReadablePixels(temp.GetPixels());
        if (ok)
            image.BlitImage(temp, blitMode);
    }
    else
        ok = CopyReadablePixels(nullptr);
    if (!ok)
        ErrorStringObject("Texture data not accessible.", GetInstanceID());
    return ok;
}

// Copies the bytes, so the caller keeps its own buffer. Nothing is uploaded here; that takes a
// call to UploadToGfxDevice.
void ProceduralTexture::SetBakedData(const uint8_t* bytes, size_t size, const TextureParameters& parameters)
{
    m_BakedData.resize_uninitialized(size);
    // Skipped for size 0, where the source pointer may be null.
    if (size)
        std::memcpy(m_BakedData.data(), bytes, size);
    m_BakedParameters = parameters;
}

template <class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    if constexpr (TransferFunction::kIsRemapping)
    {
        if (m_Output.format > 3)
            m_Output.format = 0;
        return;
    }
    else
    {
        transfer.Transfer(m_Output.textureUID, "m_SubstanceTextureUID");
        transfer.Transfer(m_Output.type, "Type");
        transfer.Transfer(m_Output.alphaSource, "AlphaSource");
        transfer.Transfer(m_Output.alphaSourceUID, "m_AlphaSourceUID");
        transfer.Transfer(m_Output.alphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
        transfer.Transfer(m_Output.alphaSourceIsInverted, "m_AlphaSourceIsInverted");
        // Realigns the stream after the bools; reader and writer must agree on it.
        transfer.Align();
        transfer.Transfer(m_Output.mipmaps, "m_Mipmaps");
        transfer.Transfer(m_Output.format, "Format");
        if constexpr (TransferFunction::kIsReading)
            if (m_Output.format > 3)
                m_Output.format = 0;
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_BakedData, "m_BakedData");
        transfer.Align();
        transfer.Transfer(m_BakedParameters, "m_BakedParameters");
        // The stored name differs from the member's name. Changing the string would keep existing
        // data from being matched to this field.
        transfer.Transfer(m_UsageMode, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    }
}

ORVAN_IMPLEMENT_SERIALIZE(ProceduralTexture)
