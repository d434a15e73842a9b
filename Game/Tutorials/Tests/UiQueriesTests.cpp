// The tutorial's element finder: the HUD's buttons and rectangles by element,
// what the tables do not list (quiet or the argument error), elements listed for
// screens not on hand, the rows, tabs and buttons of the windows the game builds,
// the lowest equipped item, and the tutorial messages' finder answering through
// the queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Heroes/CharacterPreviewWindows.h"
#include "Game/Heroes/EquipmentOverviewMenu.h"
#include "Game/Heroes/InventoryItemCell.h"
#include "Game/Heroes/ItemMenu.h"
#include "Game/Hud/Hud/HudAbilityButton.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/MainScreen/SideMenuScreen.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Rewards/RewardPopup.h"
#include "Game/Screens/Social/PlayerNameMenu.h"
#include "Game/Shop/AugmentTabMenu.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "Game/Menus/TutorialMessages/TutorialSeams.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/UiQueries.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/Layout/CanvasScaler.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"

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

// A window that shows a content, as the content frames do.
class ContentHostProbe : public CanvasMenuBase
{
public:
    int32_t id = 27;
    Ref<MenuBase> shown;
    int32_t MenuId() const override { return id; }
    Ref<MenuBase> CurrentContent() const override { return shown; }
};

void RegisterUiQueriesTestClasses()
{
    static const bool done = [] {
        OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameUiQueriesTest.dll");
        img.Class<ContentHostProbe>("Game.Test", "ContentHostProbe").Base<CanvasMenuBase>();
        return true;
    }();
    (void)done;
}

// The overview's rows as the row prefab gives them: texts, the action button and the worn marker.
class OverviewRows final : public IPoolFactory<Ref<OrvanEngine::GameObject>>
{
public:
    Ref<OrvanEngine::GameObject> Create() override
    {
        const auto child = [](const Ref<OrvanEngine::GameObject>& parent, const char* name) {
            auto go = OrvanEngine::New<OrvanEngine::GameObject>(name);
            go->AddComponent<OrvanEngine::RectTransform>();
            go->get_transform()->SetParent(parent->get_transform(), false);
            return go;
        };
        auto row = OrvanEngine::New<OrvanEngine::GameObject>("Row");
        row->AddComponent<OrvanEngine::RectTransform>();
        auto cell = row->AddComponent<InventoryItemCell>();
        cell->NameText = child(row, "Name")->AddComponent<OrvanEngine::UI::Text>();
        cell->LevelText = child(row, "Level")->AddComponent<OrvanEngine::UI::Text>();
        cell->PowerText = child(row, "Power")->AddComponent<OrvanEngine::UI::Text>();
        const Ref<OrvanEngine::GameObject> action = child(row, "Action");
        action->AddComponent<OrvanEngine::UI::Image>();
        cell->ActionButton = action->AddComponent<OrvanEngine::UI::Button>();
        cell->ActionLabel = child(action, "Label")->AddComponent<OrvanEngine::UI::Text>();
        cell->EquippedMarker = child(row, "Worn")->AddComponent<OrvanEngine::UI::Image>();
        cell->OpenButton = child(row, "Open")->AddComponent<OrvanEngine::UI::Button>();
        row->SetActive(false);
        return row;
    }
    void ReleaseResources() override {}
    void Recycle(const Ref<OrvanEngine::GameObject>& row) override { row->SetActive(false); }
    void Destroy(const Ref<OrvanEngine::GameObject>& row) override { OrvanEngine::Object::Destroy(row); }
};

template <class T>
Ref<T> QueriedWindow(const char* name, bool awake = true)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    go->AddComponent<OrvanEngine::RectTransform>();
    go->AddComponent<OrvanEngine::Canvas>();
    go->AddComponent<OrvanEngine::UI::CanvasScaler>();
    go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
    // A window whose set-up needs its prefab's parts is made asleep; the case sets the parts it reads.
    if (!awake)
        go->SetActive(false);
    return go->AddComponent<T>();
}

