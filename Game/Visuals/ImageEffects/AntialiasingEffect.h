/*
 * Declares the settings, shaders and materials of the antialiasing effect, with the filter number
 * 0 to 6 tying names, shaders and materials together.
 */
#pragma once
// Seven antialiasing filters, one chosen at a time, each with its own shader.
#include <cstdint>

#include "Game/Visuals/ImageEffects/ImageEffectBase.h"

namespace Game::ImageEffects
{
class AntialiasingEffect : public CameraImageEffect
{
public:
    static constexpr int32_t kFilterCount = 7;
    // The engine's shaders of the filters 0 to 6.
    static constexpr const char* kShaderNames[kFilterCount] = {
        "Hidden/ImageEffects/AntialiasCross",     "Hidden/ImageEffects/AntialiasGated", "Hidden/ImageEffects/AntialiasNormal",
        "Hidden/ImageEffects/AntialiasDirectional", "Hidden/ImageEffects/AntialiasGatedPair", "Hidden/ImageEffects/AntialiasPreset",
        "Hidden/ImageEffects/AntialiasLumaPair"};
    // Filter 1 sets all three properties, filter 4 sets the second and third, and the other
    // filters leave them alone.
    static constexpr const char* kFirstProperty = "_EdgeThresholdMin";
    static constexpr const char* kSecondProperty = "_EdgeThreshold";
    static constexpr const char* kThirdProperty = "_EdgeSharpness";

    // A value outside 0 to 6 yields no material, and the frame is then copied unfiltered.
    int32_t filterIndex = 1;
    // Picks pass 1 instead of pass 0 for filter 4.
    bool filter4AltPass = false;
    float filter4ParamA = 0.2f;
    float filter4ParamB = 18.0f;
    float filter1ParamA = 0.05f;
    float filter1ParamB = 0.2f;
    float filter1ParamC = 4.0f;
    // Picks pass 2 instead of pass 1 as the second step of filter 6.
    bool filter6AltPass = false;
    // The shader members are not declared in filter order, so ShaderOf maps the number to the
    // member.
    Ref<OrvanEngine::Shader> filter5Shader;
    Ref<OrvanEngine::Shader> filter6Shader;
    Ref<OrvanEngine::Shader> filter4Shader;
    Ref<OrvanEngine::Shader> filter2Shader;
    Ref<OrvanEngine::Shader> filter3Shader;
    Ref<OrvanEngine::Shader> filter0Shader;
    Ref<OrvanEngine::Shader> filter1Shader;

    void Awake();
    bool PrepareResources() override;
    void OnDisable();
    // The material of filterIndex; none outside 0 to 6 or when its shader is missing.
    Ref<OrvanEngine::Material> CurrentMaterial() const;
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

private:
    Ref<OrvanEngine::Shader>* ShaderOf(int32_t filter);
    // Indexed by filter number and given up in OnDisable through DropOwned.
    Ref<OrvanEngine::Material> materials[kFilterCount];
};
} // namespace Game::ImageEffects
