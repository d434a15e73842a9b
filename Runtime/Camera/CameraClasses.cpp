#include "Runtime/Camera/CameraClasses.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LineRenderer.h"
#include "Runtime/Camera/LightAnimationBinding.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Camera/Sprites/SpriteRenderer.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Objects/ClassRegistry.h"

namespace
{
void InitializeCameraClass()
{
    Camera::InitializeClass();
    InstallScriptImageFilters();
}
void InitializeLightClass()
{
    Light::InitializeClass();
    InitializeLightAnimationBinding();
}
void CleanupLightClass() { CleanupLightAnimationBinding(); }
void InitializeRenderSettingsClass() { RenderSettings::InitializeClass(); }
void CleanupRenderSettingsClass() { RenderSettings::CleanupClass(); }
void InitializeRendererClass() { Renderer::InitializeClass(); }
void CleanupRendererClass() { Renderer::CleanupClass(); }
void InitializeMeshRendererClass() { MeshRenderer::InitializeClass(); }
void CleanupGUILayerClass() { ReleaseGUITextureMaterial(); }
void InitializeProjectorClass() { Projector::InitializeClass(); }
void InitializeSpriteRendererClass() { SpriteRenderer::InitializeClass(); }
void CleanupSpriteRendererClass() { SpriteRenderer::CleanupClass(); }
void InitializeLineRendererClass() { LineRenderer::InitializeClass(); }
void InitializeSkinnedMeshRendererClass() { SkinnedMeshRenderer::InitializeClass(); }
void CleanupSkinnedMeshRendererClass() { SkinnedMeshRenderer::CleanupClass(); }
void CleanupLineRendererClass() { LineRenderer::CleanupClass(); }

const ClassImplementation kCameraImplementations[] = {
    {ClassID(Camera), &RegisterClassDescriptor<Camera>, &InitializeCameraClass, nullptr, nullptr},
    {ClassID(Light), &RegisterClassDescriptor<Light>, &InitializeLightClass, nullptr, &CleanupLightClass},
    {ClassID(Renderer), &RegisterClassDescriptor<Renderer>, &InitializeRendererClass, nullptr, &CleanupRendererClass},
    {ClassID(MeshRenderer), &RegisterClassDescriptor<MeshRenderer>, &InitializeMeshRendererClass, nullptr, nullptr},
    {ClassID(GUILayer), &RegisterClassDescriptor<GUILayer>, nullptr, nullptr, &CleanupGUILayerClass},
    {ClassID(Projector), &RegisterClassDescriptor<Projector>, &InitializeProjectorClass, nullptr, nullptr},
    {ClassID(Sprite), &RegisterClassDescriptor<Sprite>, nullptr, nullptr, nullptr},
    {ClassID(SkinnedMeshRenderer), &RegisterClassDescriptor<SkinnedMeshRenderer>, &InitializeSkinnedMeshRendererClass, nullptr,
     &CleanupSkinnedMeshRendererClass},
    {ClassID(LineRenderer), &RegisterClassDescriptor<LineRenderer>, &InitializeLineRendererClass, nullptr, &CleanupLineRendererClass},
    {ClassID(SpriteRenderer), &RegisterClassDescriptor<SpriteRenderer>, &InitializeSpriteRendererClass, nullptr, &CleanupSpriteRendererClass},
    {ClassID(LightmapSettings), &RegisterClassDescriptor<LightmapSettings>, nullptr, nullptr, nullptr},
    {ClassID(RenderSettings), &RegisterClassDescriptor<RenderSettings>, &InitializeRenderSettingsClass, nullptr, &CleanupRenderSettingsClass},
};
} // namespace

const ClassImplementation* GetCameraModuleClassImplementations(size_t* count)
{
    *count = sizeof(kCameraImplementations) / sizeof(kCameraImplementations[0]);
    return kCameraImplementations;
}

void AddCameraModuleClasses()
{
    size_t count = 0;
    const ClassImplementation* implementations = GetCameraModuleClassImplementations(&count);
    AddClassImplementations(implementations, count);
}

namespace
{
// As the graphics module: whichever module first registers the class list finds the camera.
void AddCameraModuleClassesAtStart(void*) { AddCameraModuleClasses(); }
StaticInitCleanupEntry s_CameraClasses(&AddCameraModuleClassesAtStart, nullptr, 0);
} // namespace

void InitializeCameraModuleClasses()
{
    AddCameraModuleClasses();
    InitializeGraphicsModuleClasses();
}
