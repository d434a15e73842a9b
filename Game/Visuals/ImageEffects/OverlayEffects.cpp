#include "Game/Visuals/ImageEffects/OverlayEffects.h"

#include <string>

#include "ScriptApi/Debug.h"
#include "ScriptApi/Vector4.h"

namespace Game::ImageEffects
{
void ScreenOverlayEffect::Awake()
{
    TakeEngineShader(overlayShader, kShaderName);
}

bool ScreenOverlayEffect::PrepareResources()
{
    TestSupport(false);
    overlayMaterial = RequireMaterial(overlayShader, overlayMaterial);
    if (Missing(overlayMaterial))
        supported = false;
    if (!supported)
        WarnDisabled();
    return supported;
}

void ScreenOverlayEffect::OnDisable()
{
    DropOwned(overlayMaterial);
}

void ScreenOverlayEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources())
    {
        EffectBlit(source, destination);
        return;
    }
    if (overlayBlend < 0 || overlayBlend > 4)
    {
        OrvanEngine::Debug::LogError("ScreenOverlayEffect: no blend " + std::to_string(overlayBlend) + "; the image is copied unchanged.");
        EffectBlit(source, destination);
        return;
    }
    overlayMaterial->SetVector(kTransformProperty, OrvanEngine::Vector4(1.0f, 0.0f, 0.0f, 1.0f));
    overlayMaterial->SetFloat(kIntensityProperty, strength);
    // None leaves the shader's white.
    if (!Missing(overlayTexture))
        overlayMaterial->SetTexture(kOverlayProperty, overlayTexture);
    EffectBlit(source, destination, overlayMaterial, overlayBlend);
}
} // namespace Game::ImageEffects
