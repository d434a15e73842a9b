#pragma once
// A texture of six square, power-of-two faces uploaded together as one cube texture; pixel
// access takes the face as the image index.
#include <vector>

#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Serialize/PPtr.h"

class Cubemap : public Texture2D
{
    ORVAN_DECLARE_OBJECT(Cubemap, Texture2D)
    ORVAN_DECLARE_SERIALIZE(Cubemap)
public:
    bool InitTexture(int width, int height, int format, uint32_t flags = kMipmapMask, int imageCount = 6, int mipCount = -1) override;
    void UploadTexture(bool recreate) override;
    void RebuildMipMap() override;
    int GetElementCount() const override { return 6; }
    int GetDimension() const override { return 4; }

    std::vector<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

protected:
    Cubemap(MemoryLabel label, ObjectCreationMode mode);
    ~Cubemap() override = default;

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};
