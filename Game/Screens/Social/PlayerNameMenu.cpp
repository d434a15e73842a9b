/*
 * Runs the name entry from opening to a stored name. OnOpened fills the field and the rename and
 * connect parts from the player's profile; an edit then goes through OnNameChanged to Validate,
 * which sets m_Valid and the confirm button. Validate puts a name that passes the rules to the
 * word filter through the event hub, and OnNameChecked notes the answer. OnConfirmClicked leads to
 * ApplyName, directly for the first rename and through AskToRename's dialog for the second.
 * Subscribe has to run before Validate, or the filter is not asked.
 */
#include "Game/Screens/Social/PlayerNameMenu.h"

#include <memory>
#include <utility>

#include "Game/AppServices/WordFilter.h"
#include "Game/Base/Delegate.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CollectionOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Settings/MessageDialogContent.h"
#include "Game/Screens/Social/PlayerNameRules.h"
#include "Game/Screens/Social/SocialConnectContent.h"
#include "Game/Screens/Social/SocialPorts.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/System.h"
#include "UILibrary/EventSystem/EventSystem.h"

namespace Game
{
namespace
{
void NameSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

void NameSetActive(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, bool on)
{
    if (object)
        object->SetActive(on);
}

bool NameLanguageIsArabic()
{
    const TextLocalizer* localizer = Core::ServiceRegistry::get_Localizer();
    return localizer && TextLocalizer::IsArabic(localizer->get_Language());
}

constexpr int32_t kNameEntrySource = static_cast<int32_t>(Ui::InputOverrideSource::NameEntry);
} // namespace

// Null while there is no game. The callers that count renames then take zero, and ApplyName stores
// nothing.
Player* PlayerNameMenu::CurrentPlayer() const
{
    IGameModel* game = ServiceRegistry::get_Game();
    return game ? game->get_Player() : nullptr;
}

void PlayerNameMenu::OnAwake()
{
    NameSetText(PromptLabel, LocalizedText::Get("name.entry.prompt"));
    NameSetText(HintLabel, std::string(kHintPrefix) + LocalizedText::Get("name.entry.hint") + kHintSuffix);
    NameSetText(TitleLabel, TextUtils::ToUpper(LocalizedText::Get("name.entry.title")));
    const OrvanEngine::Ref<PlayerNameMenu> self = OrvanEngine::RefTo(this);
    if (NameInput)
    {
        // This covers single characters as they are entered; ApplyName filters the whole text
        // again before it is stored.
        NameInput->set_onValidateInput([](const OrvanEngine::Ref<OrvanEngine::String>&, int32_t, char16_t c) { return PlayerNameRules::FilterCharacter(c); });
        NameInput->set_shouldHideMobileInput(false);
        NameInput->get_onValueChanged()->AddListener(OrvanEngine::ScriptAction<OrvanEngine::Ref<OrvanEngine::String>>(self, &PlayerNameMenu::OnNameChanged));
        NameInput->get_onEndEdit()->AddListener(OrvanEngine::ScriptAction<OrvanEngine::Ref<OrvanEngine::String>>(self, &PlayerNameMenu::OnNameChanged));
    }
    if (ConfirmButton)
        NameSetText(ConfirmButton->get_gameObject()->GetComponentInChildren<OrvanEngine::UI::Text>(true),
                    TextUtils::ToUpper(LocalizedText::Get("name.entry.confirm")));
    if (ConfirmButton)
        ConfirmButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &PlayerNameMenu::OnConfirmClicked));
    if (ConnectButton)
        ConnectButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &PlayerNameMenu::ShowConnectPrompt));
}

// Adds or removes the handler for the filter's answer. A repeated call with the same value does
// nothing, which lets OnDisable and OnClosed both switch it off. The handler holds a bare pointer
// to this menu, so it has to be off the hub before the menu goes away.
void PlayerNameMenu::Subscribe(bool on)
{
    const std::shared_ptr<App::AppEventHub>& hub = App::ServiceRegistry::Events();
    if (!hub || on == m_Subscribed)
        return;
    // Built afresh for both directions: the removal goes by the same method and object, not by a
    // kept handle.
    const auto handler = Delegate<void(bool, const NullableText&)>::BindRaw<&PlayerNameMenu::OnNameChecked>(this);
    if (on)
        hub->NameChecked += handler;
    else
        hub->NameChecked -= handler;
    m_Subscribed = on;
}

void PlayerNameMenu::OnDisable() { Subscribe(false); }

