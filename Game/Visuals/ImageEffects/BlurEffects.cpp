/*
 * Implements three full-screen effects that blur a reduced copy of the frame: one lays a glow over
 * the frame, one blurs in pairs of passes, and one spreads four samples wider on each pass. All
 * three copy the frame through when their material is missing. In their loops each new temporary
 * is drawn from the last one, which is then released, so a single texture is left at the end to
 * show and release. The two fast effects keep a material per instance, while BlurEffect instances
 * share one through BlurSharedSlot.
 */
#include "Game/Visuals/ImageEffects/BlurEffects.h"

#include "ScriptApi/Vector4.h"

namespace Game::ImageEffects
{
namespace
{
// The fast paths blur at a reduced size with the source's own format, always filtered.
Ref<OrvanEngine::RenderTexture> FilteredTemporary(int32_t width, int32_t height, OrvanEngine::RenderTextureFormat format)
{
    Ref<OrvanEngine::RenderTexture> t = EffectTemporary(width, height, format);
    if (t != nullptr)
        t->set_filterMode(OrvanEngine::FilterMode::Bilinear);
    return t;
}

Ref<OrvanEngine::Material>& BlurSharedSlot()
{
    // Returned by reference so that GetMaterial and OnDisable change the same slot; it starts out
    // empty.
    static Ref<OrvanEngine::Material> slot;
    return slot;
}
} // namespace

void FastBloomEffect::Awake()
{
    TakeEngineShader(glowShader, kShaderName);
}

bool FastBloomEffect::PrepareResources()
{
    TestSupport(false);
    glowMaterial = RequireMaterial(glowShader, glowMaterial);
    if (Missing(glowMaterial))
        supported = false;
    if (!supported)
        WarnDisabled();
    return supported;
}

void FastBloomEffect::OnDisable()
{
    DropOwned(glowMaterial);
}

void FastBloomEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources())
    {
        EffectBlit(source, destination);
        return;
    }
    // A fineScale of 1 works at half size with the full step; any other value works at quarter
    // size with half the step.
    const float m = fineScale == 1 ? 1.0f : 0.5f;
    glowMaterial->SetVector(kParameterProperty, OrvanEngine::Vector4(stepScale * m, 0.0f, cutoff, strength));
    source->set_filterMode(OrvanEngine::FilterMode::Bilinear);
    const int32_t d = fineScale == 1 ? 2 : 4;
    const int32_t w = source->get_width() / d;
    const int32_t h = source->get_height() / d;
    const OrvanEngine::RenderTextureFormat format = source->get_format();
    Ref<OrvanEngine::RenderTexture> rt = FilteredTemporary(w, h, format);
    EffectBlit(source, rt, glowMaterial, 1);
    for (int32_t i = 0; i < iterationCount; ++i)
    {
        // Each round widens the step by 1: a stepScale of 2 at quarter size gives 1, then 2, then
        // 3. The cutoff and strength go along again because the vector is set as a whole.
        glowMaterial->SetVector(kParameterProperty, OrvanEngine::Vector4(stepScale * m + static_cast<float>(i), 0.0f, cutoff, strength));
        const Ref<OrvanEngine::RenderTexture> rt2 = FilteredTemporary(w, h, format);
        // Passes 2 and 3 form one pair, 4 and 5 the other; the second pass of a pair takes the
        // output of the first.
        EffectBlit(rt, rt2, glowMaterial, passSet == 1 ? 4 : 2);
        EffectRelease(rt);
        rt = FilteredTemporary(w, h, format);
        EffectBlit(rt2, rt, glowMaterial, passSet == 1 ? 5 : 3);
        EffectRelease(rt2);
    }
    // The glow is bound as a side texture, so rt must stay alive until the blit below is done.
    glowMaterial->SetTexture(kBloomProperty, rt);
    EffectBlit(source, destination, glowMaterial, 0);
    EffectRelease(rt);
}

void FastBlurEffect::Awake()
{
    TakeEngineShader(separableShader, kShaderName);
}

bool FastBlurEffect::PrepareResources()
{
    TestSupport(false);
    separableMaterial = RequireMaterial(separableShader, separableMaterial);
    if (Missing(separableMaterial))
        supported = false;
    if (!supported)
        WarnDisabled();
    return supported;
}

void FastBlurEffect::OnDisable()
{
    DropOwned(separableMaterial);
}

void FastBlurEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources())
    {
        EffectBlit(source, destination);
        return;
    }
    // Shift counts wrap at 32, as the language's shifts do; a negative one wraps too.
    const int32_t shift = static_cast<int32_t>(static_cast<uint32_t>(shrinkShift) & 31u);
    // Size and step shrink together: a shift of 2 gives quarter size and 0.25. A shrinkShift of 33
    // is masked to 1, hence half size and 0.5.
    const float m = 1.0f / static_cast<float>(1u << shift);
    separableMaterial->SetVector(kParameterProperty, OrvanEngine::Vector4(stepScale * m, -stepScale * m, 0.0f, 0.0f));
    source->set_filterMode(OrvanEngine::FilterMode::Bilinear);
    const int32_t w = source->get_width() >> shift;
    const int32_t h = source->get_height() >> shift;
    const OrvanEngine::RenderTextureFormat format = source->get_format();
    Ref<OrvanEngine::RenderTexture> rt = FilteredTemporary(w, h, format);
    EffectBlit(source, rt, separableMaterial, 0);
    for (int32_t i = 0; i < iterationCount; ++i)
    {
        // With a stepScale of 4 and a shift of 1 the first blit uses 2, and the rounds then use 2,
        // 3, 4 and so on.
        const float step = stepScale * m + static_cast<float>(i);
        separableMaterial->SetVector(kParameterProperty, OrvanEngine::Vector4(step, -step, 0.0f, 0.0f));
        const Ref<OrvanEngine::RenderTexture> rt2 = FilteredTemporary(w, h, format);
        EffectBlit(rt, rt2, separableMaterial, passSet != 0 ? 3 : 1);
        EffectRelease(rt);
        rt = FilteredTemporary(w, h, format);
        EffectBlit(rt2, rt, separableMaterial, passSet != 0 ? 4 : 2);
        EffectRelease(rt2);
    }
    EffectBlit(rt, destination);
    EffectRelease(rt);
}

void BlurEffect::Awake()
{
    TakeEngineShader(coneShader, kShaderName);
}

Ref<OrvanEngine::Material> BlurEffect::SharedMaterial()
{
    // Gives the slot as it stands and creates nothing, unlike GetMaterial.
    return BlurSharedSlot();
}

Ref<OrvanEngine::Material> BlurEffect::GetMaterial()
{
    Ref<OrvanEngine::Material>& shared = BlurSharedSlot();
    // The first caller creates the material from its own coneShader; later instances get that same
    // material, whichever shader they hold.
    if (Missing(shared))
    {
        if (Missing(coneShader))
            return Ref<OrvanEngine::Material>();
        shared = OrvanEngine::New<OrvanEngine::Material>(coneShader);
        shared->set_hideFlags(OrvanEngine::HideFlags::DontSave);
    }
    return shared;
}

void BlurEffect::Start()
{
    if (!GetEffectDevice().supportsImageEffects())
    {
        set_enabled(false);
        return;
    }
    if (Missing(coneShader))
    {
        set_enabled(false);
        return;
    }
    const Ref<OrvanEngine::Material> material = GetMaterial();
    // The order of the tests matters: a missing material must not be asked for its shader.
    if (Missing(material) || !material->get_shader()->get_isSupported())
        set_enabled(false);
}

void BlurEffect::OnDisable()
{
    // This removes the material for all instances; another one that still has its shader makes a
    // new material at its next GetMaterial.
    Ref<OrvanEngine::Material>& shared = BlurSharedSlot();
    if (!Missing(shared))
        OrvanEngine::Object::DestroyImmediate(shared);
    shared = Ref<OrvanEngine::Material>();
}

void BlurEffect::DownsampleStep(const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination)
{
    auto offsets = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Vector2>>(4);
    (*offsets)[0] = OrvanEngine::Vector2(-1.0f, -1.0f);
    (*offsets)[1] = OrvanEngine::Vector2(-1.0f, 1.0f);
    (*offsets)[2] = OrvanEngine::Vector2(1.0f, 1.0f);
    (*offsets)[3] = OrvanEngine::Vector2(1.0f, -1.0f);
    EffectBlitMultiTap(source, destination, GetMaterial(), offsets);
}

void BlurEffect::ConeStep(const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination, int32_t iteration)
{
    // With a coneGrowth of 0.6 the corner offsets are 0.5, 1.1 and 1.7 over three passes, so later
    // passes reach further.
    const float o = 0.5f + static_cast<float>(iteration) * coneGrowth;
    auto offsets = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Vector2>>(4);
    (*offsets)[0] = OrvanEngine::Vector2(-o, -o);
    (*offsets)[1] = OrvanEngine::Vector2(-o, o);
    (*offsets)[2] = OrvanEngine::Vector2(o, o);
    (*offsets)[3] = OrvanEngine::Vector2(o, -o);
    EffectBlitMultiTap(source, destination, GetMaterial(), offsets);
}

void BlurEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    // Start has tested the platform; a shader gone since leaves nothing to draw with.
    if (Missing(GetMaterial()))
    {
        EffectBlit(source, destination);
        return;
    }
    const int32_t w = source->get_width() / 4;
    const int32_t h = source->get_height() / 4;
    Ref<OrvanEngine::RenderTexture> current = EffectTemporary(w, h);
    DownsampleStep(source, current);
    // After each hand-over current is the sole temporary left to release, and with conePasses at 0
    // it is still the downsampled frame.
    for (int32_t i = 0; i < conePasses; ++i)
    {
        const Ref<OrvanEngine::RenderTexture> next = EffectTemporary(w, h);
        ConeStep(current, next, i);
        EffectRelease(current);
        current = next;
    }
    EffectBlit(current, destination);
    EffectRelease(current);
}
} // namespace Game::ImageEffects
