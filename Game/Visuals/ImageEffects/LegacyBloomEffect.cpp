/*
 * Draws bloom by shrinking the frame to a quarter, keeping its bright parts, blurring them and
 * blending the result with the untouched frame. OnRenderImage runs the whole chain, after
 * PrepareResources has made the seven materials from the shaders Awake filled in. Three
 * quarter-size targets are passed round as input and output, and whichever path is taken, the
 * result ends in quarterA. The step helpers set values on shared materials just before each draw,
 * so a value must be set again once another step has changed it.
 */
#include "Game/Visuals/ImageEffects/LegacyBloomEffect.h"

#include <algorithm>

#include "ScriptApi/Vector4.h"

namespace Game::ImageEffects
{
namespace
{
// Alpha is scaled with the colour and nothing is clamped, so results above 1 are possible.
OrvanEngine::Vector4 LegacyScaled(const OrvanEngine::Color& c, float k)
{
    return OrvanEngine::Vector4(c.r * k, c.g * k, c.b * k, c.a * k);
}
} // namespace

void LegacyBloomEffect::Awake()
{
    TakeEngineShader(flareShader, kFlareShaderName);
    TakeEngineShader(vignetteShader, kVignetteShaderName);
    TakeEngineShader(separableBlurShader, kSeparableBlurShaderName);
    TakeEngineShader(addShader, kAddShaderName);
    TakeEngineShader(blendShader, kBlendShaderName);
    TakeEngineShader(streakShader, kStreakShaderName);
    TakeEngineShader(brightShader, kBrightShaderName);
}

bool LegacyBloomEffect::PrepareResources()
{
    TestSupport(false);
    blendMaterial = RequireMaterial(blendShader, blendMaterial);
    flareMaterial = RequireMaterial(flareShader, flareMaterial);
    vignetteMaterial = RequireMaterial(vignetteShader, vignetteMaterial);
    separableBlurMaterial = RequireMaterial(separableBlurShader, separableBlurMaterial);
    addMaterial = RequireMaterial(addShader, addMaterial);
    streakMaterial = RequireMaterial(streakShader, streakMaterial);
    brightMaterial = RequireMaterial(brightShader, brightMaterial);
    // All seven are required, even the flare and streak materials while flaresEnabled is off. The
    // loop can only clear supported, never set it.
    for (const Ref<OrvanEngine::Material>* m : {&blendMaterial, &flareMaterial, &vignetteMaterial, &separableBlurMaterial, &addMaterial, &streakMaterial, &brightMaterial})
        if (Missing(*m))
            supported = false;
    if (!supported)
        WarnDisabled();
    return supported;
}

void LegacyBloomEffect::OnDisable()
{
    for (Ref<OrvanEngine::Material>* m : {&blendMaterial, &flareMaterial, &vignetteMaterial, &separableBlurMaterial, &addMaterial, &streakMaterial, &brightMaterial})
        DropOwned(*m);
}

OrvanEngine::Vector4 LegacyBloomEffect::BrightThreshold(float t, bool highRange)
{
    // For t = 0.5 the scale is 1 / 0.5 = 2, which stretches the remaining 0.5 to a full 1; t = 1
    // gives 1000.
    return OrvanEngine::Vector4(t, highRange ? 1.0f : 1.0f / std::max(1.0f - t, 0.001f), 0.0f, 0.0f);
}

void LegacyBloomEffect::BrightStep(const Ref<OrvanEngine::RenderTexture>& from, const Ref<OrvanEngine::RenderTexture>& to, float t, float mask)
{
    brightMaterial->SetVector("_Threshold", BrightThreshold(t, useHdr));
    brightMaterial->SetFloat("_MaskAmount", mask);
    EffectBlit(from, to, brightMaterial, -1);
}

void LegacyBloomEffect::MaskStep(const Ref<OrvanEngine::RenderTexture>& from, const Ref<OrvanEngine::RenderTexture>& to, float amount)
{
    // With a mask texture the amount is ignored. This also leaves _ColorBuffer pointing at the
    // mask.
    if (!Missing(flareMask))
    {
        blendMaterial->SetTexture("_ColorBuffer", flareMask);
        EffectBlit(from, to, blendMaterial, 3);
        return;
    }
    vignetteMaterial->SetFloat("_Intensity", amount);
    EffectBlit(from, to, vignetteMaterial, -1);
}

void LegacyBloomEffect::FlareStep(const Ref<OrvanEngine::RenderTexture>& from, const Ref<OrvanEngine::RenderTexture>& to)
{
    const OrvanEngine::Color* tints[4] = {&flareTintA, &flareTintB, &flareTintC, &flareTintD};
    const char* names[4] = {"_FlareColorA", "_FlareColorB", "_FlareColorC", "_FlareColorD"};
    for (int k = 0; k < 4; ++k)
        flareMaterial->SetVector(names[k], LegacyScaled(*tints[k], flareIntensity));
    EffectBlit(from, to, flareMaterial, -1);
}

void LegacyBloomEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    // Leaves before any temporary is taken, so nothing needs releasing, and the frame still
    // reaches the destination.
    if (!PrepareResources())
    {
        EffectBlit(source, destination);
        return;
    }
    if (hdrMode == 0)
    {
        const Ref<OrvanEngine::Camera> camera = OwnCamera();
        useHdr = source->get_format() == OrvanEngine::RenderTextureFormat::ARGBHalf && camera != nullptr && camera->get_hdr();
    }
    else
        useHdr = hdrMode == 1;
    // Must be settled before the first BrightStep, which reads useHdr for its threshold.
    useHdr = useHdr && halfFloatTargets;
    // Outside high range blendMode is itself the pass number.
    const int32_t finalPass = useHdr ? 1 : blendMode;
    const OrvanEngine::RenderTextureFormat format = useHdr ? OrvanEngine::RenderTextureFormat::ARGBHalf : OrvanEngine::RenderTextureFormat::Default;
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    const float aspect = static_cast<float>(w) / static_cast<float>(std::max(h, 1));

