// The small views of items and perks: the perk row's look by slot and state, and
// which perk slots the item info popup lists for a stack.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/TextTable.h"
#include "Game/Config/UiStyle.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Heroes/EffectDescriptionCell.h"
#include "Game/Heroes/ItemInfoMenu.h"
#include "Game/Heroes/ItemTooltipMenu.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

struct PerkRowWorld : GameWorld
{
    Ref<OrvanEngine::GameObject> go;
    Ref<EffectDescriptionCell> row;
    Ref<OrvanEngine::Material> grey;
    template <typename T>
    Ref<T> Part(const char* name)
    {
        auto child = OrvanEngine::New<OrvanEngine::GameObject>(name);
        child->get_transform()->SetParent(go->get_transform(), false);
        return child->AddComponent<T>();
    }
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        grey = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::UI::Graphic::defaultGraphicMaterial());
        Ui::ServiceRegistry::set_DisabledMaterial(grey);
        PerkCatalog::SetDefinitions(std::make_shared<PerkTable>(TextTable::FromText("", "Perks")));
        go = OrvanEngine::New<OrvanEngine::GameObject>("PerkRow");
        go->AddComponent<OrvanEngine::RectTransform>();
        row = go->AddComponent<EffectDescriptionCell>();
        row->Background = go->AddComponent<OrvanEngine::UI::Image>();
        row->ContentGroup = go->AddComponent<OrvanEngine::CanvasGroup>();
        row->Icon = Part<OrvanEngine::UI::Image>("Icon");
        row->DescriptionText = Part<OrvanEngine::UI::Text>("Description");
        row->IndexText = Part<OrvanEngine::UI::Text>("Index");
    }
    void TearDown() override
    {
        row = nullptr;
        OrvanEngine::Object::DestroyImmediate(go);
        Ui::ServiceRegistry::set_DisabledMaterial(nullptr);
        PerkCatalog::SetDefinitions(nullptr);
        grey = nullptr;
        GameWorld::TearDown();
    }
};
} // namespace

TEST_F(PerkRowWorld, TheRowShowsItsNumberAndColourWhateverTheSlotAndDimsAnInactiveOne)
{
    struct Case
    {
        bool filled, odd, active;
        int32_t index;
    };
    for (const Case& c : {Case{true, true, true, 1}, Case{false, false, true, 2}, Case{true, false, false, 3}, Case{false, true, false, 4}})
    {
        const EffectDescriptionCell::Slot slot = c.filled ? EffectDescriptionCell::Slot(IdValuePair{7, 0.25f}) : std::nullopt;
        row->Set(slot, c.index, c.odd, c.active);
        const std::string where = "slot " + std::to_string(c.index);
        EXPECT_EQ(OrvanEngine::ToUTF8(row->IndexText->get_text()), std::to_string(c.index) + ".") << where;
        const OrvanEngine::Color want = c.odd ? UiStyle::OddRowColor : UiStyle::EvenRowColor;
        EXPECT_EQ(row->Background->get_color(), want) << where;
        EXPECT_FLOAT_EQ(row->ContentGroup->get_alpha(), c.active ? 1.0f : 0.5f) << where;
        EXPECT_EQ(row->Icon->get_material() == grey, !c.active) << where;
        // An empty slot: the placeholder and no icon; a perk never shows the placeholder.
        const std::string description = OrvanEngine::ToUTF8(row->DescriptionText->get_text());
        EXPECT_EQ(description == EffectDescriptionCell::kEmptyKey, !c.filled) << where << ": " << description;
        EXPECT_FALSE(row->Icon->get_enabled()) << where; // no sprite is loaded here
        EXPECT_EQ(row->get_Slot().has_value(), c.filled) << where;
    }
}

namespace
{
struct PerkSlotWorld : GameWorld
{
    Player player;
    void SetUp() override
    {
        GameWorld::SetUp();
        ItemTables::ScoreTable() = {0, 1, 2, 2};
        ModifierDefinition locked;
        locked.UnlockId = 9;
        ModifierDefinitions::Set(901, locked);
        ModifierDefinitions::Set(902, ModifierDefinition{});
    }
    void TearDown() override
    {
        ModifierDefinitions::Clear();
        ItemTables::Reset();
        GameWorld::TearDown();
    }
};

// The slots as text: the perk's id or "-", and "x" for one that does not count.
std::vector<std::string> SlotWords(const std::vector<std::pair<EffectDescriptionCell::Slot, bool>>& slots)
{
    std::vector<std::string> words;
    for (const auto& [slot, active] : slots)
        words.push_back((slot ? std::to_string(slot->id) : std::string("-")) + (active ? "" : "x"));
    return words;
}
} // namespace

