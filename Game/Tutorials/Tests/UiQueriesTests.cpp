// The tutorial's element finder: the HUD's buttons and rectangles by element,
// what the tables do not list (quiet or the argument error), elements listed for
// screens not on hand, the lowest equipped item, and the tutorial messages'
// finder answering through the queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/Hud/HudAbilityButton.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "Game/Menus/TutorialMessages/TutorialSeams.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/UiQueries.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

struct UiQueriesWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    Ref<Hud::HudController> hud;
    std::vector<Ref<OrvanEngine::UI::Button>> side;

    void SetUp() override
    {
        GameWorld::SetUp();
        model->player = std::make_shared<Player>();
        model->player->characters.push_back(std::make_shared<Character>());
        ServiceRegistry::set_Game(model);
        hud = OrvanEngine::New<OrvanEngine::GameObject>("Hud")->AddComponent<Hud::HudController>();
        hud->Initialize(nullptr);
        // The bar's buttons get their touch areas as the button prefab gives them.
        for (const Ref<Hud::HudAbilityButton>& button : hud->get_Buttons())
        {
            Ref<OrvanEngine::GameObject> touch = OrvanEngine::New<OrvanEngine::GameObject>("Touch");
            touch->AddComponent(OrvanEngine::TypeOf<OrvanEngine::RectTransform>());
            touch->get_transform()->SetParent(button->get_transform(), false);
            button->Touch = touch->AddComponent<OrvanEngine::UI::Button>();
        }
        Ref<OrvanEngine::GameObject> records = OrvanEngine::New<OrvanEngine::GameObject>("SideButtons");
        hud->SideButtons = records->AddComponent(OrvanEngine::TypeOf<OrvanEngine::RectTransform>()).As<OrvanEngine::RectTransform>();
        // Records in the prefab's order; a child without a button is no record.
        for (const char* name : {"ButtonE", "Spacer", "ButtonC", "ButtonX"})
        {
            Ref<OrvanEngine::GameObject> child = OrvanEngine::New<OrvanEngine::GameObject>(name);
            child->AddComponent(OrvanEngine::TypeOf<OrvanEngine::RectTransform>());
            child->get_transform()->SetParent(hud->SideButtons, false);
            if (std::string(name) != "Spacer")
                side.push_back(child->AddComponent<OrvanEngine::UI::Button>());
        }
        Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, hud);
    }
    void TearDown() override
    {
        Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, nullptr);
        ServiceRegistry::set_Game(nullptr);
        side.clear();
        hud = nullptr;
        model.reset();
        GameWorld::TearDown();
    }
    Character& Hero() { return *model->player->characters[0]; }
};

