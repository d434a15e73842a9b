/*
 * Declares a 2D texture tied to one material and one output description. Size queries for the
 * device and for the data answer from the same m_Width and m_Height, so code that changes the
 * image has to keep these two, m_Format and the mip count in step. Baked bytes come with their own
 * TextureParameters, kept apart from those live fields, and the material is held both as a PPtr
 * and as a plain pointer.
 */
#pragma once
// The texture of one output of a procedural material. Its device texture shows a
// 1x1 placeholder, the baked pixels stored with it, or the last image the kit
// generated for it; a CPU copy is kept only for RAW output of a readable material.
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Procedural/ProceduralTypes.h"

class ProceduralMaterial;

struct TextureParameters
{
    // The default textureFormat equals the start value of ProceduralTexture::m_Format; change the
    // two together.
    int32_t width = 0, height = 0, mipLevels = 0, textureFormat = 62;

    static const char* GetTypeString() { return "TextureParameters"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order of these calls is the field order in binary data, so reordering them breaks
        // data already saved.
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
};

class ProceduralTexture : public Texture
{
    ORVAN_DECLARE_OBJECT(ProceduralTexture, Texture)
    ORVAN_DECLARE_SERIALIZE(ProceduralTexture)
public:
    static ProceduralTexture* Create(int awakeMode, MemoryLabel label);
    static ProceduralTexture* CloneForMaterial(ProceduralTexture& source, ProceduralMaterial& material);

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    // Runs nothing but ChooseOutputFormat, which therefore has to stay fit for use outside the
    // main thread.
    void AwakeOnLoadingThread() override { ChooseOutputFormat(); }
    bool SkipDependencyScan() const override { return false; }
    // Just a count of exactly 1 means no mip maps; a count of 0 also reports true here.
    bool HasMipMap() const override { return m_MipCount != 1; }
    int CountMipmaps() const override { return m_MipCount; }
    int GetGLWidth() const override { return m_Width; }
    int GetGLHeight() const override { return m_Height; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDimension() const override { return 2; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(ImageView& image, int blitMode, bool matchMipLevel, int imageIndex) const override;

    void ChooseOutputFormat();
    void CopyOutputDescription(const ProceduralOutputDescription& other);
    void SetOwnerMaterial(ProceduralMaterial* material);
    ProceduralMaterial* GetOwnerMaterial() const { return m_Owner; }
    void ResetCurrentImage();
    void UploadGeneratedOutput(SubstanceOutputImage& image);
    void UploadBakedData();
    void UploadPlaceholder();
    bool CopyReadablePixels(uint8_t* pixels) const;
    void RebindMaterialProperties();
    void SetBakedData(const uint8_t* bytes, size_t size, const TextureParameters& parameters);

    const ProceduralOutputDescription& GetOutputDescription() const { return m_Output; }
    // Hands out the live m_Output: an edit through it by itself neither picks a new format nor
    // uploads an image.
    ProceduralOutputDescription& GetOutputDescriptionForEdit() { return m_Output; }
    const dynamic_array<uint8_t>& GetBakedData() const { return m_BakedData; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
    PPtr<ProceduralMaterial> GetSubstanceMaterial() const { return m_SubstanceMaterial; }
    void SetSubstanceMaterial(PPtr<ProceduralMaterial> material) { m_SubstanceMaterial = material; }
    int GetCurrentFormat() const { return m_Format; }
    TextureID GetSourceTextureID() const { return m_SourceTextureID; }

protected:
    ProceduralTexture(MemoryLabel label, ObjectCreationMode mode);
    ~ProceduralTexture() override;

private:
    void UnloadDeviceTexture();
    void ApplyDeviceSettings(bool mipMaps);

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    // Keeps nothing alive and is returned unchecked by GetOwnerMaterial, so it must not outlast
    // the material it points to.
    ProceduralMaterial* m_Owner = nullptr;
    int32_t m_Width = 0, m_Height = 0, m_Format = 62;
    dynamic_array<uint8_t> m_BakedData;
    dynamic_array<uint8_t> m_SecondBuffer;
    // Describes the bytes in m_BakedData, not the current image, whose format GetCurrentFormat
    // takes from m_Format.
    TextureParameters m_BakedParameters;
    TextureID m_SourceTextureID = 0;
    ProceduralOutputDescription m_Output;
};
