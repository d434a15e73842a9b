#pragma once
// Window 9: a frame whose content area is a panel host. Each opening while closed
// resets the host and pushes the option's content; contents push further ones
// and the back button or key walks back; closing clears the whole stack.
#include "Game/Screens/Windows/ContentPanelHost.h"
#include "Game/Screens/Windows/WindowFrame.h"

namespace Game
{
class StackedContentWindow : public WindowFrame
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Text> SubtitleText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CaptionText;
    OrvanEngine::Ref<ContentPanelHost> Host;

    StackedContentWindow() { Id = 9; }
    OrvanEngine::Ref<MenuBase> CurrentContent() const override { return Host ? Host->get_Top() : nullptr; }
    int32_t ShownContentId() const override { return Host ? Host->get_TopContentId() : 0; }
    void SetTitle(const std::string& title, const std::string& subtitle, const std::string& caption) override;
    void RequestBack() override;
    void GoBack();
    void RefreshContent();
    OrvanEngine::Enumerator PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool instant) override;
};
} // namespace Game
