#pragma once
// Every JSON text asset of one resource folder as a named record, by asset name.
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"

namespace Game
{
struct NamedDefinition
{
    std::string Name;                 // the asset's name, whatever the JSON held
    std::string Label;
    std::vector<std::string> Entries;

    NamedDefinition& Get() { return *this; }
    static void Describe(JsonFields<NamedDefinition>& f) { f("Label", &NamedDefinition::Label)("Entries", &NamedDefinition::Entries); }
};

class NamedDefinitionRegistry
{
public:
    static constexpr const char* kFolder = "Definitions";

    // Loads the folder: a missing folder gives an empty registry; two assets of
    // one name are the argument error, a text the reader refuses its error.
    NamedDefinitionRegistry();

    // None for a name without a record; a missing name is the argument-null error.
    std::shared_ptr<NamedDefinition> TryGet(const NullableText& name) const;

    OrderedDict<std::string, std::shared_ptr<NamedDefinition>> Definitions;
};
} // namespace Game