TEST_F(UiQueriesWorld, ElementsAnswerTheirHudButtonsAndRectanglesAndUnlistedOnesAreTheArgumentErrorUnlessQuiet)
{
    const UiQueries queries;
    const auto rectOf = [](const Ref<OrvanEngine::UI::Button>& b) { return b ? b->get_transform().As<OrvanEngine::RectTransform>() : nullptr; };
    ASSERT_TRUE(rectOf(side[0]) && rectOf(hud->get_Buttons()[3]->Touch));
    struct ButtonCase
    {
        UiElementId element;
        Ref<OrvanEngine::UI::Button> expected;
    };
    const ButtonCase buttons[] = {
        {UiElementId::SideButtonOne, side[0]},
        {UiElementId::SideButtonThree, side[2]},
        {UiElementId::SideButtonFour, nullptr},
        {UiElementId::AbilityButtonZero, hud->get_Buttons()[0]->Touch},
        {UiElementId::AbilityButtonOne, hud->get_Buttons()[1]->Touch},
        {UiElementId::AbilityButtonThree, hud->get_Buttons()[3]->Touch},
        // Listed, on screens not on hand now: nothing, and no error.
        {UiElementId::OverviewCellUnequipped, nullptr},
        {UiElementId::PopupPanel, nullptr},
        {UiElementId::EntryThirteenAction, nullptr},
    };
    for (const ButtonCase& c : buttons)
    {
        EXPECT_EQ(queries.FindButton(c.element, false), c.expected) << EnumText(c.element);
        EXPECT_EQ(queries.FindButton(c.element, true), c.expected) << EnumText(c.element);
    }
    struct RectCase
    {
        UiElementId element;
        Ref<OrvanEngine::RectTransform> expected;
    };
    const RectCase rects[] = {
        {UiElementId::SideButtonOne, rectOf(side[0])},
        {UiElementId::SideButtonTwo, rectOf(side[1])},
        {UiElementId::SideButtonThreeArea, rectOf(side[2])},
        {UiElementId::SideButtonThree, rectOf(side[2])},
        {UiElementId::AbilityButtonThree, rectOf(hud->get_Buttons()[3]->Touch)},
        {UiElementId::ProgressPanel, nullptr},
    };
    for (const RectCase& c : rects)
        EXPECT_EQ(queries.FindRect(c.element, false), c.expected) << EnumText(c.element);

    // Element 10 has a rectangle but no button; 15 the same; 0 and 37 neither.
    for (const int32_t n : {0, 10, 11, 12, 15, 37})
    {
        const auto element = static_cast<UiElementId>(n);
        EXPECT_EQ(queries.FindButton(element, true), nullptr) << n;
        EXPECT_THROW(queries.FindButton(element, false), OrvanEngine::ArgumentOutOfRangeException) << n;
    }
    for (const int32_t n : {0, 4, 5, 16, 37})
    {
        const auto element = static_cast<UiElementId>(n);
        EXPECT_EQ(queries.FindRect(element, true), nullptr) << n;
        EXPECT_THROW(queries.FindRect(element, false), OrvanEngine::ArgumentOutOfRangeException) << n;
    }

    // The tutorial messages' finder answers through the queries once installed.
    const std::shared_ptr<ITutorialFinder> kept = TutorialFinder::Current();
    UiQueries::InstallFinder();
    EXPECT_EQ(TutorialFinder::Current()->FindElement(HudElement::SideButtonC, false), side[1]->get_transform());
    EXPECT_EQ(TutorialFinder::Current()->FindElement(HudElement::SideButtonE, false), side[0]->get_transform());
    // The way into the tabbed overview is the HUD's special button.
    EXPECT_EQ(TutorialFinder::Current()->FindElement(HudElement::OverviewTab, false).Get(), rectOf(hud->get_Buttons()[3]->Touch).Get());
    EXPECT_EQ(TutorialFinder::Current()->FindElement(HudElement::None, true), nullptr);
    EXPECT_THROW(TutorialFinder::Current()->FindElement(HudElement::None, false), OrvanEngine::ArgumentException);
    EXPECT_EQ(TutorialFinder::Current()->GetPlayer(), model->player.get());
    TutorialFinder::Current() = kept;
}

TEST_F(UiQueriesWorld, TheLowestEquippedItemIsTakenOverTheWeaponArmourAndCharmSlotsWithTheEarlierSlotOnTies)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> levels;   // weapon, armour, charm; -1 is an empty slot
        bool listedBackwards;          // the slots listed charm first, as a save may hold them
        int32_t expectedSlot;          // 1 to 3 in the order above; 0: none
    };
    const Case cases[] = {
        {"3, 1, 1", {3, 1, 1}, false, 2},
        {"2, 2, 2", {2, 2, 2}, false, 1},
        {"the weapon lowest", {1, 3, 3}, false, 1},
        {"the weapon lowest, listed backwards", {1, 3, 3}, true, 1},
        {"ties listed backwards", {2, 2, 2}, true, 1},
        {"empty, 4, 2", {-1, 4, 2}, false, 3},
        {"all empty", {-1, -1, -1}, false, 0},
    };
    const EquipmentSlotKind kinds[] = {EquipmentSlotKind::Weapon, EquipmentSlotKind::Armour, EquipmentSlotKind::Charm};
    for (const Case& c : cases)
    {
        // The slots in the order the character builds them: one per kind, the weapon's first.
        Hero().EquipmentSlots.clear();
        std::vector<std::shared_ptr<ItemStack>> stacks;
        for (size_t i = 0; i < 3; ++i)
        {
            auto slot = std::make_shared<EquipmentSlot>(kinds[i]);
            if (c.levels[i] >= 0)
            {
                slot->Stack = std::make_shared<ItemStack>();
                slot->Stack->ItemLevel = c.levels[i];
            }
            stacks.push_back(slot->Stack);
            Hero().EquipmentSlots.push_back(slot);
        }
        if (c.listedBackwards)
            std::reverse(Hero().EquipmentSlots.begin(), Hero().EquipmentSlots.end());
        const std::shared_ptr<ItemStack> lowest = UiQueries::GetLowestEquippedItem();
        EXPECT_EQ(lowest, c.expectedSlot ? stacks[static_cast<size_t>(c.expectedSlot - 1)] : nullptr) << c.name;
    }
}
} // namespace
} // namespace Game::test
