/*
 * Adds film noise to the camera image in two ways. FilmicGrainEffect draws a grid of noise tiles,
 * either straight onto the output or into a smaller target that is then blended over the source,
 * with one material for the compute path and one for the other. NoiseAndScratchesEffect makes a
 * single draw with grain and scratch textures at random offsets, holding the scratch position
 * between images until a countdown runs out. Both copy the source through when they have no
 * material to draw with.
 */
#include "Game/Visuals/ImageEffects/GrainEffects.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ScriptApi/Debug.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector4.h"

namespace Game::ImageEffects
{
void FilmicGrainEffect::Awake()
{
    TakeEngineShader(noiseShader, kShaderName);
    TakeEngineShader(computeNoiseShader, kComputeShaderName);
}

bool FilmicGrainEffect::PrepareResources()
{
    TestSupport(false);
    noiseMaterial = RequireMaterial(noiseShader, noiseMaterial);
    // The compute material is requested, and its absence counts as a failure, only when that path
    // would be used. OnRenderImage tests the same two flags, so the conditions must stay alike.
    if (grainByCompute && computePath)
    {
        computeNoiseMaterial = RequireMaterial(computeNoiseShader, computeNoiseMaterial);
        if (Missing(computeNoiseMaterial))
            supported = false;
    }
    if (Missing(noiseMaterial))
        supported = false;
    if (!supported)
        WarnDisabled();
    return supported;
}

void FilmicGrainEffect::OnDisable()
{
    DropOwned(noiseMaterial);
    DropOwned(computeNoiseMaterial);
}

// Finds the size of a tile as a fraction of the image so that it is square in pixels. stepX is
// kTileAmount / width, and multiplying by the aspect makes stepY kTileAmount / height. On an image
// twice as wide as high, with a width of four tiles, the steps are 0.25 and 0.5. A width of 0
// falls back to a step of 1, which avoids dividing by zero.
void FilmicGrainEffect::GridSteps(int32_t width, int32_t height, float& stepX, float& stepY)
{
    const float cells = static_cast<float>(width) / kTileAmount;
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    stepX = cells > 0.0f ? 1.0f / cells : 1.0f;
    stepY = stepX * aspect;
}

void FilmicGrainEffect::DrawNoiseQuadGrid(const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination,
                                          const Ref<OrvanEngine::Material>& material, const Ref<OrvanEngine::Texture2D>& noise, int32_t pass)
{
    float stepX = 1.0f, stepY = 1.0f;
    GridSteps(source->get_width(), source->get_height(), stepX, stepY);
    // Reads the noise texture's width, so the texture must be present; OnRenderImage has checked
    // that before calling.
    GetEffectDevice().noiseGrid(source, destination, material, static_cast<float>(noise->get_width()), pass, stepX, stepY);
}

void FilmicGrainEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources() || Missing(noiseTexture))
    {
        EffectBlit(source, destination);
        if (Missing(noiseTexture))
            OrvanEngine::Debug::LogWarning("Noise & Grain effect failing as noise texture is not assigned. please assign.", get_transform());
        return;
    }
    // The cleaned value is written back to the setting itself. NaN and infinity become 0, and the
    // top of 0.99 keeps the reduced target from shrinking to nothing: a source 1920 wide still
    // gets 19 columns.
    grainSoftness = std::isfinite(grainSoftness) ? std::clamp(grainSoftness, 0.0f, 0.99f) : 0.0f;
    // A mid level of 0 or 1 would divide by zero in the tone curve; the shader gets the nearest finite one.
    const float mid = std::clamp(midLevel, 0.0001f, 0.9999f);
    // y and z are the slopes above and below the mid level: 0.2 gives 1.25 and -5. x carries the
    // setting unclamped.
    const OrvanEngine::Vector4 m(midLevel, 1.0f / (1.0f - mid), -1.0f / mid, 0.0f);
    const OrvanEngine::Vector4 a = OrvanEngine::Vector4(baseAmount, shadowAmount, highlightAmount, 0.0f) * grainGain;
    const OrvanEngine::Vector4 i = greyOnly ? OrvanEngine::Vector4(1, 1, 1, 0) : OrvanEngine::Vector4(channelAmounts.x, channelAmounts.y, channelAmounts.z, 0);
    const bool soft = grainSoftness > OrvanEngine::Mathf::Epsilon;
    // Softness comes from drawing the grain smaller and stretching it: 0.5 on a 1920x1080 source
    // gives a 960x540 target. The caller must release what this returns.
    const auto reduced = [&]() {
        return EffectTemporary(static_cast<int32_t>(static_cast<float>(source->get_width()) * (1.0f - grainSoftness)),
                               static_cast<int32_t>(static_cast<float>(source->get_height()) * (1.0f - grainSoftness)));
    };
    if (grainByCompute && computePath)
    {
        const Ref<OrvanEngine::Material>& mat = computeNoiseMaterial;
        // The frame number serves as time, so the value sent differs from one frame to the next.
        mat->SetFloat("_DX11NoiseTime", static_cast<float>(OrvanEngine::Time::get_frameCount()));
        mat->SetTexture("_NoiseTex", noiseTexture);
        mat->SetVector("_IntensityVec", i);
        mat->SetVector("_MidGrey", m);
        mat->SetVector("_NoiseAmount", a);
        if (soft)
        {
            const Ref<OrvanEngine::RenderTexture> t = reduced();
            // Passes 0 and 1 draw colour and grey grain directly, 2 and 3 draw them into the
            // reduced target, and 4 blends that target over the source.
            DrawNoiseQuadGrid(source, t, mat, noiseTexture, greyOnly ? 3 : 2);
            // Rebinds the same property from the noise to the finished grain, so it must come
            // after the grid is drawn. The next image binds the noise again above.
            mat->SetTexture("_NoiseTex", t);
            EffectBlit(source, destination, mat, 4);
            EffectRelease(t);
        }
        else
            DrawNoiseQuadGrid(source, destination, mat, noiseTexture, greyOnly ? 1 : 0);
        return;
    }
    // Repeat wrapping lets the tiling run past the texture's edge. Both settings are made on the
    // texture object itself, so other users of that texture see them too.
    noiseTexture->set_wrapMode(OrvanEngine::TextureWrapMode::Repeat);
    noiseTexture->set_filterMode(static_cast<OrvanEngine::FilterMode>(grainFilter));
    noiseMaterial->SetTexture("_NoiseTex", noiseTexture);
    noiseMaterial->SetVector("_IntensityVec", i);
    noiseMaterial->SetVector("_NoiseTilingPerChannel", greyOnly ? OrvanEngine::Vector4(greyTiling, greyTiling, greyTiling, 0.0f)
                                                                : OrvanEngine::Vector4(channelTiling.x, channelTiling.y, channelTiling.z, 0.0f));
    noiseMaterial->SetVector("_MidGrey", m);
    noiseMaterial->SetVector("_NoiseAmount", a);
    if (soft)
    {
        const Ref<OrvanEngine::RenderTexture> t = reduced();
        // Here pass 2 fills the reduced target and pass 1 blends it, while pass 0 draws directly.
        // Grey or colour is chosen by the vectors above, not by the pass.
        DrawNoiseQuadGrid(source, t, noiseMaterial, noiseTexture, 2);
        noiseMaterial->SetTexture("_NoiseTex", t);
        EffectBlit(source, destination, noiseMaterial, 1);
        EffectRelease(t);
    }
    else
        DrawNoiseQuadGrid(source, destination, noiseMaterial, noiseTexture, 0);
}

