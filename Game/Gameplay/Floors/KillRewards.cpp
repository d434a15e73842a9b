/*
 * Turns game events into the heroes' earnings on a floor and keeps the visit stamp and the daily
 * check. KillRewardHost subscribes the module while it is enabled; each handler then reads the
 * current floor and player from the game model and asks the published IKillRewardFacts for the
 * amounts. The module itself decides who is paid and in which order, so balance changes belong in
 * the facts and payment rules here. Handlers dereference the model, floor and player, which must
 * therefore exist by the time the events are raised.
 */
#include "Game/Gameplay/Floors/KillRewards.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorClearRewards.h"
#include "Game/Gameplay/Floors/FloorFight.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "ScriptApi/NativeClock.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
class BuiltInKillFacts final : public IKillRewardFacts
{
public:
    double GetKillCoins(Player&, int32_t, int32_t) override { return 0; }
    double GetKillExperience(int32_t) override { return 0; }
    double GetFloorFactor(Player&, Character&, int32_t) override { return 0; }
    void GrantKillContent(Player&, const OrvanEngine::Vector3&) override {}
    // The one reward this form really hands out: clears go to FloorClearRewards even when no other
    // facts are published.
    void GrantFloorClear(FloorState& floor, int32_t category) override { FloorClearRewards::Grant(floor, category, false); }
    int32_t GetDropBuffValue(Character&) override { return 0; }
    double GetDropAmount(int32_t) override { return 0; }
    void DropCoins(int32_t, double, const OrvanEngine::Vector3&) override {}
    double GetPayment(Player&, int32_t, int32_t) override { return 0; }
    int64_t Now() override
    {
        // The device clock until the server clock is published.
        return OrvanEngine::NativeClock::Shared().Now();
    }
    int64_t GetLastDailyCheck(Player&) override { return m_LastDaily; }
    void DailyReset(Player&) override { m_LastDaily = Now(); }
    void SetLastVisit(Player&, int64_t) override {}
    void CatchUp(Player&) override {}

private:
    // One stamp for whichever player is passed in. It starts at 0, so with a clock in Unix seconds
    // the first daily check finds more than a day gone and resets.
    int64_t m_LastDaily = 0;
};

IKillRewardFacts& KillFacts() { return Deref(IKillRewardFacts::Current().get()); }
FloorState& Floor() { return Deref(Deref(ServiceRegistry::get_Game()).get_CurrentFloor()); }
Player& KillRewardPlayer() { return Deref(Deref(ServiceRegistry::get_Game()).get_Player()); }
} // namespace

std::shared_ptr<IKillRewardFacts>& IKillRewardFacts::Current()
{
    static auto* facts = new std::shared_ptr<IKillRewardFacts>(std::make_shared<BuiltInKillFacts>());
    // Someone may reset the shared pointer through the returned reference; the next call then puts
    // the built-in facts back, so readers get a usable object.
    if (!*facts)
        *facts = std::make_shared<BuiltInKillFacts>();
    return *facts;
}

void KillRewardModule::Subscribe()
{
    if (m_Subscribed)
        return;
    // Without an events service this raises the error before the mark is set, so a later Subscribe
    // can still register the handlers.
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    events.add_GameReady(GameEvent000Handler::BindRaw<&KillRewardModule::OnGameReady>(this));
    events.add_CharacterDied(GameEvent013Handler::BindRaw<&KillRewardModule::OnKill>(this));
    events.add_AttackResolved(GameEvent020Handler::BindRaw<&KillRewardModule::OnDropTrigger>(this));
    events.add_MultiHitScored(GameEvent057Handler::BindRaw<&KillRewardModule::OnCoinPayment>(this));
    m_Subscribed = true;
}

void KillRewardModule::Unsubscribe()
{
    if (!m_Subscribed)
        return;
    // The mark is cleared even when the events service is already gone, which leaves nothing to
    // remove and lets the next Subscribe start afresh.
    m_Subscribed = false;
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    // The handlers are bound again from the same methods and the same object, so this list has to
    // mirror the one in Subscribe.
    events->remove_GameReady(GameEvent000Handler::BindRaw<&KillRewardModule::OnGameReady>(this));
    events->remove_CharacterDied(GameEvent013Handler::BindRaw<&KillRewardModule::OnKill>(this));
    events->remove_AttackResolved(GameEvent020Handler::BindRaw<&KillRewardModule::OnDropTrigger>(this));
    events->remove_MultiHitScored(GameEvent057Handler::BindRaw<&KillRewardModule::OnCoinPayment>(this));
}

