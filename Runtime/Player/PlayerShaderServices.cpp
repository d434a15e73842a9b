// What start-up, the frame's end and shutdown call of shaders and materials:
// the global shader properties, the time values, the default (error) shader
// and the empty-slot material at graphics start; shaders whose programs failed
// are dealt with at the end of each frame.
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/MotionVectors.h"
#include "Runtime/Camera/RenderLoops/ShadowKeywords.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShadersClasses.h"

namespace
{
    void LoadBuiltinShaders()
    {
        InitializeGlobalPassContext();
        ShaderLab::SetTimeParams(-1);
        Shader::LoadDefaultShaders();
        Material::CreateEmptySlotMaterial();
        // The variant collections the game wants ready, once the error shader is there.
        if (GraphicsSettings* settings = GetGraphicsSettingsIfExists())
            settings->PreloadShaders();
    }

    void ReleaseBuiltinShaders()
    {
        // The shadow collector's material goes before the shaders it was made from.
        CleanupScreenSpaceShadows();
        CleanupDeferredRenderLoops();
        CleanupMotionVectors();
        Shader::UnloadDefaultShaderLabShader();
        CleanupGlobalPassContext();
    }
}

void InstallShaderEngineServices()
{
    AddShadersModuleClasses();
    PlayerEngineServices& e = GetPlayerEngineServices();
    if (!e.loadBuiltinShaders)
        e.loadBuiltinShaders = &LoadBuiltinShaders;
    if (!e.releaseBuiltinShaders)
        e.releaseBuiltinShaders = &ReleaseBuiltinShaders;
    PlayerLoopServices& loop = GetPlayerLoopServices();
    if (!loop.reloadMarkedShaders)
        loop.reloadMarkedShaders = &Shader::ProcessPendingShaderChanges;
}
