/*
 * Looks up a character's perk with its setting, and wraps a movement routine, stepping it by hand
 * so that an effect can fire part-way through.
 */
#include "Game/Events/CharacterPerks.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "ScriptApi/Time.h"

namespace Game
{
std::optional<std::vector<IdValuePair>> CharacterPerks::BuildList(bool enabled, Player* player, const std::string& prototypeKey)
{
    if (!enabled)
        return std::nullopt;
    std::vector<IdValuePair> list;
    IPerkCatalog& perks = Deref(GameplaySeams::Perks());
    // Id 0 means no perk and leaves the list empty, which callers can tell from none.
    if (const int32_t id = perks.PickCharacterPerk(player, prototypeKey); id != 0)
        list.push_back({id, perks.GetFloatSetting(id)});
    return list;
}

OrvanEngine::Enumerator MovementEffectBehaviour::Run(Character* character, int32_t, AnyObject source)
{
    using namespace OrvanEngine;
    float elapsed = 0;
    bool triggered = false;
    Enumerator inner = Deref(GameplaySeams::Characters()).CreateMoveRoutine(Deref(character), 0);
    while (Deref(inner).MoveNext())
    {
        // Each resume counts as one fixed step, whatever the inner routine yields.
        elapsed += Time::get_fixedDeltaTime();
        // With steps of 0.02 s the twelfth (0.24) triggers; a movement that ends sooner never
        // does.
        if (elapsed >= kEffectMoment && !triggered)
        {
            Deref(ServiceRegistry::get_Events()).RaiseEffectTriggered(character, static_cast<SkillKind>(kEffectKind), source);
            Deref(ServiceRegistry::get_EffectService()).PlayEffect(character, nullptr, false, true, kEffectKind);
            triggered = true;
        }
        co_yield inner->get_Current();
    }
}
} // namespace Game