    const Ref<OrvanEngine::RenderTexture> halfA = EffectTemporary(w / 2, h / 2, format);
    const Ref<OrvanEngine::RenderTexture> quarterA = EffectTemporary(w / 4, h / 4, format);
    const Ref<OrvanEngine::RenderTexture> quarterB = EffectTemporary(w / 4, h / 4, format);
    const Ref<OrvanEngine::RenderTexture> quarterC = EffectTemporary(w / 4, h / 4, format);
    EffectBlit(source, halfA, blendMaterial, 2);
    EffectBlit(halfA, quarterA, blendMaterial, 2);
    // A 1920x1080 frame goes through 960x540 to 480x270; the half-size step is not read again.
    EffectRelease(halfA);

    BrightStep(quarterA, quarterB, threshold, maskStrength);
    quarterA->DiscardContents();

    // At least one round is needed, as only this loop refills the discarded quarterA. The raised
    // value stays in the field.
    blurIterations = std::max(blurIterations, 1);
    for (int32_t i = 0; i < blurIterations; ++i)
    {
        // With spread 1.5 the rounds use 1.5, then 2.25. The sideways offset is divided by the
        // aspect so both directions cover equal distances on screen.
        const float s = (1.0f + 0.5f * static_cast<float>(i)) * spread;
        separableBlurMaterial->SetVector("_Offsets", OrvanEngine::Vector4(0.0f, s / 512.0f, 0.0f, 0.0f));
        const Ref<OrvanEngine::RenderTexture> src = i == 0 ? quarterB : quarterA;
        EffectBlit(src, quarterC, separableBlurMaterial, -1);
        src->DiscardContents();
        separableBlurMaterial->SetVector("_Offsets", OrvanEngine::Vector4(s / aspect / 512.0f, 0.0f, 0.0f, 0.0f));
        EffectBlit(quarterC, quarterA, separableBlurMaterial, -1);
        quarterC->DiscardContents();
    }

    if (flaresEnabled)
    {
        if (flareStyle == 0)
        {
            BrightStep(quarterA, quarterC, flareThreshold, 0.0f);
            quarterA->DiscardContents();
            MaskStep(quarterC, quarterB, 0.975f);
            quarterC->DiscardContents();
            FlareStep(quarterB, quarterA);
            quarterB->DiscardContents();
        }
        else
        {
            streakMaterial->SetVector("_Threshold", BrightThreshold(flareThreshold, false));
            // By default the factor is 0.75, giving (0.3, 0.3, 0.6, 0.5625).
            streakMaterial->SetVector("_TintColor", LegacyScaled(flareTintA, flareTintA.a * flareIntensity));
            // The streaks start from the blurred bloom: the temporary the first streak pass would read was discarded.
            EffectBlit(quarterA, quarterB, streakMaterial, 2);
            quarterC->DiscardContents();
            EffectBlit(quarterB, quarterC, streakMaterial, 3);
            quarterB->DiscardContents();
            streakMaterial->SetVector("_Offsets", OrvanEngine::Vector4(spread / aspect / 512.0f, 0.0f, 0.0f, 0.0f));
            // Three draws alternate the targets and end in quarterB, with widths 3.5, 7 and 14 by
            // default.
            const Ref<OrvanEngine::RenderTexture> order[4] = {quarterC, quarterB, quarterC, quarterB};
            for (int k = 0; k < 3; ++k)
            {
                streakMaterial->SetFloat("_StretchWidth", streakWidth * static_cast<float>(1 << k));
                EffectBlit(order[k], order[k + 1], streakMaterial, 1);
                order[k]->DiscardContents();
            }
            // Two sideways blurs per round bring the image back to quarterB, so zero rounds also
            // works.
            for (int32_t i = 0; i < streakIterations; ++i)
            {
                separableBlurMaterial->SetVector("_Offsets", OrvanEngine::Vector4(2.0f * streakWidth / aspect / 512.0f, 0.0f, 0.0f, 0.0f));
                EffectBlit(quarterB, quarterC, separableBlurMaterial, -1);
                quarterB->DiscardContents();
                EffectBlit(quarterC, quarterB, separableBlurMaterial, -1);
                quarterC->DiscardContents();
            }
            // Style 1 stops at streaks; other non-zero styles add the flares.
            if (flareStyle != 1)
            {
                MaskStep(quarterB, quarterC, 1.0f);
                quarterB->DiscardContents();
                FlareStep(quarterC, quarterB);
                quarterC->DiscardContents();
            }
            addMaterial->SetFloat("_Intensity", 1.0f);
            // quarterA was not discarded in this branch, so it still holds the bloom.
            EffectBlit(quarterB, quarterA, addMaterial, -1);
            quarterB->DiscardContents();
        }
    }

    blendMaterial->SetFloat("_Intensity", intensity);
    // Set again here because MaskStep may have left the flare mask in this slot.
    blendMaterial->SetTexture("_ColorBuffer", source);
    EffectBlit(quarterA, destination, blendMaterial, finalPass);
    EffectRelease(quarterA);
    EffectRelease(quarterB);
    EffectRelease(quarterC);
}
} // namespace Game::ImageEffects
