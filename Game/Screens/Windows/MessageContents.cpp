/*
 * Shows short messages and holds the parts of choice dialogs. The two contents fill their labels
 * when opened and reach the hosting window through Opener, which they use only if it is a
 * CanvasMenuBase; their close handlers go through the menu manager. The choice menus are driven
 * from outside: callers set texts, marks and visible parts, and a setter whose label or object is
 * unset does nothing.
 */
#include "Game/Screens/Windows/MessageContents.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
void MessageSetLabel(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}
} // namespace

void MessageContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // This path clears the body only; the title and the footer keep what they showed before.
    if (!parameters)
    {
        MessageSetLabel(BodyLabel, std::string());
        return;
    }
    auto* boxed = dynamic_cast<InputParameters*>(parameters.Get());
    if (!boxed)
        ThrowInvalidCast("Specified cast is not valid.");
    MessageSetLabel(BodyLabel, boxed->BodyText);
    // An empty title or footer is not written, so the text already there stays, while the body is
    // written even when it is empty.
    if (!boxed->TitleText.empty())
        if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()))
            window->SetTitle(boxed->TitleText, std::string(), std::string());
    if (!boxed->FooterText.empty())
        MessageSetLabel(FooterLabel, boxed->FooterText);
}

void MessageContent::OnCloseClicked()
{
    // A click that comes while the manager is busy is dropped, not kept for later.
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && !manager->get_IsBusy())
        manager->CloseMenu(true);
}

void PlayerTextContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    IGameModel* game = ServiceRegistry::get_Game();
    const Player* player = game ? game->get_Player() : nullptr;
    // A missing game or player ends up as an empty text too, so it takes the same path: one log
    // line and an emptied label.
    const std::string text = player ? player->displayedText : std::string();
    if (text.empty())
        LogError(kEmptyTextError);
    if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()))
        window->SetCloseButtonVisible(false);
    if (Holder)
        Holder->SetActive(true);
    MessageSetLabel(Label, text);
    Refresh();
}

// Sets the window title again and nothing else; the label keeps the text read at opening, even if
// the player's text has changed since.
void PlayerTextContent::Refresh()
{
    if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()))
        window->SetTitle(kTitle, std::string(), std::string());
}

void PlayerTextContent::OnCloseClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && !manager->get_IsBusy())
        manager->CloseMenu(true);
}

void MessageChoiceMenu::SetMessage(const std::string& text) { MessageSetLabel(MessageText, text); }

const OrvanEngine::Ref<OrvanEngine::UI::Button>& ListChoiceMenu::GetChoice(int32_t index) const
{
    // Checked while still signed, because -1 cast to size_t would become a huge index. With three
    // choices, 0 to 2 pass and 3 throws.
    if (index < 0 || index >= get_ChoiceCount())
        ThrowArgumentOutOfRange("Index was out of range. Must be non-negative and less than the size of the collection.");
    return Choices[static_cast<size_t>(index)];
}

bool ListChoiceMenu::IsMarked(const std::string& key) const
{
    // Looks up with find, so asking about an unknown key adds no entry.
    const auto it = m_Marked.find(key);
    return it != m_Marked.end() && it->second;
}

OrvanEngine::Ref<OrvanEngine::GameObject> ListChoiceMenu::GetElementView(const std::string& key) const
{
    const auto it = m_Elements.find(key);
    return it == m_Elements.end() ? nullptr : it->second;
}

void CountChoiceMenu::SetOptionalVisible(bool visible)
{
    if (OptionalPart)
        OptionalPart->SetActive(visible);
}

std::string CountChoiceMenu::CountText(const char* key, int32_t n)
{
    // The sum is done in 64 bits: 0 shows as 1, and the largest int32_t, 2147483647, shows as
    // 2147483648 instead of overflowing.
    return MenuHelper::Replace(LocalizedText::Get(key), kCountPlaceholder, std::to_string(static_cast<int64_t>(n) + 1));
}

void CountChoiceMenu::SetFirstCount(int32_t n) { MessageSetLabel(FirstCountText, CountText(kFirstCountKey, n)); }
void CountChoiceMenu::SetSecondCount(int32_t n) { MessageSetLabel(SecondCountText, CountText(kSecondCountKey, n)); }

void CountChoiceMenu::SetPairVisible(bool visible)
{
    if (PairA)
        PairA->SetActive(visible);
    if (PairB)
        PairB->SetActive(visible);
}

void CountChoiceMenu::SetMode(bool first) { MessageSetLabel(ModeText, LocalizedText::Get(first ? kFirstModeKey : kSecondModeKey)); }
} // namespace Game
