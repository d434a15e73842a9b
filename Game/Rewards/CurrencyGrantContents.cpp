/*
 * Runs two claim contents shown inside a host window: one pays by the player's level, the other
 * pays a fixed amount once per identifier. Opening resets the state of the previous showing, reads
 * the parameters, binds the claim button and refreshes the labels. A tap then checks that this
 * opening has not been used, pays, and saves the player. The helpers at the top reach the current
 * player and adjust the host window, doing nothing when the object they need is absent or of
 * another kind.
 */
#include "Game/Rewards/CurrencyGrantContents.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Progress/LevelTables.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace currency_content_detail
{
Player* CurrentPlayer()
{
    IGameModel* game = ServiceRegistry::get_Game();
    return game ? game->get_Player() : nullptr;
}

void SetHeader(const OrvanEngine::Ref<OrvanEngine::Component>& opener, const char* key)
{
    // An opener that is not a canvas menu has no title to set and is left as it is.
    if (auto* host = dynamic_cast<CanvasMenuBase*>(opener.Get()))
        host->SetTitle(LocalizedText::Get(key), std::string(), std::string());
}

// In window 10 the content's own claim control stands where the window's action button
// lies: that button, which nothing here fills, would cover it and take its taps; the
// window's caption ("New") would stand over the claim's label.
void HideHostButton(const OrvanEngine::Ref<OrvanEngine::Component>& opener)
{
    // Other hosts keep their button and caption; the cast also covers a missing opener.
    auto* popup = dynamic_cast<ContentPopupMenu*>(opener.Get());
    if (!popup)
        return;
    if (popup->ActionButton)
        popup->ActionButton->get_gameObject()->SetActive(false);
    if (popup->StaticLabel)
        popup->StaticLabel->set_enabled(false);
}

void CloseTop()
{
    if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager())
        manager->CloseMenu(true);
}

void SetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}
} // namespace currency_content_detail

void LevelRewardContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // The same content can be opened again, so the last opening's handler and claim must not carry
    // over. The bound mark is deliberately not reset here.
    m_OnClaimed = nullptr;
    m_Claimed = false;
    if (parameters)
    {
        auto* given = dynamic_cast<InputParameters*>(parameters.Get());
        // Parameters of the wrong type stop the opening before anything is bound or shown; null is
        // accepted and means no handler.
        if (!given)
            ThrowInvalidCast("Specified cast is not valid.");
        m_OnClaimed = given->OnClaimed;
    }
    // The listener is added once in the content's life. Added at each opening, it would run the
    // claim handler several times for one tap.
    if (!m_Bound && ClaimControl)
    {
        m_Bound = true;
        ClaimControl->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &LevelRewardContent::OnClaimPressed));
    }
    currency_content_detail::HideHostButton(Opener);
    Refresh();
}

void LevelRewardContent::OnRefresh()
{
    currency_content_detail::SetHeader(Opener, kTitleKey);
    const Player* player = currency_content_detail::CurrentPlayer();
    const auto* table = ServiceRegistry::GetObjectAs<LevelThresholdTable>(GameService::LevelData);
    // With no player, table or row the label is left empty instead of showing an amount that
    // cannot be paid.
    const LevelThresholdRow* row = player && table ? table->Rows.TryGet(player->level) : nullptr;
    currency_content_detail::SetText(AmountLabel, row ? "+" + std::to_string(row->Value) : std::string());
}

bool LevelRewardContent::OnClaimClicked()
{
    Player* player = currency_content_detail::CurrentPlayer();
    if (m_Claimed || !player)
        return false;
    // The row is looked up again at the tap, so the payment follows the level the player has now,
    // not the one last drawn.
    const auto* table = ServiceRegistry::GetObjectAs<LevelThresholdTable>(GameService::LevelData);
    const LevelThresholdRow* row = table ? table->Rows.TryGet(player->level) : nullptr;
    // The claim is not yet marked as used here, so a later tap can try again.
    if (!row)
    {
        LogError(std::string(kLogPrefix) + "the level table has no row for level " + std::to_string(player->level) + "; nothing is paid");
        return false;
    }
    // Marked before the payment and the handler, so a tap arriving while they run pays nothing
    // more.
    m_Claimed = true;
    const double paid = CurrencyOps::Add(player, kKind, 0, std::string(), {}, row->Value);
    SaveOps::Save(player);
    Log(std::string(kLogPrefix) + "level " + std::to_string(player->level) + " pays " + ToText(paid) + " of currency 0");
    if (m_OnClaimed)
    {
        // Calls a copy, because the handler may open this content again, and opening clears the
        // member while the call is still running. With a handler, closing the window is left to
        // it.
        const std::function<void()> handler = m_OnClaimed;
        handler();
    }
    else
        currency_content_detail::CloseTop();
    return true;
}

void IdRewardContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Cleared first, so an opening without parameters does not reuse the last identifier.
    m_Id.clear();
    m_Done = false;
    if (parameters)
    {
        auto* text = dynamic_cast<OrvanEngine::String*>(parameters.Get());
        // Only a text is accepted as the identifier; another type raises the cast error before the
        // button is bound.
        if (!text)
            ThrowInvalidCast("Specified cast is not valid.");
        m_Id = text->ToUTF8();
    }
    // Bound once, as in the level content, so that one tap makes one call.
    if (!m_Bound && ClaimControl)
    {
        m_Bound = true;
        ClaimControl->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &IdRewardContent::OnClaimPressed));
    }
    currency_content_detail::HideHostButton(Opener);
    Refresh();
    const Player* player = currency_content_detail::CurrentPlayer();
    Log(std::string(kLogPrefix) + (m_Id.empty() ? std::string("opened without an identifier")
                                   : "\"" + m_Id + "\" offered" + (player && player->HasClaimedKey(m_Id) ? " again, claimed before" : "")));
}

void IdRewardContent::OnRefresh()
{
    currency_content_detail::SetHeader(Opener, kTitleKey);
    currency_content_detail::SetText(AmountLabel, "+" + ToText(kAmount));
}

bool IdRewardContent::OnClaimClicked()
{
    Player* player = currency_content_detail::CurrentPlayer();
    if (m_Done || !player)
        return false;
    // Used up even when nothing is paid, because every path below closes the window.
    m_Done = true;
    bool paid = false;
    // The order matters: an empty identifier is turned away before the lookup, so it is never
    // recorded as claimed, and a known one is turned away before the payment.
    if (m_Id.empty())
        Log(std::string(kLogPrefix) + "no identifier; nothing is paid");
    else if (player->HasClaimedKey(m_Id))
        Log(std::string(kLogPrefix) + "\"" + m_Id + "\" was claimed before; nothing is paid");
    else
    {
        // Recorded with the payment and saved together: a claim is paid once, whatever reopens it.
        player->claimedKeys.push_back(m_Id);
        CurrencyOps::Add(player, kKind, 0, std::string(), {}, kAmount);
        SaveOps::Save(player);
        paid = true;
        Log(std::string(kLogPrefix) + "\"" + m_Id + "\" pays " + ToText(kAmount) + " Gems; the player holds " + ToText(player->GetCurrency(kKind)));
    }
    // Closes whether or not anything was paid; the return value alone tells the caller which it
    // was.
    currency_content_detail::CloseTop();
    return paid;
}
} // namespace Game
