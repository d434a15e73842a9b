// The small views of items and perks: the perk row's look by slot and state,
// which perk slots the item info popup lists for a stack, the tooltip, and the
// compact item row and item card with their pools' listener clearing.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/TextTable.h"
#include "Game/Config/UiStyle.h"
#include "Game/Base/Enum.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Heroes/EffectDescriptionCell.h"
#include "Game/Heroes/ItemInfoMenu.h"
#include "Game/Heroes/ItemTooltipMenu.h"
#include "Game/Heroes/ItemViews.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "UILibrary/Controls/Slider.h"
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

// Fixture for one perk row, built by hand from the parts the row's fields point at. The parts hang
// under `go`, so destroying that one object in TearDown takes them with it. The disabled material
// and the perk definitions are process-wide, which is why TearDown sets both back to null for the
// next test.
struct PerkRowWorld : GameWorld
{
    Ref<OrvanEngine::GameObject> go;
    Ref<EffectDescriptionCell> row;
    Ref<OrvanEngine::Material> grey;
    // Makes a child of `go` with one component and hands back that component. SetUp must have made
    // `go` first, since the child is parented to it at once.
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
        // The bindings and the script classes come before the first UI component is added below.
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        // A material object of its own, though made from the default one: the test tells a dimmed
        // icon from a normal one by asking whether its material is this very object.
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
        // The references go before what they point at is torn down, and the registry lets go of
        // the material before the fixture drops its own hold.
        row = nullptr;
        OrvanEngine::Object::DestroyImmediate(go);
        Ui::ServiceRegistry::set_DisabledMaterial(nullptr);
        PerkCatalog::SetDefinitions(nullptr);
        grey = nullptr;
        GameWorld::TearDown();
    }
};
} // namespace

// The four cases pair filled and odd in every combination, so the colour cannot be following the
// slot's content. It does not follow the number either: row 3 is passed as not odd and row 4 as
// odd, and each must take the colour of its flag.
TEST_F(PerkRowWorld, TheRowShowsItsNumberAndColourWhateverTheSlotAndDimsAnInactiveOne)
{
    struct Case
    {
        bool filled, odd, active;
        int32_t index;
    };
    for (const Case& c : {Case{true, true, true, 1}, Case{false, false, true, 2}, Case{true, false, false, 3}, Case{false, true, false, 4}})
    {
        // Both branches need the type Slot, as an IdValuePair and nullopt have no common type of
        // their own. The empty optional is what an opened but unfilled slot looks like.
        const EffectDescriptionCell::Slot slot = c.filled ? EffectDescriptionCell::Slot(IdValuePair{7, 0.25f}) : std::nullopt;
        row->Set(slot, c.index, c.odd, c.active);
        const std::string where = "slot " + std::to_string(c.index);
        EXPECT_EQ(OrvanEngine::ToUTF8(row->IndexText->get_text()), std::to_string(c.index) + ".") << where;
        const OrvanEngine::Color want = c.odd ? UiStyle::OddRowColor : UiStyle::EvenRowColor;
        EXPECT_EQ(row->Background->get_color(), want) << where;
        // Dimming has two parts: the whole content group falls to half alpha, and the icon swaps
        // its material.
        EXPECT_FLOAT_EQ(row->ContentGroup->get_alpha(), c.active ? 1.0f : 0.5f) << where;
        // The comparison cuts both ways: an inactive row must carry the grey material and an
        // active one must not.
        EXPECT_EQ(row->Icon->get_material() == grey, !c.active) << where;
        // An empty slot: the placeholder and no icon; a perk never shows the placeholder.
        const std::string description = OrvanEngine::ToUTF8(row->DescriptionText->get_text());
        EXPECT_EQ(description == EffectDescriptionCell::kEmptyKey, !c.filled) << where << ": " << description;
        EXPECT_FALSE(row->Icon->get_enabled()) << where; // no sprite is loaded here
        // The row keeps the slot it was given, so an empty slot must read back as empty and not as
        // a perk with id 0.
        EXPECT_EQ(row->get_Slot().has_value(), c.filled) << where;
    }
}

