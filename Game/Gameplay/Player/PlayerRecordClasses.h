#pragma once
// The components that keep the player record's slots, deals and regenerating
// currencies in step with gameplay, and the set-up that creates them beside the
// event hub.
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/System.h"

namespace Game
{
void RegisterPlayerRecordClasses(OrvanEngine::ScriptImageBuilder& image);
// The slot, deal and regeneration components under the parent, subscribed at once (the hub
// must be there), and the slot operations published.
void CreatePlayerRecordComponents(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);
} // namespace Game
