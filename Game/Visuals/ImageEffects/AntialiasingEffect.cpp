/*
 * Runs one of seven antialiasing filters over the frame. Awake fetches the shaders,
 * PrepareResources obtains their materials on every render, and OnRenderImage takes the material
 * of filterIndex, sets that filter's parameters and draws with the passes it needs. When the
 * effect is unsupported or the chosen material is missing, the frame is copied through unchanged.
 * OnDisable drops the materials, and the next PrepareResources asks for them again.
 */
#include "Game/Visuals/ImageEffects/AntialiasingEffect.h"



namespace Game::ImageEffects
{
Ref<OrvanEngine::Shader>* AntialiasingEffect::ShaderOf(int32_t filter)
{
    Ref<OrvanEngine::Shader>* shaders[kFilterCount] = {&filter0Shader, &filter1Shader, &filter2Shader, &filter3Shader,
                                                       &filter4Shader, &filter5Shader, &filter6Shader};
    // Awake and PrepareResources dereference this pointer unchecked, which holds because their
    // indices stay within 0 to 6; a caller with a free index must test for null.
    return filter >= 0 && filter < kFilterCount ? shaders[filter] : nullptr;
}

void AntialiasingEffect::Awake()
{
    for (int32_t filter = 0; filter < kFilterCount; ++filter)
        TakeEngineShader(*ShaderOf(filter), kShaderNames[filter]);
}

bool AntialiasingEffect::PrepareResources()
{
    TestSupport(false);
    // Each number is the index of both the shader and the material, so 0 to 6 must each appear
    // once.
    for (const int32_t filter : {2, 3, 0, 1, 4, 5, 6})
        materials[filter] = MaterialFor(*ShaderOf(filter), materials[filter]);
    // Only filter 5 decides support; a missing shader there counts as unsupported.
    if (Missing(filter5Shader) || !filter5Shader->get_isSupported())
    {
        MarkUnsupported();
        WarnDisabled();
    }
    return supported;
}

void AntialiasingEffect::OnDisable()
{
    for (Ref<OrvanEngine::Material>& material : materials)
        DropOwned(material);
}

Ref<OrvanEngine::Material> AntialiasingEffect::CurrentMaterial() const
{
    return filterIndex >= 0 && filterIndex < kFilterCount ? materials[filterIndex] : Ref<OrvanEngine::Material>();
}

void AntialiasingEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources())
    {
        EffectBlit(source, destination);
        return;
    }
    const Ref<OrvanEngine::Material> material = CurrentMaterial();
    if (Missing(material))
    {
        EffectBlit(source, destination);
        return;
    }
    switch (filterIndex)
    {
    case 1:
        material->SetFloat(kFirstProperty, filter1ParamA);
        material->SetFloat(kSecondProperty, filter1ParamB);
        material->SetFloat(kThirdProperty, filter1ParamC);
        EffectBlit(source, destination, material, -1);
        break;
    case 2:
        // The source has anisotropic level 4 just for this blit and level 0 afterwards.
        source->set_anisoLevel(4);
        EffectBlit(source, destination, material, -1);
        source->set_anisoLevel(0);
        break;
    case 4:
        source->set_anisoLevel(0);
        material->SetFloat(kSecondProperty, filter4ParamA);
        material->SetFloat(kThirdProperty, filter4ParamB);
        EffectBlit(source, destination, material, filter4AltPass ? 1 : 0);
        break;
    case 6:
    {
        source->set_anisoLevel(0);
        // The second pass reads what the first wrote, so the image goes through a full-size
        // temporary that is released after both blits.
        const Ref<OrvanEngine::RenderTexture> t = EffectTemporary(source->get_width(), source->get_height());
        EffectBlit(source, t, material, 0);
        EffectBlit(t, destination, material, filter6AltPass ? 2 : 1);
        EffectRelease(t);
        break;
    }
    default: // 0, 3 and 5
        EffectBlit(source, destination, material, -1);
        break;
    }
}
} // namespace Game::ImageEffects
