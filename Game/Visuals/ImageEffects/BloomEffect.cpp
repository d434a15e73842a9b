/*
 * Adds a glow around bright areas, and optionally lens flares or streaks, to each frame.
 * OnRenderImage shrinks the frame to a quarter of its width and height, keeps the bright parts,
 * blurs them in rounds, mixes in the flares and combines the outcome with the untouched source.
 * The temporaries quarterA and quarterC carry the image between steps, and quarterC holds the glow
 * at the end. The steps share four materials whose properties persist between blits, so a step has
 * to set what its pass needs before drawing.
 */
#include "Game/Visuals/ImageEffects/BloomEffect.h"

#include <algorithm>
#include <cmath>

#include "ScriptApi/Mathf.h"
#include "ScriptApi/Vector4.h"

namespace Game::ImageEffects
{
namespace
{
OrvanEngine::Vector4 BloomScaled(const OrvanEngine::Color& c, float k)
{
    return OrvanEngine::Vector4(c.r * k, c.g * k, c.b * k, c.a * k);
}
} // namespace

void BloomEffect::Awake()
{
    TakeEngineShader(blendShader, kBlendShaderName);
    TakeEngineShader(flareShader, kFlareShaderName);
    TakeEngineShader(blurFlareShader, kBlurFlareShaderName);
    TakeEngineShader(brightShader, kBrightShaderName);
}

bool BloomEffect::PrepareResources()
{
    TestSupport(false);
    blendMaterial = RequireMaterial(blendShader, blendMaterial);
    flareMaterial = RequireMaterial(flareShader, flareMaterial);
    blurMaterial = RequireMaterial(blurFlareShader, blurMaterial);
    brightMaterial = RequireMaterial(brightShader, brightMaterial);
    // All four materials are needed even while the flares are off; one missing material disables
    // the whole effect.
    if (Missing(blendMaterial) || Missing(flareMaterial) || Missing(blurMaterial) || Missing(brightMaterial))
        supported = false;
    if (!supported)
        WarnDisabled();
    return supported;
}

void BloomEffect::OnDisable()
{
    DropOwned(blendMaterial);
    DropOwned(flareMaterial);
    DropOwned(blurMaterial);
    DropOwned(brightMaterial);
}

void BloomEffect::MaskStep(const Ref<OrvanEngine::RenderTexture>& from, const Ref<OrvanEngine::RenderTexture>& to)
{
    // Callers may pass one texture as both source and target, which a blit cannot reliably read
    // and write at once. With a mask, pass 7 then draws onto the existing contents without a
    // source, while pass 3 serves two separate textures. Without a mask the step is a plain copy,
    // or nothing when both are the same.
    const bool same = from.Get() == to.Get();
    if (!Missing(flareMask))
    {
        blendMaterial->SetTexture(kExtraProperty, flareMask);
        to->MarkRestoreExpected();
        if (same)
            EffectBlit(Ref<OrvanEngine::Texture>(), to, blendMaterial, 7);
        else
            EffectBlit(from, to, blendMaterial, 3);
        return;
    }
    if (same)
        return;
    EffectClear(to);
    EffectBlit(from, to);
}

void BloomEffect::FlareStep(const Ref<OrvanEngine::RenderTexture>& from, const Ref<OrvanEngine::RenderTexture>& to)
{
    const OrvanEngine::Color* tints[4] = {&flareTintA, &flareTintB, &flareTintC, &flareTintD};
    for (int k = 0; k < 4; ++k)
        flareMaterial->SetVector(kFlareColourProperties[k], BloomScaled(*tints[k], flareIntensity));
    // The flares are drawn over what the target already holds, the bloom in quarterC or the
    // streaks in quarterA, so those contents must be kept.
    to->MarkRestoreExpected();
    EffectBlit(from, to, flareMaterial, -1);
}

// Turns the blurred bloom into directional streaks and lays them back over quarterC. The other two
// textures take turns as source and target, so the old contents of each can be discarded before it
// is written. The result is in quarterA after the loop, whatever streakIterations is.
void BloomEffect::Streaks(const Ref<OrvanEngine::RenderTexture>& quarterA, const Ref<OrvanEngine::RenderTexture>& quarterC,
                          const Ref<OrvanEngine::RenderTexture>& flares, float aspect)
{
    const float c = std::cos(streakAngle);
    const float s = std::sin(streakAngle);
    blurMaterial->SetVector(kOffsetsProperty, OrvanEngine::Vector4(c, s, 0.0f, 0.0f));
    blurMaterial->SetVector(kThresholdProperty, OrvanEngine::Vector4(flareThreshold, 1.0f, 0.0f, 0.0f));
    // The tint is scaled by its own alpha as well: with the default tint and a flareIntensity of 1
    // the factor is 0.75, giving 0.3, 0.3, 0.6 and an alpha of 0.5625.
    blurMaterial->SetVector(kTintProperty, BloomScaled(flareTintA, flareTintA.a * flareIntensity));
    blurMaterial->SetFloat(kSaturationProperty, flareSaturation);
    // The streaks start from the blurred bloom image; the flares temporary holds nothing yet.
    quarterA->DiscardContents();
    EffectBlit(quarterC, quarterA, blurMaterial, 2);
    flares->DiscardContents();
    EffectBlit(quarterA, flares, blurMaterial, 3);
    const float k = streakWidth / aspect / 512.0f;
    blurMaterial->SetVector(kOffsetsProperty, OrvanEngine::Vector4(c * k, s * k, 0.0f, 0.0f));
    blurMaterial->SetFloat(kStretchProperty, streakWidth);
    quarterA->DiscardContents();
    EffectBlit(flares, quarterA, blurMaterial, 1);
    // The stretch doubles with each pass: the default width of 2.5 runs as 2.5, 5 and 10.
    blurMaterial->SetFloat(kStretchProperty, streakWidth * 2.0f);
    flares->DiscardContents();
    EffectBlit(quarterA, flares, blurMaterial, 1);
    blurMaterial->SetFloat(kStretchProperty, streakWidth * 4.0f);
    quarterA->DiscardContents();
    EffectBlit(flares, quarterA, blurMaterial, 1);
    for (int32_t i = 0; i < streakIterations; ++i)
    {
        const float k2 = streakWidth * 2.0f / aspect / 512.0f;
        blurMaterial->SetVector(kOffsetsProperty, OrvanEngine::Vector4(c * k2, s * k2, 0.0f, 0.0f));
        flares->DiscardContents();
        EffectBlit(quarterA, flares, blurMaterial, 4);
        blurMaterial->SetVector(kOffsetsProperty, OrvanEngine::Vector4(c * k2, s * k2, 0.0f, 0.0f));
        quarterA->DiscardContents();
        EffectBlit(flares, quarterA, blurMaterial, 4);
    }
    if (flareStyle != 1)
    {
        MaskStep(quarterA, flares);
        FlareStep(flares, quarterA);
    }
    // Full strength applies to this blit. OnRenderImage sets the property to intensity for the
    // final blend, and that assignment must stay after the streaks.
    blendMaterial->SetFloat(kIntensityProperty, 1.0f);
    quarterC->MarkRestoreExpected();
    EffectBlit(quarterA, quarterC, blendMaterial, 9);
}

void BloomEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources())
    {
        EffectBlit(source, destination);
        return;
    }
    if (hdrMode == 0)
    {
        const Ref<OrvanEngine::Camera> camera = OwnCamera();
        // In this automatic mode HDR needs both a half-float source and a camera with HDR on;
        // without a camera the result is false.
        useHdr = source->get_format() == OrvanEngine::RenderTextureFormat::ARGBHalf && camera != nullptr && camera->get_hdr();
    }
    else
        useHdr = hdrMode == 1;
    useHdr = useHdr && halfFloatTargets;
    // HDR forces blend pass 1; otherwise blendMode is itself the pass number.
    const int32_t finalPass = useHdr ? 1 : blendMode;
    const OrvanEngine::RenderTextureFormat format = useHdr ? OrvanEngine::RenderTextureFormat::ARGBHalf : OrvanEngine::RenderTextureFormat::Default;
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    const float aspect = static_cast<float>(w) / static_cast<float>(std::max(h, 1));
    const bool high = qualityLevel > 0;

    const Ref<OrvanEngine::RenderTexture> quarterA = EffectTemporary(w / 4, h / 4, format);
    const Ref<OrvanEngine::RenderTexture> halfA = EffectTemporary(w / 2, h / 2, format);
    if (!high)
    {
        EffectBlit(source, halfA);
        EffectBlit(halfA, quarterA, blendMaterial, 6);
    }
    else
    {
        EffectBlit(source, halfA, blendMaterial, 2);
        const Ref<OrvanEngine::RenderTexture> quarterB = EffectTemporary(w / 4, h / 4, format);
        EffectBlit(halfA, quarterB, blendMaterial, 2);
        EffectBlit(quarterB, quarterA, blendMaterial, 6);
        EffectRelease(quarterB);
    }
    EffectRelease(halfA);

    Ref<OrvanEngine::RenderTexture> quarterC = EffectTemporary(w / 4, h / 4, format);
    brightMaterial->SetVector(kThresholdProperty, BloomScaled(thresholdColor, threshold));
    EffectBlit(quarterA, quarterC, brightMaterial, 1);

    // The clamp is written back to the setting, so 0 becomes 1 and 25 becomes 10.
    blurIterations = std::clamp(blurIterations, 1, 10);
    for (int32_t i = 0; i < blurIterations; ++i)
    {
        // The reach grows by a quarter of spread per round: a spread of 2.5 gives 2.5, then 3.125,
        // then 3.75. The horizontal offset is also divided by the aspect, so that the blur covers
        // the same number of pixels both ways on a wide frame.
        const float s = (1.0f + 0.25f * static_cast<float>(i)) * spread;
        const Ref<OrvanEngine::RenderTexture> t = EffectTemporary(w / 4, h / 4, format);
        blurMaterial->SetVector(kOffsetsProperty, OrvanEngine::Vector4(0.0f, s / 512.0f, 0.0f, 0.0f));
        EffectBlit(quarterC, t, blurMaterial, 4);
        EffectRelease(quarterC);
        quarterC = EffectTemporary(w / 4, h / 4, format);
        blurMaterial->SetVector(kOffsetsProperty, OrvanEngine::Vector4(s / aspect / 512.0f, 0.0f, 0.0f, 0.0f));
        EffectBlit(t, quarterC, blurMaterial, 4);
        EffectRelease(t);
        if (!high)
            continue;
        // High quality gathers the rounds in quarterA. The first replaces the old image, and later
        // ones are combined with it by pass 10, which is why its contents must be restored.
        if (i == 0)
        {
            EffectClear(quarterA);
            EffectBlit(quarterC, quarterA);
        }
        else
        {
            quarterA->MarkRestoreExpected();
            EffectBlit(quarterC, quarterA, blendMaterial, 10);
        }
    }
    if (high)
    {
        EffectClear(quarterC);
        EffectBlit(quarterA, quarterC, blendMaterial, 6);
    }

    if (flareIntensity > OrvanEngine::Mathf::Epsilon)
    {
        const Ref<OrvanEngine::RenderTexture> flares = EffectTemporary(w / 4, h / 4, format);
        if (flareStyle == 0)
        {
            brightMaterial->SetVector(kThresholdProperty, OrvanEngine::Vector4(flareThreshold, flareThreshold, flareThreshold, flareThreshold));
            EffectBlit(quarterC, flares, brightMaterial, 0);
            if (high)
            {
                // The offset is 1.5 texels: for a quarterA 270 lines high it is 1.5 / 270, about
                // 0.0056.
                blurMaterial->SetVector(kOffsetsProperty, OrvanEngine::Vector4(0.0f, 1.5f / static_cast<float>(quarterA->get_height()), 0.0f, 0.0f));
                EffectClear(quarterA);
                EffectBlit(flares, quarterA, blurMaterial, 4);
                blurMaterial->SetVector(kOffsetsProperty, OrvanEngine::Vector4(1.5f / static_cast<float>(quarterA->get_width()), 0.0f, 0.0f, 0.0f));
                EffectClear(flares);
                EffectBlit(quarterA, flares, blurMaterial, 4);
            }
            MaskStep(flares, flares);
            FlareStep(flares, quarterC);
        }
        else
            Streaks(quarterA, quarterC, flares, aspect);
        EffectRelease(flares);
    }

    blendMaterial->SetFloat(kIntensityProperty, intensity);
    // The frame is bound as the second texture because the blit's own source is the glow.
    blendMaterial->SetTexture(kExtraProperty, source);
    if (!high)
        EffectBlit(quarterC, destination, blendMaterial, finalPass);
    else
    {
        const Ref<OrvanEngine::RenderTexture> up = EffectTemporary(w / 2, h / 2, format);
        // The glow is enlarged in two steps, first to half size and then to the destination.
        EffectBlit(quarterC, up);
        EffectBlit(up, destination, blendMaterial, finalPass);
        EffectRelease(up);
    }
    EffectRelease(quarterA);
    EffectRelease(quarterC);
}
} // namespace Game::ImageEffects
