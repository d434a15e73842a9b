// The shop screen's action button: the first row shown by its set-up, every set-up
// adding its action once more, the look and label acting on the row last set up,
// and a hide taking both rows away.
#include <gtest/gtest.h>

#include <string>

#include "Game/Shop/ShopPanelWidgets.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/Graphics/Graphic.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;

struct MenuActionButtonWorld : GameWorld
{
    Ref<GameObject> go;
    Ref<MenuActionButton> button;
    Ref<OrvanEngine::Material> grey;
    int clicks = 0;

    Ref<GameObject> Row(const char* name, Ref<OrvanEngine::UI::Button>& rowButton, Ref<OrvanEngine::UI::Image>& image, Ref<OrvanEngine::UI::Text>& label)
    {
        auto row = OrvanEngine::New<GameObject>(name);
        row->get_transform()->SetParent(go->get_transform(), false);
        image = row->AddComponent<OrvanEngine::UI::Image>();
        rowButton = row->AddComponent<OrvanEngine::UI::Button>();
        auto text = OrvanEngine::New<GameObject>("Label");
        text->get_transform()->SetParent(row->get_transform(), false);
        label = text->AddComponent<OrvanEngine::UI::Text>();
        row->SetActive(false);
        return row;
    }
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        grey = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::UI::Graphic::defaultGraphicMaterial());
        go = OrvanEngine::New<GameObject>("Action");
        button = go->AddComponent<MenuActionButton>();
        button->FirstRow = Row("First", button->FirstButton, button->FirstImage, button->FirstLabel);
        button->SecondRow = Row("Second", button->SecondButton, button->SecondImage, button->SecondLabel);
    }
    void TearDown() override
    {
        button = nullptr;
        OrvanEngine::Object::DestroyImmediate(go);
        grey = nullptr;
        GameWorld::TearDown();
    }
    void Count() { ++clicks; }
    static std::string Read(const Ref<OrvanEngine::UI::Text>& text) { return text->get_text() ? text->get_text()->ToUTF8() : std::string(); }
};

TEST_F(MenuActionButtonWorld, EachSetUpShowsTheFirstRowAndAddsItsActionOnceMore)
{
    // Nothing set up yet: the look and the label have no row to act on.
    button->SetLabel("EARLY");
    button->SetInteractable(false, grey);
    EXPECT_EQ(button->get_CurrentRow(), -1);
    EXPECT_EQ(Read(button->FirstLabel), "");
    EXPECT_TRUE(button->FirstButton->get_interactable());

    const OrvanEngine::ScriptAction<> action([this] { Count(); });
    button->Setup("RESTART", action);
    EXPECT_TRUE(button->FirstRow->get_activeSelf());
    EXPECT_FALSE(button->SecondRow->get_activeSelf());
    EXPECT_EQ(Read(button->FirstLabel), "RESTART");
    EXPECT_EQ(button->get_CurrentButton(), button->FirstButton);
    button->FirstButton->get_onClick()->Invoke();
    EXPECT_EQ(clicks, 1);

    // A second set-up with the same action: one click runs it twice.
    button->Setup("RESTART", action);
    button->FirstButton->get_onClick()->Invoke();
    EXPECT_EQ(clicks, 3);
}

TEST_F(MenuActionButtonWorld, TheLookAndLabelActOnTheCurrentRowAndAHideTakesBothRows)
{
    button->Setup("RESTART", OrvanEngine::ScriptAction<>([this] { Count(); }));
    const struct
    {
        bool interactable;
        bool greyed;
        const char* label;
    } cases[] = {{false, true, "OPENS AT FLOOR 5"}, {true, false, "RESTART"}, {false, true, "OPENS AT FLOOR 5"}};
    for (const auto& c : cases)
    {
        button->SetInteractable(c.interactable, c.greyed ? grey : nullptr);
        button->SetLabel(c.label);
        EXPECT_EQ(button->FirstButton->get_interactable(), c.interactable) << c.label;
        EXPECT_EQ(button->FirstImage->get_material() == grey, c.greyed) << c.label;
        EXPECT_EQ(Read(button->FirstLabel), c.label);
        EXPECT_TRUE(button->SecondButton->get_interactable()) << "the second row is not the current one";
        EXPECT_EQ(Read(button->SecondLabel), "");
    }
    button->SecondRow->SetActive(true);
    button->Hide();
    EXPECT_FALSE(button->FirstRow->get_activeSelf());
    EXPECT_FALSE(button->SecondRow->get_activeSelf());

    // A one-row button (no second row authored) hides without one.
    button->SecondRow = nullptr;
    button->FirstRow->SetActive(true);
    button->Hide();
    EXPECT_FALSE(button->FirstRow->get_activeSelf());
}
} // namespace
} // namespace Game::test
