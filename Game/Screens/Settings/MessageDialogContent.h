#pragma once
// Content 58: a title, a message and two buttons. Each button closes the dialog
// (not while the menu manager is busy) and then runs its caller's action. While
// open it owns one back handler: it closes the dialog, or keeps it open as asked.
#include <cstdint>
#include <functional>
#include <string>

#include "Game/Menus/MenuBase.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class MessageDialogParameters : public OrvanEngine::ScriptObject
{
public:
    std::string Title;
    std::string Message;
    std::string FirstButtonLabel;
    std::string SecondButtonLabel;
    std::function<void()> FirstAction;
    std::function<void()> SecondAction;
    // The back key does not close the dialog.
    bool BackKeepsOpen = false;
    // The back key closes nothing and the frame hides its close control.
    bool NotClosable = false;
    // With BackKeepsOpen: the handler answers "not handled".
    bool BackPassesThrough = false;
};

class MessageDialogContent : public MenuBase
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Text> TitleLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> MessageLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> FirstButtonLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SecondButtonLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> FirstButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> SecondButton;

    int32_t MenuId() const override { return 58; }
    void OnAwake() override;
    // Without parameters an empty dialog whose buttons only close it; a record of another type is the invalid-cast error.
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnClosed() override;
    void OnFirstButton();
    void OnSecondButton();
    // The back handlers; true means handled.
    bool BackKeepOpen() const;
    bool BackClose();
    const MessageDialogParameters& get_Parameters() const { return m_Parameters; }

private:
    void Press(const std::function<void()>& action);
    MessageDialogParameters m_Parameters;
    bool m_OwnsBackHandler = false;
};
} // namespace Game
