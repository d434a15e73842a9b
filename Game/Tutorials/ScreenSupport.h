#pragma once
// Routines the screens run around the tutorial: a menu opened as a task (the shop panel opens on
// its tab through one), a close that waits for the menus to be free, and a view of two images.
#include <cstdint>

#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/Image.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
// Opens a menu with an option and parameters, once the menus are free: nothing when it is on top
// showing that option already, else every menu closed first.
class OpenMenuTask final : public PayloadTask
{
public:
    OpenMenuTask() = default;
    OpenMenuTask(int32_t menuId, int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
        : MenuId(menuId), Option(option), Parameters(std::move(parameters))
    {
    }
    int32_t MenuId = 0;
    int32_t Option = 0;
    // Set by code only.
    OrvanEngine::Ref<OrvanEngine::ScriptObject> Parameters;

    OrvanEngine::Enumerator Execute() override;
};

struct ScreenSupport
{
    static constexpr int32_t kShopMenu = 34;
    // Menu 34 opened through an OpenMenuTask with the parameters (the shop's tab among them).
    static OrvanEngine::Enumerator ShopPanelRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters);
    // Waits while the menus are busy, then closes the top menu (its overlay first).
    static OrvanEngine::Enumerator CloseWhenFree();
};

class DualImageView : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Image> First;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Second;

    void Awake();
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_RectTransform() const { return m_RectTransform; }
    void set_RectTransform(OrvanEngine::Ref<OrvanEngine::RectTransform> value) { m_RectTransform = std::move(value); }
    // Both images lose their sprites.
    void Clear();

private:
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_RectTransform;
};

void RegisterScreenSupportClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