void NoiseAndScratchesEffect::Awake()
{
    TakeEngineShader(colourShader, kColourShaderName);
    TakeEngineShader(lumaShader, kLumaShaderName);
}

void NoiseAndScratchesEffect::Start()
{
    if (!GetEffectDevice().supportsImageEffects())
    {
        set_enabled(false);
        return;
    }
    if (Missing(colourShader) || Missing(lumaShader))
    {
        OrvanEngine::Debug::Log("Noise shaders are not set up! Disabling noise effect.");
        set_enabled(false);
        return;
    }
    // The colour shader is essential, so without support for it the effect turns off. An
    // unsupported luma shader only sets rgbFallback, which makes GetMaterial use the colour
    // material.
    if (!colourShader->get_isSupported())
        set_enabled(false);
    else if (!lumaShader->get_isSupported())
        rgbFallback = true;
}

// Creates the materials on first use and keeps them until OnDisable. The luma material is returned
// only when rgbFallback and greyOnly are both false. The result can be missing if its shader is
// gone, so the caller has to test it.
Ref<OrvanEngine::Material> NoiseAndScratchesEffect::GetMaterial()
{
    if (Missing(colourMaterial) && !Missing(colourShader))
    {
        colourMaterial = OrvanEngine::New<OrvanEngine::Material>(colourShader);
        // Objects with this flag are not saved or unloaded with the scene, so the explicit destroy
        // in OnDisable is what frees them.
        colourMaterial->set_hideFlags(OrvanEngine::HideFlags::HideAndDontSave);
    }
    if (Missing(lumaMaterial) && !rgbFallback && !Missing(lumaShader))
    {
        lumaMaterial = OrvanEngine::New<OrvanEngine::Material>(lumaShader);
        lumaMaterial->set_hideFlags(OrvanEngine::HideFlags::HideAndDontSave);
    }
    return !rgbFallback && !greyOnly ? lumaMaterial : colourMaterial;
}

