// The text module in the player: its classes, the module object behind the
// engine's text slot, the frame hook that ages cached text meshes, the clearing
// after scene loads and at shutdown, and the script notification after a font
// texture was rebuilt.
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/ITextRendering.h"
#include "Runtime/Text/TextClasses.h"
#include "Runtime/Text/TextModule.h"

namespace
{
// The player-loop slot that runs after the temporary render textures are released.
constexpr int kPlayerLoopTextHook = 48;

// Looked up at the first rebuild; forgotten with the scripting layer's class
// tables, so a rebuilt script runtime is asked again.
ScriptingMethodPtr s_TextureRebuiltMethod = nullptr;
bool s_TextureRebuiltLooked = false;

void ForgetTextureRebuiltMethod()
{
    s_TextureRebuiltMethod = nullptr;
    s_TextureRebuiltLooked = false;
}

void InvokeTextureRebuilt(TextRenderingPrivate::Font& font)
{
    if (!s_TextureRebuiltLooked)
    {
        static bool s_CleanupRegistered = false;
        if (!s_CleanupRegistered)
        {
            s_CleanupRegistered = true;
            RegisterScriptingClassesCallbacks(nullptr, &ForgetTextureRebuiltMethod);
        }
        s_TextureRebuiltLooked = true;
        s_TextureRebuiltMethod = FindScriptMethodOrError("OrvanEngine.dll", "OrvanEngine", "Font", "InvokeTextureRebuilt_Internal");
    }
    ScriptingMethodPtr method = s_TextureRebuiltMethod;
    if (!method)
        return;
    const InstanceID id = font.GetInstanceID();
    OrvanEngine::Ref<OrvanEngine::ScriptObject> wrapper = GetScriptingObjectFor(&font);
    if (wrapper.IsNullReference())
        return;
    void* args[] = {wrapper.Get()};
    OrvanEngine::Ref<OrvanEngine::ExceptionObject> exception;
    OrvanEngine::InvokeScriptMethod(method, nullptr, args, &exception);
    if (!exception.IsNullReference())
        LogScriptException(exception.Get(), id);
}

void ClearCachedText()
{
    if (TextRendering::ITextRendering* text = GetITextRendering())
        text->ClearTextMeshCache();
}

void InitializeTextModule()
{
    if (GetITextRendering())
        return;
    SetITextRendering(TextRenderingPrivate::CreateTextRenderingModule());
    GetPlayerLoopHooks().Set(kPlayerLoopTextHook, &TextRenderingPrivate::AgeTextMeshCache);
    RegisterOnce(GetEngineCallbacks().afterSceneLoad, &ClearCachedText);
    RegisterOnce(GetEngineCallbacks().beforeCleanupAllObjects, &ClearCachedText);
    TextRenderingPrivate::GetFontHooks().textureRebuilt = &InvokeTextureRebuilt;
}

void CleanupTextModule()
{
    TextRendering::ITextRendering* text = GetITextRendering();
    SetITextRendering(nullptr);
    TextRenderingPrivate::DestroyTextRenderingModule(text);
    GetPlayerLoopHooks().Set(kPlayerLoopTextHook, nullptr);
    GetEngineCallbacks().afterSceneLoad.Unregister(&ClearCachedText);
    GetEngineCallbacks().beforeCleanupAllObjects.Unregister(&ClearCachedText);
}
} // namespace

void InstallTextEngineServices()
{
    AddTextModuleClasses();
    EngineCallbacks& callbacks = GetEngineCallbacks();
    RegisterOnce(callbacks.initializeModules, &InitializeTextModule);
    RegisterOnce(callbacks.cleanupModules, &CleanupTextModule);
}
