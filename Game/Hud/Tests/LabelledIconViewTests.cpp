// The shared view of two texts and an icon: its texts, its icon from a loaded or
// missing sheet, parts left unwired, and switching a component's object.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Hud/Hud/LabelledIconView.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Sprite.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using Hud::LabelledIconView;
using OrvanEngine::Ref;

// Stands in for the sprite cache with a single sprite, "coin" on the sheet "Icons". Loading and
// unloading do nothing; a test switches `loaded` by hand, and that one flag answers for every
// sheet name.
class LabelledIconSheets final : public Ui::ISpriteCache
{
public:
    bool loaded = true;
    Ref<OrvanEngine::Sprite> coin;
    bool IsSheetLoaded(const std::string&) override { return loaded; }
    void LoadSheet(const std::string&) override {}
    void UnloadSheet(const std::string&, bool) override {}
    Ref<OrvanEngine::Sprite> GetLoadedSprite(const std::string& sheet, const std::string& sprite) override
    {
        // All three conditions must hold, so a wrong sheet, a wrong sprite name and an unloaded
        // sheet each give null.
        return loaded && sheet == "Icons" && sprite == "coin" ? coin : nullptr;
    }
};

struct LabelledIconViewWorld : GameWorld
{
    std::shared_ptr<LabelledIconSheets> sheets = std::make_shared<LabelledIconSheets>();
    Ref<LabelledIconView> view;

    // Adds the wanted component to a new object that already has a rectangle, so T must not be the
    // rectangle itself.
    template <class T>
    Ref<T> Child(const char* name, const Ref<OrvanEngine::GameObject>& parent)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(parent->get_transform(), false);
        return go->AddComponent<T>();
    }
    // The bindings and script classes are set up before the first component is made, and the cache
    // is registered before the view exists.
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        sheets->coin = OrvanEngine::scripttest::MakeTestSprite({});
        Ui::ServiceRegistry::set_SpriteCache(sheets);
        Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("View");
        root->AddComponent<OrvanEngine::RectTransform>();
        view = root->AddComponent<LabelledIconView>();
        view->FirstText = Child<OrvanEngine::UI::Text>("First", root);
        view->SecondText = Child<OrvanEngine::UI::Text>("Second", root);
        view->Icon = Child<OrvanEngine::UI::Image>("Icon", root);
    }
    // The view is let go and the global cache emptied while the base world is still up, so neither
    // reaches into the next test.
    void TearDown() override
    {
        view = nullptr;
        Ui::ServiceRegistry::set_SpriteCache(nullptr);
        GameWorld::TearDown();
    }
};

TEST_F(LabelledIconViewWorld, EachTextGoesToItsOwnLabel)
{
    view->SetFirstText("Gold");
    view->SetSecondText("1 200");
    EXPECT_EQ(view->FirstText->get_text()->ToUTF8(), "Gold");
    EXPECT_EQ(view->SecondText->get_text()->ToUTF8(), "1 200");
    // An empty string is a real value that clears the label, and clearing the second must not
    // touch the first.
    view->SetSecondText("");
    EXPECT_EQ(view->FirstText->get_text()->ToUTF8(), "Gold");
    EXPECT_EQ(view->SecondText->get_text()->ToUTF8(), "");
}

TEST_F(LabelledIconViewWorld, TheIconIsTheLoadedSheetsSpriteAndNoneOtherwise)
{
    // Only the first row has everything right. Each other row breaks one thing: the sprite name,
    // the sheet name, the loaded flag, or the cache being there at all.
    const struct
    {
        bool loaded, haveCache;
        const char *sheet, *sprite;
        bool expectCoin;
    } cases[] = {{true, true, "Icons", "coin", true},   {true, true, "Icons", "gem", false}, {true, true, "Other", "coin", false},
                 {false, true, "Icons", "coin", false}, {true, false, "Icons", "coin", false}};
    for (const auto& c : cases)
    {
        // A new sprite is made for each row, different from the coin, so the first row passes only
        // if SetIcon really replaces it.
        view->Icon->set_sprite(OrvanEngine::scripttest::MakeTestSprite({}));   // a stale sprite must not stay
        sheets->loaded = c.loaded;
        // Set anew in each row, since the last one runs with no cache registered and the view must
        // cope with that null.
        Ui::ServiceRegistry::set_SpriteCache(c.haveCache ? sheets : nullptr);
        view->SetIcon(c.sheet, c.sprite);
        if (c.expectCoin)
            EXPECT_EQ(view->Icon->get_sprite(), sheets->coin) << c.sheet << "/" << c.sprite;
        else
            EXPECT_FALSE(view->Icon->get_sprite()) << c.sheet << "/" << c.sprite << " loaded " << c.loaded << " cache " << c.haveCache;
    }
}

TEST_F(LabelledIconViewWorld, UnwiredPartsAndMissingComponentsAreLeftAlone)
{
    // With all three parts empty, the setters must return without touching them. The cache still
    // holds the coin, so SetIcon has a sprite to give but no image to put it on.
    view->FirstText = nullptr;
    view->SecondText = nullptr;
    view->Icon = nullptr;
    view->SetFirstText("a");
    view->SetSecondText("b");
    view->SetIcon("Icons", "coin");
    // A null component is accepted too and has no object to switch.
    LabelledIconView::SetObjectActive(nullptr, false);

    Ref<OrvanEngine::UI::Text> label = Child<OrvanEngine::UI::Text>("Label", view->get_gameObject());
    // Takes a component but switches the object it sits on. Only the label's own object goes off;
    // its parent, the view, stays active.
    LabelledIconView::SetObjectActive(label, false);
    EXPECT_FALSE(label->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(view->get_gameObject()->get_activeSelf());
    // Switching back on has to work through the same component while its object is inactive.
    LabelledIconView::SetObjectActive(label, true);
    EXPECT_TRUE(label->get_gameObject()->get_activeSelf());
}
} // namespace
} // namespace Game::test
