#include "Runtime/Graphics/Texture/Cubemap.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
    bool IsPowerOfTwoFace(int v) { return v > 0 && (v & (v - 1)) == 0; }
}

Cubemap::Cubemap(MemoryLabel label, ObjectCreationMode mode) : Texture2D(label, mode), m_SourceTextures(6) {}

bool Cubemap::InitTexture(int width, int height, int format, uint32_t flags, int, int mipCount)
{
    if (!IsPowerOfTwoFace(width) || !IsPowerOfTwoFace(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    return Texture2D::InitTexture(width, width, format, flags, 6, mipCount);
}

void Cubemap::UploadTexture(bool recreate)
{
    if (!m_TexData)
    {
        ErrorStringObject("No texture data available to upload", GetInstanceID());
        return;
    }
    if (m_GLWidth != m_GLHeight || GetImageCount() != 6)
    {
        ErrorString("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6");
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    UnshareTextureData();
    m_TexData->AddRef();
    // Faces go up at their stored size: no scaling, padding or master mip limit.
    const uint32_t flags = (recreate || !m_Uploaded) ? 3 : 1;
    const size_t faceBytes = m_TexData->GetImageSize();
    device.UploadTextureCube(m_TexID, m_TexData->GetData(), faceBytes * 6, faceBytes, m_GLWidth, GetCurrentFormat(), m_TexData->GetMipCount(), flags,
                             GetActiveTextureColorSpace());
    device.ReleaseSharedTextureData(m_TexData);
    RegisterTextureID(m_TexID, this);
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    ApplySettings();
    m_Uploaded = true;
    device.SetTextureName(m_TexID, GetName());
    if (!m_IsReadable)
        ReleaseTextureData();
}

void Cubemap::RebuildMipMap()
{
    if (!HasMipMap() || !m_TexData)
        return;
    const int format = GetCurrentFormat();
    if (IsAnyCompressedTextureFormat(format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_TexData->GetImageCount() != 6)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    UnshareTextureData();
    if (!m_TexData->HasData())
        return;
    for (int face = 0; face < 6; ++face)
        CreateMipMap(m_TexData->GetImageData(face, 0), m_Width, m_Width, 1, format);
}

template <class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

ORVAN_IMPLEMENT_SERIALIZE(Cubemap)
