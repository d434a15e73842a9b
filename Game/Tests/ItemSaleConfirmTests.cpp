// The item sale question (content 5): it takes an item or nothing, and its confirm
// does nothing while the menu manager is busy.
#include <gtest/gtest.h>

#include <memory>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Social/RankingList.h"
#include "Game/Screens/Widgets/ItemSaleConfirmContent.h"
#include "Game/Screens/Windows/ScrollListMenu.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

struct ItemSaleWorld : GameWorld
{
    Ref<MenuManager> manager;
    Ref<ItemSaleConfirmContent> content;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
        Ui::ServiceRegistry::set_MenuManager(manager);
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Sale");
        go->AddComponent<OrvanEngine::RectTransform>();
        content = go->AddComponent<ItemSaleConfirmContent>();
        Ref<OrvanEngine::GameObject> pointer = OrvanEngine::New<OrvanEngine::GameObject>("Pointer");
        pointer->AddComponent<OrvanEngine::RectTransform>();
        pointer->get_transform()->SetParent(go->get_transform(), false);
        pointer->get_transform()->set_localPosition(OrvanEngine::Vector3(0, 40, 0));
        content->Pointer = pointer->get_transform();
        content->Awake();
        // Kept inactive: its window (20) runs the placing routine, and waits for a show these cases leave out.
        go->SetActive(false);
    }
    void TearDown() override
    {
        content = nullptr;
        Ui::ServiceRegistry::set_MenuManager(nullptr);
        manager = nullptr;
        GameWorld::TearDown();
    }
};

TEST_F(ItemSaleWorld, TheQuestionTakesAnItemOrNothingAndAConfirmWhileBusySellsNothing)
{
    EXPECT_THROW(content->Open(nullptr, OrvanEngine::New<RankingList::Parameters>()), std::exception);
    content->Open(nullptr, nullptr);
    EXPECT_EQ(content->get_Item(), nullptr);
    auto stack = std::make_shared<ItemStack>();
    stack->ItemId = "bow_ash";
    Ref<ItemSaleConfirmContent::Parameters> p = OrvanEngine::New<ItemSaleConfirmContent::Parameters>();
    p->Stack = stack;
    // An item's question is placed by its window: another opener is the cast error.
    EXPECT_THROW(content->Open(nullptr, p), std::exception);
    Ref<ScrollListMenu> window = OrvanEngine::New<OrvanEngine::GameObject>("20")->AddComponent<ScrollListMenu>();
    content->Open(window, p);
    EXPECT_EQ(content->get_Item(), stack);
    OrvanEngine::scripttest::ScriptLogCapture log;
    manager->set_IsBusy(true);
    content->OnConfirmClicked();
    manager->set_IsBusy(false);
    // Free, but there is no player to sell from: still nothing.
    content->OnConfirmClicked();
    EXPECT_TRUE(MessagesWith(log, "Item sale:").empty());
    EXPECT_EQ(content->get_Item(), stack);
    content->Close();
    EXPECT_EQ(content->get_Item(), nullptr);
}
} // namespace
} // namespace Game::test
