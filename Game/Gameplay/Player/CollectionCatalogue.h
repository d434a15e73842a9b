#pragma once
// The collection catalogue: a configuration asset listing the entries of the
// player's collection. The player's collection state keeps, by catalogue
// index, the entries it owns and those it has seen; an owned entry not yet
// seen counts as new until the collection is looked at.
#include <cstdint>
#include <string>

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/System.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class CollectionCatalogueEntry : public OrvanEngine::ScriptObject
{
public:
    OrvanEngine::Ref<OrvanEngine::String> Key;
};

class CollectionCatalogue : public OrvanEngine::ScriptableObject
{
public:
    static constexpr const char* kResourcePath = "Config/CollectionCatalogue";
    OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<CollectionCatalogueEntry>>> Entries;

    // The asset, loaded once while none is held (a bundle without it: none).
    static OrvanEngine::Ref<CollectionCatalogue>& Current();
    static void EnsureLoaded();
    // The number of entries; 0 without a catalogue.
    static int32_t Count();
    // Catalogue indices the active player owns and has not seen.
    static int32_t CountUnseen();
    // Every catalogue index the active player has not seen joins its seen
    // list, in ascending order.
    static void MarkAllSeen();

    // The console's "collection" logs how many of the catalogue's entries are
    // new; "collection seen" marks them all seen first.
    static void RegisterConsoleWord();
    static constexpr const char* kLogPrefix = "Collection: ";
};

void RegisterCollectionCatalogueClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
