#pragma once
// One message of the game server (content 54, in window 27): its upper-cased
// title, sub-title and body shown as typed, its banner (which sets the content's
// height by its aspect) and up to two action buttons, each following its link.
// Every opening reports the message shown, and either the action taken or, when
// the message is closed otherwise, dismissed.
#include <cstdint>
#include <string>

#include "Game/AppServices/Messages/ServerMessages.h"
#include "Game/Menus/MenuBase.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/RawImage.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class ServerMessageContent : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 54;
    static constexpr int32_t kWindowId = 27;
    static constexpr const char* kDefaultTitleKey = "messages.title";
    static constexpr const char* kLogPrefix = "Message window: ";
    static constexpr float kMinHeight = 200.0f, kMaxHeight = 1880.0f;
    // A banner smaller than this either way has nothing to show at the window's size.
    static constexpr int32_t kMinBannerSide = 8;

    OrvanEngine::Ref<OrvanEngine::Behaviour> DefaultIcon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TitleLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> SubtitleGroup;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SubtitleLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> BodyLabel;
    OrvanEngine::Ref<OrvanEngine::UI::RawImage> BannerImage;
    OrvanEngine::Ref<OrvanEngine::UI::RawImage> IconImage;
    OrvanEngine::Ref<OrvanEngine::UI::Button> FirstButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> FirstLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> SecondButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SecondLabel;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    OrvanEngine::Enumerator OnCloseRoutine() override;
    void OnClosed() override;
    void OnFirstClicked() { OnActionClicked(0); }
    void OnSecondClicked() { OnActionClicked(1); }
    void OnActionClicked(int32_t index);

    // The content's height for a banner of that size: the base width over its aspect, 200 to 1880.
    static float BannerHeight(float baseWidth, int32_t width, int32_t height);
    bool get_Acted() const { return m_Acted; }
    float get_BaseHeight() const { return m_BaseHeight; }

private:
    OrvanEngine::Ref<App::IServerMessage> m_Message;
    float m_BaseWidth = 0, m_BaseHeight = 0;
    bool m_Acted = false;
};
} // namespace Game
