/*
 * Declares the C++ types that play the script side in the tests. The engine classes are empty, as
 * tests need only their identity and their chain of bases, while Recorder and SetupCoroutine write
 * what they were called with into static members for a test to inspect.
 */
#pragma once
// Script classes the scripting tests run against: stand-ins of the engine's
// script API classes in "OrvanEngine.dll" and a few behaviours in "TestGame.dll".
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/EngineObject.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace ScriptTest
{
using namespace OrvanEngine;

struct Component : OrvanEngine::Object
{
};
struct Behaviour : Component
{
};
struct MonoBehaviour : Behaviour
{
};
struct ScriptableObject : OrvanEngine::Object
{
};
struct Collider : Component
{
};
struct Rigidbody : Component
{
};
struct RenderTexture : OrvanEngine::Object
{
};
// Derives from ScriptObject directly, so unlike its neighbours it is not an engine object.
struct Collision : ScriptObject
{
};

// An empty sequence: the first MoveNext already reports the end.
class Enumerator : public ScriptObject, public IEnumerator
{
public:
    bool MoveNext() override { return false; }
    Ref<ScriptObject> get_Current() override { return nullptr; }
};

// The script side's by-name call: records what it was asked.
struct SetupCoroutine : ScriptObject
{
    // Static, so the values of the last call stay until the next one, even across tests.
    static inline std::string lastName;
    static inline Ref<ScriptObject> lastArgument;
    static Ref<ScriptObject> InvokeMember(Ref<ScriptObject> target, Ref<String> name, Ref<ScriptObject> argument)
    {
        (void)target;
        lastName = ToUTF8(name);
        lastArgument = argument;
        return nullptr;
    }
};

// Records calls; throws on demand.
class Recorder : public MonoBehaviour
{
public:
    // Shared by all instances and not cleared here, so entries from earlier tests may still be
    // present.
    static inline std::vector<std::string> calls;
    void Update() { calls.push_back("Update"); }
    void Throw() { RaiseInvalidOperationException("%s", "recorder failed"); }
    void Nested() { RaiseArgumentException("%s", "inner trouble"); }
    // std::to_string prints six decimals, so 1.5f is recorded as "float 1.500000".
    void TakeFloat(float v) { calls.push_back("float " + std::to_string(v)); }
    void TakeDouble(double v) { calls.push_back("double " + std::to_string(v)); }
    void TakeInt(int32_t v) { calls.push_back("int " + std::to_string(v)); }
    void TakeString(Ref<String> s) { calls.push_back("string " + ToUTF8(s)); }
    void TakeTwo(int32_t, int32_t) { calls.push_back("two"); }
    bool Answer() { return true; }
    void DestroySelf();
    // Registered as the script field "value"; a new instance starts at 11.
    int32_t value = 11;
};

void RegisterTestScriptClasses();
void RegisterTestInternalCalls();
} // namespace ScriptTest
