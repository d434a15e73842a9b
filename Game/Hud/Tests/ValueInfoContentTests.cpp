// Content 33: the number it is given, whole and grouped (no finite number shows 0), shown as it
// opens and hidden as it closes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Game/Hud/MainScreen/ValueInfoContent.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

struct ValueInfoWorld : GameWorld
{
    // The base world is set up first, then the UI bindings and classes that the components added
    // in the test rely on.
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
    }
};

TEST_F(ValueInfoWorld, TheNumberShowsWholeAsItOpensAndGoesAsItCloses)
{
    Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("33");
    root->AddComponent<OrvanEngine::RectTransform>();
    Ref<ValueInfoContent> content = root->AddComponent<ValueInfoContent>();
    Ref<OrvanEngine::GameObject> value = OrvanEngine::New<OrvanEngine::GameObject>("Value");
    value->AddComponent<OrvanEngine::RectTransform>();
    value->get_transform()->SetParent(root->get_transform(), false);
    content->ValueText = value->AddComponent<OrvanEngine::UI::Text>();
    content->ValueObject = value;
    // Starts hidden, so the first row shows that opening is what switches it on.
    value->SetActive(false);
    struct Case
    {
        double data;
        double shown;   // what the format is given
    };
    // Halves round away from zero: 1234.5 gives 1235, where rounding to even would give 1234, and
    // -7.6 gives -8. NaN and both infinities become 0 before formatting.
    const Case cases[] = {
        {0, 0},
        {1234.4, 1234},
        {1234.5, 1235},
        {-7.6, -8},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {-std::numeric_limits<double>::infinity(), 0},
    };
    for (const Case& c : cases)
    {
        // The number is set before opening, and the text is read only after OnOpened.
        content->set_Data(c.data);
        content->OnOpened(nullptr);
        EXPECT_TRUE(value->get_activeSelf()) << c.data;
        // Both sides use the same formatter, so a row tests the rounding and not the grouping.
        EXPECT_EQ(content->ValueText->get_text()->ToUTF8(), MenuHelper::FormatNumber(c.shown)) << c.data;
        // Closing on every pass hides the object again for the next row.
        content->OnClosed();
        EXPECT_FALSE(value->get_activeSelf()) << c.data;
    }
    EXPECT_EQ(content->MenuId(), 33);
}
} // namespace
} // namespace Game::test