Ref<OrvanEngine::UI::Button> ButtonUnder(const Ref<OrvanEngine::GameObject>& parent, const std::string& name)
{
    auto go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    go->AddComponent<OrvanEngine::RectTransform>();
    if (parent)
        go->get_transform()->SetParent(parent->get_transform(), false);
    return go->AddComponent<OrvanEngine::UI::Button>();
}

ItemStackRef QueriedStack(const std::string& id, ItemType type)
{
    auto stack = std::make_shared<ItemStack>();
    stack->ItemId = id;
    stack->get_Item()->Id = id;
    stack->get_Item()->Type = type;
    stack->Count = 1;
    return stack;
}

// The HUD and, besides it, the manager with the windows a case makes, the directory, and the
// overview's row pool.
struct UiQueriesScreensWorld : UiQueriesWorld
{
    Ref<MenuManager> manager;
    Ref<MenuDirectory> directory;
    std::shared_ptr<IOwnerFacts> keptOwners;

    void SetUp() override
    {
        UiQueriesWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        RegisterUiQueriesTestClasses();
        model->player->activeCharacterIndex = 0;
        Hero().Owner = model->player.get();
        Hero().EquipmentSlots = {std::make_shared<EquipmentSlot>(EquipmentSlotKind::Weapon), std::make_shared<EquipmentSlot>(EquipmentSlotKind::Armour),
                                 std::make_shared<EquipmentSlot>(EquipmentSlotKind::Charm)};
        ServiceRegistry::set_Inventory(std::make_shared<Inventory>());
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        keptOwners = CharacterSeams::Owners();
        CharacterSeams::Owners() = std::make_shared<PlayerOwnerFacts>();
        manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
        Ui::ServiceRegistry::set_MenuManager(manager);
        directory = OrvanEngine::New<OrvanEngine::GameObject>("Directory")->AddComponent<MenuDirectory>();
        Ui::ServiceRegistry::set_MenuDirectory(directory);
        Ui::ServiceRegistry::SetShared(Ui::UiService::ItemCellPool,
                                       std::make_shared<Ui::CellPool>(std::make_shared<OverviewRows>(), 4, PoolGrowth::AddOne, true));
    }
    void TearDown() override
    {
        Ui::ServiceRegistry::SetShared(Ui::UiService::ItemCellPool, nullptr);
        Ui::ServiceRegistry::set_MenuDirectory(nullptr);
        Ui::ServiceRegistry::set_MenuManager(nullptr);
        directory = nullptr;
        manager = nullptr;
        CharacterSeams::Owners() = keptOwners;
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
        ServiceRegistry::Clear(GameService::Inventory);
        UiQueriesWorld::TearDown();
    }
    void Wear(EquipmentSlotKind slot, const ItemStackRef& stack)
    {
        for (const EquipmentSlotRef& held : Hero().EquipmentSlots)
            if (held->Slot == slot)
                held->Stack = stack;
    }
};