// The subscription and the cleared filter answer come before the Validate at the end, which may
// ask the filter at once.
void PlayerNameMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    Subscribe(true);
    // An empty m_CheckedName means that nothing was asked yet, so an answer kept from an earlier
    // opening does not count and the same name is asked about again.
    m_CheckedName.clear();
    m_CheckedAccepted = false;
    const bool arabic = NameLanguageIsArabic();
    if (RtlPreview)
        RtlPreview->set_enabled(arabic);
    if (NameInputText)
    {
        OrvanEngine::Color c = NameInputText->get_color();
        // For Arabic the field's own text turns transparent and RtlPreview shows the reversed text
        // instead, while the field still takes the input.
        c.a = arabic ? 0.0f : 1.0f;
        NameInputText->set_color(c);
    }
    NameSetText(HeaderLabel, TextUtils::ToUpper(LocalizedText::Get("name.entry.header")));
    Player* player = CurrentPlayer();
    const int32_t renames = player ? player->profile.renameCount : 0;
    std::string initial;
    if (player && player->profile.customName && !player->profile.displayText.empty())
    {
        initial = player->profile.displayText;
        const bool hasArabic = PlayerNameRules::ContainsArabic(initial);
        if (hasArabic)
            initial = PlayerNameRules::Reverse(initial);
        Log("Name entry: the current name " + std::string(hasArabic ? "holds" : "holds no") + " Arabic script");
    }
    m_EnteredName = initial;
    if (NameInput)
    {
        NameInput->set_text(initial);
        // With kMaxRenames at 2, a count of 0 or 1 leaves the field open and 2 closes it.
        NameInput->set_interactable(renames < kMaxRenames);
    }
    Log("Name entry: opened after " + std::to_string(renames) + " renames, the field " + (renames < kMaxRenames ? "takes" : "refuses") + " input");
    NameSetActive(NoticeObject, false);
    NameSetActive(RenameGroup, renames > 0);
    if (renames == 1)
        NameSetText(RenameLabel, LocalizedText::Get("name.entry.one.change.left"));
    else if (renames >= kMaxRenames)
        NameSetText(RenameLabel, LocalizedText::Get("name.entry.no.changes.left"));
    if (FilterMessage)
        FilterMessage->get_gameObject()->SetActive(false);
    const std::shared_ptr<ISocialConnection> social = ISocialConnection::Current();
    const bool disconnected = social && social->IsDisconnected();
    NameSetActive(ConnectGroup, disconnected);
    if (ConnectPrompt)
        ConnectPrompt->get_gameObject()->SetActive(disconnected);
    if (disconnected)
    {
        NameSetText(ConnectPrompt, LocalizedText::Get("name.entry.connect.prompt"));
        NameSetText(ConnectLabel, LocalizedText::Get("name.entry.connect.label"));
        NameSetActive(RewardGroup, true);
        NameSetText(RewardLabel, LocalizedText::Get("name.entry.connect.reward"));
    }
    else
        NameSetActive(RewardGroup, false);
    Validate();
    // The field takes the focus by itself unless the connect offer is shown; LateUpdate carries it
    // out.
    m_FocusPending = !disconnected;
    if (Ui::InputController* input = Ui::ServiceRegistry::get_Input())
        input->SetInputOverride(kNameEntrySource, 1);
}

void PlayerNameMenu::OnClosed()
{
    Subscribe(false);
    m_FocusPending = false;
    if (Ui::InputController* input = Ui::ServiceRegistry::get_Input())
        input->SetInputOverride(kNameEntrySource, 0);
}

bool PlayerNameMenu::OnClosePressed()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return false;
    OnCloseClicked();
    return true;
}

void PlayerNameMenu::OnCloseClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    manager->CloseMenu(true);
}

// Tries again each frame until an event system and the field exist, then clears the flag so that
// the field is not activated over and over.
void PlayerNameMenu::LateUpdate()
{
    if (!m_FocusPending || !OrvanEngine::UI::EventSystem::get_current() || !NameInput)
        return;
    NameInput->ActivateInputField();
    m_FocusPending = false;
}

// With Arabic as the language the field's text is turned round before it is checked: code points 1
// 2 3 become 3 2 1 in both the preview and m_EnteredName.
void PlayerNameMenu::OnNameChanged(OrvanEngine::Ref<OrvanEngine::String> text)
{
    std::string typed = text ? text->ToUTF8() : std::string();
    if (NameLanguageIsArabic())
    {
        typed = PlayerNameRules::Reverse(typed);
        NameSetText(RtlPreview, typed);
    }
    m_EnteredName = typed;
    Validate();
    Log(std::string("Name entry: the typed name is ") + (m_Valid ? "valid" : "not valid") + " (" + std::to_string(m_EnteredName.size()) + " bytes)");
}

// Leaves the confirm button to Validate, which reads m_CheckedAccepted once its request returns.
void PlayerNameMenu::OnNameChecked(bool accepted, const NullableText& message)
{
    // The filter answers the request just raised; an answer nobody asked for is ignored.
    if (m_CheckedName.empty())
        return;
    m_CheckedAccepted = accepted;
    if (FilterMessage)
    {
        FilterMessage->get_gameObject()->SetActive(!accepted);
        if (!accepted)
            NameSetText(FilterMessage, message.value_or(std::string()));
    }
}