namespace
{
// Fixture for the popup's slot list, which needs no UI objects: only a player, the slot counts by
// level and two perk definitions. The tables are global, so TearDown clears them.
struct PerkSlotWorld : GameWorld
{
    Player player;
    void SetUp() override
    {
        GameWorld::SetUp();
        // Indexed by item level, giving how many rolled slots that level opens: none at 0, one at
        // 1, two at 2 and at 3. Levels below 0 or above 3 lie outside it, which two of the cases
        // use.
        ItemTables::ScoreTable() = {0, 1, 2, 2};
        ModifierDefinition locked;
        // Perk 901 counts only for a player whose unlockIds hold 9. Perk 902 keeps the default
        // definition and counts for a player with no unlocks.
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
    // For example, an active 902, an inactive 901 and an empty slot become "902", "901x" and "-".
    // The brackets around each choice matter, because + binds tighter than ?: and would otherwise
    // swallow the condition.
    std::vector<std::string> words;
    for (const auto& [slot, active] : slots)
        words.push_back((slot ? std::to_string(slot->id) : std::string("-")) + (active ? "" : "x"));
    return words;
}
} // namespace

// An item's own perks use up none of the slots its level opens. In the third case level 2 opens
// two: the rolled 901 takes one and one "-" is left, while the own 902 stands in front uncounted.
// A perk that is both own and rolled, like 901 in the fourth case, is listed twice.
TEST_F(PerkSlotWorld, TheItemsOwnPerksComeFirstThenTheRolledOnesThenTheEmptySlotsItsLevelOpens)
{
    struct Case
    {
        std::vector<int32_t> own, rolled;
        int32_t level;
        std::vector<int32_t> unlocks;
        std::vector<std::string> slots;
    };
    // The unlock decides the "x": 901 reads "901x" while the player has no unlocks and plain "901"
    // once 9 is among them. Perks already rolled stay listed even when the level opens nothing, as
    // with level 40.
    for (const Case& c : {Case{{}, {}, 0, {}, {}}, Case{{}, {}, 2, {}, {"-", "-"}}, Case{{902}, {901}, 2, {}, {"902", "901x", "-"}},
                          Case{{901}, {902, 901}, 3, {9}, {"901", "902", "901"}},
                          // A level the table does not reach (a hostile save) opens no further slot.
                          Case{{}, {902}, 40, {}, {"902"}}, Case{{}, {}, -3, {}, {}}})
    {
        // The stack is new for each case, but the player is the fixture's and lives through the
        // loop, so its unlocks are overwritten every time and not added to.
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
// Fixture for the tooltip, with two star strips and the two range parts. The tests read the result
// from which objects are active, so no sprites are needed.
struct TooltipWorld : GameWorld
{
    Ref<OrvanEngine::GameObject> go;
    Ref<ItemTooltipMenu> menu;
    // Five stars under one parent, the most the tooltip can show. None is switched off here, so a
    // lower count is the menu's own doing.
    Ref<OrvanEngine::Transform> Stars(const char* name)
    {
        auto parent = OrvanEngine::New<OrvanEngine::GameObject>(name);
        parent->get_transform()->SetParent(go->get_transform(), false);
        for (int32_t i = 0; i < 5; ++i)
            OrvanEngine::New<OrvanEngine::GameObject>("Star")->get_transform()->SetParent(parent->get_transform(), false);
        return parent->get_transform();
    }
    // Counts the stars by their own active flag, not by whether their parents are active too, so a
    // hidden strip would still report how many stars were set.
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
        // The menu reference is dropped before the object that carries the component is destroyed.
        menu = nullptr;
        OrvanEngine::Object::DestroyImmediate(go);
        GameWorld::TearDown();
    }
};
} // namespace

// One menu is opened again and again without being closed, so each case also shows that the stars
// of the case before are replaced. The order matters: definition 9 comes last and leaves five
// stars, which the check after the loop relies on.
TEST_F(TooltipWorld, TheTooltipShowsTheItemsStarsWithoutARangeAndFollowsWhateverItWasGiven)
{
    struct Case
    {
        int32_t definition, stars;
    };
    // Every rarity's stacks show its own rank: the range parts stay hidden.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{3, 3}, Case{9, 5}})
    {
        // Parameters and item are made anew for each opening, so no case can pass on what an
        // earlier one left in them.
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
    // Following was stopped just before, so the flag checked below can only have been set by this
    // opening. The parameters belong to another menu and carry no item the tooltip can show.
    menu->OnOpened(OrvanEngine::New<ItemInfoMenu::InputParameters>());
    // Five is what definition 9 left behind: the stars were neither redrawn nor cleared.
    EXPECT_EQ(Shown(menu->MinStars), 5);
    EXPECT_TRUE(menu->get_IsFollowing());
    menu->OnDisable();
    EXPECT_FALSE(menu->get_IsFollowing());
}
} // namespace Game::test

namespace Game::test
{
namespace
{
// A stack of a catalogue-less item: its own item record, shared by nothing.
ItemStackRef ViewStack(const std::string& id, ItemType type, int32_t definition, int32_t level)
{
    // The name is a text key, not the shown text: "axe" gets "item.axe", which the fixture's table
    // turns into "Ember axe". An id with no entry there shows its key instead.
    auto stack = std::make_shared<ItemStack>();
    stack->ItemId = id;
    stack->get_Item()->Id = id;
    stack->get_Item()->Name = "item." + id;
    stack->get_Item()->Type = type;
    stack->get_Item()->DefinitionId = definition;
    stack->Count = 1;
    stack->ItemLevel = level;
    return stack;
}

// The item views' world: texts for their formats, a rarity table, and a game whose active hero wears a slot.
struct ItemViewWorld : GameWorld
{
    // Holds the text table that was in place, since SetUp installs its own; TearDown calls Restore
    // to put it back.
    SavedTextTable saved;
    std::shared_ptr<GameModel> model;
    std::shared_ptr<Character> hero;
    // The owner facts found at SetUp, put back in TearDown because the seam is shared by the whole
    // process.
    std::shared_ptr<IOwnerFacts> savedOwners;
    Ref<OrvanEngine::GameObject> go;
    // Like the perk row's helper, but the child gets a RectTransform before it is parented.
    template <typename T>
    Ref<T> Part(const char* name)
    {
        auto child = OrvanEngine::New<OrvanEngine::GameObject>(name);
        child->AddComponent<OrvanEngine::RectTransform>();
        child->get_transform()->SetParent(go->get_transform(), false);
        return child->template AddComponent<T>();
    }
    static std::string TextOf(const Ref<OrvanEngine::UI::Text>& text) { return OrvanEngine::ToUTF8(text->get_text()); }
    // A star counts only if its image is enabled and its object is active, so the tests hold
    // whichever of the two ways a view uses to hide one.
    static int32_t Enabled(const std::vector<Ref<OrvanEngine::UI::Image>>& stars)
    {
        int32_t n = 0;
        for (const Ref<OrvanEngine::UI::Image>& star : stars)
            n += star->get_enabled() && star->get_gameObject()->get_activeSelf() ? 1 : 0;
        return n;
    }
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        auto texts = std::make_shared<LocalizedTextTable::Texts>();
        // The pattern for a number out of a limit: level 5 with a cap of 30 reads "5/30".
        texts->Add("item.compact.count", "$a$/$b$");
        texts->Add(ItemRow::kWeaponTypeKey, "Weapon");
        // One text for both armour and charms; only weapons have a word of their own.
        texts->Add(ItemRow::kGearTypeKey, "Gear");
        texts->Add(ItemRow::kMarkerKey, "-");
        texts->Add(ItemCard::kOwnedProgressKey, "Owned");
        texts->Add("item.axe", "Ember axe");
        texts->Add("item.helm", "Iron helm");
        LocalizedText::SetTable(LocalizedTextTable(texts, false));
        // Only rarities 1 and 3 get a record, with level caps of 10 and 30. Rarities 0 and 9 are
        // left out on purpose, so the tests can show the cap of 1 used when there is no record.
        ItemTables::Definitions().Clear();
        ItemTables::Definitions().Add(1, ItemDefinition{1, 10});
        ItemTables::Definitions().Add(3, ItemDefinition{1, 30});
        savedOwners = CharacterSeams::Owners();
        CharacterSeams::Owners() = std::make_shared<PlayerOwnerFacts>();
        model = std::make_shared<GameModel>();
        model->player = std::make_shared<Player>();
        hero = std::make_shared<Character>();
        // A plain pointer that does not keep the player alive. The model owns the player, so the
        // model has to outlast the hero; TearDown releases them in that order.
        hero->Owner = model->player.get();
        hero->EquipmentSlots = {std::make_shared<EquipmentSlot>(EquipmentSlotKind::Weapon), std::make_shared<EquipmentSlot>(EquipmentSlotKind::Armour),
                                std::make_shared<EquipmentSlot>(EquipmentSlotKind::Charm)};
        model->player->characters = {hero};
        // A row is given a stack and no character, so whether the stack is worn has to come from
        // the game registered here. A card is handed its hero directly.
        ServiceRegistry::set_Game(model);
        go = OrvanEngine::New<OrvanEngine::GameObject>("View");
        go->AddComponent<OrvanEngine::RectTransform>();
    }
    void TearDown() override
    {
        // The views go first, while the game, the owner facts and the texts they may read are
        // still in place; the shared state is put back after them.
        OrvanEngine::Object::DestroyImmediate(go);
        ServiceRegistry::set_Game(nullptr);
        hero = nullptr;
        model = nullptr;
        CharacterSeams::Owners() = savedOwners;
        ItemTables::Reset();
        saved.Restore();
        GameWorld::TearDown();
    }
};

// Fixture for the compact row, wired by hand. The base SetUp must run first because it makes `go`,
// which carries the row and is the parent of its parts.
struct ItemRowWorld : ItemViewWorld
{
    Ref<ItemRow> row;
    void SetUp() override
    {
        ItemViewWorld::SetUp();
        row = go->AddComponent<ItemRow>();
        row->Button = go->AddComponent<OrvanEngine::UI::Button>();
        row->Icon = Part<OrvanEngine::UI::Image>("Icon");
        row->UnseenOverlay = OrvanEngine::New<OrvanEngine::GameObject>("Unseen");
        row->UnseenOverlay->get_transform()->SetParent(go->get_transform(), false);
        row->NameText = Part<OrvanEngine::UI::Text>("Name");
        row->LevelText = Part<OrvanEngine::UI::Text>("Level");
        row->TypeText = Part<OrvanEngine::UI::Text>("Type");
        row->MarkerText = Part<OrvanEngine::UI::Text>("Marker");
        row->EquippedMarker = Part<OrvanEngine::UI::Image>("Worn");
        row->Star1 = Part<OrvanEngine::UI::Image>("Star1");
        row->Star2 = Part<OrvanEngine::UI::Image>("Star2");
        row->Star3 = Part<OrvanEngine::UI::Image>("Star3");
        row->Star4 = Part<OrvanEngine::UI::Image>("Star4");
        row->Star5 = Part<OrvanEngine::UI::Image>("Star5");
        // Called by hand, and only once every field above is set, so that it finds the button,
        // texts and stars in place.
        row->Awake();
    }
    void TearDown() override
    {
        // Released before the base TearDown destroys the object the row sits on.
        row = nullptr;
        ItemViewWorld::TearDown();
    }
};
} // namespace

// The same row is bound four times, with the marks and the star count changing between bindings
// (3, 1, 0, then 5), so anything left over from the stack before would show up as a wrong value.
TEST_F(ItemRowWorld, ARowShowsItsStacksNameLevelStarsTypeAndMarksAndKeepsNothingOfTheLastStack)
{
    struct Case
    {
        const char* id;
        ItemType type;
        int32_t definition, level;
        bool seen, worn;
        const char *name, *levelText, *typeText;
        int32_t stars;
    };
    // Stars as many as the rarity's rank (none for rank 0); a rarity without a record caps at one level.
    for (const Case& c : {Case{"axe", ItemType::Weapon, 3, 5, false, true, "EMBER AXE", "5/30", "Weapon", 3},
                          Case{"helm", ItemType::Armour, 1, 2, true, false, "IRON HELM", "2/10", "Gear", 1},
                          Case{"axe", ItemType::Weapon, 0, 1, true, false, "EMBER AXE", "1/1", "Weapon", 0},
                          Case{"helm", ItemType::Charm, 9, 7, false, true, "IRON HELM", "7/1", "Gear", 5}})
    {
        const ItemStackRef stack = ViewStack(c.id, c.type, c.definition, c.level);
        stack->Flag2 = c.seen;
        // Setting null matters as much as setting the stack, since the slot outlives the case.
        // Being worn does not depend on the slot's kind: the last case puts a charm in the weapon
        // slot and still expects the mark.
        hero->EquipmentSlots[0]->Stack = c.worn ? stack : nullptr;
        row->Set(stack);
        const std::string where = std::string(c.id) + " of rarity " + std::to_string(c.definition);
        EXPECT_EQ(TextOf(row->NameText), c.name) << where;
        // The level is shown as it is, even above the cap: level 7 of a rarity with no record
        // reads "7/1".
        EXPECT_EQ(TextOf(row->LevelText), c.levelText) << where;
        EXPECT_EQ(TextOf(row->TypeText), c.typeText) << where;
        EXPECT_EQ(TextOf(row->MarkerText), "-") << where;
        EXPECT_EQ(Enabled(row->get_Stars()), c.stars) << where;
        EXPECT_EQ(row->UnseenOverlay->get_activeSelf(), !c.seen) << where;
        EXPECT_EQ(row->EquippedMarker->get_gameObject()->get_activeSelf(), c.worn) << where;
        EXPECT_EQ(row->get_Stack(), stack) << where;
    }
    // Bound to nothing, the row shows nothing of the stack before it.
    row->Set(nullptr);
    // The marker text is the same "-" for each stack, yet it too must be blank when there is none.
    for (const auto& text : {row->NameText, row->LevelText, row->TypeText, row->MarkerText})
        EXPECT_EQ(TextOf(text), "");
    EXPECT_EQ(Enabled(row->get_Stars()), 0);
    EXPECT_FALSE(row->UnseenOverlay->get_activeSelf());
    EXPECT_FALSE(row->EquippedMarker->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(row->Icon->get_enabled());
}

TEST_F(ItemRowWorld, AGivenBackRowOrCardLosesEveryListenerItsOwnerAdded)
{
    // The two listeners add 1 and 10, so the total tells which of them ran: 11 means both, once
    // each. A later 12 or 21 would name the one that survived.
    int32_t taps = 0;
    row->Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>([&taps] { ++taps; }));
    row->Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>([&taps] { taps += 10; }));
    row->Button->get_onClick()->Invoke();
    // Without this the checks below would also pass for a button whose listeners had never been
    // called.
    ASSERT_EQ(taps, 11);
    ItemRowFactory rows(0);
    // Recycle gets only the game object and has to find the row and its button from there.
    rows.Recycle(go);
    // The event is invoked directly and not through a click on the object, which is inactive by
    // now, so an unchanged total means the listeners are gone.
    row->Button->get_onClick()->Invoke();
    EXPECT_EQ(taps, 11);
    EXPECT_FALSE(go->get_activeSelf());

