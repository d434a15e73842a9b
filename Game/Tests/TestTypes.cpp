/*
 * Raises errors on request and records events for the game tests, and registers their behaviour
 * classes under one script image. A test picks an error through s_Kind, which OnBoom and the
 * resumed Routine hand to RaiseKind. OnEvent appends to the list Heard returns. This state is
 * static, so it is shared by all Listeners and stays until a test resets it.
 */
#include "Game/Tests/TestTypes.h"

#include "Game/Base/Errors.h"
#include "ScriptApi/Serialization.h"

namespace Game::test
{
std::vector<std::string>& Listener::Heard()
{
    static std::vector<std::string> heard;
    return heard;
}
void Listener::OnEvent(int32_t value) { Heard().push_back("listener " + std::to_string(value)); }
void Listener::OnBoom() { RaiseKind(s_Kind); }
void Listener::Update()
{
    ++s_Updates;
    if (s_RaiseInUpdate)
        UpdateEvent().Raise(s_Updates);
}
Event<int32_t>& Listener::UpdateEvent()
{
    static Event<int32_t> e;
    return e;
}
OrvanEngine::Enumerator Listener::Routine()
{
    // The first step only yields; the error comes when the coroutine is resumed.
    co_yield nullptr;
    RaiseKind(s_Kind);
}

void RaiseKind(const std::string& kind)
{
    if (kind == "NullReference")
        ThrowNullReference();
    if (kind == "KeyNotFound")
        ThrowKeyNotFound("no such key");
    if (kind == "InvalidCast")
        ThrowInvalidCast("not that type");
    if (kind == "Argument")
        ThrowArgument("bad argument");
    if (kind == "Format")
        ParseInt32("twelve");
    if (kind == "Index")
        ThrowIndexOutOfRange();
    if (kind == "InvalidOperation")
        ThrowInvalidOperation("not now");
    if (kind == "NotSupported")
        ThrowNotSupported();
    if (kind == "Overflow")
        CheckedAdd(INT32_MAX, 1);
    // Unconditional, so control cannot run off the end, which [[noreturn]] forbids.
    ThrowArgument("unknown kind " + kind);
}

void RegisterGameTestClasses()
{
    static bool done = false;
    if (done)
        return;
    // The flag is static, so later calls return early and the classes are registered once per
    // process.
    done = true;
    OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameTest.dll");
    img.Class<Listener>("Game.Test", "Listener")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("OnEvent", &Listener::OnEvent)
        .Method("OnBoom", &Listener::OnBoom)
        .Method("Update", &Listener::Update)
        .Method("Routine", &Listener::Routine);
    img.Class<Solo>("Game.Test", "Solo").Base<OrvanEngine::MonoBehaviour>();
    img.Class<Menu>("Game.Test", "Menu").Base<OrvanEngine::MonoBehaviour>();
    img.Class<OtherMenu>("Game.Test", "OtherMenu").Base<OrvanEngine::MonoBehaviour>();
    img.Class<CheckHost>("Game.Test", "CheckHost").Base<OrvanEngine::MonoBehaviour>();
}
} // namespace Game::test
