#pragma once
// Content 50 in window 28: asks the player to connect a social-network account
// and runs the log-in. The caller's callback learns whether an account is
// connected afterwards (false on cancel or a failed log-in), so a reward tied
// to the connection is only granted for a real one.
#include <cstdint>
#include <functional>
#include <string>

#include "Game/Menus/MenuBase.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class SocialConnectContent : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 50;
    static constexpr int32_t kWindowId = 28;

    struct Parameters : public OrvanEngine::ScriptObject
    {
        std::function<void(bool)> OnResult;
        std::string Source;
    };

    OrvanEngine::Ref<OrvanEngine::UI::Text> BodyLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> BusyIndicator;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TitleLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ConfirmButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CancelButton;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    bool OnBackPressed() override
    {
        OnCancelClicked();
        return true;
    }
    void OnCancelClicked();
    void OnConfirmClicked();
    void ShowWaiting();
    bool get_IsWaiting() const { return m_Waiting; }

private:
    void Finish(bool connected);
    std::function<void(bool)> m_OnResult;
    std::string m_Source;
    bool m_Waiting = false;
    // Each opening answers its caller once.
    bool m_Answered = true;
};
} // namespace Game
