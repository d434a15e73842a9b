#pragma once
// The texture through which the screen blit samples the offscreen rendering target when the game
// renders below the screen's resolution. It owns no device texture: before each blit it is pointed
// at the target's texture ID and given the target's size, so the blit binds it like any texture.
// It has no class of its own in the class list and answers as a Texture.
#include "Runtime/Graphics/Texture/Texture.h"

class LowerResBlitTexture : public Texture
{
    ORVAN_DECLARE_OBJECT_AS(LowerResBlitTexture, Texture, Texture)
public:
    LowerResBlitTexture(MemoryLabel label, ObjectCreationMode mode);

    // Names the target: its texture ID (0 for none) and size.
    void SetTarget(TextureID texture, int width, int height);

    // Only the ID's entries go; the ID itself belongs to the target.
    void CleanupBeforeDestroy() override;
    // The target's sampler state is the shell's, not this object's.
    void ApplySettings() override {}
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDimension() const override { return 2; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(ImageView&, int, bool, int) const override { return false; }
    bool CanReloadToGfxDevice() const override { return false; }

private:
    int32_t m_Width = 0, m_Height = 0;
};

// A new hidden, never saved blit texture under a new run-time instance ID.
LowerResBlitTexture* CreateLowerResBlitTexture();
