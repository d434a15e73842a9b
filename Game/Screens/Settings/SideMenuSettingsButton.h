#pragma once
// The side menu's settings button: window 9 with the settings (content 47) in
// place of the side menu, unless the menu manager is busy.
#include <cstdint>

#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Controls/Button.h"

namespace Game
{
class SideMenuSettingsButton : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kWindow = 9;
    static constexpr int32_t kContent = 47;

    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;

    void Awake();
    void OnClicked();
};
} // namespace Game
