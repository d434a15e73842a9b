#pragma once
// The components that keep parts of the player record in step with gameplay,
// and the set-up that creates them beside the event hub.
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/System.h"

namespace Game
{
void RegisterPlayerRecordClasses(OrvanEngine::ScriptImageBuilder& image);
// The deal component under the parent, subscribed at once (the hub must be there).
void CreatePlayerRecordComponents(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);
} // namespace Game
