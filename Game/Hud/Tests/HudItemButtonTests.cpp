// The pooled item button: what SetItem shows (icon, frame, effects, mark, count,
// grey), how lists order buttons, the window a tap opens, and the pool's factory.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Hud/Hud/ItemButton.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Windows/NameTooltipContent.h"
#include "Game/Screens/Windows/ScrollListMenu.h"
#include "Game/Tutorials/NoticeContents.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Sprite.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/Layout/CanvasScaler.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"

namespace Game::test
{
namespace
{
using Hud::ItemButton;
using OrvanEngine::Ref;

// Window 20, keeping the option and parameters it was opened with.
class ItemWindowProbe : public CanvasMenuBase
{
public:
    // Starts at -1, a value none of the cases expects, so a window that never opened can't be
    // taken for one opened with option 8 or 9.
    int32_t option = -1;
    // Held by reference so the parameters outlive the opening call and can still be cast and read
    // once the frames have run.
    Ref<OrvanEngine::ScriptObject> parameters;
    int32_t MenuId() const override { return ItemButton::kItemMenu; }
    // The routine finishes without ever yielding, so the probe adds no waiting of its own to an
    // opening. Both arguments are taken by value, which lets the coroutine keep its own copies.
    OrvanEngine::Enumerator OpenRoutine(int32_t openOption, Ref<OrvanEngine::ScriptObject> openParameters) override
    {
        option = openOption;
        parameters = openParameters;
        co_return;
    }
};

void RegisterItemButtonTestClasses()
{
    // The static's initialiser runs once per process, so every test's SetUp can call this without
    // registering the image a second time.
    static const bool done = [] {
        OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameItemButtonTest.dll");
        img.Class<ItemWindowProbe>("Game.Test", "ItemWindowProbe").Base<CanvasMenuBase>();
        return true;
    }();
    (void)done;
}

// Hands out the frame sprite only.
struct FrameSpriteCache : Ui::ISpriteCache
{
    Ref<OrvanEngine::Sprite> frame;
    // The button's own sheet counts as loaded from the start, which is why loading and unloading
    // can do nothing.
    bool IsSheetLoaded(const std::string& name) override { return name == ItemButton::kSheet; }
    void LoadSheet(const std::string&) override {}
    void UnloadSheet(const std::string&, bool) override {}
    Ref<OrvanEngine::Sprite> GetLoadedSprite(const std::string& sheet, const std::string& name) override
    {
        // Sheet and name must both match. Any other request gets null, so a button asking for the
        // wrong sprite fails the frame check instead of passing by luck.
        return sheet == ItemButton::kSheet && name == ItemButton::kFrameSprite ? frame : nullptr;
    }
};

// A world with one button whose parts are wired by hand, in place of a prefab. The order in SetUp
// matters: classes registered, parts attached, services set, and only then Awake.
struct ItemButtonWorld : GameWorld
{
    Ref<ItemButton> button;
    Ref<OrvanEngine::Material> grey;
    Ref<OrvanEngine::Sprite> frame, sprite;
    Ref<OrvanEngine::UI::Image> glow;

    template <class T>
    Ref<T> Child(const Ref<OrvanEngine::GameObject>& parent, const char* name)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(parent->get_transform(), false);
        // The object already has its RectTransform from above, so that one is returned; any other
        // component type is added.
        if constexpr (std::is_same_v<T, OrvanEngine::RectTransform>)
            return go->GetComponent<T>();
        else
            return go->AddComponent<T>();
    }

    // Returns a button with no icon, label, mark or effects attached. The ordering test calls
    // SetItem on such bare buttons, so SetItem has to cope with parts that are not there.
    Ref<ItemButton> MakeButton()
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("ItemButton");
        go->AddComponent<OrvanEngine::RectTransform>();
        return go->AddComponent<ItemButton>();
    }

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        RegisterItemButtonTestClasses();
        button = MakeButton();
        const Ref<OrvanEngine::GameObject> go = button->get_gameObject();
        button->Frame = go->AddComponent<OrvanEngine::UI::Image>();
        button->Icon = Child<OrvanEngine::UI::Image>(go, "Icon");
        button->CountLabel = Child<OrvanEngine::UI::Text>(go, "Count");
        button->ExtraMark = Child<OrvanEngine::RectTransform>(go, "Mark")->get_gameObject();
        button->EffectsRoot = Child<OrvanEngine::RectTransform>(go, "Effects")->get_gameObject();
        // Nothing here fills the button's Effects list, yet the SetItem test finds one entry in
        // it. The glow therefore has to be under EffectsRoot before Awake is called.
        glow = Child<OrvanEngine::UI::Image>(button->EffectsRoot, "Glow");
        // A separate material made from the default one, so comparing pointers tells grey from
        // default even though the two look the same.
        grey = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::UI::Graphic::defaultGraphicMaterial());
        frame = OrvanEngine::scripttest::MakeTestSprite({});
        sprite = OrvanEngine::scripttest::MakeTestSprite({});
        auto cache = std::make_shared<FrameSpriteCache>();
        cache->frame = frame;
        Ui::ServiceRegistry::set_SpriteCache(cache);
        Ui::ServiceRegistry::set_DisabledMaterial(grey);
        button->Awake();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to compare
        // against a missing grey material.
        ASSERT_EQ(button->get_GreyMaterial().Get(), grey.Get());
    }
    void TearDown() override
    {
        // The registry is shared by the whole process; what this world put into it is taken out
        // before the base world goes, so the next test starts without it.
        Ui::ServiceRegistry::set_MenuManager(nullptr);
        Ui::ServiceRegistry::set_SpriteCache(nullptr);
        Ui::ServiceRegistry::set_DisabledMaterial(nullptr);
        GameWorld::TearDown();
    }
};

