#pragma once
// Contents 78 and 55 in window 28: a yes/no question about the player's online
// account (the account service's record, or its flagged state), then, once the
// service reports the matter done, the completion text in place of the buttons.
// Declining closes the window; accepting keeps it open until completion.
#include <cstdint>
#include <string>

#include "Game/Menus/MenuBase.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
// Both prompts: the back key declines, the window's own close control is hidden.
class AccountPromptBase : public MenuBase
{
public:
    static constexpr int32_t kWindowId = 28;
    static constexpr const char* kShownEvent = "account_prompt_shown";

    void OnClosed() override;
    void OnRefresh() override;
    OrvanEngine::Enumerator OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>) override;
    virtual void OnAcceptClicked() = 0;
    virtual void OnDeclineClicked() = 0;
    bool get_Done() const { return m_Done; }
    // Every frame: the completion, once.
    void Update();

protected:
    void OpenCommon();
    static bool Busy();
    void DeclineAndClose();
    virtual bool Completed() const = 0;
    virtual void ShowCompletion() = 0;
    bool m_Done = false;

private:
    bool m_OwnsBackHandler = false;
};

class AccountPromptContent : public AccountPromptBase
{
public:
    static constexpr int32_t kMenuId = 78;
    struct Parameters : public OrvanEngine::ScriptObject
    {
        int32_t FirstValue = 0;
        int32_t SecondValue = 0;
    };

    OrvanEngine::Ref<OrvanEngine::UI::Text> MessageLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> FirstValueLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SecondValueLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> Buttons;
    OrvanEngine::Ref<OrvanEngine::UI::Button> AcceptButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> DeclineButton;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnAcceptClicked() override;
    void OnDeclineClicked() override;
    const OrvanEngine::Ref<Parameters>& get_Parameters() const { return m_Parameters; }

private:
    bool Completed() const override;
    void ShowCompletion() override;
    OrvanEngine::Ref<Parameters> m_Parameters;
};

class AccountOfferContent : public AccountPromptBase
{
public:
    static constexpr int32_t kMenuId = 55;
    struct Parameters : public OrvanEngine::ScriptObject
    {
        int32_t Variant = 0;
        int32_t PlayerNumber = 0;
        int32_t Code = -1;
    };

    OrvanEngine::Ref<OrvanEngine::UI::Text> MessageLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> HeadingLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> IdentifierLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CompletionIdentifierLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> CompletionPanel;
    OrvanEngine::Ref<OrvanEngine::GameObject> ButtonsPanel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> AcceptButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> DeclineButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseButton;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnAcceptClicked() override;
    void OnDeclineClicked() override;
    void OnCloseClicked();
    const OrvanEngine::Ref<Parameters>& get_Parameters() const { return m_Parameters; }
    // The variant's heading with the code, upper case; without a code (below 0) the heading alone.
    static std::string HeadingText(int32_t variant, int64_t code);

private:
    bool Completed() const override;
    void ShowCompletion() override;
    OrvanEngine::Ref<Parameters> m_Parameters;
    std::string m_Placeholder;
};
} // namespace Game
