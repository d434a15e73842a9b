/*
 * Declares the material that ties a procedural package, its inputs and its output textures
 * together. Loading ends in SetupOutputs, input changes pass through SetInputValue and
 * ApplyInputValue, and RebuildTextures requests new pixels. Several accessors hand out references
 * to internal state, so callers can change the data block, the texture list and the pending count
 * without any further bookkeeping here.
 */
#pragma once
// A material whose textures are the outputs of a graph of a procedural package,
// computed by the kit from the material's inputs. Everything the computation
// needs sits in a data block that the processing system copies into its jobs.
#include "Runtime/Procedural/ProceduralTypes.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Shaders/Material.h"

class ProceduralTexture;

class ProceduralMaterial : public Material
{
    ORVAN_DECLARE_OBJECT(ProceduralMaterial, Material)
    ORVAN_DECLARE_SERIALIZE(ProceduralMaterial)
public:
    typedef ProceduralMaterialData Data;

    static ProceduralMaterial* Create(int awakeMode, MemoryLabel label);

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    // Left empty; the setup happens in AwakeAfterLoad.
    void AwakeOnLoadingThread() override {}

    void SetupOutputs();
    void ResolveAlphaSourceUIDs();
    void RebuildTextures();
    void CreateOwnTextures();
    ProceduralMaterial* Clone();
    void SetInputValue(const char* name, const float value[4]);
    void ApplyInputValue(SubstanceInput* input, const SubstanceValue& value);
    void UpdateAnimation(float time);
    static void ReloadAll(bool unload, bool reload);
    void ReleaseLinkedData();
    SubstanceHandle* GetKitHandle() const { return m_Data.GetKitHandle(); }
    // False (with the script exception raised) when the material was frozen.
    bool CheckNotFrozen(const char* operation);
    SubstanceInput* FindInput(const char* name);
    void ApplyProcessedData(ProceduralMaterialData& job);
    void ReleaseInputImages();

    // Output format 0 maps to texture format 33 and 2 to 32; all other values, such as 1 and 3,
    // give 4.
    static int GetTextureFormatForOutputFormat(int format) { return format == 0 ? 33 : format == 2 ? 32 : 4; }

    Data& GetData() { return m_Data; }
    const Data& GetData() const { return m_Data; }
    bool IsReadable() const { return m_Data.Has(Data::kReadable); }
    int32_t& PendingGenerations() { return m_PendingGenerations; }
    int GetLoadingBehavior() const { return m_Data.loadingBehavior; }
    std::vector<PPtr<ProceduralTexture>>& GetTextures() { return m_Textures; }
    void SetSubstancePackage(PPtr<SubstanceArchive> package) { m_SubstancePackage = package; }
    PPtr<SubstanceArchive> GetSubstancePackage() const { return m_SubstancePackage; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    void SetAnimationUpdateRate(int32_t rate) { m_AnimationUpdateRate = rate; }
    int32_t GetLoadGeneration() const { return m_LoadGeneration; }

protected:
    ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode);
    ~ProceduralMaterial() override;

private:
    int32_t m_PendingGenerations = 0;
    PPtr<SubstanceArchive> m_SubstancePackage;
    int32_t m_Width = 9, m_Height = 9;
    bool m_GenerateMipmaps = true;
    // One entry per output, in the same order as m_Data.outputs. In a clone these may still be the
    // source's textures.
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    Data m_Data;
    // Milliseconds between animation updates; values below 1 disable them.
    int32_t m_AnimationUpdateRate = 42;
    // Time passed to the last accepted animation update, in seconds.
    float m_LastTime = 0;
    int32_t m_LoadGeneration = 0;
};
