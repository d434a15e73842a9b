#include "Game/Visuals/ImageEffects/OcclusionEffects.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Vector4.h"

namespace Game::ImageEffects
{
namespace
{
// Gauss-Jordan with partial pivoting; a singular matrix gives the identity.
OrvanEngine::Matrix4x4 ObscuranceInverse(const OrvanEngine::Matrix4x4& m)
{
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            a[r][c] = m.get_Item(r, c);
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; ++c)
    {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        if (std::fabs(a[pivot][c]) < 1e-12)
            return OrvanEngine::Matrix4x4::get_identity();
        for (int k = 0; k < 8; ++k)
            std::swap(a[c][k], a[pivot][k]);
        const double d = a[c][c];
        for (int k = 0; k < 8; ++k)
            a[c][k] /= d;
        for (int r = 0; r < 4; ++r)
            if (r != c)
            {
                const double f = a[r][c];
                for (int k = 0; k < 8; ++k)
                    a[r][k] -= f * a[c][k];
            }
    }
    OrvanEngine::Matrix4x4 inverse = OrvanEngine::Matrix4x4::get_identity();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            inverse.set_Item(r, c, static_cast<float>(a[r][c + 4]));
    return inverse;
}
} // namespace

void AmbientObscuranceEffect::Awake()
{
    TakeEngineShader(occlusionShader, kShaderName);
}

bool AmbientObscuranceEffect::PrepareResources()
{
    TestSupport(true);
    occlusionMaterial = RequireMaterial(occlusionShader, occlusionMaterial);
    if (Missing(occlusionMaterial))
        supported = false;
    if (!supported)
        WarnDisabled();
    return supported;
}

void AmbientObscuranceEffect::OnDisable()
{
    DropOwned(occlusionMaterial);
}

void AmbientObscuranceEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources())
    {
        EffectBlit(source, destination);
        return;
    }
    const OrvanEngine::Matrix4x4 p = OwnCamera()->get_projectionMatrix();
    occlusionMaterial->SetMatrix("_ProjectionInv", ObscuranceInverse(p));
    int32_t screenW = 1, screenH = 1;
    GetEffectDevice().screenSize(screenW, screenH);
    occlusionMaterial->SetVector("_ProjInfo", OrvanEngine::Vector4(-2.0f / (static_cast<float>(screenW) * p.e00), -2.0f / (static_cast<float>(screenH) * p.e11),
                                                                   (1.0f - p.e20) / p.e00, (1.0f + p.e21) / p.e11));
    if (!Missing(jitterTexture))
        occlusionMaterial->SetTexture("_Rand", jitterTexture);
    occlusionMaterial->SetFloat("_Radius", extent);
    occlusionMaterial->SetFloat("_Radius2", extent * extent);
    occlusionMaterial->SetFloat("_Intensity", strength);
    occlusionMaterial->SetFloat("_BlurFilterDistance", blurStep);
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    const int32_t shift = std::clamp(reduceSteps, 0, 30);
    Ref<OrvanEngine::RenderTexture> ao = EffectTemporary(w >> shift, h >> shift);
    EffectBlit(source, ao, occlusionMaterial, 0);
    if (reduceSteps > 0)
    {
        const Ref<OrvanEngine::RenderTexture> up = EffectTemporary(w, h);
        EffectBlit(ao, up, occlusionMaterial, 4);
        EffectRelease(ao);
        ao = up;
    }
    for (int32_t i = 0; i < blurPassCount; ++i)
    {
        occlusionMaterial->SetVector("_Axis", OrvanEngine::Vector4(1.0f, 0.0f, 0.0f, 0.0f));
        const Ref<OrvanEngine::RenderTexture> b = EffectTemporary(w, h);
        EffectBlit(ao, b, occlusionMaterial, 1);
        EffectRelease(ao);
        occlusionMaterial->SetVector("_Axis", OrvanEngine::Vector4(0.0f, 1.0f, 0.0f, 0.0f));
        ao = EffectTemporary(w, h);
        EffectBlit(b, ao, occlusionMaterial, 1);
        EffectRelease(b);
    }
    occlusionMaterial->SetTexture("_AOTex", ao);
    EffectBlit(source, destination, occlusionMaterial, 2);
    EffectRelease(ao);
}

Ref<OrvanEngine::Material> AmbientOcclusionEffect::CreateMaterial(const Ref<OrvanEngine::Shader>& shader)
{
    if (Missing(shader))
        return Ref<OrvanEngine::Material>();
    Ref<OrvanEngine::Material> m = OrvanEngine::New<OrvanEngine::Material>(shader);
    m->set_hideFlags(OrvanEngine::HideFlags::HideAndDontSave);
    return m;
}

void AmbientOcclusionEffect::DestroyMaterial(const Ref<OrvanEngine::Material>& material)
{
    if (!Missing(material))
        OrvanEngine::Object::DestroyImmediate(material);
}

void AmbientOcclusionEffect::Awake()
{
    TakeEngineShader(occlusionShader, kShaderName);
}

