/*
 * Changes single parts of the player record and then raises the matching event, so listeners find
 * the change already made. The functions ending in Now adapt these entries for stored operations:
 * they take the player as a shared pointer, which keeps it alive until the operation has run.
 */
#include "Game/Gameplay/Operations/PlayerRecordOps.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/PresentationTables.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/EffectSwitches.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game
{
namespace
{
IGameEvents& RecordEvents() { return Deref(ServiceRegistry::get_Events()); }
} // namespace

void HeroOps::Select(Player* player, const std::string& key)
{
    SelectionList& roster = Deref(player).upgradeCards;
    // The card selected so far lets go of the effect it holds.
    if (const UpgradeCard* selected = roster.get_Current(); selected && selected->companionLink)
        if (IEffectSwitches* switches = IEffectSwitches::Of(Deref(ServiceRegistry::get_EffectService())))
            switches->EndEffect(selected->companionLink, 0, 0, 1, 0);
    if (key.empty())
        roster.selectedIndex = -1;
    else
    {
        const int32_t index = roster.IndexOf(roster.Find(key));
        if (index < 0)
        {
            LogError("The roster holds no hero card " + key);
            return;
        }
        roster.selectedIndex = index;
    }
    RecordEvents().RaiseCompanionSelected(player, roster.get_Current());
}

void LoadoutOps::SetEntry(Player* player, int32_t abilityKind, int32_t slot, const RunestoneDefinition* entry)
{
    Player& p = Deref(player);
    std::vector<SocketEntryRef>& sockets = p.runestones.sockets;
    // Walks from the end, because erasing shifts later entries down: with index 1 of three erased,
    // the old index 2 moves to 1, and index 0 is checked next, so none is skipped.
    for (size_t i = sockets.size(); i-- > 0;)
    {
        const SocketEntry& socket = Deref(sockets[i].get());
        // Both must match, so an entry in the same slot that serves another ability kind stays.
        if (socket.slotKind == slot && static_cast<int32_t>(RunestoneCatalog::GetEntryValue(socket.id ? *socket.id : std::string())) == abilityKind)
            sockets.erase(sockets.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Stays null when entries are only dropped; the event is raised all the same.
    Runestone* owned = nullptr;
    if (entry)
    {
        sockets.push_back(std::make_shared<SocketEntry>(SocketEntry{entry->Name, slot}));
        owned = p.runestones.FindOwned(entry->Name);
    }
    RecordEvents().RaiseRunestoneSlotted(player, owned);
}

void PlayerOps::ClearFlag(Player* player, TimedEffectKind flag)
{
    Player& p = Deref(player);
    auto it = std::find(p.flags.begin(), p.flags.end(), EnumText(flag));
    // A flag that is not set ends here, so the event is raised only when one was removed.
    if (it == p.flags.end())
        return;
    p.flags.erase(it);
    RecordEvents().RaiseTimedEffectEnded(player, flag);
}

void SelectHeroNow(std::shared_ptr<Player> player, std::string key) { HeroOps::Select(player.get(), key); }
void ClearPlayerFlagNow(std::shared_ptr<Player> player, int32_t flag) { PlayerOps::ClearFlag(player.get(), static_cast<TimedEffectKind>(flag)); }
void SetLoadoutEntryNow(std::shared_ptr<Player> player, int32_t abilityKind, int32_t slot, const RunestoneDefinition* entry)
{
    // The entry is stored as a plain pointer, so the definition must outlive the operation.
    LoadoutOps::SetEntry(player.get(), abilityKind, slot, entry);
}
} // namespace Game
