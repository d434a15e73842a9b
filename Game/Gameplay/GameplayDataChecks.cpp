// The gameplay tables' part of the data checks: items and character prototypes.
#include <set>

#include "Game/Config/ConfigValidation.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Items/Inventory.h"

namespace Game
{
std::vector<std::string> ConfigValidation::CheckGameplayTables(const Inventory& items, const CharacterPrototypeRegistry& prototypes, const PerkTable& perks)
{
    std::vector<std::string> problems;
    std::set<std::string> itemIds;
    for (const ItemRef& item : items.get_Items())
    {
        if (!itemIds.insert(item->Id).second)
            problems.push_back("item " + item->Id + ": listed twice");
        if (!ItemTables::Definitions().ContainsKey(item->DefinitionId))
            problems.push_back("item " + item->Id + ": definition " + std::to_string(item->DefinitionId) + " does not exist");
        if (item->GroupKind != ItemGroupKind::None && item->GroupKind != ItemGroupKind::Materials &&
            std::find(ItemTables::GroupKinds().begin(), ItemTables::GroupKinds().end(), static_cast<int32_t>(item->GroupKind)) == ItemTables::GroupKinds().end())
            problems.push_back("item " + item->Id + ": group " + EnumText(item->GroupKind) + " is not configured");
        for (const IdValuePair& m : item->Modifiers.Entries)
            if (!perks.ContainsKey(static_cast<PerkType>(m.id)))
                problems.push_back("item " + item->Id + ": modifier " + std::to_string(m.id) + " is no perk");
    }
    bool hasHero = false;
    for (const auto& [id, p] : prototypes)
    {
        hasHero = hasHero || p->Kind == CharacterKind::Hero;
        for (int32_t k = 1; k <= 13; ++k)
        {
            const StatKind stat = static_cast<StatKind>(k);
            if (!p->IntStats.ContainsKey(stat) && !p->FloatStats.ContainsKey(stat))
                problems.push_back("character " + id + ": no " + EnumText(stat));
        }
        if (p->Radius <= 0)
            problems.push_back("character " + id + ": no radius");
        for (const LevelModifier& m : p->LevelModifiers.Entries)
            if (!perks.ContainsKey(static_cast<PerkType>(m.Perk.id)))
                problems.push_back("character " + id + ": level modifier " + std::to_string(m.Perk.id) + " is no perk");
    }
    if (!hasHero)
        problems.push_back("characters: no hero prototype");
    return problems;
}
} // namespace Game
