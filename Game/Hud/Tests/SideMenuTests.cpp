// The side menu: which drags bring it in and where its panel follows them, the slide's ease,
// and which buttons lead somewhere (a content with its own screen; the shop only
// while a floor is played).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/MainScreen/LevelEntryContent.h"
#include "Game/Hud/MainScreen/SideMenuScreen.h"
#include "Game/Hud/MainScreen/SlidePanel.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/StubMenus.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
TEST(SideMenuSlide, ADragStartsOnTheLeftHalfAndThePanelFollowsWithinItsEnds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Start
    {
        float x, width;
        bool starts;
    };
    const Start starts[] = {
        {100, 1000, true},
        {500, 1000, true},    // exactly the middle is the left menu's
        {500.5f, 1000, false},
        {-20, 1000, true},    // off the left edge counts as its edge
        {1200, 1000, false},
        {100, 0, false},      // no screen
        {nan, 1000, false},
        {inf, 1000, false},
    };
    for (const Start& c : starts)
        EXPECT_EQ(SlidePanel::StartsOnLeft(c.x, c.width), c.starts) << c.x << " of " << c.width;
    // A panel hidden at -900 units, two units a pixel.
    struct Follow
    {
        float grab, dx, x, progress;
    };
    const Follow follows[] = {
        {-900, 0, -900, 0},
        {-900, 150, -600, 1.0f / 3},
        {-900, 450, 0, 1},       // fully open
        {-900, 900, 0, 1},       // beyond open it stops there
        {-900, -50, -900, 0},    // beyond hidden it stops there
        {0, -225, -450, 0.5f},   // an open panel grabbed and pulled back
        {-300, nan, -300, 2.0f / 3},
    };
    for (const Follow& c : follows)
    {
        const float x = SlidePanel::FollowX(c.grab, c.dx, 2.0f, -900);
        EXPECT_FLOAT_EQ(x, c.x) << c.grab << " + " << c.dx;
        EXPECT_FLOAT_EQ(SlidePanel::Progress(x, -900), c.progress) << x;
    }
    EXPECT_FLOAT_EQ(SlidePanel::Progress(-10, 0), 0) << "a panel with no width to travel";
    // The last movement decides a release: back toward the edge closes, none leaves it open.
    EXPECT_TRUE(SlidePanel::ClosesOnRelease(-0.5f));
    EXPECT_FALSE(SlidePanel::ClosesOnRelease(0.0f));
    EXPECT_FALSE(SlidePanel::ClosesOnRelease(3.0f));
    struct Ease
    {
        float t, out, in;
    };
    for (const Ease& e : {Ease{0, 0, 0}, Ease{0.5f, 0.875f, 0.125f}, Ease{1, 1, 1}, Ease{-1, 0, 0}, Ease{2, 1, 1}})
    {
        EXPECT_FLOAT_EQ(SideMenuScreen::EaseOut(e.t), e.out) << e.t;
        EXPECT_FLOAT_EQ(SideMenuScreen::EaseIn(e.t), e.in) << e.t;
    }
}

struct SideMenuWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();

    void SetUp() override
    {
        GameWorld::SetUp();
        model->player = std::make_shared<Player>();
        model->player->level = 10;
        ServiceRegistry::set_Game(model);
        OrvanEngine::Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("Directory");
        OrvanEngine::Ref<MenuDirectory> directory = root->AddComponent<MenuDirectory>();
        OrvanEngine::Ref<OrvanEngine::GameObject> real = OrvanEngine::New<OrvanEngine::GameObject>("23");
        real->AddComponent<LevelEntryContent>();
        directory->AddContent(23, real);
        OrvanEngine::Ref<OrvanEngine::GameObject> stand = OrvanEngine::New<OrvanEngine::GameObject>("65");
        stand->AddComponent<StubContent>();
        directory->AddContent(65, stand);
        directory->AddContent(24, OrvanEngine::New<OrvanEngine::GameObject>("24"));
        Ui::ServiceRegistry::set_MenuDirectory(directory);
    }
    void TearDown() override
    {
        Ui::ServiceRegistry::set_MenuDirectory(nullptr);
        ServiceRegistry::ClearServices();
        GameWorld::TearDown();
    }
};

TEST_F(SideMenuWorld, AButtonLeadsOnlyToAFeatureWithItsOwnScreen)
{
    struct Case
    {
        int32_t window, content;
        bool available;
    };
    const Case cases[] = {
        {9, 23, true},
        {9, 65, false},   // a placeholder content
        {9, 24, false},   // an object without a content
        {9, 99, false},   // no such content
        {9, 0, false},
        {5, 23, false},   // a window that hosts no feature
        {34, 0, false},   // the shop without a floor in play
    };
    for (const Case& c : cases)
        EXPECT_EQ(SideMenuScreen::IsAvailable(c.window, c.content), c.available) << c.window << "/" << c.content;
    EXPECT_FALSE(SideMenuScreen::CanSlideIn()) << "no floor in play";
}
} // namespace
} // namespace Game::test
