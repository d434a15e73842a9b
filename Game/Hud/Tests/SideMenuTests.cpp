// The side menu: which drags from the left edge bring it in, the slide's ease,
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
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/StubMenus.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
TEST(SideMenuSlide, OpensOnADragToTheRightFromTheEdgeAndEasesToItsEnds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float x0, x1, width;
        bool opens;
    };
    const Case cases[] = {
        {2, 100, 1000, true},
        {2, 82, 1000, true},     // exactly 8 % of the width
        {2, 81, 1000, false},
        {100, 2, 1000, false},   // to the left
        {2, 500, 0, false},      // no screen
        {nan, 500, 1000, false},
        {2, std::numeric_limits<float>::infinity(), 1000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SideMenuEdgeDrag::Opens(c.x0, c.x1, c.width), c.opens) << c.x0 << " to " << c.x1 << " of " << c.width;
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
