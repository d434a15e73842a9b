#include "Game/Gameplay/Characters/CharacterPrototype.h"

#include "Game/Base/Errors.h"

namespace Game
{
void CharacterPrototype::Initialize()
{
    for (const auto& [name, value] : StatValues)
    {
        StatKind stat = StatKind::None;
        if (!TryParseEnumName<StatKind>(name, stat))
            ThrowArgument("Requested value '" + name + "' was not found.");
        if (stat == StatKind::None)
            continue;
        if (stat == StatKind::MaxHealth || stat == StatKind::Attack || stat == StatKind::SkillPower)
            IntStats.Set(stat, value);
        else
            FloatStats.Set(stat, static_cast<float>(value));
    }
    if (IconName.empty())
        m_AssetRef.reset();
    else
        m_AssetRef = SpriteRef(kIconSheet, IconName);
}

void CharacterPrototype::Describe(JsonFields<CharacterPrototype>& f)
{
    f("Id", &CharacterPrototype::Id)("DisplayName", &CharacterPrototype::DisplayName)("Description", &CharacterPrototype::Description)(
        "IconName", &CharacterPrototype::IconName)("Index", &CharacterPrototype::Index)("Kind", &CharacterPrototype::Kind)(
        "Category", &CharacterPrototype::Category)("Tag", &CharacterPrototype::Tag)("SecondTag", &CharacterPrototype::SecondTag)(
        "ModifierId", &CharacterPrototype::ModifierId)("Radius", &CharacterPrototype::Radius)("Option", &CharacterPrototype::Option)(
        "Factor", &CharacterPrototype::Factor)("StatValues", &CharacterPrototype::StatValues)("HeroFactor", &CharacterPrototype::HeroFactor)(
        "Duration", &CharacterPrototype::Duration);
}
} // namespace Game
