/*
 * Draws light shafts in three stages: a reduced mask of the bright sky, repeated radial blurs of
 * that mask around the sun, and a blend of the result over the source. OnRenderImage calls
 * PrepareResources on each frame and falls back to a plain copy when it fails. The stages pass
 * their settings through one shared material, so each property must be set before the blit that
 * reads it.
 */
#include "Game/Visuals/ImageEffects/SunShaftsEffect.h"

#include <algorithm>

#include "ScriptApi/GL.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

namespace Game::ImageEffects
{
void SunShaftsEffect::Awake()
{
    TakeEngineShader(shaftShader, kShaderName);
    TakeEngineShader(clearShader, kClearShaderName);
}

bool SunShaftsEffect::PrepareResources()
{
    TestSupport(depthMasked);
    shaftMaterial = RequireMaterial(shaftShader, shaftMaterial);
    clearMaterial = RequireMaterial(clearShader, clearMaterial);
    if (Missing(shaftMaterial) || Missing(clearMaterial))
        supported = false;
    if (!supported)
        WarnDisabled();
    return supported;
}

void SunShaftsEffect::OnDisable()
{
    DropOwned(shaftMaterial);
    DropOwned(clearMaterial);
}

void SunShaftsEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources())
    {
        EffectBlit(source, destination);
        return;
    }
    const Ref<OrvanEngine::Camera> camera = OwnCamera();
    // The bit is added to the camera's present depth modes, so modes that others have asked for
    // stay on.
    if (depthMasked && camera != nullptr)
        camera->set_depthTextureMode(camera->get_depthTextureMode() | 1);
    const int32_t divider = Divider(shaftResolution);
    // Without an anchor or a camera the sun sits at the centre of the view. Its depth of 0 passes
    // the v.z >= 0 test below, so shafts are still drawn.
    OrvanEngine::Vector3 v(0.5f, 0.5f, 0.0f);
    if (!Missing(sunAnchor) && camera != nullptr)
        v = camera->WorldToViewportPoint(sunAnchor->get_position());
    // With shaftResolution 1 the divider is 2, and a 1920 by 1080 source is masked and blurred at
    // 960 by 540.
    const int32_t w = source->get_width() / divider;
    const int32_t h = source->get_height() / divider;
    Ref<OrvanEngine::RenderTexture> mask = EffectTemporary(w, h);
    shaftMaterial->SetVector(kBlurRadiusProperty, OrvanEngine::Vector4(shaftBlurRadius, shaftBlurRadius, 0.0f, 0.0f));
    shaftMaterial->SetVector(kSunPositionProperty, OrvanEngine::Vector4(v.x, v.y, v.z, shaftMaxRadius));
    shaftMaterial->SetVector(kThresholdProperty, OrvanEngine::Vector4(shaftThreshold.r, shaftThreshold.g, shaftThreshold.b, shaftThreshold.a));
    if (depthMasked)
        EffectBlit(source, mask, shaftMaterial, 2);
    else
    {
        const bool hdr = camera != nullptr && camera->get_hdr();
        // The sky is drawn at full source size, in an HDR format if the camera uses one. It can be
        // released right after the blit, since the mask then holds the result.
        const Ref<OrvanEngine::RenderTexture> sky = EffectTemporary(source->get_width(), source->get_height(),
                                                                    hdr ? OrvanEngine::RenderTextureFormat::DefaultHDR : OrvanEngine::RenderTextureFormat::Default);
        GetEffectDevice().skyClear(sky, camera);
        shaftMaterial->SetTexture(kSkyProperty, sky);
        EffectBlit(source, mask, shaftMaterial, 3);
        EffectRelease(sky);
    }
    DrawEdgePixels(mask, clearMaterial);
    // The clamped value is written back to the field, so a setting outside 1 to 4 stays changed
    // after this frame.
    radialPasses = std::clamp(radialPasses, 1, 4);
    const float o = shaftBlurRadius * (1.0f / 768.0f);
    shaftMaterial->SetVector(kBlurRadiusProperty, OrvanEngine::Vector4(o, o, 0.0f, 0.0f));
    shaftMaterial->SetVector(kSunPositionProperty, OrvanEngine::Vector4(v.x, v.y, v.z, shaftMaxRadius));
    // Each round blurs mask into a, then a into a fresh mask, releasing each input once it is
    // read, so no more than two work buffers are held at a time.
    for (int32_t k = 0; k < radialPasses; ++k)
    {
        const Ref<OrvanEngine::RenderTexture> a = EffectTemporary(w, h);
        EffectBlit(mask, a, shaftMaterial, 1);
        EffectRelease(mask);
        // The radius grows with each blur. With shaftBlurRadius 2.5 the first blur uses 2.5 / 768,
        // about 0.0033, the second 15 / 768, about 0.0195, and the third 30 / 768, about 0.039.
        const float r1 = shaftBlurRadius * ((2.0f * static_cast<float>(k) + 1.0f) * 6.0f) / 768.0f;
        shaftMaterial->SetVector(kBlurRadiusProperty, OrvanEngine::Vector4(r1, r1, 0.0f, 0.0f));
        mask = EffectTemporary(w, h);
        EffectBlit(a, mask, shaftMaterial, 1);
        EffectRelease(a);
        const float r2 = shaftBlurRadius * ((2.0f * static_cast<float>(k) + 2.0f) * 6.0f) / 768.0f;
        shaftMaterial->SetVector(kBlurRadiusProperty, OrvanEngine::Vector4(r2, r2, 0.0f, 0.0f));
    }
    // Behind the camera the sun casts nothing; the final pass still runs.
    const OrvanEngine::Vector4 colour = v.z >= 0.0f ? OrvanEngine::Vector4(shaftColor.r, shaftColor.g, shaftColor.b, shaftColor.a) * shaftStrength
                                                    : OrvanEngine::Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    shaftMaterial->SetVector(kSunColourProperty, colour);
    shaftMaterial->SetTexture(kShaftsProperty, mask);
    EffectBlit(source, destination, shaftMaterial, shaftBlend == 0 ? 0 : 4);
    EffectRelease(mask);
}
} // namespace Game::ImageEffects
