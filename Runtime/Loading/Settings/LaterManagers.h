#pragma once
// Global managers whose users come with later modules, registered under their
// class identifiers and names with their stored fields.
#include <cstdint>
#include <vector>

#include "Runtime/Loading/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialize/PPtr.h"

// Reference targets named only by class: the shader classes are a later module's.
struct ShaderReferenceTarget
{
    static constexpr int32_t kClassID = ClassID(Shader);
    static const char* GetClassStringStatic() { return "Shader"; }
};
struct MaterialReferenceTarget
{
    static constexpr int32_t kClassID = ClassID(Material);
    static const char* GetClassStringStatic() { return "Material"; }
};
struct ShaderVariantCollectionReferenceTarget
{
    static constexpr int32_t kClassID = ClassID(ShaderVariantCollection);
    static const char* GetClassStringStatic() { return "ShaderVariantCollection"; }
};

// A built-in rendering feature's shader; mode 0 switches off the features that read the mode.
struct BuiltinShaderSettings
{
    int32_t m_Mode = 1;
    PPtr<ShaderReferenceTarget> m_Shader;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    static constexpr bool kMightContainPPtr = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_Shader, "m_Shader");
    }
};

struct PlatformShaderSettings
{
    bool useCascadedShadowMaps = false;

    static const char* GetTypeString() { return "PlatformShaderSettings"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(useCascadedShadowMaps, "useCascadedShadowMaps");
        transfer.Align();
    }
};

enum BuiltinShaderKind
{
    kBuiltinDeferredShading = 0,
    kBuiltinDeferredReflections = 1,
    kBuiltinLegacyDeferred = 2,
    kBuiltinScreenSpaceShadows = 3,
    kBuiltinDepthNormals = 4,
    kBuiltinLightHalo = 5,
    kBuiltinLensFlare = 6,
    kBuiltinMotionVectors = 8,
};

// Slot 6: which shader each built-in rendering feature uses, the shaders every
// build includes, the variant collections warmed up at start-up, the sprites'
// default material and a cascaded-shadows switch per graphics tier.
class GraphicsSettings : public GlobalGameManager
{
    ORVAN_DECLARE_OBJECT(GraphicsSettings, GlobalGameManager)
    ORVAN_DECLARE_SERIALIZE(GraphicsSettings)
public:
    GraphicsSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    // The class callbacks carry the rendering module's start-up and shut-down.
    static void InitializeClass();
    static void CleanupClass();

    void ResetToContextDefaults() override;
    // The entry of the kind; unknown kinds (7 among them) answer the deferred-shading entry.
    const BuiltinShaderSettings& GetBuiltinShaderSettings(int kind) const;
    BuiltinShaderSettings& EditBuiltinShaderSettings(int kind) { return const_cast<BuiltinShaderSettings&>(GetBuiltinShaderSettings(kind)); }
    PPtr<MaterialReferenceTarget> GetSpritesDefaultMaterial() const { return m_SpritesDefaultMaterial; }
    const std::vector<PPtr<ShaderReferenceTarget>>& GetAlwaysIncludedShaders() const { return m_AlwaysIncludedShaders; }
    const std::vector<PPtr<ShaderVariantCollectionReferenceTarget>>& GetPreloadedShaders() const { return m_PreloadedShaders; }
    std::vector<PPtr<ShaderVariantCollectionReferenceTarget>>& EditPreloadedShaders() { return m_PreloadedShaders; }
    const PlatformShaderSettings& GetTierSettings(int tier) const { return m_TierSettings[tier < 0 ? 0 : (tier > 2 ? 2 : tier)]; }
    // Warms up each preloaded variant collection that resolves, in order (the
    // rendering module defines it: the collections are its classes).
    void PreloadShaders();

protected:
    ~GraphicsSettings() override {}

private:
    BuiltinShaderSettings m_Deferred, m_DeferredReflections, m_ScreenSpaceShadows, m_LegacyDeferred, m_DepthNormals, m_MotionVectors, m_LightHalo,
        m_LensFlare;
    std::vector<PPtr<ShaderReferenceTarget>> m_AlwaysIncludedShaders;
    std::vector<PPtr<ShaderVariantCollectionReferenceTarget>> m_PreloadedShaders;
    PPtr<MaterialReferenceTarget> m_SpritesDefaultMaterial;
    PlatformShaderSettings m_TierSettings[3];
};

// Null when the global managers hold none.
GraphicsSettings* GetGraphicsSettingsIfExists();

// What the graphics settings' class start-up and clean-up run: the rendering
// module puts its own (the camera manager) here before the classes start.
struct GraphicsSettingsClassCallbacks
{
    void (*initialize)() = nullptr;
    void (*cleanup)() = nullptr;
};
GraphicsSettingsClassCallbacks& GetGraphicsSettingsClassCallbacks();