// Elements 29 to 31 are row 0 of window 23 while it holds a worn stack of kind 1, 2 or 3, element 26
// row 1 while it holds a kind 1 stack in the bag: the one asks the item worn, the other not, so no
// stack ever answers both. Rows past the ones shown answer nothing, whatever they held before.
TEST_F(UiQueriesScreensWorld, TheOverviewsRowsAnswerTheWornItemAsElement29AndABagItemAsElement26NeverOneItemForBoth)
{
    const Ref<TabbedOverviewMenu> overview = QueriedWindow<TabbedOverviewMenu>("Window23");
    manager->AddMenu(overview);
    const UiQueries queries;
    struct Case
    {
        const char* what;
        std::vector<std::string> worn;   // worn stacks by id: "w:" weapon, "a:" armour, "c:" charm
        std::vector<std::string> bag;
        int32_t tab;
        // The row each element answers (-1: none), for 26, 29, 30 and 31.
        int32_t unworn, weapon, armour, charm;
    };
    const Case cases[] = {
        {"a worn sword and an axe in the bag", {"w:sword"}, {"w:axe"}, 0, 1, 0, -1, -1},
        {"nothing worn, two weapons in the bag", {}, {"w:axe", "w:bow"}, 0, 1, -1, -1, -1},
        {"only the worn sword, row 1 left over from before", {"w:sword"}, {}, 0, -1, 0, -1, -1},
        {"the armour tab: worn mail, a helm in the bag", {"a:mail"}, {"a:helm"}, 1, -1, -1, 0, -1},
        {"the charm tab", {"c:ring"}, {"c:band"}, 2, -1, -1, -1, 0},
        {"the counters tab lists no rows", {"w:sword"}, {"w:axe"}, 3, -1, -1, -1, -1},
    };
    const auto stackOf = [](const std::string& code) {
        const ItemType type = code[0] == 'w' ? ItemType::Weapon : code[0] == 'a' ? ItemType::Armour : ItemType::Charm;
        return QueriedStack(code.substr(2), type);
    };
    for (const Case& c : cases)
    {
        for (const EquipmentSlotRef& held : Hero().EquipmentSlots)
            held->Stack = nullptr;
        Hero().Items.Stacks.clear();
        for (const std::string& code : c.worn)
            Wear(code[0] == 'w' ? EquipmentSlotKind::Weapon : code[0] == 'a' ? EquipmentSlotKind::Armour : EquipmentSlotKind::Charm, stackOf(code));
        for (const std::string& code : c.bag)
            Hero().Items.Stacks.push_back(stackOf(code));
        overview->SelectTab(c.tab);
        const auto rowButton = [&](int32_t row) {
            return row < 0 ? nullptr : overview->get_Cells().at(static_cast<size_t>(row))->ActionButton;
        };
        EXPECT_EQ(queries.FindButton(UiElementId::OverviewCellUnequipped, false), rowButton(c.unworn)) << c.what;
        EXPECT_EQ(queries.FindButton(UiElementId::OverviewCellWeapon, false), rowButton(c.weapon)) << c.what;
        EXPECT_EQ(queries.FindButton(UiElementId::OverviewCellArmour, false), rowButton(c.armour)) << c.what;
        EXPECT_EQ(queries.FindButton(UiElementId::OverviewCellTrinket, false), rowButton(c.charm)) << c.what;
        // Whatever the rows: the stack behind 26 is in the bag, the one behind 29 worn, never the same.
        const auto stackBehind = [&](UiElementId element) -> ItemStackRef {
            const Ref<OrvanEngine::UI::Button> button = queries.FindButton(element, true);
            for (const Ref<InventoryItemCell>& cell : overview->get_Cells())
                if (button && cell->ActionButton == button)
                    return cell->get_Stack();
            return nullptr;
        };
        const ItemStackRef unworn = stackBehind(UiElementId::OverviewCellUnequipped), worn = stackBehind(UiElementId::OverviewCellWeapon);
        EXPECT_TRUE(!unworn || !Hero().IsEquipped(*unworn)) << c.what;
        EXPECT_TRUE(!worn || Hero().IsEquipped(*worn)) << c.what;
        EXPECT_TRUE((!unworn && !worn) || unworn != worn) << c.what;
    }
    // The rows are rebuilt a frame after an equip: until then row 1 shows the axe just worn and row 0
    // the sword just taken off, and neither element may answer them.
    for (const EquipmentSlotRef& held : Hero().EquipmentSlots)
        held->Stack = nullptr;
    const ItemStackRef sword = stackOf("w:sword"), axe = stackOf("w:axe");
    Wear(EquipmentSlotKind::Weapon, sword);
    Hero().Items.Stacks = {axe};
    overview->SelectTab(0);
    ASSERT_EQ(queries.FindButton(UiElementId::OverviewCellUnequipped, false), overview->get_Cells().at(1)->ActionButton);
    ASSERT_EQ(queries.FindButton(UiElementId::OverviewCellWeapon, false), overview->get_Cells().at(0)->ActionButton);
    Wear(EquipmentSlotKind::Weapon, axe);
    EXPECT_EQ(overview->get_Cells().at(1)->get_Stack(), axe) << "the rows are not rebuilt yet";
    EXPECT_EQ(queries.FindButton(UiElementId::OverviewCellUnequipped, false), nullptr) << "row 1's axe is worn now";
    EXPECT_EQ(queries.FindButton(UiElementId::OverviewCellWeapon, false), nullptr) << "row 0's sword is in the bag now";
    // A manager without window 23: nothing.
    Ui::ServiceRegistry::set_MenuManager(OrvanEngine::New<OrvanEngine::GameObject>("Other menus")->AddComponent<MenuManager>());
    EXPECT_EQ(queries.FindButton(UiElementId::OverviewCellWeapon, false), nullptr);
}

