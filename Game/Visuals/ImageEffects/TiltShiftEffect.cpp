/*
 * Blurs the image with a pass chosen by quality and variant, either straight into the destination
 * or into a smaller temporary. In the reduced case a second pass combines the sharp source with
 * the blurred temporary, which is released afterwards. If PrepareResources fails, the source is
 * copied unchanged.
 */
#include "Game/Visuals/ImageEffects/TiltShiftEffect.h"

namespace Game::ImageEffects
{
void TiltShiftEffect::Awake()
{
    TakeEngineShader(tiltShiftShader, kShaderName);
}

bool TiltShiftEffect::PrepareResources()
{
    TestSupport(true);
    tiltShiftMaterial = RequireMaterial(tiltShiftShader, tiltShiftMaterial);
    if (Missing(tiltShiftMaterial))
        supported = false;
    if (!supported)
        WarnDisabled();
    return supported;
}

void TiltShiftEffect::OnDisable()
{
    DropOwned(tiltShiftMaterial);
}

void TiltShiftEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources())
    {
        EffectBlit(source, destination);
        return;
    }
    tiltShiftMaterial->SetFloat(kBlurSizeProperty, blurLimit > 0.0f ? blurLimit : 0.0f);
    tiltShiftMaterial->SetFloat(kBlurAreaProperty, focusBand);
    source->set_filterMode(OrvanEngine::FilterMode::Bilinear);
    Ref<OrvanEngine::RenderTexture> target = destination;
    // Shifts beyond the image's bits leave one texel; a negative step reduces nothing.
    const int32_t shift = reduceSteps > 0 ? (reduceSteps > 30 ? 30 : reduceSteps) : 0;
    if (shift > 0)
    {
        // Each step halves both sides: 2 steps turn 1920 by 1080 into 480 by 270.
        target = EffectTemporary(source->get_width() >> shift, source->get_height() >> shift, source->get_format());
        target->set_filterMode(OrvanEngine::FilterMode::Bilinear);
    }
    // Three pass pairs; a quality outside them takes the nearest rather than a pass the shader lacks.
    const int32_t quality = passQuality < 0 ? 0 : passQuality > 2 ? 2 : passQuality;
    // Passes 0 to 5 are the blurs, two per quality: quality 1 with a non-zero variant gives 2 * 1
    // + 1 = 3. Pass 6 is kept for the combine below.
    EffectBlit(source, target, tiltShiftMaterial, 2 * quality + (variant != 0 ? 1 : 0));
    if (shift > 0)
    {
        tiltShiftMaterial->SetTexture(kBlurredProperty, target);
        EffectBlit(source, destination, tiltShiftMaterial, 6);
        EffectRelease(target);
    }
}
} // namespace Game::ImageEffects
