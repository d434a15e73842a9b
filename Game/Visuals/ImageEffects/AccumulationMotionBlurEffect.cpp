/*
 * Blends each frame into a history texture and then shows that history, so moving things leave a
 * trail. OnRenderImage seeds the history when it is missing or the frame size changes, optionally
 * softens it, draws the new frame over it and copies the result to the destination, in that order.
 * The history outlives the call; OnDisable frees it, and the next render starts from a fresh copy.
 */
#include "Game/Visuals/ImageEffects/AccumulationMotionBlurEffect.h"

#include <algorithm>
#include <cmath>

#include "ScriptApi/Object.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Texture.h"

namespace Game::ImageEffects
{
void AccumulationMotionBlurEffect::Awake()
{
    TakeEngineShader(shader, kShaderName);
}

void AccumulationMotionBlurEffect::Start()
{
    if (!GetEffectDevice().supportsRenderTextures())
    {
        set_enabled(false);
        return;
    }
    ShaderImageEffect::Start();
}

void AccumulationMotionBlurEffect::OnDisable()
{
    ShaderImageEffect::OnDisable();
    if (!Missing(historyTexture))
        OrvanEngine::Object::DestroyImmediate(historyTexture);
    historyTexture = Ref<OrvanEngine::RenderTexture>();
}

void AccumulationMotionBlurEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    const Ref<OrvanEngine::Material> material = GetMaterial();
    if (Missing(material))
    {
        EffectBlit(source, destination);
        return;
    }
    // A new size starts the history afresh from this frame.
    if (Missing(historyTexture) || historyTexture->get_width() != source->get_width() || historyTexture->get_height() != source->get_height())
    {
        if (!Missing(historyTexture))
            OrvanEngine::Object::DestroyImmediate(historyTexture);
        // The default read-write: sRGB in a linear project.
        const OrvanEngine::RenderTextureReadWrite readWrite =
            GetEffectDevice().linearColorSpace() ? OrvanEngine::RenderTextureReadWrite::sRGB : OrvanEngine::RenderTextureReadWrite::Linear;
        historyTexture = OrvanEngine::New<OrvanEngine::RenderTexture>(source->get_width(), source->get_height(), 0, OrvanEngine::RenderTextureFormat::Default,
                                                                     readWrite);
        historyTexture->set_hideFlags(OrvanEngine::HideFlags::HideAndDontSave);
        // Seeding with the current frame gives the blend below defined contents, so the first
        // frame is mixed with itself.
        EffectBlit(source, historyTexture);
    }
    if (softenHistory)
    {
        // A round trip through a quarter-size temporary blurs the history: 1920 by 1080 goes down
        // to 480 by 270 and is stretched back, losing fine detail.
        const Ref<OrvanEngine::RenderTexture> small = EffectTemporary(source->get_width() / 4, source->get_height() / 4);
        historyTexture->MarkRestoreExpected();
        EffectBlit(historyTexture, small);
        EffectBlit(small, historyTexture);
        EffectRelease(small);
    }
    // A value read from a scene may be anything: NaN keeps nothing of the past.
    persistence = std::isnan(persistence) ? 0.0f : std::clamp(persistence, 0.0f, kMostPersistence);
    material->SetTexture("_MainTex", historyTexture);
    // The shader gets the complement of persistence: 0.8 passes 0.2, and the cap of 0.92 keeps the
    // value at about 0.08 or more.
    material->SetFloat(kAccumulationOriginProperty, 1.0f - persistence);
    // The blit draws over the image it has to mix with, so the old contents must survive.
    historyTexture->MarkRestoreExpected();
    EffectBlit(source, historyTexture, material, -1);
    EffectBlit(historyTexture, destination);
}
} // namespace Game::ImageEffects
