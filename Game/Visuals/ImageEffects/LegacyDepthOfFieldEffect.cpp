#include "Game/Visuals/ImageEffects/LegacyDepthOfFieldEffect.h"

#include <algorithm>
#include <cmath>

#include "Game/Visuals/ImageEffects/GridMeshSet.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

namespace Game::ImageEffects
{
namespace
{
GridMeshSet& TheQuadMeshes()
{
    static GridMeshSet meshes;
    return meshes;
}
} // namespace

bool QuadMeshCache::IsComplete() { return TheQuadMeshes().IsComplete(); }

void QuadMeshCache::Clear() { TheQuadMeshes().Clear(); }

Ref<OrvanEngine::Array<Ref<OrvanEngine::Mesh>>> QuadMeshCache::MeshesFor(int32_t width, int32_t height)
{
    return TheQuadMeshes().For(width, height, kQuadsPerMesh,
                               [&](int32_t quads, int32_t firstQuad) { return BuildMesh(quads, firstQuad, width, height); });
}

Ref<OrvanEngine::Mesh> QuadMeshCache::BuildMesh(int32_t quadCount, int32_t firstQuad, int32_t width, int32_t height)
{
    Ref<OrvanEngine::Mesh> mesh = OrvanEngine::New<OrvanEngine::Mesh>();
    mesh->set_hideFlags(OrvanEngine::HideFlags::DontSave);
    const int32_t count = std::clamp(quadCount, 0, kQuadsPerMesh);
    const int32_t w = std::max(width, 1);
    const int32_t h = std::max(height, 1);
    auto vertices = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Vector3>>(4 * count);
    auto uv = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Vector2>>(4 * count);
    auto uv2 = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Vector2>>(4 * count);
    auto triangles = OrvanEngine::New<OrvanEngine::Array<int32_t>>(6 * count);
    static const OrvanEngine::Vector2 kCorners[4] = {OrvanEngine::Vector2(0, 0), OrvanEngine::Vector2(1, 0), OrvanEngine::Vector2(0, 1),
                                                     OrvanEngine::Vector2(1, 1)};
    for (int32_t q = 0; q < count; ++q)
    {
        const int32_t p = firstQuad + q;
        const float x = static_cast<float>(p % w) / static_cast<float>(w);
        const float y = static_cast<float>(p / w) / static_cast<float>(h);
        for (int32_t k = 0; k < 4; ++k)
        {
            (*vertices)[4 * q + k] = OrvanEngine::Vector3(2.0f * x - 1.0f, 2.0f * y - 1.0f, 1.0f);
            (*uv)[4 * q + k] = kCorners[k];
            (*uv2)[4 * q + k] = OrvanEngine::Vector2(x, y);
        }
        const int32_t corners[6] = {4 * q, 4 * q + 1, 4 * q + 2, 4 * q + 1, 4 * q + 2, 4 * q + 3};
        for (int32_t k = 0; k < 6; ++k)
            (*triangles)[6 * q + k] = corners[k];
    }
    mesh->set_vertices(vertices);
    mesh->set_triangles(triangles);
    mesh->set_uv(uv);
    mesh->set_uv2(uv2);
    return mesh;
}

void LegacyDepthOfFieldEffect::Awake()
{
    TakeEngineShader(focusShader, kFocusShaderName);
    TakeEngineShader(focusBlurShader, kBlurShaderName);
    TakeEngineShader(spriteShader, kSpriteShaderName);
}

void LegacyDepthOfFieldEffect::MakeMaterials()
{
    blurMaterial = RequireMaterial(focusBlurShader, blurMaterial);
    dofMaterial = RequireMaterial(focusShader, dofMaterial);
    // The sprite shader is asked for its support every frame: a missing one counts as unsupported.
    if (Missing(spriteShader))
    {
        OrvanEngine::Debug::Log("Missing shader in " + TextForm());
        MarkUnsupported();
    }
    spritesSupported = !Missing(spriteShader) && spriteShader->get_isSupported();
    if (useSprites && spritesSupported)
        spriteMaterial = RequireMaterial(spriteShader, spriteMaterial);
}

bool LegacyDepthOfFieldEffect::PrepareResources()
{
    TestSupport(true);
    MakeMaterials();
    if (Missing(blurMaterial) || Missing(dofMaterial))
        supported = false;
    if (!supported)
        WarnDisabled();
    return supported;
}

void LegacyDepthOfFieldEffect::OnEnable()
{
    CameraImageEffect::OnEnable();
    if (const Ref<OrvanEngine::Camera> camera = OwnCamera(); camera != nullptr)
        camera->set_depthTextureMode(camera->get_depthTextureMode() | 1);
}

void LegacyDepthOfFieldEffect::OnDisable()
{
    QuadMeshCache::Clear();
}

void LegacyDepthOfFieldEffect::Dividers(int32_t scale, int32_t& divider, int32_t& lowDivider)
{
    divider = scale == 3 || scale == 4 ? 2 : 1;
    lowDivider = scale == 2 || scale == 4 ? divider * 2 : divider;
}

float LegacyDepthOfFieldEffect::FocalDistance(float worldDistance) const
{
    const Ref<OrvanEngine::Camera> camera = OwnCamera();
    if (camera == nullptr)
        return 0.0f;
    const Ref<OrvanEngine::Transform> t = get_transform();
    const OrvanEngine::Vector3 point = t->get_position() + t->get_forward() * (worldDistance - camera->get_nearClipPlane());
    return camera->WorldToViewportPoint(point).z / (camera->get_farClipPlane() - camera->get_nearClipPlane());
}

void LegacyDepthOfFieldEffect::TakeWorkTextures(bool foregroundWanted, const Ref<OrvanEngine::RenderTexture>& source, int32_t divider, int32_t lowDivider)
{
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    foreground = foregroundWanted ? EffectTemporary(w, h) : Ref<OrvanEngine::RenderTexture>();
    medium = EffectTemporary(w / divider, h / divider);
    finalDefocus = EffectTemporary(w / divider, h / divider);
    low = EffectTemporary(w / lowDivider, h / lowDivider);
    spriteSource = secondSpriteSource = Ref<OrvanEngine::RenderTexture>();
    if (useSprites)
    {
        // A divider below 1 would divide by zero.
        const int32_t d = lowDivider * std::max(spriteDivider, 1);
        spriteSource = EffectTemporary(w / d, h / d, OrvanEngine::RenderTextureFormat::ARGBHalf);
        secondSpriteSource = EffectTemporary(w / d, h / d, OrvanEngine::RenderTextureFormat::ARGBHalf);
        spriteSource->set_filterMode(OrvanEngine::FilterMode::Bilinear);
        secondSpriteSource->set_filterMode(OrvanEngine::FilterMode::Bilinear);
        GetEffectDevice().clearTransparent(secondSpriteSource);
    }
    for (const Ref<OrvanEngine::RenderTexture>& t : {source, medium, finalDefocus, low, foreground})
        if (t != nullptr)
            t->set_filterMode(OrvanEngine::FilterMode::Bilinear);
}

void LegacyDepthOfFieldEffect::Shrink(const Ref<OrvanEngine::RenderTexture>& from, const Ref<OrvanEngine::RenderTexture>& to)
{
    dofMaterial->SetVector(kInverseSizeProperty,
                           OrvanEngine::Vector4(1.0f / static_cast<float>(to->get_width()), 1.0f / static_cast<float>(to->get_height()), 0.0f, 0.0f));
    EffectBlit(from, to, dofMaterial, kDownsamplePass);
}

void LegacyDepthOfFieldEffect::FourWayBlur(const Ref<OrvanEngine::RenderTexture>& from, const Ref<OrvanEngine::RenderTexture>& to, int32_t pass,
                                           float spread, const Ref<OrvanEngine::RenderTexture>& t)
{
    const float s = spread * baseStep;
    blurMaterial->SetVector(kOffsetsProperty, OrvanEngine::Vector4(0.0f, s, 0.0f, 0.0f));
    EffectBlit(from, t, blurMaterial, pass);
    blurMaterial->SetVector(kOffsetsProperty, OrvanEngine::Vector4(s / aspect, 0.0f, 0.0f, 0.0f));
    EffectBlit(t, to, blurMaterial, pass);
    blurMaterial->SetVector(kOffsetsProperty, OrvanEngine::Vector4(s / aspect, s, 0.0f, 0.0f));
    EffectBlit(to, t, blurMaterial, pass);
    blurMaterial->SetVector(kOffsetsProperty, OrvanEngine::Vector4(s / aspect, -s, 0.0f, 0.0f));
    EffectBlit(t, to, blurMaterial, pass);
}

void LegacyDepthOfFieldEffect::SeparableBlur(Ref<OrvanEngine::RenderTexture> from, const Ref<OrvanEngine::RenderTexture>& to, int32_t iterations,
                                             int32_t pass, float spread)
{
    const Ref<OrvanEngine::RenderTexture> t = EffectTemporary(to->get_width(), to->get_height());
    if (iterations > 1)
    {
        FourWayBlur(from, to, pass, spread, t);
        if (iterations == 2)
        {
            EffectRelease(t);
            return;
        }
        from = to;
    }
    blurMaterial->SetVector(kOffsetsProperty, OrvanEngine::Vector4(0.0f, spread * baseStep, 0.0f, 0.0f));
    EffectBlit(from, t, blurMaterial, pass);
    blurMaterial->SetVector(kOffsetsProperty, OrvanEngine::Vector4(spread / aspect * baseStep, 0.0f, 0.0f, 0.0f));
    EffectBlit(t, to, blurMaterial, pass);
    EffectRelease(t);
}

void LegacyDepthOfFieldEffect::BlurForeground(const Ref<OrvanEngine::RenderTexture>& from, const Ref<OrvanEngine::RenderTexture>& to, int32_t iterations,
                                              int32_t pass, float spread)
{
    blurMaterial->SetTexture(kHighTapProperty, from);
    SeparableBlur(from, to, iterations, pass, spread);
}

void LegacyDepthOfFieldEffect::DrawSprites(const Ref<OrvanEngine::RenderTexture>& info, const Ref<OrvanEngine::RenderTexture>& work,
                                           const Ref<OrvanEngine::RenderTexture>& target)
{
    if (Missing(spriteMaterial))
        return;
    const Ref<GridMeshSet::MeshArray> meshes = QuadMeshCache::MeshesFor(work->get_width(), work->get_height());
    GetEffectDevice().clearTransparent(work);
    info->set_filterMode(OrvanEngine::FilterMode::Point);
    const float r = static_cast<float>(info->get_width()) / static_cast<float>(info->get_height());
    const float k = 2.0f / static_cast<float>(info->get_width()) + spriteSize * blurSpreadLimit * kSpriteBlurFactor * baseStep;
    spriteMaterial->SetTexture(kSourceProperty, info);
    spriteMaterial->SetTexture("_MainTex", spriteTexture);
    spriteMaterial->SetVector(kArScaleProperty, OrvanEngine::Vector4(k, k * r, 0.5f, 0.5f * r));
    spriteMaterial->SetFloat(kIntensityProperty, spriteStrength);
    GetEffectDevice().drawMeshes(work, spriteMaterial, 0, meshes);
    EffectBlit(work, target, dofMaterial, 8);
    info->set_filterMode(OrvanEngine::FilterMode::Bilinear);
}

void LegacyDepthOfFieldEffect::ReturnWorkTextures()
{
    for (Ref<OrvanEngine::RenderTexture>* t : {&foreground, &medium, &finalDefocus, &low, &spriteSource, &secondSpriteSource})
    {
        EffectRelease(*t);
        *t = Ref<OrvanEngine::RenderTexture>();
    }
}

void LegacyDepthOfFieldEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources())
    {
        EffectBlit(source, destination);
        return;
    }
    if (!std::isfinite(focusSoftness))
        focusSoftness = 0.5f;
    focusSoftness = std::max(focusSoftness, 0.1f);
    useSprites = useSprites && spritesSupported;
    const float amplifier = useSprites ? 2.0f : 1.0f;
    const Ref<OrvanEngine::Camera> camera = OwnCamera();
    const float nearClip = camera != nullptr ? camera->get_nearClipPlane() : 0.3f;
    const float farClip = camera != nullptr ? camera->get_farClipPlane() : 1000.0f;
    const float throughObject = !Missing(focusObject) && camera != nullptr ? camera->WorldToViewportPoint(focusObject->get_position()).z / farClip : 0.0f;
    if (simpleMode)
    {
        focalDistance = !Missing(focusObject) && camera != nullptr ? throughObject : FocalDistance(focusPoint);
        nearCurve = farCurve = focalDistance * focusSoftness;
    }
    else
    {
        focalDistance = !Missing(focusObject) && camera != nullptr ? throughObject : FocalDistance(planeDistance);
        nearCurve = nearCurveSetting;
        farCurve = farCurveSetting;
    }
    const bool foregroundWanted = coverage >= 2 && focusPoint > nearClip + OrvanEngine::Mathf::Epsilon;
    aspect = static_cast<float>(source->get_width()) / static_cast<float>(source->get_height());
    baseStep = 1.0f / 512.0f;
    dofMaterial->SetFloat(kExtrusionProperty, foregroundExtrusion);
    // A curve of 0 (a focal plane on the camera) would hand the shader an infinite slope.
    const auto slope = [](float curve) { return 1.0f / std::max(curve, 1e-6f); };
    dofMaterial->SetVector(kCurveProperty, OrvanEngine::Vector4(simpleMode ? slope(nearCurve) : nearCurve, simpleMode ? slope(farCurve) : farCurve,
                                                                sharpDepth / (farClip - nearClip) * 0.5f, focalDistance));
    dofMaterial->SetVector(kInverseSizeProperty,
                           OrvanEngine::Vector4(1.0f / static_cast<float>(source->get_width()), 1.0f / static_cast<float>(source->get_height()), 0.0f, 0.0f));
    int32_t divider = 1;
    int32_t lowDivider = 1;
    Dividers(workScale, divider, lowDivider);
    TakeWorkTextures(foregroundWanted, source, divider, lowDivider);
    const bool sprites = useSprites && (spriteTargets & 2) != 0;

    source->MarkRestoreExpected();
    EffectBlit(source, source, dofMaterial, 3);
    Shrink(source, medium);
    SeparableBlur(medium, medium, 1, 4, blurSpreadLimit);
    if (sprites)
    {
        dofMaterial->SetVector(kThresholdProperty, OrvanEngine::Vector4(spriteContrastCut, spriteLuminanceCut, 0.95f, 0.0f));
        EffectBlit(medium, secondSpriteSource, dofMaterial, 11);
        EffectBlit(medium, low);
        SeparableBlur(low, low, blurPasses, 0, blurSpreadLimit * amplifier);
    }
    else
    {
        Shrink(medium, low);
        SeparableBlur(low, low, blurPasses, 0, blurSpreadLimit);
    }
    blurMaterial->SetTexture(kLowTapProperty, low);
    blurMaterial->SetTexture(kMediumTapProperty, medium);
    EffectBlit(Ref<OrvanEngine::Texture>(), finalDefocus, blurMaterial, 3);
    if (sprites)
        DrawSprites(secondSpriteSource, spriteSource, finalDefocus);
    dofMaterial->SetTexture(kLowBackgroundProperty, finalDefocus);
    dofMaterial->SetTexture(kMediumTapProperty, medium);
    EffectBlit(source, foregroundWanted ? foreground : destination, dofMaterial, showAreas ? 2 : 0);

    if (foregroundWanted)
    {
        EffectBlit(foreground, source, dofMaterial, 5);
        Shrink(source, medium);
        BlurForeground(medium, medium, 1, 2, blurSpreadLimit);
        if (sprites)
        {
            dofMaterial->SetVector(kThresholdProperty, OrvanEngine::Vector4(spriteContrastCut * 0.5f, spriteLuminanceCut, 0.0f, 0.0f));
            EffectBlit(medium, secondSpriteSource, dofMaterial, 11);
            EffectBlit(medium, low);
            BlurForeground(low, low, blurPasses, 1, blurSpreadLimit * amplifier);
        }
        else
            BlurForeground(medium, low, blurPasses, 1, blurSpreadLimit);
        EffectBlit(low, finalDefocus);
        dofMaterial->SetTexture(kLowForegroundProperty, finalDefocus);
        EffectBlit(source, destination, dofMaterial, showAreas ? 1 : 4);
        if (sprites)
            DrawSprites(secondSpriteSource, spriteSource, destination);
    }
    ReturnWorkTextures();
}
} // namespace Game::ImageEffects
