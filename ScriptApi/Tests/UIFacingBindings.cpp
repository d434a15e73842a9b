#include "ScriptApi/Tests/UIFacingBindings.h"

#include "Runtime/Camera/CameraBindings.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Scripting/Bindings/MeshBindings.h"
#include "Runtime/Scripting/Bindings/ShaderBindings.h"
#include "Runtime/Scripting/Bindings/SpriteBindings.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Text/TextBindings.h"
#include "Runtime/Text/TextClasses.h"
#include "Runtime/UI/CanvasBindings.h"
#include "Runtime/UI/UIClasses.h"
#include "ScriptApi/Tests/TestFrameDriver.h"

namespace OrvanEngine::scripttest
{
void EnsureUIFacingBindings()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    EnsureGameFacingBindings();
    InitializeGraphicsModuleClasses();
    InitializeShadersModuleClasses();
    InitializeCameraModuleClasses();
    InitializeUIModuleClasses();
    InitializeTextModuleClasses();
    RegisterCanvasBindings();
    RegisterTextBindings();
    RegisterMeshBindings();
    RegisterShaderBindings();
    RegisterMaterialBindings();
    RegisterSpriteBindings();
    RegisterCameraBindings();
}
} // namespace OrvanEngine::scripttest
