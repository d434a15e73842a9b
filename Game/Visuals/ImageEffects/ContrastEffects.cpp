/*
 * Implements two contrast effects that keep very different amounts of state. The unsharp mask
 * works within one frame: it shrinks the source to a quarter, blurs that copy along each axis and
 * combines it with the full-size source. The adaptive stretch reduces luminance to a single pixel,
 * moves a remembered value part of the way towards it and draws the source with the result. That
 * memory lives in two 1x1 targets used in turn, so Adapt has to run before the final draw picks
 * its target.
 */
#include "Game/Visuals/ImageEffects/ContrastEffects.h"

#include <algorithm>
#include <cmath>

#include "ScriptApi/Debug.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Vector4.h"

namespace Game::ImageEffects
{
void UnsharpContrastEffect::Awake()
{
    TakeEngineShader(maskBlurShader, kBlurShaderName);
    TakeEngineShader(compositeShader, kCompositeShaderName);
}

// Runs on every rendered frame. Each field is handed to RequireMaterial and replaced by its
// result, and either material missing clears supported, which makes OnRenderImage copy the picture
// through unchanged.
bool UnsharpContrastEffect::PrepareResources()
{
    TestSupport(false);
    compositeMaterial = RequireMaterial(compositeShader, compositeMaterial);
    blurMaterial = RequireMaterial(maskBlurShader, blurMaterial);
    if (Missing(compositeMaterial) || Missing(blurMaterial))
        supported = false;
    if (!supported)
        WarnDisabled();
    return supported;
}

void UnsharpContrastEffect::OnDisable()
{
    DropOwned(blurMaterial);
    DropOwned(compositeMaterial);
}

void UnsharpContrastEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources())
    {
        EffectBlit(source, destination);
        return;
    }
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    // Goes down in two halvings, so 1920x1080 becomes 960x540 and then 480x270. Each temporary is
    // released as soon as the next one has been filled from it.
    const Ref<OrvanEngine::RenderTexture> half = EffectTemporary(w / 2, h / 2);
    EffectBlit(source, half);
    const Ref<OrvanEngine::RenderTexture> quarter = EffectTemporary(w / 4, h / 4);
    EffectBlit(half, quarter);
    EffectRelease(half);
    const float qw = static_cast<float>(quarter->get_width());
    const float qh = static_cast<float>(quarter->get_height());
    // Dividing by the quarter copy's height turns the spread from texels into texture coordinates:
    // a spread of 1 at height 270 is about 0.0037. This pass blurs vertically.
    blurMaterial->SetVector(kOffsetsProperty, OrvanEngine::Vector4(0.0f, maskSpread / qh, 0.0f, 0.0f));
    const Ref<OrvanEngine::RenderTexture> second = EffectTemporary(w / 4, h / 4);
    EffectBlit(quarter, second, blurMaterial, -1);
    EffectRelease(quarter);
    // Both blur passes share one material, so the offsets have to be replaced between the blits.
    // With x set and y zero, this one runs horizontally.
    blurMaterial->SetVector(kOffsetsProperty, OrvanEngine::Vector4(maskSpread / qw, 0.0f, 0.0f, 0.0f));
    const Ref<OrvanEngine::RenderTexture> blurred = EffectTemporary(w / 4, h / 4);
    EffectBlit(second, blurred, blurMaterial, -1);
    EffectRelease(second);
    compositeMaterial->SetTexture(kBlurredProperty, blurred);
    compositeMaterial->SetFloat(kIntensityProperty, sharpenAmount);
    compositeMaterial->SetFloat(kThresholdProperty, sharpenCutoff);
    EffectBlit(source, destination, compositeMaterial, -1);
    // The composite samples this texture, so it can go back just after that blit and not before.
    EffectRelease(blurred);
}

void AdaptiveContrastEffect::Awake()
{
    TakeEngineShader(luminanceShader, kLuminanceShaderName);
    TakeEngineShader(halvingShader, kReductionShaderName);
    TakeEngineShader(adaptationShader, kAdaptationShaderName);
    TakeEngineShader(outputShader, kApplyShaderName);
}

// Creates the material on first use and stores it in the caller's slot, so later frames reuse it.
// A filled slot is returned as it is, even if the shader field has since changed. With no shader
// and an empty slot the result is still missing.
Ref<OrvanEngine::Material> AdaptiveContrastEffect::MaterialOf(const Ref<OrvanEngine::Shader>& shader, Ref<OrvanEngine::Material>& slot)
{
    if (Missing(slot) && !Missing(shader))
    {
        slot = OrvanEngine::New<OrvanEngine::Material>(shader);
        // Objects with this flag are neither saved nor cleaned up with the scene, so OnDisable has
        // to destroy them.
        slot->set_hideFlags(OrvanEngine::HideFlags::HideAndDontSave);
    }
    return slot;
}

// Stops at the first shader that fails, so one call logs one message at most. Missing is tested
// before get_isSupported to avoid calling through an empty reference.
bool AdaptiveContrastEffect::ShadersReady()
{
    const Ref<OrvanEngine::Shader>* shaders[4] = {&adaptationShader, &outputShader, &luminanceShader, &halvingShader};
    for (const Ref<OrvanEngine::Shader>* shader : shaders)
        if (Missing(*shader) || !(*shader)->get_isSupported())
        {
            const Ref<OrvanEngine::String> name = Missing(*shader) ? Ref<OrvanEngine::String>() : (*shader)->ToString();
            const Ref<OrvanEngine::String> self = ToString();
            OrvanEngine::Debug::Log("The shader " + (name.IsNullReference() ? std::string("(none)") : name->ToUTF8()) + " on effect " +
                                    (self.IsNullReference() ? std::string() : self->ToUTF8()) + " is not supported on this platform!");
            return false;
        }
    return true;
}

