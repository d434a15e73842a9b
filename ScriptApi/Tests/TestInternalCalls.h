#pragma once
// Test support: a test stands in for an engine binding with a function of its own,
// so game tests need not reach the script runtime's registry themselves.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine::scripttest
{
template <class R, class... A>
void StandInForInternalCall(std::string_view name, R (*fn)(A...))
{
    RegisterInternalCall(name, fn);
}

// A stand-in for one case: the binding it replaces comes back when it goes, so
// a later case (in the same process) finds the registry as this one found it.
class ScopedStandIn
{
public:
    template <class R, class... A>
    ScopedStandIn(std::string_view name, R (*fn)(A...)) : m_Name(name)
    {
        if (const InternalCallEntry* e = ResolveInternalCall(m_Name))
            m_Previous = *e;
        RegisterInternalCall(m_Name, fn);
    }
    ~ScopedStandIn()
    {
        if (m_Previous)
            RegisterInternalCallRaw(m_Name, m_Previous->function, m_Previous->type, m_Previous->typeName);
        else
            UnregisterInternalCall(m_Name);
    }
    ScopedStandIn(const ScopedStandIn&) = delete;
    ScopedStandIn& operator=(const ScopedStandIn&) = delete;

private:
    std::string m_Name;
    std::optional<InternalCallEntry> m_Previous;
};

// The pointer as script code reads it, for tests of the pointer messages. One stand-in
// for the whole test program: a call resolved once stays resolved.
struct TestPointer
{
    static inline bool down = false, held = false;
    static inline Vector3 position{};
    static bool Down(int32_t button) { return button == 0 && down; }
    static bool Held(int32_t button) { return button == 0 && held; }
    static void Position(Vector3* out) { *out = position; }
    static void Install()
    {
        StandInForInternalCall("OrvanEngine.Input::GetMouseButtonDown", &Down);
        StandInForInternalCall("OrvanEngine.Input::GetMouseButton", &Held);
        StandInForInternalCall("OrvanEngine.Input::INTERNAL_get_mousePosition", &Position);
    }
};
} // namespace OrvanEngine::scripttest
