/*
 * Draws three full-image camera effects: edge lines, darkened creases and a lens bend. They share
 * one path: Awake hands over the shader fields with their names, PrepareResources gets the
 * materials at the start of each OnRenderImage, and OnDisable drops them. When PrepareResources
 * returns false the source is copied to the destination unchanged, so the camera still gets an
 * image. Edge detection also keeps the camera's depth texture mode in step with the chosen pass.
 */
#include "Game/Visuals/ImageEffects/EdgeEffects.h"

#include "ScriptApi/Vector4.h"

namespace Game::ImageEffects
{
void EdgeDetectEffect::Awake()
{
    TakeEngineShader(edgeShader, kShaderName);
}

void EdgeDetectEffect::SetCameraFlags()
{
    const Ref<OrvanEngine::Camera> camera = OwnCamera();
    if (camera == nullptr)
        return;
    // The mode is a bit mask: 2 asks for depth with normals, 1 for depth alone. OR-ing keeps what
    // other effects on the same camera asked for. Pass 4 adds neither bit.
    if (edgePass == 0 || edgePass == 1)
        camera->set_depthTextureMode(camera->get_depthTextureMode() | 2);
    else if (edgePass == 2 || edgePass == 3)
        camera->set_depthTextureMode(camera->get_depthTextureMode() | 1);
}

void EdgeDetectEffect::Start()
{
    CameraImageEffect::Start();
    previousPass = edgePass;
}

void EdgeDetectEffect::OnEnable()
{
    CameraImageEffect::OnEnable();
    // Asks for the depth textures again on every enable, since PrepareResources only does so when
    // the pass number changes.
    SetCameraFlags();
}

bool EdgeDetectEffect::PrepareResources()
{
    TestSupport(true);
    edgeMaterial = RequireMaterial(edgeShader, edgeMaterial);
    // Catches a change of edgePass while running: going from 3 to 1 adds the depth-and-normals bit
    // before this frame's draw. previousPass is updated afterwards, so an unchanged pass skips the
    // camera.
    if (edgePass != previousPass)
        SetCameraFlags();
    previousPass = edgePass;
    if (Missing(edgeMaterial))
        supported = false;
    if (!supported)
        WarnDisabled();
    return supported;
}

void EdgeDetectEffect::OnDisable()
{
    DropOwned(edgeMaterial);
}

void EdgeDetectEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources())
    {
        EffectBlit(source, destination);
        return;
    }
    // The normal weight fills both y and w, so those two must change together; z is fixed at 1.
    edgeMaterial->SetVector(kSensitivityProperty, OrvanEngine::Vector4(depthWeight, normalWeight, 1.0f, normalWeight));
    edgeMaterial->SetFloat(kFadeProperty, backgroundFade);
    edgeMaterial->SetFloat(kDistanceProperty, tapDistance);
    edgeMaterial->SetVector(kBackgroundProperty, OrvanEngine::Vector4(backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundColor.a));
    edgeMaterial->SetFloat(kExponentProperty, edgePower);
    edgeMaterial->SetFloat(kThresholdProperty, colorCutoff);
    // Five passes; another number has nothing to draw with, so the frame goes on as it was.
    if (edgePass < 0 || edgePass > 4)
    {
        EffectBlit(source, destination);
        return;
    }
    EffectBlit(source, destination, edgeMaterial, edgePass);
}

void CreaseShadeEffect::Awake()
{
    TakeEngineShader(blurShader, kBlurShaderName);
    TakeEngineShader(depthFetchShader, kDepthShaderName);
    TakeEngineShader(creaseApplyShader, kApplyShaderName);
}

bool CreaseShadeEffect::PrepareResources()
{
    TestSupport(true);
    blurMaterial = RequireMaterial(blurShader, blurMaterial);
    depthFetchMaterial = RequireMaterial(depthFetchShader, depthFetchMaterial);
    creaseApplyMaterial = RequireMaterial(creaseApplyShader, creaseApplyMaterial);
    if (Missing(blurMaterial) || Missing(depthFetchMaterial) || Missing(creaseApplyMaterial))
        supported = false;
    if (!supported)
        WarnDisabled();
    return supported;
}

