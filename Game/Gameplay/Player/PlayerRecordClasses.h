#pragma once
// The components that keep the player record's slots, deals and regenerating
// currencies in step with gameplay, and the set-up that creates them beside the
// event hub.
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/System.h"

namespace Game
{
class BalanceConfig;

void RegisterPlayerRecordClasses(OrvanEngine::ScriptImageBuilder& image);
// The slot, deal and regeneration components under the parent, subscribed at once (the hub
// must be there), and the slot operations published.
void CreatePlayerRecordComponents(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);
// The record parts' balance values from the balance section in force: the slot
// definitions with their requirement check and default pause, the deal list's
// values, the away time's minimum gap, the goal configuration and the reward items' flag. Taken before a record is repaired (its
// open slots keep their definitions) and again as each floor is entered.
void TakePlayerRecordSettings(const BalanceConfig& balance);
// The progress rules' balance values (level cap, daily limit, offer interval and limits, the
// values of the walk the time away pays for, the level-record switches, the per-floor factor
// rows); part of the settings above.
void TakeProgressRules(const BalanceConfig& balance);
} // namespace Game