void KillRewardModule::OnKill(Character* victim, Character* killer, bool, SkillKind)
{
    // A companion fights on the heroes' side (it carries the hero flag) but its kills pay nothing.
    if (!killer || Deref(victim).IsHero || !killer->IsHero || killer->IsCompanion)
        return;
    FloorState& floor = Floor();
    Battlefield& field = Deref(floor.battlefield.get());
    const OrvanEngine::Vector3 position = victim->FurtherVector;
    const bool paysClear = victim->EnemyVariant2 && !victim->EnemyVariant3;
    // The last enemy: no enemy on the field lives any more (the heroes do not count).
    const bool last = std::none_of(field.characters.begin(), field.characters.end(),
                                   [](const CharacterRef& c) { return c && c->IsEnemy && !c->IsDead; });
    if (victim->IsEnemy && last)
    {
        // The last enemy pays no coins, experience or kill content: its place is noted on the
        // field, the clear is granted if its variant pays one, and the method ends. The victim
        // must already be marked dead, or it would count as a living enemy itself.
        field.lastKillPosition = position;
        if (paysClear)
            KillFacts().GrantFloorClear(floor, victim->get_PrototypeNumber());
        return;
    }
    // On a finished field the ordinary payment is skipped, but the clear below can still be
    // granted.
    if (!field.finished)
    {
        Player& player = KillRewardPlayer();
        if (!FloorState::HasModifier(floor, kNoCoinsModifier))
            CurrencyOps::Add(&player, CurrencyKind::Coins, 1, kKillSource, CurrencyContext{},
                             KillFacts().GetKillCoins(player, victim->get_PrototypeNumber(), floor.floorNumber));
        const double base = KillFacts().GetKillExperience(floor.floorNumber);
        Character* hero = FloorFight::ActiveHero();
        // The factor is a share on top of the base: a base of 40 with a factor of 0.25 pays 40 +
        // 10 = 50. Without an active hero it is 0 and the base stands.
        const double factor = hero ? KillFacts().GetFloorFactor(player, *hero, victim->get_PrototypeNumber()) : 0.0;
        Log("Kill rewards: a kill on floor " + std::to_string(floor.floorNumber) + " pays " + ToText(base + base * factor) + " experience, its floor factor " +
            ToText(factor));
        CurrencyOps::Add(&player, CurrencyOps::kExperience, 1, std::string(), CurrencyContext{}, base + base * factor);
        KillFacts().GrantKillContent(player, position);
    }
    if (paysClear)
        KillFacts().GrantFloorClear(floor, victim->get_PrototypeNumber());
}

void KillRewardModule::OnDropTrigger(Character* character, OrvanEngine::Vector3 position, bool)
{
    if (!Deref(character).IsHero)
        return;
    const int32_t value = KillFacts().GetDropBuffValue(*character);
    if (value <= 0)
        return;
    // The amount is rounded to one decimal: 1.26 becomes 12.6, then 13, then 1.3.
    const double amount = std::round(KillFacts().GetDropAmount(Floor().floorNumber) * 10.0) / 10.0;
    // The buff value sets how many coins can fall: a value of 3 asks for RangeInt(1, 4). Values of
    // 0 or less have returned above, so the range is not empty.
    const int32_t count = GameRandom::RangeInt(1, value + 1);
    KillFacts().DropCoins(count, amount, position);
}

void KillRewardModule::OnCoinPayment(Player* player, int32_t key)
{
    Player& p = Deref(player);
    const double amount = KillFacts().GetPayment(p, key, Floor().floorNumber);
    Log("Kill rewards: " + std::to_string(key) + " at once pay " + ToText(std::round(amount * 100.0) / 100.0) + " coins");
    // The full amount is paid and passed on; the two-decimal rounding is for the log line alone.
    // The notice goes out after the coins are added, so its listeners see the payment already
    // made.
    CurrencyOps::Add(&p, CurrencyKind::Coins, 1, kPaymentSource, CurrencyContext{}, amount);
    Deref(ServiceRegistry::get_Events()).RaiseMultiHitBonusGranted(player, key, amount);
}

void KillRewardModule::DailyCheck()
{
    Player& player = KillRewardPlayer();
    IKillRewardFacts& facts = KillFacts();
    // The comparison is strict, so exactly 86400 seconds is not yet a new day. The catch-up below
    // runs on each check, whether or not the day was reset.
    if (facts.Now() - facts.GetLastDailyCheck(player) > kDaySeconds)
        facts.DailyReset(player);
    facts.CatchUp(player);
}

void KillRewardModule::StampVisit() { KillFacts().SetLastVisit(KillRewardPlayer(), KillFacts().Now()); }

void KillRewardHost::Start()
{
    // StampVisit dereferences the player, so both pointers are tested first.
    IGameModel* model = ServiceRegistry::get_Game();
    if (model && model->get_Player())
        m_Module.StampVisit();
}

void RegisterKillRewardClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<KillRewardHost>("Game", "KillRewardHost")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Start", &KillRewardHost::Start)
        .Method("OnEnable", &KillRewardHost::OnEnable)
        .Method("OnDisable", &KillRewardHost::OnDisable);
}
} // namespace Game
