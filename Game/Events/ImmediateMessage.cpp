/*
 * Each Run call creates a new routine, so running a message again applies it again.
 */
#include "Game/Events/ImmediateMessage.h"

#include "Game/Base/Errors.h"

namespace Game
{
OrvanEngine::Ref<OrvanEngine::ScriptObject> ImmediateMessage::Run()
{
    return OrvanEngine::Ref<OrvanEngine::ScriptObject>(OrvanEngine::New<ImmediateMessageRoutine>(OrvanEngine::Ref<ImmediateMessage>(this)).Get());
}

bool ImmediateMessageRoutine::MoveNext()
{
    if (m_State == 0)
    {
        // Set before Apply, so a nested step or an error cannot apply it twice.
        m_State = -1;
        Deref(m_Message).Apply();
    }
    return false;
}

void ImmediateMessageRoutine::Reset() { ThrowNotSupported(); }
} // namespace Game
