#pragma once
// What generic game code needs of the menu framework's directory and manager
// (which the menu side registers once it exists): the smallest interfaces they
// implement, and where the menu-side registry publishes them.
#include <cstdint>
#include <memory>

#include "ScriptApi/Component.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
class IMenuDirectory
{
public:
    virtual ~IMenuDirectory() = default;
    // False once the directory's engine object is gone.
    virtual bool IsAlive() const { return true; }
    // The prefab registered under the id (null when there is none).
    virtual OrvanEngine::Ref<OrvanEngine::GameObject> GetPrefab(int32_t id) = 0;
};

class IMenuManager
{
public:
    virtual ~IMenuManager() = default;
    // The menu component with that id, or null.
    virtual OrvanEngine::Ref<OrvanEngine::Component> GetMenu(int32_t id) = 0;
};

// What the back key needs of the menu side: the menu manager's state and its
// close of the top menu, the input controller's switch, and the quit confirmation.
class IMenuNavigation
{
public:
    virtual ~IMenuNavigation() = default;
    virtual bool IsBusy() = 0;
    // 0 when no menu is open.
    virtual int32_t GetTopMenuId() = 0;
    virtual void CloseMenu(bool flag) = 0;
    virtual bool InputEnabled() = 0;
    virtual void ShowQuitConfirmation() = 0;
};

// The menu-side registry's entries (set by its set-up, cleared by its teardown).
struct MenuServices
{
    static std::shared_ptr<IMenuDirectory>& Directory();
    static std::shared_ptr<IMenuManager>& Manager();
    static std::shared_ptr<IMenuNavigation>& Navigation();
};
} // namespace Game

// The content base the menus of other subsystems derive from.
#include "Game/Menus/MenuBase.h"
