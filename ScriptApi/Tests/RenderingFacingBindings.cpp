#include "ScriptApi/Tests/RenderingFacingBindings.h"

#include "Runtime/Camera/CameraBindings.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/GLBindings.h"
#include "Runtime/Camera/RendererBindings.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Scripting/Bindings/MeshBindings.h"
#include "Runtime/Scripting/Bindings/ShaderBindings.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "ScriptApi/Tests/TestFrameDriver.h"

namespace OrvanEngine::scripttest
{
void EnsureRenderingFacingBindings()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    EnsureGameFacingBindings();
    InitializeGraphicsModuleClasses();
    InitializeShadersModuleClasses();
    InitializeCameraModuleClasses();
    RegisterShaderBindings();
    RegisterMaterialBindings();
    RegisterMeshBindings();
    RegisterRendererBindings();
    RegisterCameraBindings();
    RegisterGLBindings();
}
} // namespace OrvanEngine::scripttest
