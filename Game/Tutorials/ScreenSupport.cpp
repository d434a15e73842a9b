#include "Game/Tutorials/ScreenSupport.h"

#include <utility>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuManager.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"

namespace Game
{
OrvanEngine::Enumerator OpenMenuTask::Execute()
{
    // Held throughout: a caller may drop the task once it has the routine.
    const OrvanEngine::Ref<OpenMenuTask> self = OrvanEngine::RefTo(this);
    // Kept: the registry's manager may be replaced by a restart while this waits.
    const OrvanEngine::Ref<MenuManager> menus = Ui::ServiceRegistry::get_MenuManager();
    MenuManager& manager = Deref(menus.Get());
    while (manager.get_IsBusy())
        co_yield nullptr;
    const OrvanEngine::Ref<CanvasMenuBase> top = manager.GetTopMenu();
    // The option a window shows is its content.
    if (top && top->MenuId() == self->MenuId && top->ShownContentId() == self->Option)
    {
        Log("Tutorial: menu " + std::to_string(self->MenuId) + " is on top already");
        co_return;
    }
    if (const MenuManager::Handle closing = manager.CloseAllMenus())
        co_yield closing;
    if (const MenuManager::Handle opening = manager.OpenMenu(self->MenuId, self->Option, self->Parameters, false, true, 0.0f))
        co_yield opening;
}

OrvanEngine::Enumerator ScreenSupport::ShopPanelRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    const OrvanEngine::Ref<OpenMenuTask> task = OrvanEngine::New<OpenMenuTask>(kShopMenu, 0, std::move(parameters));
    GAME_FORWARD_ROUTINE(task->Run());
}

OrvanEngine::Enumerator ScreenSupport::CloseWhenFree()
{
    const OrvanEngine::Ref<MenuManager> menus = Ui::ServiceRegistry::get_MenuManager();
    MenuManager& manager = Deref(menus.Get());
    while (manager.get_IsBusy())
        co_yield nullptr;
    manager.CloseMenu(true);
}

void DualImageView::Awake() { m_RectTransform = get_gameObject()->GetComponent<OrvanEngine::RectTransform>(); }

void DualImageView::Clear()
{
    if (First)
        First->set_sprite(nullptr);
    if (Second)
        Second->set_sprite(nullptr);
}

void RegisterScreenSupportClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<DualImageView>("Game", "DualImageView")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("First", &DualImageView::First)
        .Field("Second", &DualImageView::Second)
        .Method("Awake", &DualImageView::Awake);
}
} // namespace Game
