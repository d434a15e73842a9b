/*
 * Compares the catalogue's indices with the unlocked and seen lists of the current player to tell
 * how many entries are new, and offers this as a console word. The catalogue is loaded on the
 * first count and then kept; the lists are read anew each time. Counting new entries or marking
 * them needs a game with a player, while Count does not.
 */
#include "Game/Gameplay/Player/CollectionCatalogue.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game
{
namespace
{
CollectionState& ActiveCollection() { return Deref(Deref(ServiceRegistry::get_Game()).get_Player()).collectionState; }
bool ListHas(const std::vector<int32_t>& list, int32_t index) { return std::find(list.begin(), list.end(), index) != list.end(); }

class CollectionCommand final : public IGameOperation
{
public:
    explicit CollectionCommand(const std::vector<std::string>& words) : m_MarkSeen(!words.empty() && words[0] == "seen") {}
    OrvanEngine::Enumerator Run() override
    {
        // The flag is passed as a parameter, which the coroutine keeps in its own frame. A capture
        // would live in the temporary lambda, which is gone before the coroutine ends.
        return [](bool markSeen) -> OrvanEngine::Enumerator {
            if (markSeen)
                CollectionCatalogue::MarkAllSeen();
            Log(std::string(CollectionCatalogue::kLogPrefix) + std::to_string(CollectionCatalogue::CountUnseen()) + " of " +
                std::to_string(CollectionCatalogue::Count()) + " entries new, " + std::to_string(ActiveCollection().seen.size()) + " seen");
            co_return;
        }(m_MarkSeen);
    }

private:
    bool m_MarkSeen;
};
} // namespace

OrvanEngine::Ref<CollectionCatalogue>& CollectionCatalogue::Current()
{
    static auto* current = new OrvanEngine::Ref<CollectionCatalogue>();
    return *current;
}

// While the asset is missing nothing is held, so each call looks for it again.
void CollectionCatalogue::EnsureLoaded()
{
    if (!Current() && ResourceUtil::Exists(kResourcePath))
        Current() = ResourceUtil::LoadCopy<CollectionCatalogue>(kResourcePath);
}

int32_t CollectionCatalogue::Count()
{
    EnsureLoaded();
    const OrvanEngine::Ref<CollectionCatalogue>& catalogue = Current();
    return catalogue && catalogue->Entries ? catalogue->Entries->Count() : 0;
}

// With unlocked 0 and 2 and seen 0, one entry is new. Indices outside the catalogue are not
// counted.
int32_t CollectionCatalogue::CountUnseen()
{
    const int32_t count = Count();
    const CollectionState& state = ActiveCollection();
    int32_t unseen = 0;
    for (int32_t i = 0; i < count; ++i)
        if (ListHas(state.unlocked, i) && !ListHas(state.seen, i))
            ++unseen;
    return unseen;
}

// Entries not yet unlocked are marked too, so one unlocked later does not count as new. Indices
// already in the list are not added twice.
void CollectionCatalogue::MarkAllSeen()
{
    const int32_t count = Count();
    CollectionState& state = ActiveCollection();
    for (int32_t i = 0; i < count; ++i)
        if (!ListHas(state.seen, i))
            state.seen.push_back(i);
}

void CollectionCatalogue::RegisterConsoleWord()
{
    // Each use of the word builds its own command from the words given.
    ConsoleCommands::Register(ConsoleCommandAttribute("collection"), "CollectionCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<CollectionCommand>(words); });
}

// Describes both classes and their fields to the script image by name; a field not listed here is
// not described to it.
void RegisterCollectionCatalogueClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<CollectionCatalogueEntry>("Game", "CollectionCatalogueEntry", OrvanEngine::kScriptClassSerializable).Field("Key", &CollectionCatalogueEntry::Key);
    img.Class<CollectionCatalogue>("Game", "CollectionCatalogue").Base<OrvanEngine::ScriptableObject>().Field("Entries", &CollectionCatalogue::Entries);
}
} // namespace Game
