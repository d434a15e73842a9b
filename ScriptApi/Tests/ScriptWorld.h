#pragma once
// A headless engine with the script API on it: the object model's classes, a tag
// manager and a delayed-call manager, "OrvanEngine.dll" and a small test image,
// the object bindings registered. Game objects left by a test are destroyed.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypeOf.h"

class GameObject;

namespace OrvanEngine::scripttest
{
// A script component that records the messages it receives as
// "<game object>.<method>[ <argument>]".
class Receiver : public MonoBehaviour
{
public:
    static std::vector<std::string>& Log();

    void OnPing();
    void OnNumber(float value);
    void OnCount(int32_t value);
    void OnText(Ref<String> text);
    void OnTwo(int32_t a, int32_t b);
    // Records its elements: numbers, texts, nested arrays in brackets, null.
    void OnItems(Ref<Array<Ref<ScriptObject>>> items);
    void OnExplode();
    void OnSelfDestruct();
    // The pointer messages.
    void OnMouseDown() { Record("OnMouseDown"); }
    void OnMouseDrag() { Record("OnMouseDrag"); }
    void OnMouseUp() { Record("OnMouseUp"); }
    void OnMouseUpAsButton() { Record("OnMouseUpAsButton"); }
    void OnMouseEnter() { Record("OnMouseEnter"); }
    void OnMouseOver() { Record("OnMouseOver"); }
    void OnMouseExit() { Record("OnMouseExit"); }

private:
    void Record(const char* method);
};
// Another script class, deriving from the first.
class LoudReceiver : public Receiver
{
};
// A script component that happens to bear a native class's name ("Test.Transform").
class NamedLikeTransform : public MonoBehaviour
{
};

void EnsureScriptWorld();
// Runs the delayed calls of the frame (destroys scheduled with no delay run here).
void RunDelayedCalls();
// The delayed calls and coroutine steps waiting to run (test inspection only).
size_t PendingDelayedCallCount();
std::string Name(const Ref<Object>& o);
// The native game object behind a wrapper (test inspection only).
::GameObject* NativeGameObject(const Ref<GameObject>& go);
// Adds a tag to the world's tag table, as a bundle's tag manager would list it.
void DefineTag(uint32_t number, const std::string& name);
// Names a user layer in the engine's own layer table unless the slot or the name is taken: a test's stand-in for
// the layer lookup is never asked once an earlier case in the process resolved the lookup to the engine's.
void NameEngineLayer(int32_t index, const std::string& name);

struct ScriptWorld : ::testing::Test
{
    void SetUp() override;
    void TearDown() override;
};

// The exception's message when the call raises one of type E; fails otherwise.
template <class E, class F>
std::string RaisedMessage(F&& f)
{
    try
    {
        f();
    }
    catch (const E& e)
    {
        return e.Object()->GetMessage();
    }
    catch (const std::exception& e)
    {
        ADD_FAILURE() << "raised another exception: " << e.what();
        return "<other>";
    }
    ADD_FAILURE() << "raised nothing";
    return "<none>";
}
} // namespace OrvanEngine::scripttest
