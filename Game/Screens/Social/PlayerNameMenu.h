#pragma once
// The player name entry (content 51, in window 27): the current name in a text
// field that refuses symbols and emoji, a confirm button enabled only for a
// valid, changed name the word filter accepts, two renames at most (the second
// asks first), and an offer to connect a social account while none is.
#include <cstdint>
#include <functional>
#include <string>

#include "Game/Base/Text.h"
#include "Game/Menus/MenuBase.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/InputField.h"
#include "UILibrary/Graphics/Graphic.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Player;

class PlayerNameMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 51;
    static constexpr int32_t kWindowId = 27;
    static constexpr int32_t kMaxRenames = 2;
    // The two-button dialog the second rename asks through.
    static constexpr int32_t kDialogContent = 58;
    static constexpr const char* kHintPrefix = "(";
    static constexpr const char* kHintSuffix = ")";
    static constexpr const char* kConnectSource = "name_entry";

    OrvanEngine::Ref<OrvanEngine::GameObject> NoticeObject;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PromptLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ConfirmButton;
    OrvanEngine::Ref<OrvanEngine::UI::Graphic> ConfirmGraphic;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TitleLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> HintLabel;
    OrvanEngine::Ref<OrvanEngine::UI::InputField> NameInput;
    OrvanEngine::Ref<OrvanEngine::UI::Graphic> NameInputText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> HeaderLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> RenameGroup;
    OrvanEngine::Ref<OrvanEngine::UI::Text> RenameLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> RtlPreview;
    OrvanEngine::Ref<OrvanEngine::GameObject> ConnectGroup;
    OrvanEngine::Ref<OrvanEngine::UI::Text> RewardLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ConnectLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> RewardGroup;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ConnectPrompt;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ConnectButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> FilterMessage;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnClosed() override;
    bool OnClosePressed() override;
    void OnDisable();
    void LateUpdate();
    void OnNameChanged(OrvanEngine::Ref<OrvanEngine::String> text);
    void Validate();
    void OnConfirmClicked();
    // The second rename's question (content 58 in window 27) naming the name; confirming runs apply.
    static void AskToRename(const std::string& name, std::function<void()> apply);
    void ApplyName();
    void OnCloseClicked();
    void ShowConnectPrompt();
    void OnNameChecked(bool accepted, const NullableText& message);

    const std::string& get_EnteredName() const { return m_EnteredName; }
    bool get_IsValid() const { return m_Valid; }
    bool get_FocusPending() const { return m_FocusPending; }

private:
    Player* CurrentPlayer() const;
    void Subscribe(bool on);
    std::string m_EnteredName;
    bool m_FocusPending = false;
    bool m_Valid = false;
    // The word filter's answer for the name it was last asked about.
    std::string m_CheckedName;
    bool m_CheckedAccepted = false;
    bool m_Subscribed = false;
};
} // namespace Game
