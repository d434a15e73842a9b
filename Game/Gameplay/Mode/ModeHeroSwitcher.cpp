/*
 * Swaps the active hero by turning slots of the player's list from live characters into stored
 * copies and back. A switch stores the active hero as a copy, takes the live one off the scene,
 * moves the active index and spawns a live character from the record in the new slot. Entering and
 * leaving the mode are built from these steps.
 */
#include "Game/Gameplay/Mode/ModeHeroSwitcher.h"
#include "Game/Gameplay/Operations/FloorOps.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
bool Holds(const std::vector<CharacterRef>& list, const Character& c)
{
    return std::any_of(list.begin(), list.end(), [&c](const CharacterRef& r) { return r.get() == &c; });
}
} // namespace

bool ModeHeroSwitcher::IsInScene(const Character& character)
{
    GameModel* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    if (!model)
        return false;
    if (Holds(model->characters, character))
        return true;
    return model->currentFloor && model->currentFloor->battlefield && Holds(model->currentFloor->battlefield->characters, character);
}

void ModeHeroSwitcher::EnterModeHero()
{
    ReloadPresetHero();
    Player& player = Deref(m_Player);
    // Looked up after the reload, since removing an old preset copy can shift the list.
    const int32_t index = player.IndexOfCharacter(kPresetHeroId);
    // An interrupted run left the preset hero active: its fresh copy takes its place.
    if (player.activeCharacterIndex == index)
        RebuildActive();
    else
        SwitchTo(index);
    Log(std::string(kLogPrefix) + "the preset hero " + kPresetHeroId + " is active (" + Deref(Deref(m_Player).get_ActiveCharacter()).Name + ")");
}

void ModeHeroSwitcher::RestoreHero()
{
    // The switch comes first so that the removal finds the preset hero inactive: with the player's
    // own hero at 0 and the preset at 1, it then only erases slot 1.
    SwitchTo(Deref(m_Player).IndexOfCharacter(kStandardHeroId));
    Log(std::string(kLogPrefix) + "the player's own hero " + kStandardHeroId + " is active again (" + Deref(Deref(m_Player).get_ActiveCharacter()).Name +
        ")");
    RemovePresetHero();
}

void ModeHeroSwitcher::ReloadPresetHero()
{
    RemovePresetHero();
    Deref(m_Player).characters.push_back(ReadPresetHero());
}

// With the preset at 1 and the active hero at 2, the erase moves that hero to 1, so the index
// drops to 1 as well. With the preset active in the last slot, the index stays and is one past the
// end; in ReloadPresetHero the appended copy then fills that place.
void ModeHeroSwitcher::RemovePresetHero()
{
    Player& player = Deref(m_Player);
    const int32_t index = player.IndexOfCharacter(kPresetHeroId);
    if (index < 0)
        return;
    At(player.characters, index);
    // The active one leaves the scene first, and an active hero after it keeps its place.
    if (index == player.activeCharacterIndex)
        StoreActive();
    else if (index < player.activeCharacterIndex)
        --player.activeCharacterIndex;
    player.characters.erase(player.characters.begin() + index);
}

CharacterRef ModeHeroSwitcher::ReadPresetHero()
{
    OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::Load<OrvanEngine::TextAsset>(kPresetHeroPath, false);
    const std::string text = Deref(Deref(asset).get_text().Get()).ToUTF8();
    auto hero = std::make_shared<Character>();
    JsonPopulate(text, *hero);
    return hero;
}

void ModeHeroSwitcher::SwitchTo(int32_t index)
{
    Player& player = Deref(m_Player);
    if (player.activeCharacterIndex == index)
        return;
    // Must come before the index changes, because StoreActive works on the slot the index names.
    StoreActive();
    player.activeCharacterIndex = index;
    RebuildActive();
}

void ModeHeroSwitcher::StoreActive()
{
    Player& player = Deref(m_Player);
    Character& live = Deref(player.get_ActiveCharacter());
    if (!IsInScene(live))
        return;
    auto copy = std::make_shared<Character>();
    copy->CopyFrom(live);
    At(player.characters, player.activeCharacterIndex) = copy;
    // The reference is still valid although the slot now holds the copy: IsInScene found the
    // character in a scene list, which holds it too.
    FloorOps::RemoveCharacter(&live);
}

void ModeHeroSwitcher::RebuildActive()
{
    Player& player = Deref(m_Player);
    // A reference of its own keeps the record alive once the slot is overwritten; the event below
    // passes on this record, not the new hero.
    CharacterRef stored = At(player.characters, player.activeCharacterIndex);
    if (IsInScene(Deref(stored.get())))
        return;
    CharacterRef hero = Spawn(CharacterSpawner::CreateSpawningDataFor(*stored));
    At(player.characters, player.activeCharacterIndex) = hero;
    Deref(m_Events).RaiseActiveCharacterSwitched(stored.get());
}
} // namespace Game
