#pragma once
// A typed message whose whole effect happens at once: its routine performs the
// effect on its first step and ends without waiting.
#include <cstdint>

#include "Game/Generic/TypedMessage.h"
#include "ScriptApi/System.h"

namespace Game
{
class ImmediateMessage : public TypedMessage
{
public:
    OrvanEngine::Ref<OrvanEngine::ScriptObject> Run() override;
};

class ImmediateMessageRoutine final : public OrvanEngine::ScriptObject, public OrvanEngine::IEnumerator, public OrvanEngine::IDisposable
{
public:
    explicit ImmediateMessageRoutine(OrvanEngine::Ref<ImmediateMessage> message) : m_Message(std::move(message)) {}
    // The effect on the first step only; always false, so the routine ends there.
    bool MoveNext() override;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> get_Current() override { return m_Current; }
    void Dispose() override { m_State = -1; }
    // Not supported: the not-supported error.
    void Reset() override;

private:
    int32_t m_State = 0;                               // 0 before the first step, -1 after
    OrvanEngine::Ref<OrvanEngine::ScriptObject> m_Current;   // never set
    OrvanEngine::Ref<ImmediateMessage> m_Message;
};
} // namespace Game
