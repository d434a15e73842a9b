/*
 * Points a texture object at a render target's ID and size so that the blit can bind it. SetTarget
 * moves the ID lookup entry along with the target, and clean-up removes it without freeing the
 * target.
 */
#include "Runtime/Player/LowerResBlitTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
    constexpr uint32_t kBlitTextureHideFlags = 61;   // hidden, never saved
}

LowerResBlitTexture::LowerResBlitTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
    // The ID the base made is never uploaded; the first target replaces it.
    m_TexID = 0;
}

void LowerResBlitTexture::SetTarget(TextureID texture, int width, int height)
{
    if (m_TexID != texture)
    {
        // Another texture may have registered this ID since; its entry must stay.
        if (m_TexID != 0 && FindTextureByID(m_TexID) == this)
            UnregisterTextureID(m_TexID);
        m_TexID = texture;
    }
    // Runs even for an unchanged ID, which restores an entry lost meanwhile.
    if (m_TexID != 0)
        RegisterTextureID(m_TexID, this);
    m_Width = width;
    m_Height = height;
    // Width 1280 gives 0.00078125; a zero or negative size gives 1, avoiding a division by zero.
    m_TexelSizeX = width > 0 ? 1.0f / static_cast<float>(width) : 1.0f;
    m_TexelSizeY = height > 0 ? 1.0f / static_cast<float>(height) : 1.0f;
}

void LowerResBlitTexture::CleanupBeforeDestroy()
{
    if (m_TexID != 0)
    {
        if (FindTextureByID(m_TexID) == this)
            UnregisterTextureID(m_TexID);
        if (IsGfxDevice())
            GetGfxDevice().UnregisterNativeTexture(m_TexID);
    }
    m_TexID = 0;
    // Not the Texture clean-up: that would hand the target's ID back to the device.
    NamedObject::CleanupBeforeDestroy();
}

LowerResBlitTexture* CreateLowerResBlitTexture()
{
    LowerResBlitTexture* t = static_cast<LowerResBlitTexture*>(ProduceHelper<LowerResBlitTexture>(kMemTexture, kCreateObjectDefault));
    // An object without an instance ID is destroyed, and the caller gets null.
    if (!RegisterObjectWithNewInstanceID(t))
    {
        DestroyAndFreeObject(t);
        return nullptr;
    }
    t->Reset();
    t->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    t->SetHideFlags(kBlitTextureHideFlags);
    return t;
}
