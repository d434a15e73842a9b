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
    SetCameraFlags();
}

bool EdgeDetectEffect::PrepareResources()
{
    TestSupport(true);
    edgeMaterial = RequireMaterial(edgeShader, edgeMaterial);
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
    lensMaterial->SetVector(kIntensityProperty, OrvanEngine::Vector4(bendX * aspect * k, bendY * k, bendX * aspect * k, bendY * k));
    EffectBlit(source, destination, lensMaterial, -1);
}
} // namespace Game::ImageEffects
