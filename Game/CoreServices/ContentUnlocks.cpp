/*
 * Grants fixed sets of content ids to a player by adding them to the owned list that the
 * registered IContentOwner hands out. An owner must be set through Owner() before a grant runs.
 * Ids already owned are skipped, so a grant can be repeated without duplicates.
 */
#include "Game/CoreServices/ContentUnlocks.h"

#include <algorithm>

#include "Game/Base/Errors.h"

namespace Game
{
namespace
{
// Keeps the list's existing order and appends new ids at the end. Each call scans the whole list,
// which suits short lists like these.
void AddOwnedOnce(std::vector<std::string>& owned, const std::string& id)
{
    if (std::find(owned.begin(), owned.end(), id) == owned.end())
        owned.push_back(id);
}
} // namespace

const std::vector<std::vector<std::string>>& ContentUnlocks::BaseLists()
{
    static const std::vector<std::vector<std::string>> s_Lists{
        {"hero.knight", "hero.archer", "hero.mage", "hero.rogue", "hero.monk", "hero.bard", "hero.ranger", "hero.warden", "hero.smith", "hero.seer"},
        {"pet.wolf", "pet.owl", "pet.cat", "pet.boar", "pet.hawk", "pet.toad", "pet.crow"},
        {"banner.first"},
        {"crown.bronze", "crown.silver"},
        {"emblem.1", "emblem.2", "emblem.3", "emblem.4", "emblem.5", "emblem.6", "emblem.7", "emblem.8"},
    };
    return s_Lists;
}

const std::vector<std::string>& ContentUnlocks::CompletionList()
{
    static const std::vector<std::string> s_List{"tutorial.done", "intro.done"};
    return s_List;
}

const std::vector<std::string>& ContentUnlocks::ExtraIds()
{
    static const std::vector<std::string> s_List{"extra.1", "extra.2", "extra.3", "extra.4", "extra.5"};
    return s_List;
}

// Returns the slot itself, so callers register an owner by assigning to the result. It starts
// empty.
std::shared_ptr<IContentOwner>& ContentUnlocks::Owner()
{
    static std::shared_ptr<IContentOwner> s_Owner;
    return s_Owner;
}

// A player who owns nothing gets 30 ids: 28 from the base lists and 2 from the completion list.
void ContentUnlocks::GrantBaseLists(Player& player)
{
    std::vector<std::string>& owned = Deref(Owner().get()).OwnedContent(player);
    for (const std::vector<std::string>& list : BaseLists())
        for (const std::string& id : list)
            AddOwnedOnce(owned, id);
    for (const std::string& id : CompletionList())
        AddOwnedOnce(owned, id);
}

void ContentUnlocks::GrantExtras(Player& player)
{
    IContentOwner& owner = Deref(Owner().get());
    AddOwnedOnce(owner.OwnedContent(player), "runes.intro");
    // Unlike the ids, the unlock goes through the gameplay operation, so it is guarded here to run
    // only when the player lacks it.
    if (!owner.HasUnlockId(player, kGrantedUnlock))
        owner.GrantUnlock(player, kGrantedUnlock, 1);
    // The unlock may change the record: take the list again.
    std::vector<std::string>& owned = owner.OwnedContent(player);
    AddOwnedOnce(owned, "runes.first");
    for (const std::string& id : ExtraIds())
        AddOwnedOnce(owned, id);
    for (const char* id : {"forge.open", "shop.open", "event.open"})
        AddOwnedOnce(owned, id);
}

// For a player who owns none of them, the two steps add 30 and 10 ids, besides whatever the unlock
// itself brings.
void ContentUnlocks::GrantAll(Player& player)
{
    GrantBaseLists(player);
    GrantExtras(player);
}
} // namespace Game
