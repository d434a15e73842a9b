#pragma once
// Content 6: one button that starts the current floor's action, the floor's
// own operation run through the coroutine service. While the content waits for
// it, gameplay input is held off every frame; on a standard floor (or with no
// floor in play) the button stays off, and using it ends the hold.
#include <cstdint>

#include "Game/Menus/MenuBase.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class FloorActionContent : public MenuBase
{
public:
    static constexpr const char* kLogPrefix = "Floor action: ";
    static constexpr const char* kTitleKey = "flooraction.title";
    static constexpr const char* kStartKey = "flooraction.start";

    OrvanEngine::Ref<OrvanEngine::UI::Button> StartButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> StartLabel;

    int32_t MenuId() const override { return 6; }
    void OnAwake() override;
    // Used cleared, the button usable on a floor other than a standard one, gameplay input on, then the refresh.
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    // The window's title.
    void OnRefresh() override;
    // Once per opening: the floor's operation runs and the button goes off.
    void OnStartClicked();
    // Engine message: gameplay input held off until the button is used.
    void LateUpdate();
    bool get_Used() const { return m_Used; }

private:
    bool m_Used = false;
};
} // namespace Game