// Tests the rename count, then the name's own rules, then the word filter, so the filter is not
// asked about a blank or unchanged name. With the current name "Ann", the entry " Ann " trims to
// the same text and leaves the button off, while "Anna" goes on to the filter.
void PlayerNameMenu::Validate()
{
    Player* player = CurrentPlayer();
    const int32_t renames = player ? player->profile.renameCount : 0;
    bool valid = false;
    // With no renames left the button stays enabled, because OnConfirmClicked then just closes the
    // menu.
    if (renames >= kMaxRenames)
        valid = true;
    else
    {
        const std::string current = player ? player->profile.displayText : std::string();
        const std::string trimmed(Trim(m_EnteredName));
        valid = PlayerNameRules::IsValidName(m_EnteredName) && trimmed != current;
        if (valid)
        {
            // The word filter decides last; without its hub the name stands.
            const std::shared_ptr<App::AppEventHub>& hub = App::ServiceRegistry::Events();
            if (hub && m_Subscribed)
            {
                // Compared after trimming, so an added space at the end does not raise a second
                // request for the same name.
                if (trimmed != m_CheckedName)
                {
                    // Both fields are set before Raise: OnNameChecked drops answers while
                    // m_CheckedName is empty, and a handler may answer during the call. Accepted
                    // is the starting value, so the name stands when nobody answers.
                    m_CheckedName = trimmed;
                    m_CheckedAccepted = true;
                    hub->NameCheckRequested.Raise(trimmed);
                }
                valid = m_CheckedAccepted;
            }
        }
        else if (FilterMessage)
            FilterMessage->get_gameObject()->SetActive(false);
    }
    m_Valid = valid;
    if (ConfirmButton)
        ConfirmButton->set_interactable(valid);
    if (ConfirmGraphic)
        ConfirmGraphic->set_material(valid ? nullptr : Ui::ServiceRegistry::get_DisabledMaterial());
}

// The count decides the way on: 0 stores the name at once, 1 asks first, and 2 or more closes the
// menu without storing.
void PlayerNameMenu::OnConfirmClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    Player* player = CurrentPlayer();
    const int32_t renames = player ? player->profile.renameCount : 0;
    if (renames >= kMaxRenames)
    {
        manager->CloseMenu(true);
        return;
    }
    if (!m_Valid)
        return;
    if (renames == 0)
    {
        ApplyName();
        return;
    }
    const OrvanEngine::Ref<PlayerNameMenu> self = OrvanEngine::RefTo(this);
    // The name is copied into the callback, so the one the dialog showed is stored even if
    // m_EnteredName changes while it is open.
    AskToRename(m_EnteredName, [self, name = m_EnteredName] {
        if (!self)
            return;
        self->m_EnteredName = name;
        self->ApplyName();
    });
}

// The apply callback goes to the confirming button in both layouts; the cancelling button gets no
// action, so cancelling stores nothing.
void PlayerNameMenu::AskToRename(const std::string& name, std::function<void()> apply)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
        return;
    const OrvanEngine::Ref<MessageDialogParameters> p = OrvanEngine::New<MessageDialogParameters>();
    p->Title = LocalizedText::Get("name.entry.header");
    p->Message = std::string(Trim(name));
    const std::string confirm = LocalizedText::Get("name.entry.confirm"), cancel = LocalizedText::Get("name.entry.cancel");
    // One platform puts the confirming button second and keeps the dialog on the back key.
    if (static_cast<int32_t>(OrvanEngine::Application::get_platform()) == 11)
    {
        p->FirstButtonLabel = cancel;
        p->SecondButtonLabel = confirm;
        p->SecondAction = std::move(apply);
        p->BackKeepsOpen = true;
    }
    else
    {
        p->FirstButtonLabel = confirm;
        p->SecondButtonLabel = cancel;
        p->FirstAction = std::move(apply);
    }
    manager->OpenMenu(kWindowId, kDialogContent, p, false, true, 0.0f);
}

// Filters and trims once more and tests the result before anything is stored: " Ann" followed by
// U+263A becomes "Ann", and a name with nothing left is turned down with a warning.
void PlayerNameMenu::ApplyName()
{
    Player* player = CurrentPlayer();
    if (!player)
        return;
    const std::string name(Trim(PlayerNameRules::Filter(m_EnteredName)));
    if (!PlayerNameRules::IsValidName(name))
    {
        LogWarning("Name entry: the name is no longer valid; nothing is stored");
        return;
    }
    // Renamed before saving, so that the save holds the new name; the count in the log is read
    // after both.
    PlayerOps::Rename(player, name);
    SaveOps::Save(player);
    Log("Name entry: the name is stored (" + std::to_string(player->profile.renameCount) + " renames)");
    // After the dialog's callback this menu may no longer be active, and CloseMenu is then left
    // out.
    if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager())
        if (get_gameObject()->get_activeInHierarchy())
            manager->CloseMenu(true);
}

// The result is just logged; the connect group keeps the state OnOpened gave it.
void PlayerNameMenu::ShowConnectPrompt()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    const OrvanEngine::Ref<SocialConnectContent::Parameters> p = OrvanEngine::New<SocialConnectContent::Parameters>();
    p->Source = kConnectSource;
    p->OnResult = [](bool connected) {
        if (connected)
            Log("Name entry: a social account is connected");
    };
    manager->OpenMenu(SocialConnectContent::kWindowId, SocialConnectContent::kMenuId, p, true, true, 0.0f);
}
} // namespace Game