void AdaptiveContrastEffect::Start()
{
    if (!GetEffectDevice().supportsImageEffects())
    {
        set_enabled(false);
        return;
    }
    if (!ShadersReady())
        set_enabled(false);
}

// Fills just the empty slots, so OnRenderImage can call it each frame without losing the adapted
// value in a live target.
void AdaptiveContrastEffect::OnEnable()
{
    for (Ref<OrvanEngine::RenderTexture>& target : adaptTargets)
        if (Missing(target))
        {
            // Luminance is data: never colour-space converted.
            target = OrvanEngine::New<OrvanEngine::RenderTexture>(1, 1, 0, OrvanEngine::RenderTextureFormat::Default, OrvanEngine::RenderTextureReadWrite::Linear);
            target->set_hideFlags(OrvanEngine::HideFlags::HideAndDontSave);
        }
}

// Clears each reference after destroying its object, so OnEnable and MaterialOf see an empty slot
// and build a new one next time.
void AdaptiveContrastEffect::OnDisable()
{
    for (Ref<OrvanEngine::RenderTexture>& target : adaptTargets)
    {
        if (!Missing(target))
            OrvanEngine::Object::DestroyImmediate(target);
        target = Ref<OrvanEngine::RenderTexture>();
    }
    for (Ref<OrvanEngine::Material>* slot : {&luminanceMaterial, &halvingMaterial, &adaptationMaterial, &outputMaterial})
    {
        if (!Missing(*slot))
            OrvanEngine::Object::DestroyImmediate(*slot);
        *slot = Ref<OrvanEngine::Material>();
    }
}

float AdaptiveContrastEffect::AdaptShare(float rate, float deltaTime)
{
    // The factor 30 makes the rate a share per thirtieth of a second, whatever the frame rate.
    // With rate 0.02, a frame of 1/30 s gives 0.02 and one of 1/60 s about 0.01005; at 1/120 s the
    // raw 0.005 is raised to 0.01.
    const float share = 1.0f - std::pow(1.0f - rate, 30.0f * deltaTime);
    // NaN (a rate above 1 under a fractional power) adapts at the slowest share.
    return std::isfinite(share) ? std::clamp(share, 0.01f, 1.0f) : 0.01f;
}

// The two targets swap roles each frame, since a blit cannot read the texture it is writing. If
// currentIndex was 0, target 0 is read as the old value and target 1 receives the new one.
void AdaptiveContrastEffect::Adapt(const Ref<OrvanEngine::RenderTexture>& measured)
{
    const int32_t previous = currentIndex;
    currentIndex = (currentIndex + 1) % 2;
    const float share = AdaptShare(adaptRate, OrvanEngine::Time::get_deltaTime());
    adaptationMaterial->SetTexture(kMeasuredProperty, measured);
    adaptationMaterial->SetVector(kParameterProperty, OrvanEngine::Vector4(share, lowerBound, upperBound, 0.0f));
    EffectClear(adaptTargets[currentIndex]);
    EffectBlit(adaptTargets[previous], adaptTargets[currentIndex], adaptationMaterial, -1);
}

void AdaptiveContrastEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    // A shader cleared since Start, or a target gone, leaves nothing to draw with: the frame goes on as it was.
    if (!ShadersReady())
    {
        set_enabled(false);
        EffectBlit(source, destination);
        return;
    }
    OnEnable();
    const Ref<OrvanEngine::Material> luminance = MaterialOf(luminanceShader, luminanceMaterial);
    const Ref<OrvanEngine::Material> halving = MaterialOf(halvingShader, halvingMaterial);
    // The result is not needed here, but Adapt uses adaptationMaterial directly, so the slot has
    // to be filled before it is called.
    MaterialOf(adaptationShader, adaptationMaterial);
    const Ref<OrvanEngine::Material> output = MaterialOf(outputShader, outputMaterial);
    Ref<OrvanEngine::RenderTexture> src = EffectTemporary(source->get_width(), source->get_height());
    EffectBlit(source, src, luminance, -1);
    // Halves until both sides are 1, rounding down: 1920x1080 takes ten passes. A side that
    // reaches 1 first is held there, because halving it again would give a size of zero.
    while (src->get_width() > 1 || src->get_height() > 1)
    {
        const int32_t w = src->get_width() < 2 ? 1 : src->get_width() / 2;
        const int32_t h = src->get_height() < 2 ? 1 : src->get_height() / 2;
        const Ref<OrvanEngine::RenderTexture> dst = EffectTemporary(w, h);
        EffectBlit(src, dst, halving, -1);
        EffectRelease(src);
        src = dst;
    }
    Adapt(src);
    // Read after Adapt has moved currentIndex, so this is the target just written.
    output->SetTexture(kAdaptedProperty, adaptTargets[currentIndex]);
    EffectBlit(source, destination, output, -1);
    EffectRelease(src);
}
} // namespace Game::ImageEffects
