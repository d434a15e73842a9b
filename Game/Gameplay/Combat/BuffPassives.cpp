// Passive modifiers as buffs, refreshed to one second every frame of play while
// their condition holds, and the active hero's kill streak.
#include <array>
#include <utility>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/GameplayServices.h"

namespace Game
{
namespace
{
// Every call lifts the remaining time back to this value before the frame's countdown, so a
// passive outlasts any frame shorter than a second and ends within a second of game time once its
// condition fails.
constexpr float kPassiveSeconds = 1.0f;

// The entries of a collect, copied into a reused list: applying a buff may
// reach code that collects again.
const std::vector<ModifierRecord>& PassiveEntries(Character& c, int32_t id)
{
    // One list serves every call, so the returned reference holds its entries only until the next
    // call, for whichever character or id. A caller that needs them longer takes its own copy.
    static auto* copy = new std::vector<ModifierRecord>();
    const std::vector<ModifierRecord>& shared = CharacterEffects::Collect(c, id);
    copy->assign(shared.begin(), shared.end());
    return *copy;
}

Character* SelectedCompanion(Player& player)
{
    const std::shared_ptr<IOwnerFacts>& owners = CharacterSeams::Owners();
    return owners ? owners->GetSelectionCharacter(player) : nullptr;
}

// Without the floor facts the answer is no, the same as for a floor that lacks the modifier.
bool FloorHasModifier(FloorState& floor, int32_t kind)
{
    const std::shared_ptr<IFloorFacts>& facts = CharacterSeams::Floors();
    return facts && facts->HasModifier(floor, kind);
}
} // namespace

// Runs at the start of each Step, before the countdown. Each block only applies or refreshes; none
// removes a buff when its condition fails, since the countdown does that. The model's player,
// floor, battlefield and active hero must all exist, as Deref is applied to each before any effect
// is looked at.
void BuffService::ApplyPassiveEffects()
{
    IGameModel& model = Deref(ServiceRegistry::get_Game());
    Player& player = Deref(model.get_Player());
    FloorState& floor = Deref(model.get_CurrentFloor());
    Battlefield& field = Deref(floor.battlefield.get());
    Character& hero = Deref(player.get_ActiveCharacter());
    const BuffBalance& balance = BuffBalance::Current();
    // The entry is the buff's key, so calling this every frame refreshes one buff per target and
    // entry instead of stacking new ones. The caster is null, so ExpireBuffsFrom does not find
    // these buffs through the hero.
    auto apply = [&](Character& target, int32_t id, const ModifierRecord& entry) {
        ApplyOrRefreshEffect(&target, id, BuffSource::Of(entry), nullptr, kPassiveSeconds, entry.Entry.value);
    };

    // Aura on the opponents around the hero.
    if (const std::vector<ModifierRecord>& aura = PassiveEntries(hero, 38); !aura.empty())
    {
        // A local copy, because the entries are walked once per opponent and applying one may
        // refill the list behind PassiveEntries.
        const std::vector<ModifierRecord> entries = aura;
        const OrvanEngine::Vector3 p = hero.GetPosition();
        for (Character* opponent : BattlefieldQueries::FindHostilesInRange(field, hero, p.x, p.z, balance.AuraRadius))
            for (const ModifierRecord& e : entries)
                apply(*opponent, 38, e);
    }
    // A bonus per opponent around the hero.
    if (const std::vector<ModifierRecord>& crowd = PassiveEntries(hero, 37); !crowd.empty())
    {
        const std::vector<ModifierRecord> entries = crowd;
        const OrvanEngine::Vector3 p = hero.GetPosition();
        // The count is taken anew each frame and scales the value: an entry of 0.05 with three
        // opponents in range gives 0.15, and 0.10 once one of them leaves. With none in range
        // nothing is refreshed and the last value runs out.
        const size_t opponents = BattlefieldQueries::FindHostilesInRange(field, hero, p.x, p.z, balance.CrowdRadius).size();
        if (opponents > 0)
            for (const ModifierRecord& e : entries)
                ApplyOrRefreshEffect(&hero, 37, BuffSource::Of(e), nullptr, kPassiveSeconds, e.Entry.value * static_cast<float>(opponents));
    }
    // Low health.
    for (int32_t id : {39, 138, 40, 41})
    {
        // Read again for every id, so an effect applied for one id counts when the next is
        // checked. The threshold itself still qualifies.
        const float f = hero.get_HealthFraction();
        const ModifierDefinition& definition = ModifierDefinitions::Require(id);
        if (f <= definition.HealthThreshold)
            for (const ModifierRecord& e : PassiveEntries(hero, id))
                apply(hero, id, e);
    }
    // Full health.
    if (hero.get_HealthFraction() == 1.0f)
        for (const ModifierRecord& e : PassiveEntries(hero, 132))
            apply(hero, 132, e);
    // What the hero gives its companions and summons.
    for (auto [id, summoned] : std::array<std::pair<int32_t, bool>, 4>{{{135, false}, {157, false}, {158, false}, {168, true}}})
    {
        const std::vector<ModifierRecord> entries = PassiveEntries(hero, id);
        for (const ModifierRecord& e : entries)
            for (size_t i = 0; i < field.characters.size(); ++i)
            {
                // The list is read by index and its size checked on every pass, because applying
                // an effect may change it. The flag paired with the id picks the receivers: 168
                // goes to summoned characters, the other three ids to companions.
                Character* c = field.characters[i].get();
                if (c && (summoned ? c->IsSummoned : c->IsCompanion) && !c->IsDead)
                    apply(*c, id, e);
            }
    }
    // What enemies near the hero put on it and on themselves.
    for (size_t i = 0; i < field.characters.size(); ++i)
    {
        const Character* candidate = field.characters[i].get();
        if (!candidate || candidate->IsDead || !candidate->IsEnemy)
            continue;
        const float d = FlatDistance(candidate->GetPosition(), hero.GetPosition());
        // Distance is measured between centres, so both radii are added: with a reach of 1.0 and
        // radii of 0.5 and 0.7, an enemy counts up to and including 2.2.
        const float reach = balance.ProximityReach + hero.get_Radius() + candidate->get_Radius();
        if (d > reach)
            continue;
        // Held while its effects apply: their handlers may change the field's list.
        const CharacterRef enemy = field.characters[i];
        // The enemy is passed as caster here, unlike in the blocks above, so that its death ends
        // these buffs on the hero through ExpireBuffsFrom.
        for (int32_t id : {147, 148})
            for (const ModifierRecord& e : PassiveEntries(*enemy, id))
                ApplyOrRefreshEffect(&hero, id, BuffSource::Of(e), enemy.get(), kPassiveSeconds, e.Entry.value);
        for (const ModifierRecord& e : PassiveEntries(*enemy, 149))
            ApplyOrRefreshEffect(enemy.get(), 149, BuffSource::Of(e), enemy.get(), kPassiveSeconds, e.Entry.value);
    }
    // The selected companion's own effects, on it and on the hero.
    if (Character* selected = SelectedCompanion(player); selected && !selected->IsDead)
        for (const ModifierRecord& e : PassiveEntries(*selected, 37))
        {
            // The same entry gives two separate buffs, because the lookup by key is made per
            // target. The value is used as it stands, not multiplied by a count of opponents as
            // for the hero's own entries of 37.
            apply(*selected, 37, e);
            apply(hero, 37, e);
        }
}

// Adds one stack to the hero, called for a kill by the active hero and by KillStreakTopUp. Each
// stack is a buff with its own countdown, so stacks run out one at a time. With the default
// balance seven stacks of 0.13 add 0.91 to move speed.
void BuffService::AddKillStreakStack(Character* hero)
{
    const BuffBalance& balance = BuffBalance::Current();
    if (!balance.KillStreakEnabled)
        return;
    FloorState& floor = Deref(Deref(ServiceRegistry::get_Game()).get_CurrentFloor());
    if (FloorState::IsStandardFloor(floor))
        return;
    // Tested before anything is applied, so at the cap a further kill neither refreshes effect 172
    // nor gives the companion a stack.
    if (CountByTag(hero, kKillStreakTag) >= balance.KillStreakMaxStacks)
        return;
    Character& h = Deref(hero);
    for (const ModifierRecord& e : PassiveEntries(h, 172))
        ApplyOrRefreshEffect(hero, 172, BuffSource::Of(e), nullptr, ModifierDefinitions::Require(172).Duration, e.Entry.value);
    // Builds a new buff for each receiver, since a Buff holds a single target and countdown and
    // cannot be shared between two characters. The companion's goes without the tag, so CountByTag
    // does not count it as a streak stack.
    auto stack = [&](bool tagged) {
        auto b = std::make_shared<Buff>();
        if (tagged)
            b->Tag = kKillStreakTag;
        b->Stat = static_cast<int32_t>(StatKind::MoveSpeed);
        b->Duration = balance.KillStreakDuration;
        b->Value = balance.KillStreakValue;
        return b;
    };
    AddBuff(hero, stack(true));
    if (h.get_IsActiveHero() && h.Owner)
        if (Character* companion = SelectedCompanion(*h.Owner))
            AddBuff(companion, stack(false));
}

// Fills the streak up to its cap when the state service reports blocked, the floor has modifier
// 10, or the hero's total bonus 170 is above zero. One of the three is enough; a missing state
// service counts as not blocked.
void BuffService::KillStreakTopUp()
{
    IGameModel& model = Deref(ServiceRegistry::get_Game());
    Player& player = Deref(model.get_Player());
    FloorState* floor = model.get_CurrentFloor();
    const OrvanEngine::Ref<StateService> state = ServiceRegistry::get_StateService();
    const bool blocked = state && state->IsBlocked();
    if (!blocked && !(floor && FloorHasModifier(*floor, 10)))
        if (Deref(player.get_ActiveCharacter()).GetTotalBonus(170) <= 0)
            return;
    Character* hero = player.get_ActiveCharacter();
    const int32_t max = BuffBalance::Current().KillStreakMaxStacks;
    // AddKillStreakStack checks the cap itself. With two stacks and a cap of seven this makes six
    // calls: five add a stack and the last returns at the cap.
    for (int32_t i = CountByTag(hero, kKillStreakTag); i <= max; ++i)
        AddKillStreakStack(hero);
}

// Runs on the multi-hit event. A repeat while the buff is still on resets it to the full duration
// from the definition instead of adding a second one.
void BuffService::ApplyTriggeredHeroEffects(Player* player, int32_t)
{
    Character* hero = Deref(player).get_ActiveCharacter();
    for (const ModifierRecord& e : PassiveEntries(Deref(hero), 69))
        ApplyOrRefreshEffect(hero, 69, BuffSource::Of(e), nullptr, ModifierDefinitions::Require(69).Duration, e.Entry.value);
}
} // namespace Game