void CreaseShadeEffect::OnDisable()
{
    DropOwned(blurMaterial);
    DropOwned(depthFetchMaterial);
    DropOwned(creaseApplyMaterial);
}

void CreaseShadeEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources())
    {
        EffectBlit(source, destination);
        return;
    }
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    const float aspect = static_cast<float>(w) / static_cast<float>(h > 0 ? h : 1);
    const Ref<OrvanEngine::RenderTexture> hr = EffectTemporary(w, h);
    // Not const, unlike hr, because the blur loop swaps it for a fresh target on each turn.
    Ref<OrvanEngine::RenderTexture> lr = EffectTemporary(w / 2, h / 2);
    EffectBlit(source, hr, depthFetchMaterial, -1);
    EffectBlit(hr, lr);
    // Each turn blurs vertically from lr into t, then horizontally into a new lr, releasing what
    // was just read. On exit lr holds the latest result and is the only half-size target still
    // held; with depthBlurPasses at 0 it is the unblurred copy.
    for (int32_t i = 0; i < depthBlurPasses; ++i)
    {
        const Ref<OrvanEngine::RenderTexture> t = EffectTemporary(w / 2, h / 2);
        blurMaterial->SetVector("_Offsets", OrvanEngine::Vector4(0.0f, depthBlurStep / 512.0f, 0.0f, 0.0f));
        EffectBlit(lr, t, blurMaterial, -1);
        EffectRelease(lr);
        lr = EffectTemporary(w / 2, h / 2);
        // Dividing by the aspect makes the horizontal step as long on screen as the vertical one.
        // With a step of 1 at 1920x1080, the vertical offset is 1/512 = 0.00195 and the horizontal
        // 0.0011.
        blurMaterial->SetVector("_Offsets", OrvanEngine::Vector4(depthBlurStep / 512.0f / aspect, 0.0f, 0.0f, 0.0f));
        EffectBlit(t, lr, blurMaterial, -1);
        EffectRelease(t);
    }
    creaseApplyMaterial->SetTexture("_HrDepthTex", hr);
    creaseApplyMaterial->SetTexture("_LrDepthTex", lr);
    creaseApplyMaterial->SetFloat("_Intensity", creaseStrength);
    EffectBlit(source, destination, creaseApplyMaterial, -1);
    // Both targets are released only after the final draw, which still samples them.
    EffectRelease(hr);
    EffectRelease(lr);
}

void FisheyeEffect::Awake()
{
    TakeEngineShader(lensShader, kShaderName);
}

bool FisheyeEffect::PrepareResources()
{
    TestSupport(false);
    lensMaterial = RequireMaterial(lensShader, lensMaterial);
    if (Missing(lensMaterial))
        supported = false;
    if (!supported)
        WarnDisabled();
    return supported;
}

void FisheyeEffect::OnDisable()
{
    DropOwned(lensMaterial);
}

void FisheyeEffect::OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination)
{
    if (!PrepareResources())
    {
        EffectBlit(source, destination);
        return;
    }
    constexpr float k = 0.15625f;
    const float aspect = static_cast<float>(source->get_width()) / static_cast<float>(source->get_height() > 0 ? source->get_height() : 1);
    // The x bend is scaled by the aspect. At 1920x1080 the default 0.05 gives 0.05 * 1.778 *
    // 0.15625 = 0.0139 for x and 0.0078 for y; the pair is repeated in z and w.
    lensMaterial->SetVector(kIntensityProperty, OrvanEngine::Vector4(bendX * aspect * k, bendY * k, bendX * aspect * k, bendY * k));
    EffectBlit(source, destination, lensMaterial, -1);
}
} // namespace Game::ImageEffects