void NoiseAndScratchesEffect::OnDisable()
{
    // Loops over pointers to the fields so that the fields themselves are cleared; GetMaterial
    // then builds new materials after the effect is enabled again.
    for (Ref<OrvanEngine::Material>* m : {&colourMaterial, &lumaMaterial})
    {
        if (!Missing(*m))
            OrvanEngine::Object::DestroyImmediate(*m);
        *m = Ref<OrvanEngine::Material>();
    }
}

// Runs before anything else in OnRenderImage, because scratchRate and grainScale are divisors
// there; their lower limits of 1 and 0.1 keep them from being zero. An infinite value also takes
// the bottom of its range, not the top.
void NoiseAndScratchesEffect::ClampSettings()
{
    // NaN from a scene takes the bottom of its range.
    const auto clamp = [](float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; };
    grainLow = clamp(grainLow, 0.0f, 5.0f);
    grainHigh = clamp(grainHigh, 0.0f, 5.0f);
    scratchLow = clamp(scratchLow, 0.0f, 5.0f);
    scratchHigh = clamp(scratchHigh, 0.0f, 5.0f);
    scratchRate = clamp(scratchRate, 1.0f, 30.0f);
    scratchWobble = clamp(scratchWobble, 0.0f, 1.0f);
    grainScale = clamp(grainScale, 0.1f, 50.0f);
}

void NoiseAndScratchesEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    ClampSettings();
    // Picks a new scratch position only when the countdown has run out. A draw of 0.5 at a rate of
    // 10 waits 0.5 * 2 / 10 = 0.1 seconds. Until then the shift stays put and only the wobble
    // moves the scratches.
    if (scratchCountdown <= 0.0f)
    {
        scratchCountdown = GetEffectDevice().random() * 2.0f / scratchRate;
        scratchShiftX = GetEffectDevice().random();
        scratchShiftY = GetEffectDevice().random();
    }
    scratchCountdown -= OrvanEngine::Time::get_deltaTime();
    const Ref<OrvanEngine::Material> mat = GetMaterial();
    // A shader gone since Start leaves nothing to draw with: the frame goes on as it was.
    if (Missing(mat))
    {
        EffectBlit(source, destination);
        return;
    }
    if (!Missing(grainTexture))
        mat->SetTexture("_GrainTex", grainTexture);
    if (!Missing(scratchTexture))
        mat->SetTexture("_ScratchTex", scratchTexture);
    int32_t sw = 1, sh = 1;
    GetEffectDevice().screenSize(sw, sh);
    // A missing texture counts as one pixel wide and high, which keeps the divisions below valid.
    const float gw = Missing(grainTexture) ? 1.0f : static_cast<float>(std::max(grainTexture->get_width(), 1));
    const float gh = Missing(grainTexture) ? 1.0f : static_cast<float>(std::max(grainTexture->get_height(), 1));
    const float cw = Missing(scratchTexture) ? 1.0f : static_cast<float>(std::max(scratchTexture->get_width(), 1));
    const float ch = Missing(scratchTexture) ? 1.0f : static_cast<float>(std::max(scratchTexture->get_height(), 1));
    const float g = 1.0f / grainScale;
    // x and y are a fresh random offset for each image; z and w say how often the texture repeats
    // across the screen. A screen 1920 wide with a 128 wide texture and grainScale 2 gives 15 *
    // 0.5 = 7.5 repeats, so a larger scale means coarser grain.
    mat->SetVector("_GrainOffsetScale", OrvanEngine::Vector4(GetEffectDevice().random(), GetEffectDevice().random(),
                                                             static_cast<float>(sw) / gw * g, static_cast<float>(sh) / gh * g));
    // The held shift plus a small random part of up to scratchWobble times the draw; grainScale
    // does not affect the scratches.
    mat->SetVector("_ScratchOffsetScale", OrvanEngine::Vector4(scratchShiftX + GetEffectDevice().random() * scratchWobble,
                                                               scratchShiftY + GetEffectDevice().random() * scratchWobble,
                                                               static_cast<float>(sw) / cw, static_cast<float>(sh) / ch));
    // Blends between low and high by a random draw, so the strength flickers from image to image:
    // 0.1 and 0.5 with a draw of 0.5 give 0.3. Equal limits give a steady strength.
    mat->SetVector("_Intensity", OrvanEngine::Vector4(grainLow + GetEffectDevice().random() * (grainHigh - grainLow), scratchLow + GetEffectDevice().random() * (scratchHigh - scratchLow), 0.0f, 0.0f));
    EffectBlit(source, destination, mat, -1);
}
} // namespace Game::ImageEffects