// Each newly served element on a small stand-in of its screen: the button the table names there,
// and nothing where the screen lacks it or is another class.
TEST_F(UiQueriesScreensWorld, TheBuiltScreensAnswerTheirElementsAndNothingWhereTheButtonIsMissing)
{
    const UiQueries queries;
    const auto rectOf = [](const Ref<OrvanEngine::UI::Button>& b) { return b ? b->get_transform().As<OrvanEngine::RectTransform>() : nullptr; };

    // Window 23's leave button.
    const Ref<TabbedOverviewMenu> overview = QueriedWindow<TabbedOverviewMenu>("Window23");
    overview->CloseButton = ButtonUnder(overview->get_gameObject(), "Close");
    manager->AddMenu(overview);

    // Window 33: the side menu's buttons, keyed by the content (window 9) or the screen they open.
    const Ref<SideMenuScreen> side = QueriedWindow<SideMenuScreen>("Window33");
    side->Id = SideMenuScreen::kMenuId;
    std::map<int32_t, Ref<OrvanEngine::UI::Button>> opens;
    for (const auto& [window, content] : std::vector<std::pair<int32_t, int32_t>>{{9, 23}, {9, 29}, {34, 0}, {9, 65}})
    {
        const Ref<OrvanEngine::UI::Button> button = ButtonUnder(side->get_gameObject(), "Side" + std::to_string(content));
        const Ref<SideMenuButton> entry = button->get_gameObject()->AddComponent<SideMenuButton>();
        entry->Button = button;
        entry->WindowId = window;
        entry->ContentId = content;
        opens[window == 9 ? content : window] = button;
    }
    manager->AddMenu(side);

    // Window 27 showing the item screen of a weapon.
    const Ref<ContentHostProbe> host = QueriedWindow<ContentHostProbe>("Window27");
    const Ref<ItemMenu> itemScreen = QueriedWindow<ItemMenu>("Content17", false);
    itemScreen->EquipButton = ButtonUnder(itemScreen->get_gameObject(), "Equip");
    auto itemParameters = OrvanEngine::New<ItemMenu::InputParameters>();
    itemParameters->Stack = QueriedStack("axe", ItemType::Weapon);
    Hero().Items.Stacks = {itemParameters->Stack};
    itemScreen->OnOpened(itemParameters);
    host->shown = itemScreen;
    manager->AddMenu(host);

    // Window 8's one control and window 24's content object, whose first shown button is its continue.
    const Ref<CharacterPreviewMenu> preview = QueriedWindow<CharacterPreviewMenu>("Window8");
    preview->CloseControl = ButtonUnder(preview->get_gameObject(), "Close");
    manager->AddMenu(preview);
    const Ref<RewardPopup> popup = QueriedWindow<RewardPopup>("Window24");
    const Ref<OrvanEngine::GameObject> popupContent = OrvanEngine::New<OrvanEngine::GameObject>("Content");
    popupContent->AddComponent<OrvanEngine::RectTransform>();
    popupContent->get_transform()->SetParent(popup->get_transform(), false);
    popup->Fader = popupContent->AddComponent<CanvasFader>();
    ButtonUnder(popupContent, "Hidden")->get_gameObject()->SetActive(false);
    const Ref<OrvanEngine::UI::Button> popupFirst = ButtonUnder(popupContent, "Continue");
    ButtonUnder(popupContent, "Close");
    manager->AddMenu(popup);

    // Content 51 in the directory: its confirm and connect buttons.
    const Ref<PlayerNameMenu> names = QueriedWindow<PlayerNameMenu>("Content51", false);
    names->ConfirmButton = ButtonUnder(names->get_gameObject(), "Confirm");
    names->ConnectButton = ButtonUnder(names->get_gameObject(), "Connect");
    directory->AddContent(PlayerNameMenu::kMenuId, names->get_gameObject());

    // The HUD's progress panel with a button on its root.
    hud->Progress = OrvanEngine::New<OrvanEngine::GameObject>("Progress")->AddComponent<Hud::HudProgressPanel>();
    const Ref<OrvanEngine::UI::Button> progressButton = hud->Progress->get_gameObject()->AddComponent<OrvanEngine::UI::Button>();

    struct Case
    {
        UiElementId element;
        Ref<OrvanEngine::UI::Button> expected;
    };
    const Case buttons[] = {
        {UiElementId::ProgressPanel, progressButton},
        {UiElementId::OverviewAction, overview->CloseButton},
        {UiElementId::BaseScreenMenu29, opens[29]},
        {UiElementId::ListEntryWeapon, itemScreen->EquipButton},
        {UiElementId::MenuEightAction, preview->CloseControl},
        {UiElementId::RewardListFirst, popupFirst},
        {UiElementId::EntryFiftyOneFirst, names->ConfirmButton},
        {UiElementId::EntryFiftyOneSecond, names->ConnectButton},
        // The screens this game builds without the button the table names.
        {UiElementId::EntryTwentyThreeAction, nullptr},
        {UiElementId::MenuNineAction, nullptr},
    };
    for (const Case& c : buttons)
        EXPECT_EQ(queries.FindButton(c.element, false), c.expected) << EnumText(c.element);
    const Case rects[] = {
        {UiElementId::BaseScreenMenu65, opens[65]},
        {UiElementId::BaseScreenMenu23, opens[23]},
        {UiElementId::BaseScreenMenu29, opens[29]},
        {UiElementId::EntryTwentyThreeAction, nullptr},
    };
    for (const Case& c : rects)
        EXPECT_EQ(queries.FindRect(c.element, false), rectOf(c.expected)) << EnumText(c.element);

    // The item screen of a stack of another kind: nothing.
    itemScreen->OnClosed();
    itemParameters->Stack = QueriedStack("mail", ItemType::Armour);
    itemScreen->OnOpened(itemParameters);
    EXPECT_EQ(queries.FindButton(UiElementId::ListEntryWeapon, false), nullptr);
    itemScreen->OnClosed();
    // Without the windows and the content: nothing, and no error.
    Ui::ServiceRegistry::set_MenuManager(OrvanEngine::New<OrvanEngine::GameObject>("Other menus")->AddComponent<MenuManager>());
    Ui::ServiceRegistry::set_MenuDirectory(OrvanEngine::New<OrvanEngine::GameObject>("Other directory")->AddComponent<MenuDirectory>());
    for (const Case& c : buttons)
    {
        if (c.element == UiElementId::ProgressPanel)
            continue;
        EXPECT_EQ(queries.FindButton(c.element, false), nullptr) << EnumText(c.element) << " without its screen";
    }
}
} // namespace
} // namespace Game::test
