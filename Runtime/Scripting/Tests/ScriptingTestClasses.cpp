/*
 * Builds the script world the tests share and starts the runtime in it. A global test environment,
 * added during static initialization, sets up the module classes and the persistent manager, hands
 * over the two registration callbacks and only then initializes the runtime. The callbacks
 * describe C++ types as script classes, with the names that lookups use later.
 */
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"

#include <gtest/gtest.h>

#include "Runtime/Scripting/EngineScriptLibrary.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

namespace ScriptTest
{
// Only notes the call; the object itself stays alive.
void Recorder::DestroySelf()
{
    calls.push_back("destroy");
}

// Each base class is registered before the classes that name it as their base.
void RegisterTestScriptClasses()
{
    ScriptImageBuilder engine = RegisterScriptImage(kEngineImageName);
    engine.Class<OrvanEngine::Object>("OrvanEngine", "Object");
    engine.Class<Component>("OrvanEngine", "Component").Base<OrvanEngine::Object>();
    engine.Class<Behaviour>("OrvanEngine", "Behaviour").Base<Component>();
    engine.Class<MonoBehaviour>("OrvanEngine", "MonoBehaviour").Base<Behaviour>();
    engine.Class<ScriptableObject>("OrvanEngine", "ScriptableObject").Base<OrvanEngine::Object>();
    engine.Class<Collider>("OrvanEngine", "Collider").Base<Component>();
    engine.Class<Rigidbody>("OrvanEngine", "Rigidbody").Base<Component>();
    engine.Class<RenderTexture>("OrvanEngine", "RenderTexture").Base<OrvanEngine::Object>();
    engine.Class<Collision>("OrvanEngine", "Collision");
    engine.Class<SetupCoroutine>("OrvanEngine", "SetupCoroutine").StaticMethod("InvokeMember", &SetupCoroutine::InvokeMember);

    // Tests ask for this image name again to add classes of their own, so a repeated registration
    // must extend the image and keep what is here.
    ScriptImageBuilder game = RegisterScriptImage("TestGame.dll");
    game.Class<Enumerator>("Game", "Enumerator").Interface<IEnumerator>();
    game.Class<Recorder>("Game", "Recorder")
        .Base<MonoBehaviour>()
        .Field("value", &Recorder::value)
        .Method("Update", &Recorder::Update)
        .Method("Throw", &Recorder::Throw)
        .Method("Nested", &Recorder::Nested)
        .Method("TakeFloat", &Recorder::TakeFloat)
        .Method("TakeDouble", &Recorder::TakeDouble)
        .Method("TakeInt", &Recorder::TakeInt)
        .Method("TakeString", &Recorder::TakeString)
        .Method("TakeTwo", &Recorder::TakeTwo)
        .Method("Answer", &Recorder::Answer)
        .Method("DestroySelf", &Recorder::DestroySelf);
}

void RegisterTestInternalCalls()
{
    RegisterEngineScriptLibraryInternalCalls();
}

namespace
{
struct ScriptingEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        InitializeScriptingModuleClasses();
        CreatePersistentManager();
        ScriptingRegistrationLists lists;
        lists.registerInternalCalls = &RegisterTestInternalCalls;
        lists.registerScriptClasses = &RegisterTestScriptClasses;
        // The lists have to be in place before the runtime is initialized in the next step.
        SetScriptingRegistrationLists(lists);
        InitializeScriptingRuntime("Data", "Data", 0, nullptr);
    }
};
// Google Test takes ownership of the environment and runs its SetUp once, before the first test.
// The variable exists only to make the call happen at static initialization.
[[maybe_unused]] ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ScriptingEnvironment);
} // namespace
} // namespace ScriptTest