    // The card sits on an object of its own, outside the fixture's `go`, and so is destroyed at
    // the end of the test.
    auto other = OrvanEngine::New<OrvanEngine::GameObject>("Card");
    const Ref<ItemCard> card = other->AddComponent<ItemCard>();
    card->Button = other->AddComponent<OrvanEngine::UI::Button>();
    card->Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>([&taps] { ++taps; }));
    ItemCardFactory cards(0);
    cards.Recycle(other);
    card->Button->get_onClick()->Invoke();
    EXPECT_EQ(taps, 11);
    // An object that is neither (a stand-in cell) goes back untouched.
    auto stub = OrvanEngine::New<OrvanEngine::GameObject>("Stub");
    // With neither a row nor a card on it there is no button to clear, and Recycle must still
    // switch the object off.
    cards.Recycle(stub);
    EXPECT_FALSE(stub->get_activeSelf());
    OrvanEngine::Object::DestroyImmediate(other);
    OrvanEngine::Object::DestroyImmediate(stub);
}

namespace
{
// Fixture for the item card, on top of the same texts, rarities and hero as the row's. The preview
// material is a separate object, so the tests can recognise it by identity.
struct ItemCardWorld : ItemViewWorld
{
    Ref<ItemCard> card;
    Ref<OrvanEngine::Material> preview;
    void SetUp() override
    {
        ItemViewWorld::SetUp();
        card = go->AddComponent<ItemCard>();
        card->Frame = go->AddComponent<OrvanEngine::UI::Image>();
        card->Button = go->AddComponent<OrvanEngine::UI::Button>();
        card->Icon = Part<OrvanEngine::UI::Image>("Icon");
        card->IconFrame = Part<OrvanEngine::UI::Image>("IconFrame");
        card->HiddenPart = Part<OrvanEngine::UI::Image>("Shine");
        card->PreviewMark = Part<OrvanEngine::UI::Image>("PreviewMark");
        card->UnseenMarkA = Part<OrvanEngine::UI::Image>("UnseenA");
        card->UnseenMarkB = Part<OrvanEngine::UI::Image>("UnseenB");
        card->Star1 = Part<OrvanEngine::UI::Image>("Star1");
        card->Star2 = Part<OrvanEngine::UI::Image>("Star2");
        card->Star3 = Part<OrvanEngine::UI::Image>("Star3");
        card->Star4 = Part<OrvanEngine::UI::Image>("Star4");
        card->Star5 = Part<OrvanEngine::UI::Image>("Star5");
        card->ProgressText = Part<OrvanEngine::UI::Text>("Progress");
        auto bar = OrvanEngine::New<OrvanEngine::GameObject>("Bar");
        bar->AddComponent<OrvanEngine::RectTransform>();
        bar->get_transform()->SetParent(go->get_transform(), false);
        bar->AddComponent<OrvanEngine::UI::Slider>();
        // The card's bar is this animated component, which shares its object with the plain slider
        // added just before.
        card->ProgressBar = bar->AddComponent<AnimatedSlider>();
        card->ProgressIcon = Part<OrvanEngine::UI::Image>("ProgressIcon");
        // Left active here, so finding it hidden later shows that the card switched it off.
        card->HiddenObject = OrvanEngine::New<OrvanEngine::GameObject>("Glow");
        card->HiddenObject->get_transform()->SetParent(go->get_transform(), false);
        card->NameText = Part<OrvanEngine::UI::Text>("Name");
        card->TypeText = Part<OrvanEngine::UI::Text>("Type");
        card->Awake();
        preview = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::UI::Graphic::defaultGraphicMaterial());
        card->set_PreviewMaterial(preview);
    }
    void TearDown() override
    {
        card = nullptr;
        preview = nullptr;
        ItemViewWorld::TearDown();
    }
};
} // namespace

