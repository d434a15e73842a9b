/*
 * Console commands for trying out fights: one writes the fight's events to the log, the others
 * select a companion, put on a carried item or alter the time scale. RegisterAll ties each command
 * word to a factory that builds the command from the typed words. The equip and time scale
 * constructors check those words, so a wrong one is refused before anything runs. Run then returns
 * a coroutine that does the work. The watch differs in that its handlers outlive its coroutine:
 * they stay on the event hub, and a shared mark tells whether they are still there.
 */
#include "Game/Gameplay/Ai/FightCommands.h"

#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterAnimationDriver.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Abilities/TimeScaleController.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/PlayerRecordOps.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "ScriptApi/AudioSettings.h"

namespace Game
{
namespace
{
void LogFightLine(const std::string& text) { Log(std::string(WatchFightCommand::kLogPrefix) + text); }
// Events may come without an attacker, killer or user, so a null character gets a name instead of
// being dereferenced.
std::string FightName(const Character* c) { return c ? c->Name : "nobody"; }
// What the player holds: a save carries these from one run to the next.
void LogStanding()
{
    // Without a game or a player nothing is written, so the watch can also start before a run
    // exists.
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    if (!player)
        return;
    LogFightLine("the player holds " + ToText(player->GetCurrency(CurrencyKind::Coins)) + " coins and " +
                 ToText(player->GetCurrency(CurrencyOps::kExperience)) + " experience at floor index " + std::to_string(player->GetFloorIndex(false)));
}
} // namespace

namespace
{
// A handler of the watch holds the mark, so it goes with the hub the watch listens to.
std::weak_ptr<const bool>& WatchMark()
{
    // The static reference is weak, so it does not keep the mark alive itself: once the last
    // holder is gone the mark expires and the watch counts as off.
    static std::weak_ptr<const bool> mark;
    return mark;
}
} // namespace

// The mark's lifetime is the signal here, not the bool inside it.
bool WatchFightCommand::IsWatching() { return !WatchMark().expired(); }

// Hands out the living mark or makes a new one, so holders at the same time share one mark. The
// caller must keep the result: if it is dropped as the sole holder, the watch reads as off at
// once.
std::shared_ptr<const bool> WatchFightCommand::Hold()
{
    std::shared_ptr<const bool> mark = WatchMark().lock();
    if (!mark)
    {
        mark = std::make_shared<const bool>(true);
        WatchMark() = mark;
    }
    return mark;
}

OrvanEngine::Enumerator WatchFightCommand::Run()
{
    return []() -> OrvanEngine::Enumerator {
        // The handlers stay with the hub: they go when the set-up that made it goes.
        IGameEvents& events = Deref(ServiceRegistry::get_Events());
        // Taken after the hub is found, so a missing hub raises before any mark exists. This local
        // copy goes when the coroutine ends, and the copy captured by the damage handler below
        // carries the mark on.
        const std::shared_ptr<const bool> mark = Hold();
        events.add_DamageDealt(GameEvent016Handler::Lambda(
            [mark](Character* attacker, Character* target, OrvanEngine::Vector3, double amount, bool critical, bool lastStand, bool mitigated, HitKind, SkillKind kind,
               HitSource) {
                (void)mark;
                // Optional parts are added only when they apply, so a plain hit ends after the
                // amount and an ability's number appears only for a kind other than None.
                LogFightLine("event 16, " + FightName(attacker) + " hits " + FightName(target) + " for " + ToText(amount) + (critical ? ", critical" : "") +
                             (lastStand ? ", last stand" : "") + (mitigated ? ", mitigated" : "") +
                             (kind != SkillKind::None ? ", ability " + std::to_string(static_cast<int32_t>(kind)) : ""));
            }));
        // A hero's attacks with the audio clock's sample, so a mix can be matched to them.
        events.add_AttackStarted(GameEvent017Handler::Lambda([](Character* attacker, Character* target) {
            // Attacks without an attacker or by anyone but a hero are left out.
            if (!attacker || !attacker->IsHero)
                return;
            // Seconds times the sample rate, rounded to the nearest whole sample by adding a half
            // before the floor: 1.50001 seconds at 48000 gives 72000.48, then 72000.98, then
            // 72000.
            const double sample = std::floor(OrvanEngine::AudioSettings::get_dspTime() * OrvanEngine::AudioSettings::get_outputSampleRate() + 0.5);
            // A 64-bit number is needed because at 48000 samples a second a 32-bit one would
            // overflow after about twelve hours.
            LogFightLine("event 17, " + FightName(attacker) + " attacks " + FightName(target) + " at audio sample " + std::to_string(static_cast<long long>(sample)));
        }));
        // With the defeat's counts: the floor's ordinary defeats and the killer's owner's kills.
        events.add_CharacterDied(GameEvent013Handler::Lambda([](Character* victim, Character* killer, bool, SkillKind) {
            IGameModel* model = ServiceRegistry::get_Game();
            // Floor, killer and owner may each be missing; the counts then read 0, so a 0 can also
            // mean that there was nobody to ask.
            const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
            const Player* owner = killer ? killer->Owner : nullptr;
            LogFightLine("event 13, " + FightName(victim) + " defeated by " + FightName(killer) + ", floor defeats " +
                         std::to_string(floor ? floor->defeatCount : 0) + ", owner's kills " + std::to_string(owner ? owner->GetKillCount(false) : 0));
        }));
        // The active hero's figures once its floor is entered: what its bonuses (a run's cards among them) make of it.
        events.add_FloorEntered(GameEvent001Handler::Lambda([](FloorState*) {
            // The hero is looked up through the game when the event comes rather than captured
            // when the watch starts, so the line tells of the hero active at that moment.
            IGameModel* model = ServiceRegistry::get_Game();
            Player* player = model ? model->get_Player() : nullptr;
            Character* hero = player ? player->get_ActiveCharacter() : nullptr;
            if (!hero)
                return;
            LogFightLine("event 1, " + hero->Name + " has attack " + ToText(hero->ComputeStat(false)) + ", max health " + ToText(hero->GetMaxHealth(false)) +
                         ", crit chance " + ToText(hero->GetCritChance(false)) + ", move speed " + ToText(hero->GetScaledFloatStat(false)));
        }));
        events.add_BattlefieldCleared(GameEvent036Handler::Lambda([](Character* killer) {
            LogFightLine("event 36, the last enemy fell to " + FightName(killer));
        }));
        events.add_CurrencyChanged(GameEvent037Handler::Lambda([](Player*, CurrencyKind kind, double requested, bool, const std::string&, CurrencyContext, double applied) {
            // Both amounts are shown because what was applied can differ from what was asked.
            LogFightLine("event 37, " + EnumText(kind) + " " + ToText(requested) + " asked, " + ToText(applied) + " applied");
        }));
        events.add_FloorFinished(GameEvent006Handler::Lambda([](Battlefield* field) {
            LogFightLine("event 6, the floor is finished with outcome " + std::to_string(field ? field->outcome : 0));
            // Written again at the end of a floor, so it can be compared with the standing logged
            // when the watch began.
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
        // Three kills or more in one attack, use or flight of the player's side.
        events.add_MultiHitScored(GameEvent057Handler::Lambda([](Player*, int32_t kills) { LogFightLine("event 57, " + std::to_string(kills) + " kills at once"); }));
        events.add_TimeScaleChanged(GameEvent071Handler::Lambda([](float scale) { LogFightLine("event 71, the time scale is " + ToText(scale)); }));
        events.add_ToggleBChanged(GameEvent072Handler::Lambda([](bool on) { LogFightLine(std::string("event 72, pause ") + (on ? "on" : "off")); }));
        events.add_ToggleCChanged(GameEvent073Handler::Lambda([](bool on) { LogFightLine(std::string("event 73, slow motion ") + (on ? "on" : "off")); }));
        LogFightLine("watching the fight");
        LogStanding();
        co_return;
    }();
}

OrvanEngine::Enumerator SelectCompanionCommand::Run()
{
    // The key is passed as a parameter, not captured: parameters are copied into the coroutine's
    // frame, while captures would die with the temporary lambda before the coroutine is done. The
    // equip and time scale commands do the same.
    return [](std::string key) -> OrvanEngine::Enumerator {
        HeroOps::Select(Deref(ServiceRegistry::get_Game()).get_Player(), key);
        co_return;
    }(m_Key);
}

EquipItemCommand::EquipItemCommand(const std::vector<std::string>& words)
{
    // Exactly one word that is not empty is accepted. The check must throw, since words[0] is read
    // right after it.
    if (words.size() != 1 || words[0].empty())
        ThrowArgument(kUsage);
    m_ItemId = words[0];
}

OrvanEngine::Enumerator EquipItemCommand::Run()
{
    return [](std::string id) -> OrvanEngine::Enumerator {
        Character* hero = Deref(Deref(ServiceRegistry::get_Game()).get_Player()).get_ActiveCharacter();
        if (!hero)
        {
            LogWarning("Equip: no active hero");
            co_return;
        }
        ItemStackRef carried;
        // The search does not stop at a match, so of several stacks with the same id the last in
        // the list is put on. Empty entries are skipped.
        for (const ItemStackRef& stack : hero->get_SecondaryList())
            if (stack && stack->ItemId == id)
                carried = stack;
        if (!carried)
        {
            LogWarning("Equip: " + hero->Name + " carries no " + id);
            co_return;
        }
        // Logged ahead of the call, so this line precedes whatever equipping itself writes.
        Log("Equip: " + hero->Name + " puts on " + id);
        CharacterOps::Equip(hero, carried);
    }(m_ItemId);
}

TimeScaleCommand::TimeScaleCommand(const std::vector<std::string>& words)
{
    // Refusing relies on the throw to leave the constructor; the code after each call takes the
    // words as valid.
    const auto refuse = [] { ThrowArgument(kUsage); };
    if (words.size() != 2)
        refuse();
    m_Request = words[0];
    const std::string& value = words[1];
    // The word off suits all four requests; otherwise custom takes a number and the rest take on.
    m_Off = value == "off";
    if (m_Request == "custom")
    {
        double scale = 0.0;
        // The range test is written as a negated whole so that a value that is not a number is
        // refused too, as it fails both comparisons. Zero and kMaxScale themselves are accepted.
        if (!m_Off && !(TryParseDouble(value, scale) && scale >= 0.0 && scale <= TimeScaleController::kMaxScale))
            refuse();
        // With off the 1 is only a filler: Run then clears the custom scale and does not read this
        // value.
        m_Scale = m_Off ? 1.0f : static_cast<float>(scale);
    }
    else if (m_Request == "pause" || m_Request == "slow" || m_Request == "halt")
    {
        if (!m_Off && value != "on")
            refuse();
    }
    else
        refuse();
}

OrvanEngine::Enumerator TimeScaleCommand::Run()
{
    return [](std::string request, bool off, float scale) -> OrvanEngine::Enumerator {
        // The controller is looked up when the command runs, not when it is built, so a missing
        // one raises here, before the log line.
        TimeScaleController& controller = Deref(TimeScaleController::Current());
        // Gives for example "pause off", "slow on" or "custom" followed by its number; off is
        // tested first, so a custom request that is off shows no number.
        Log("Time scale: " + request + (off ? " off" : request == "custom" ? " " + ToText(scale) : " on"));
        // The flags are set to the opposite of off. The last two branches are reached by custom
        // alone, as the constructor lets no other request through.
        if (request == "pause")
            controller.set_Paused(!off);
        else if (request == "slow")
            controller.set_SlowMotion(!off);
        else if (request == "halt")
            controller.set_Halted(!off);
        else if (off)
            controller.ClearCustomScale();
        else
            controller.SetCustomScale(scale);
        co_return;
    }(m_Request, m_Off, m_Scale);
}

void FightCommands::RegisterAll()
{
    // The factory runs for each typed command, so every use gets a fresh object with its own
    // words.
    ConsoleCommands::Register(ConsoleCommandAttribute("companion"), "SelectCompanionCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<SelectCompanionCommand>(words); });
    ConsoleCommands::Register(ConsoleCommandAttribute("equip"), "EquipItemCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<EquipItemCommand>(words); });
    ConsoleCommands::Register(ConsoleCommandAttribute("timescale"), "TimeScaleCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<TimeScaleCommand>(words); });
    ConsoleCommands::Register(ConsoleCommandAttribute("fight"), "WatchFightCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<WatchFightCommand>(words); });
    // The animation driver's commands are registered along with these, so one call covers both.
    CharacterAnimationDriver::RegisterCommands();
}
} // namespace Game