void AmbientOcclusionEffect::OnDisable()
{
    DestroyMaterial(occlusionMaterial);
    occlusionMaterial = Ref<OrvanEngine::Material>();
}

void AmbientOcclusionEffect::OnEnable()
{
    if (const Ref<OrvanEngine::Camera> camera = GetComponent<OrvanEngine::Camera>(); camera != nullptr)
        camera->set_depthTextureMode(camera->get_depthTextureMode() | 2);
}

void AmbientOcclusionEffect::CreateMaterials()
{
    if (Missing(occlusionMaterial) && !Missing(occlusionShader) && occlusionShader->get_isSupported())
    {
        occlusionMaterial = CreateMaterial(occlusionShader);
        if (!Missing(jitterTexture))
            occlusionMaterial->SetTexture("_RandomTexture", jitterTexture);
    }
}

void AmbientOcclusionEffect::Start()
{
    const EffectDevice& device = GetEffectDevice();
    if (device.supportsImageEffects() && device.supportsRenderTextureFormat(static_cast<int32_t>(OrvanEngine::RenderTextureFormat::Depth)))
    {
        CreateMaterials();
        if (!Missing(occlusionMaterial) && occlusionMaterial->get_passCount() == 5)
        {
            supported = true;
            return;
        }
    }
    supported = false;
    set_enabled(false);
}

void AmbientOcclusionEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    // Off without a frame of its own: the destination is left to the next in the chain; a shader gone
    // since Start counts as unsupported, never as a null material.
    if (!supported || Missing(occlusionShader) || !occlusionShader->get_isSupported())
    {
        set_enabled(false);
        EffectBlit(source, destination);
        return;
    }
    CreateMaterials();
    extent = std::clamp(extent, 0.05f, 1.0f);
    occlusionStrength = std::clamp(occlusionStrength, 0.5f, 4.0f);
    softenAmount = std::clamp(softenAmount, 0, 4);
    sizeDivisor = std::clamp(sizeDivisor, 1, 6);
    occlusionFalloff = std::clamp(occlusionFalloff, 0.2f, 2.0f);
    depthBias = std::clamp(depthBias, 0.00001f, 0.5f);
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    Ref<OrvanEngine::RenderTexture> ao = EffectTemporary(w / sizeDivisor, h / sizeDivisor);
    const Ref<OrvanEngine::Camera> camera = GetComponent<OrvanEngine::Camera>();
    const float far = camera != nullptr ? camera->get_farClipPlane() : 1.0f;
    const float y = camera != nullptr ? std::tan(camera->get_fieldOfView() * 0.017453292f * 0.5f) * far : 1.0f;
    const float x = camera != nullptr ? y * camera->get_aspect() : 1.0f;
    occlusionMaterial->SetVector("_FarCorner", OrvanEngine::Vector4(x, y, far, 0.0f));
    const float nw = Missing(jitterTexture) ? 1.0f : static_cast<float>(jitterTexture->get_width());
    const float nh = Missing(jitterTexture) ? 1.0f : static_cast<float>(jitterTexture->get_height());
    occlusionMaterial->SetVector("_NoiseScale", OrvanEngine::Vector4(static_cast<float>(ao->get_width()) / nw, static_cast<float>(ao->get_height()) / nh, 0.0f, 0.0f));
    occlusionMaterial->SetVector("_Params", OrvanEngine::Vector4(extent, depthBias, 1.0f / occlusionFalloff, occlusionStrength));
    // The pass is the sample set; the shader has three of them.
    const int32_t pass = std::clamp(sampleSet, 0, 2);
    EffectBlit(softenAmount == 0 ? Ref<OrvanEngine::Texture>(source) : Ref<OrvanEngine::Texture>(), ao, occlusionMaterial, pass);
    if (softenAmount > 0)
    {
        const Ref<OrvanEngine::RenderTexture> bx = EffectTemporary(w, h);
        occlusionMaterial->SetVector("_TexelOffsetScale", OrvanEngine::Vector4(static_cast<float>(softenAmount) / static_cast<float>(w), 0.0f, 0.0f, 0.0f));
        occlusionMaterial->SetTexture("_SSAO", ao);
        EffectBlit(Ref<OrvanEngine::Texture>(), bx, occlusionMaterial, 3);
        EffectRelease(ao);
        const Ref<OrvanEngine::RenderTexture> by = EffectTemporary(w, h);
        occlusionMaterial->SetVector("_TexelOffsetScale", OrvanEngine::Vector4(0.0f, static_cast<float>(softenAmount) / static_cast<float>(h), 0.0f, 0.0f));
        occlusionMaterial->SetTexture("_SSAO", bx);
        EffectBlit(source, by, occlusionMaterial, 3);
        EffectRelease(bx);
        ao = by;
    }
    occlusionMaterial->SetTexture("_SSAO", ao);
    EffectBlit(source, destination, occlusionMaterial, 4);
    EffectRelease(ao);
}
} // namespace Game::ImageEffects
