/*
 * Answers the questions the game asks of the floor in play: whether it has content, what it pays
 * and whether the player may go on. For content and the reward factor a mode run decides when one
 * is attached; otherwise the published IFloorStateFacts are read, so they must be in place before
 * such a call. The floor shares ownership of its battlefield, which points back at it with a plain
 * link.
 */
#include "Game/Gameplay/Floors/FloorState.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"

namespace Game
{
std::shared_ptr<IFloorStateFacts>& IFloorStateFacts::Current()
{
    static auto* facts = new std::shared_ptr<IFloorStateFacts>();
    return *facts;
}

int32_t AreaSlot::Fill(int32_t, const OrvanEngine::Ref<OrvanEngine::Object>&, const std::unordered_map<int32_t, int32_t>&) { return 0; }

void AreaSlot::Clear()
{
    if (instance)
        OrvanEngine::Object::Destroy(instance->get_gameObject());
    instance = nullptr;
}

bool Battlefield::HasLivingNonHeroes() const
{
    for (const CharacterRef& c : characters)
        if (c && !c->IsDead && !c->IsHero)
            return true;
    return false;
}

FloorState::FloorState()
{
    // HasFlag raises an error for a missing key, so each flag gets an entry before anyone can ask.
    for (FloorFlag flag : EnumValues<FloorFlag>())
        flags.Set(flag, false);
}

FloorState::~FloorState()
{
    // A battlefield that already points at another floor keeps that link.
    if (battlefield && battlefield->floorState == this)
        battlefield->floorState = nullptr;
}

void FloorState::SetFlags(const std::vector<FloorFlag>& list)
{
    for (FloorFlag flag : list)
        SetFlag(flag);
}

void FloorState::ClearFlags()
{
    for (FloorFlag flag : EnumValues<FloorFlag>())
        flags.Set(flag, false);
}

bool FloorState::get_HasContent() const
{
    const IFloorDefinition& d = Deref(definition.get());
    if (modeRun)
        return d.HasEntries();
    return Deref(IFloorStateFacts::Current().get()).get_ContentSwitch() && d.get_HasContent();
}

bool FloorState::IsStandardFloor(const FloorState& floor) { return Deref(floor.definition.get()).get_FloorKind() == 0; }

Character* FloorState::GetActiveCharacter()
{
    IGameModel& model = Deref(ServiceRegistry::get_Game());
    return Deref(IFloorStateFacts::Current().get()).GetActiveCharacter(Deref(model.get_Player()));
}

double FloorState::GetRewardFactor() const
{
    if (modeRun)
        return modeRun->GetRewardFactor();
    return Deref(IFloorStateFacts::Current().get()).get_DefaultRewardFactor();
}

bool FloorState::CanAdvance() const
{
    if (Deref(Core::ServiceRegistry::get_AppBootstrap()).get_SkipServiceCalls())
        return false;
    const Battlefield& field = Deref(battlefield.get());
    if ((field.stateBits & 3) != 0 || phase != 4)
        return false;
    IFloorStateFacts& facts = Deref(IFloorStateFacts::Current().get());
    IGameModel& model = Deref(ServiceRegistry::get_Game());
    Player* player = model.get_Player();
    // A ready active character advances even on a closed floor, because this test comes before
    // closed and the name rule; the phase and the state bits above still hold it back.
    if (player)
        if (Character* active = facts.GetActiveCharacter(*player); active && facts.IsReady(*active))
            return true;
    if (closed)
        return false;
    if (get_HasName())
        return field.activeMark && remaining > 0 && field.CountActiveCharacters() == 0;
    // An unnamed floor needs a player here, while the named floor above is decided without one.
    return facts.CanAdvance(Deref(player), *this);
}
} // namespace Game
