/*
 * Keeps type names paired with constructors in one ordered table that registration, creation and
 * lookup scan by exact name, so a name has to be registered before Create can serve it.
 */
#include "Game/Menus/TutorialMessages/MessageFactory.h"

#include <utility>

#include "Game/Base/Errors.h"

namespace Game
{
namespace
{
struct FactoryTable
{
    std::vector<std::pair<std::string, MessageFactory::Constructor>> entries;
};

FactoryTable& TheFactoryTable()
{
    // Made on first use, so a registration during another file's static initialisation finds it
    // ready, and never deleted, so calls made while the program shuts down still reach a live
    // table.
    static auto* table = new FactoryTable();
    return *table;
}
} // namespace

OrvanEngine::Ref<OrvanEngine::ScriptObject> MessageFactory::Create(const NullableText& typeName)
{
    if (typeName && !typeName->empty())
        for (const auto& [name, make] : TheFactoryTable().entries)
            if (name == *typeName)
                return make();
    ThrowArgument(std::string(kUnknownTypeMessage) + (typeName ? "\"" + *typeName + "\"" : std::string("null")));
}

void MessageFactory::Register(std::string_view typeName, Constructor make)
{
    for (auto& [name, old] : TheFactoryTable().entries)
        if (name == typeName)
        {
            // Replacing in place keeps the name's position in Names() and leaves one entry per
            // name, so the first match is the only one.
            old = std::move(make);
            return;
        }
    TheFactoryTable().entries.emplace_back(std::string(typeName), std::move(make));
}

bool MessageFactory::IsKnown(std::string_view typeName)
{
    for (const auto& entry : TheFactoryTable().entries)
        if (entry.first == typeName)
            return true;
    return false;
}

std::vector<std::string> MessageFactory::Names()
{
    std::vector<std::string> names;
    for (const auto& entry : TheFactoryTable().entries)
        names.push_back(entry.first);
    return names;
}
} // namespace Game
