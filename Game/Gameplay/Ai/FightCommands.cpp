#include "Game/Gameplay/Ai/FightCommands.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"

namespace Game
{
namespace
{
void LogFightLine(const std::string& text) { Log(std::string(WatchFightCommand::kLogPrefix) + text); }
std::string FightName(const Character* c) { return c ? c->Name : "nobody"; }
// What the player holds: a save carries these from one run to the next.
void LogStanding()
{
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    if (!player)
        return;
    LogFightLine("the player holds " + ToText(player->GetCurrency(CurrencyKind::Coins)) + " coins and " +
                 ToText(player->GetCurrency(CurrencyOps::kExperience)) + " experience at floor index " + std::to_string(player->GetFloorIndex(false)));
}
} // namespace

OrvanEngine::Enumerator WatchFightCommand::Run()
{
    return []() -> OrvanEngine::Enumerator {
        // The handlers stay with the hub: they go when the set-up that made it goes.
        IGameEvents& events = Deref(ServiceRegistry::get_Events());
        events.add_DamageDealt(GameEvent016Handler::Lambda(
            [](Character* attacker, Character* target, OrvanEngine::Vector3, double amount, bool critical, bool lastStand, bool mitigated, HitKind, SkillKind kind,
               HitSource) {
                LogFightLine("event 16, " + FightName(attacker) + " hits " + FightName(target) + " for " + ToText(amount) + (critical ? ", critical" : "") +
                             (lastStand ? ", last stand" : "") + (mitigated ? ", mitigated" : "") +
                             (kind != SkillKind::None ? ", ability " + std::to_string(static_cast<int32_t>(kind)) : ""));
            }));
        // With the defeat's counts: the floor's ordinary defeats and the killer's owner's kills.
        events.add_CharacterDied(GameEvent013Handler::Lambda([](Character* victim, Character* killer, bool, SkillKind) {
            IGameModel* model = ServiceRegistry::get_Game();
            const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
            const Player* owner = killer ? killer->Owner : nullptr;
            LogFightLine("event 13, " + FightName(victim) + " defeated by " + FightName(killer) + ", floor defeats " +
                         std::to_string(floor ? floor->defeatCount : 0) + ", owner's kills " + std::to_string(owner ? owner->GetKillCount(false) : 0));
        }));
        events.add_BattlefieldCleared(GameEvent036Handler::Lambda([](Character* killer) {
            LogFightLine("event 36, the last enemy fell to " + FightName(killer));
        }));
        events.add_CurrencyChanged(GameEvent037Handler::Lambda([](Player*, CurrencyKind kind, double requested, bool, const std::string&, CurrencyContext, double applied) {
            LogFightLine("event 37, " + EnumText(kind) + " " + ToText(requested) + " asked, " + ToText(applied) + " applied");
        }));
        events.add_FloorFinished(GameEvent006Handler::Lambda([](Battlefield* field) {
            LogFightLine("event 6, the floor is finished with outcome " + std::to_string(field ? field->outcome : 0));
            LogStanding();
        }));
        // Abilities begun, the special fighters' included.
        events.add_StatusEffectStarted(GameEvent027Handler::Lambda([](Character* user, SkillKind kind, float, AnyObject) {
            LogFightLine("event 27, " + FightName(user) + " uses " + EnumText(kind));
        }));
        // Raised by the abilities that act at once (the shot, the spin's ticks, the strikes).
        events.add_EffectTriggered(GameEvent029Handler::Lambda([](Character* user, SkillKind kind, AnyObject) {
            LogFightLine("event 29, " + FightName(user) + " triggers " + EnumText(kind));
        }));
        LogFightLine("watching the fight");
        LogStanding();
        co_return;
    }();
}

void FightCommands::RegisterAll()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("fight"), "WatchFightCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<WatchFightCommand>(words); });
}
} // namespace Game
