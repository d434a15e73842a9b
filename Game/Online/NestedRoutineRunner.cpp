/*
 * Drives nested routines with an explicit stack: the top one is advanced, a routine it yields is
 * pushed, and any other value is yielded onwards to the engine. The stack's references hold the
 * waiting outer routines.
 */
#include "Game/Online/NestedRoutineRunner.h"

#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"

namespace Game::Online
{
bool NestedRoutineRunner::IsRoutine(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& value)
{
    OrvanEngine::ScriptObject* object = value.Get();
    // Wait instructions of this kind may be enumerators too, so they are excluded by type.
    return object && dynamic_cast<OrvanEngine::IEnumerator*>(object) && !dynamic_cast<OrvanEngine::CustomYieldInstruction*>(object);
}

OrvanEngine::Enumerator NestedRoutineRunner::Run(OrvanEngine::Enumerator routine, ErrorCallback onError)
{
    std::vector<OrvanEngine::Ref<OrvanEngine::ScriptObject>> stack;
    if (routine)
        stack.emplace_back(routine);
    while (!stack.empty())
    {
        auto* current = dynamic_cast<OrvanEngine::IEnumerator*>(stack.back().Get());
        bool more = false;
        bool stop = false;
        try
        {
            more = current && current->MoveNext();
        }
        catch (const std::exception& e)
        {
            more = false;
            if (onError && !onError(e))
                stop = true;
            else
                LogError(ErrorMessage(e));
        }
        if (stop)
            co_return;
        // This covers a finished routine, one that threw and an object that is no enumerator; the
        // routine below resumes on the next pass.
        if (!more)
        {
            stack.pop_back();
            continue;
        }
        OrvanEngine::Ref<OrvanEngine::ScriptObject> yielded = current->get_Current();
        if (IsRoutine(yielded))
        {
            stack.push_back(std::move(yielded));
            continue;
        }
        co_yield yielded;
    }
}
} // namespace Game::Online