// One card goes through all its forms in turn: owned three times, a preview twice, then empty. The
// last step follows a preview, so the preview's mark, materials and texts must all be taken off
// again.
TEST_F(ItemCardWorld, ACardShowsAnOwnedStackAPreviewWithItsFoundCountOrNothing)
{
    using Form = ItemCard::Form;
    // The worn axe and its copy have separate item records that share only the id, so a match
    // between them can come from nothing but the id.
    const ItemStackRef worn = ViewStack("axe", ItemType::Weapon, 3, 5);
    hero->EquipmentSlots[0]->Stack = worn;
    // A second axe in the bag: the item is worn by id, so its card has the worn frame too.
    const ItemStackRef copy = ViewStack("axe", ItemType::Weapon, 3, 2);
    const ItemStackRef helm = ViewStack("helm", ItemType::Armour, 1, 1);
    hero->Items.Stacks = {copy, helm};
    struct Case
    {
        ItemStackRef stack;
        ItemRef item;
        bool seen;
        Form form;
        const char* frame;
        const char *name, *progress;
        float bar;
        int32_t stars;
    };
    const ItemRef found = copy->get_Item();
    // The ring is in no text table, slot, bag or found count. Its preview therefore shows the
    // upper-cased key "ITEM.RING" and "0/1".
    const ItemRef unknown = ViewStack("ring", ItemType::Charm, 1, 1)->get_Item();
    // A preview reads the model's found count, not the stacks held (two axes here): found 4 times, the bar
    // is full and reads 4 of 1; an item never found, empty.
    hero->Found.Counts.Set("axe", 4);
    for (const Case& c : {Case{worn, nullptr, true, Form::Owned, ItemCard::kWornFrame, "EMBER AXE", "Owned", 0.0f, 3},
                          Case{copy, nullptr, false, Form::Owned, ItemCard::kWornFrame, "EMBER AXE", "Owned", 0.0f, 3},
                          Case{helm, nullptr, false, Form::Owned, ItemCard::kOwnedFrame, "IRON HELM", "Owned", 0.0f, 1},
                          Case{nullptr, found, false, Form::Preview, ItemCard::kPreviewFrame, "EMBER AXE", "4/1", 1.0f, 3},
                          Case{nullptr, unknown, false, Form::Preview, ItemCard::kPreviewFrame, "ITEM.RING", "0/1", 0.0f, 1},
                          Case{nullptr, nullptr, false, Form::Empty, "", "", "", 0.0f, 0}})
    {
        // Only a stack carries the seen flag. For previews and the empty card the value in the
        // table is unused, and the unseen marks stay off.
        if (c.stack)
            c.stack->Flag2 = c.seen;
        card->Set(hero.get(), c.stack, c.item);
        const std::string where = c.stack ? "stack " + c.stack->ItemId + " level " + std::to_string(c.stack->ItemLevel)
                                  : c.item ? "preview of " + c.item->Id
                                           : std::string("empty");
        // Stops the test at a wrong form, since nearly every check below is chosen by it and would
        // only repeat the failure.
        ASSERT_EQ(card->get_Form(), c.form) << where;
        const bool owned = c.form == Form::Owned, shown = c.form != Form::Empty;
        // The frame's name is checked through FrameFor and the image only for being enabled.
        // Wrapping the expected name in a string compares the characters and not two pointers.
        EXPECT_EQ(ItemCard::FrameFor(c.form, hero->HasEquippedItemNamed(c.stack ? c.stack->ItemId : "")), std::string(c.frame)) << where;
        EXPECT_EQ(card->Frame->get_enabled(), shown) << where;
        EXPECT_EQ(card->Button->IsInteractable(), shown) << where;
        EXPECT_EQ(card->Icon->get_enabled(), shown) << where;
        // Checked for equality with the form both ways, so an owned or empty card that kept the
        // preview material would fail.
        EXPECT_EQ(card->Icon->get_material() == preview, c.form == Form::Preview) << where;
        EXPECT_EQ(card->IconFrame->get_material() == preview, c.form == Form::Preview) << where;
        EXPECT_EQ(card->PreviewMark->get_enabled(), c.form == Form::Preview) << where;
        EXPECT_EQ(card->UnseenMarkA->get_enabled(), owned && !c.seen) << where;
        EXPECT_EQ(card->UnseenMarkB->get_enabled(), owned && !c.seen) << where;
        EXPECT_FALSE(card->HiddenPart->get_gameObject()->get_activeSelf()) << where;
        EXPECT_FALSE(card->HiddenObject->get_activeSelf()) << where;
        EXPECT_EQ(Enabled(card->get_Stars()), c.stars) << where;
        EXPECT_EQ(card->ProgressBar->get_gameObject()->get_activeSelf(), shown) << where;
        // An empty card hides its bar, and what value the hidden bar holds is left open.
        if (shown)
        {
            // The target is where the bar is heading, not where it stands, so no frame has to pass
            // before the check.
            EXPECT_FLOAT_EQ(card->ProgressBar->get_TargetValue(), c.bar) << where;
        }
        EXPECT_EQ(TextOf(card->ProgressText), c.progress) << where;
        EXPECT_EQ(TextOf(card->NameText), c.name) << where;
        // The card names the item's exact type, where the row knows only weapon and gear. The
        // outer condition also guards the pointers: an empty card has neither stack nor item to
        // read a type from.
        EXPECT_EQ(TextOf(card->TypeText), shown ? EnumText(c.stack ? c.stack->get_Item()->Type : c.item->Type) : std::string()) << where;
        EXPECT_EQ(card->get_Stack(), c.stack) << where;
    }
}

// One find already fills the bar, so the count itself is the fraction before clamping: 2 is cut to
// 1 and -3 raised to 0. The largest int checks that a huge count still ends at exactly 1.
TEST(ItemCardFound, TheFoundBarIsTheCountClampedIntoZeroToOne)
{
    struct Case
    {
        int32_t found;
        float bar;
    };
    for (const Case& c : {Case{0, 0.0f}, Case{1, 1.0f}, Case{2, 1.0f}, Case{-3, 0.0f}, Case{INT32_MAX, 1.0f}})
        EXPECT_FLOAT_EQ(ItemCard::FoundFraction(c.found), c.bar) << c.found;
}
} // namespace Game::test
