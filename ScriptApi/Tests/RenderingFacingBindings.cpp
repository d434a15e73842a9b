/*
 * Registers the graphics, shader and camera classes and their script bindings on top of the
 * game-facing set, and builds shaders from generated source text for tests. A static flag makes
 * the registration run once per process; later calls return at once. MakeTestShader creates a
 * native shader, gives it the text and returns its script-side object.
 */
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include <string>

#include "Runtime/Camera/CameraBindings.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/GLBindings.h"
#include "Runtime/Camera/RendererBindings.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Scripting/Bindings/LODGroupBindings.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "Runtime/Scripting/Bindings/MeshBindings.h"
#include "Runtime/Scripting/Bindings/ShaderBindings.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Shaders/Shader.h"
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
    RegisterLODGroupBindings();
    RegisterMathBindings();
}

Ref<Shader> MakeTestShader(const char* name, int passes)
{
    std::string text = std::string("Shader \"") + name + "\" { Properties { _MainTex (\"Tex\", 2D) = \"white\" {} } SubShader {";
    for (int i = 0; i < passes; ++i)
        text += " Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } }";
    ::Shader* shader = CreateObjectFromCode<::Shader>();
    // The appended braces close SubShader and then Shader; with passes = 2 the SubShader holds two
    // Pass blocks, with 0 it holds none.
    shader->SetScript(core::string((text + " } }").c_str()));
    return GetScriptingObjectFor(shader).As<Shader>();
}
} // namespace OrvanEngine::scripttest