TEST(ItemButtonCount, ShowsThePrefixAndTheCountFromOneOn)
{
    // Zero and below give an empty label, and 1 is the first count shown. The last case is the
    // largest int32_t, which must come out with all its digits.
    const std::pair<int32_t, const char*> cases[] = {{-3, ""}, {0, ""}, {1, "x1"}, {12, "x12"}, {2147483647, "x2147483647"}};
    for (const auto& [count, text] : cases)
        EXPECT_EQ(ItemButton::CountText(count), text) << count;
}

TEST_F(ItemButtonWorld, SetItemResetsTheFrameAndEffectsAndShowsWhatItIsGiven)
{
    ASSERT_EQ(button->Effects.size(), 1u) << "the glow under the effects object";
    struct Case
    {
        const char* name;
        bool withSprite, mark;
        int32_t count;
        bool coloured;
        const char* label;
    };
    // One button goes through all the cases, so their order counts: the second has to hide the
    // mark and the icon that the first one showed, and the third has to bring the icon back.
    const Case cases[] = {
        {"a coloured item with a count and its mark", true, true, 3, true, "x3"},
        {"no sprite: the icon hidden, the rest still reset", false, false, 0, true, ""},
        {"greyed, a negative count", true, false, -1, false, ""},
        {"the mark hidden again on a later use", true, false, 1, false, "x1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The glow is switched on and the frame override cleared before each use, as if left over
        // from an earlier one. Without this the frame and glow checks would pass from the second
        // case on even if SetItem did nothing to them.
        glow->set_enabled(true);
        button->Frame->set_overrideSprite(nullptr);
        const auto item = std::make_shared<Item>();
        button->SetItem(item, c.withSprite ? sprite : Ref<OrvanEngine::Sprite>(), 7, c.mark, c.count, c.coloured);
        EXPECT_EQ(button->get_Item().get(), item.get());
        EXPECT_EQ(button->get_SortValue(), 7);
        // The frame is not among SetItem's arguments: it has to come from the sprite cache and be
        // set as an override.
        EXPECT_EQ(button->Frame->get_overrideSprite().Get(), frame.Get());
        EXPECT_FALSE(glow->get_enabled());
        EXPECT_EQ(button->Icon->get_enabled(), c.withSprite);
        EXPECT_EQ(button->Icon->get_sprite().Get(), c.withSprite ? sprite.Get() : nullptr);
        EXPECT_EQ(button->ExtraMark->get_activeSelf(), c.mark);
        EXPECT_EQ(button->CountLabel->get_text()->ToUTF8(), c.label);
        // A coloured icon must be back on its default material, not merely off the grey one.
        const Ref<OrvanEngine::Material> drawnWith = c.coloured ? button->Icon->get_defaultMaterial() : button->get_GreyMaterial();
        EXPECT_EQ(button->Icon->get_material().Get(), drawnWith.Get());
    }
}

TEST_F(ItemButtonWorld, ListsPutTheLargerSortValueFirstThenButtonsWithAnItem)
{
    const Ref<ItemButton> three = MakeButton(), withItem = MakeButton(), without = MakeButton(), firstDefinition = MakeButton(), bare = MakeButton();
    auto item = [](int32_t definition) {
        auto made = std::make_shared<Item>();
        made->DefinitionId = definition;
        return made;
    };
    // This button has the lowest definition, 1, but also the lowest sort value, 3. It ends up
    // last, which shows that the sort value is compared before the definition.
    three->SetItem(item(1), nullptr, 3, false, 0, true);
    withItem->SetItem(item(9), nullptr, 5, false, 0, true);
    firstDefinition->SetItem(item(2), nullptr, 5, false, 0, true);
    without->SetItem(nullptr, nullptr, 5, false, 0, true);
    bare->SetItem(nullptr, nullptr, 5, false, 0, true);
    std::vector<Ref<ItemButton>> list = {three, without, bare, withItem, firstDefinition};
    // A negative result means "goes before". std::sort needs a strict order, so a button compared
    // with itself must give 0, as is checked below.
    std::sort(list.begin(), list.end(), [](const Ref<ItemButton>& a, const Ref<ItemButton>& b) { return a->CompareTo(*b) < 0; });
    // Two items by their definitions; two without by their hash codes.
    const bool byHash = without->GetHashCode() < bare->GetHashCode();
    // The four buttons at sort value 5 come before the one at 3. Among them, definition 2 precedes
    // 9, then come the two without an item. Their hash codes are not fixed by the test, so their
    // order is worked out at run time.
    const std::vector<Ref<ItemButton>> expected = {firstDefinition, withItem, byHash ? without : bare, byHash ? bare : without, three};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(list[i].Get(), expected[i].Get()) << i;
    EXPECT_EQ(without->CompareTo(*without), 0);
    // A button with an item at 3 still goes after an empty one at 5, and swapping the two sides
    // must flip the sign.
    EXPECT_GT(three->CompareTo(*without), 0);
    EXPECT_LT(without->CompareTo(*three), 0);
}

TEST_F(ItemButtonWorld, ATapOpensTheItemWindowAnchoredAtTheButtonWithTheRecordItsOptionsContentReads)
{
    const Ref<MenuManager> manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
    Ui::ServiceRegistry::set_MenuManager(manager);
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Window20");
    go->AddComponent<OrvanEngine::RectTransform>();
    go->AddComponent<OrvanEngine::Canvas>();
    go->AddComponent<OrvanEngine::UI::CanvasScaler>();
    go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
    const Ref<ItemWindowProbe> window = go->AddComponent<ItemWindowProbe>();
    manager->AddMenu(window);
    struct Case
    {
        bool hasItem;
        ItemType type;
        int32_t option;
    };
    // Only the weapon gets option 8. Armour, material and no item at all share option 9, the last
    // with no content.
    const Case cases[] = {{true, ItemType::Weapon, 8}, {true, ItemType::Armour, 9}, {true, ItemType::Material, 9}, {false, ItemType::None, 9}};
    for (const Case& c : cases)
    {
        ItemRef item;
        if (c.hasItem)
        {
            item = std::make_shared<Item>();
            item->Type = c.type;
            item->Name = "Frost Blade";
        }
        button->SetItem(item, nullptr, 0, false, 0, true);
        // The window opened by the previous case is closed first, and the manager gets up to ten
        // frames to become idle. The limit keeps a manager that stays busy from hanging the test.
        manager->CloseAllMenusAtOnce();
        for (int i = 0; i < 10 && manager->get_IsBusy(); ++i)
            Frame();
        // Three cases in a row expect 9, so an option left over from the case before would hide a
        // tap that opened nothing.
        window->option = -1;
        button->OnClick();
        for (int i = 0; i < 10 && manager->get_IsBusy(); ++i)
            Frame();
        EXPECT_EQ(window->option, c.option) << static_cast<int32_t>(c.type);
        // The window's own parameters (anything else is its cast error), anchored at the button.
        const auto* parameters = dynamic_cast<const ScrollListMenu::InputParameters*>(window->parameters.Get());
        ASSERT_NE(parameters, nullptr);
        EXPECT_EQ(parameters->CenterOnTm.Get(), button->get_transform().Get());
        const OrvanEngine::ScriptObject* content = parameters->ContentParams.Get();
        if (!c.hasItem)
        {
            EXPECT_EQ(content, nullptr);
        }
        else if (c.option == ItemButton::kWeaponOption)
        {
            // The two options carry the name in different records: a title for option 8, a
            // NamedRecord for the others. A wrong type makes the cast null and stops the test
            // before it is read.
            const auto* title = dynamic_cast<const TitleNoticeContent::InputParameters*>(content);
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->Title, "Frost Blade");
        }
        else
        {
            const auto* record = dynamic_cast<const NamedRecord*>(content);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->DisplayName, "Frost Blade");
        }
    }
}

TEST_F(ItemButtonWorld, TheFactoryGivesAnInactiveButtonEvenWithoutItsPrefab)
{
    Hud::ItemButtonFactory factory("Ui/NoSuchItemButton", 0);
    const Ref<ItemButton> made = factory.Create();
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->get_gameObject()->get_activeSelf());
    // Switched on again so that the next check shows Recycle itself turning the button off.
    made->get_gameObject()->SetActive(true);
    factory.Recycle(made);
    EXPECT_FALSE(made->get_gameObject()->get_activeSelf());
    factory.Destroy(made);
    // Destroy and Recycle both have to accept null; the test passes here simply by getting through
    // the two calls.
    factory.Destroy(nullptr);
    factory.Recycle(nullptr);
}
} // namespace
} // namespace Game::test