TEST_F(PerkSlotWorld, TheItemsOwnPerksComeFirstThenTheRolledOnesThenTheEmptySlotsItsLevelOpens)
{
    struct Case
    {
        std::vector<int32_t> own, rolled;
        int32_t level;
        std::vector<int32_t> unlocks;
        std::vector<std::string> slots;
    };
    for (const Case& c : {Case{{}, {}, 0, {}, {}}, Case{{}, {}, 2, {}, {"-", "-"}}, Case{{902}, {901}, 2, {}, {"902", "901x", "-"}},
                          Case{{901}, {902, 901}, 3, {9}, {"901", "902", "901"}},
                          // A level the table does not reach (a hostile save) opens no further slot.
                          Case{{}, {902}, 40, {}, {"902"}}, Case{{}, {}, -3, {}, {}}})
    {
        ItemStack stack;
        for (int32_t id : c.own)
            stack.get_Item()->Modifiers.Add(id, 0.1f);
        for (int32_t id : c.rolled)
            stack.RolledModifiers.Add(id, 0.2f);
        stack.ItemLevel = c.level;
        player.unlockIds = c.unlocks;
        EXPECT_EQ(SlotWords(ItemInfoMenu::PerkSlots(player, stack)), c.slots) << "level " << c.level;
    }
}
} // namespace Game::test

namespace Game::test
{
namespace
{
struct TooltipWorld : GameWorld
{
    Ref<OrvanEngine::GameObject> go;
    Ref<ItemTooltipMenu> menu;
    Ref<OrvanEngine::Transform> Stars(const char* name)
    {
        auto parent = OrvanEngine::New<OrvanEngine::GameObject>(name);
        parent->get_transform()->SetParent(go->get_transform(), false);
        for (int32_t i = 0; i < 5; ++i)
            OrvanEngine::New<OrvanEngine::GameObject>("Star")->get_transform()->SetParent(parent->get_transform(), false);
        return parent->get_transform();
    }
    static int32_t Shown(const Ref<OrvanEngine::Transform>& parent)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < parent->get_childCount(); ++i)
            n += parent->GetChild(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
        return n;
    }
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        go = OrvanEngine::New<OrvanEngine::GameObject>("Tooltip");
        menu = go->AddComponent<ItemTooltipMenu>();
        menu->MinStars = Stars("MinStars");
        menu->MaxStars = Stars("MaxStars");
        menu->RangeArrow = OrvanEngine::New<OrvanEngine::GameObject>("Arrow");
        menu->RangeGroup = OrvanEngine::New<OrvanEngine::GameObject>("Range");
        menu->NameText = go->AddComponent<OrvanEngine::UI::Text>();
    }
    void TearDown() override
    {
        menu = nullptr;
        OrvanEngine::Object::DestroyImmediate(go);
        GameWorld::TearDown();
    }
};
} // namespace

TEST_F(TooltipWorld, TheTooltipShowsTheItemsStarsWithoutARangeAndFollowsWhateverItWasGiven)
{
    struct Case
    {
        int32_t definition, stars;
    };
    // Every rarity's stacks show its own rank: the range parts stay hidden.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{3, 3}, Case{9, 5}})
    {
        auto parameters = OrvanEngine::New<ItemTooltipMenu::InputParameters>();
        parameters->Item = std::make_shared<Item>();
        parameters->Item->Id = "axe";
        parameters->Item->Name = "item.axe";
        parameters->Item->DefinitionId = c.definition;
        menu->OnOpened(parameters);
        EXPECT_EQ(Shown(menu->MinStars), c.stars) << "definition " << c.definition;
        EXPECT_FALSE(menu->RangeArrow->get_activeSelf());
        EXPECT_FALSE(menu->RangeGroup->get_activeSelf());
        EXPECT_TRUE(menu->get_IsFollowing());
    }
    // Something that is not an item shows nothing new and still follows; disabling stops it.
    menu->StopFollowRoutine();
    menu->OnOpened(OrvanEngine::New<ItemInfoMenu::InputParameters>());
    EXPECT_EQ(Shown(menu->MinStars), 5);
    EXPECT_TRUE(menu->get_IsFollowing());
    menu->OnDisable();
    EXPECT_FALSE(menu->get_IsFollowing());
}
} // namespace Game::test
