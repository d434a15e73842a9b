/*
 * Rows are borrowed from a shared pool, filled by the opener's callback and handed back when the
 * content closes or opens again. Opening releases old rows, scrolls to the top, runs Fill, which
 * calls AddRow for each line it wants, and then refreshes. AddRow derives a row's place and the
 * list's height from the number of rows already held, so the list must be emptied before Fill
 * runs.
 */
#include "Game/Shop/OfferContentsMenu.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Windows/WindowFrame.h"
#include "Game/Shop/ShopOffer.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
std::shared_ptr<Ui::CellPool> ContentsRowPool() { return Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::OfferSectionPool); }

std::string ContentsRowText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text)
{
    // A missing label and a label without a string both read as empty text, so the log line can be
    // built from half-filled rows.
    const OrvanEngine::Ref<OrvanEngine::String> value = text ? text->get_text() : nullptr;
    return value ? value->ToUTF8() : std::string();
}
} // namespace

OfferContentsMenu::FrameSettings OfferContentsMenu::GetFrameSettings() { return {kFrameStyleKey, kTitleKey, OrvanEngine::Vector2(100, 100)}; }

std::string OfferContentsMenu::GetTitle() { return TextUtils::ToUpper(LocalizedText::Get(kTitleKey)); }

void OfferContentsMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Cleared before the cast, so a record of the wrong type leaves no callbacks from the previous
    // opening behind.
    m_Parameters = nullptr;
    if (parameters)
    {
        auto* record = dynamic_cast<InputParameters*>(parameters.Get());
        if (!record)
            ThrowInvalidCast("Specified cast is not valid.");
        m_Parameters = OrvanEngine::RefTo(record);
    }
    // A content reopened shows only what its opener fills now.
    ReleaseRows();
    if (ScrollView)
        ScrollView->set_verticalNormalizedPosition(1.0f);
    if (m_Parameters && m_Parameters->Fill)
        m_Parameters->Fill(*this);
    // Comes after Fill so that the refresh logs the rows just added.
    Refresh();
}

void OfferContentsMenu::OnRefresh()
{
    ++m_Refreshes;
    if (Player* player = ShopOffer::CurrentPlayer())
        player->offersNoticeSeen = true;
    if (auto* host = dynamic_cast<WindowFrame*>(Opener.Get()))
        host->SetTitle(GetTitle(), std::string(), std::string());
    std::string line = kLogPrefix + std::to_string(m_Rows.size()) + " rows";
    for (const OrvanEngine::Ref<EventRowView>& row : m_Rows)
        if (row)
            line += "; " + ContentsRowText(row->NameText) + " " + ContentsRowText(row->ValueText);
    Log(line);
}

OrvanEngine::Ref<EventRowView> OfferContentsMenu::AddRow()
{
    const std::shared_ptr<Ui::CellPool> pool = ContentsRowPool();
    if (!pool)
    {
        LogError(std::string(kLogPrefix) + "the set-up made no row pool");
        return nullptr;
    }
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = pool->Get();
    OrvanEngine::Ref<EventRowView> row = go ? go->GetComponent<EventRowView>() : nullptr;
    if (!row)
    {
        // An object without a row component still goes back, otherwise each failed call would take
        // one more object out of the pool.
        if (go)
            pool->Release(go);
        LogError(std::string(kLogPrefix) + "the row pool's object has no row");
        return nullptr;
    }
    if (ListRoot)
        go->get_transform()->SetParent(OrvanEngine::Ref<OrvanEngine::Transform>(ListRoot.Get()), false);
    // Rows stack down from the list's top; the list grows with them so the view scrolls over all.
    if (auto rect = SoftCast<OrvanEngine::RectTransform>(go->get_transform()))
    {
        rect->set_anchorMin(OrvanEngine::Vector2(0, 1));
        rect->set_anchorMax(OrvanEngine::Vector2(1, 1));
        rect->set_pivot(OrvanEngine::Vector2(0.5f, 1));
        rect->set_sizeDelta(OrvanEngine::Vector2(0, kRowHeight * 0.9f));
        // The row is not in m_Rows yet, so the size is its index: the third row sits at -150 * 2 =
        // -300. Its height of 135 leaves a gap of 15 before the next one.
        rect->set_anchoredPosition(OrvanEngine::Vector2(0, -kRowHeight * static_cast<float>(m_Rows.size())));
    }
    m_Rows.push_back(row);
    // Read after the push, so the new row counts: three rows make the list 450 high.
    if (ListRoot)
        ListRoot->set_sizeDelta(OrvanEngine::Vector2(ListRoot->get_sizeDelta().x, kRowHeight * static_cast<float>(m_Rows.size())));
    go->SetActive(true);
    return row;
}

void OfferContentsMenu::ReleaseRows()
{
    const std::shared_ptr<Ui::CellPool> pool = ContentsRowPool();
    for (const OrvanEngine::Ref<EventRowView>& row : m_Rows)
        if (row && pool)
            pool->Release(row->get_gameObject());
    m_Rows.clear();
}

void OfferContentsMenu::OnClosed() { ReleaseRows(); }

void OfferContentsMenu::OnDestroy()
{
    // The references are dropped without a return to the pool; that happens in OnClosed.
    m_Rows.clear();
    MenuBase::OnDestroy();
}

bool OfferContentsMenu::OnBackPressed()
{
    // False tells the caller that the key was not used here.
    if (!m_Parameters || !m_Parameters->OnBack)
        return false;
    // Copied: the callback may reopen this content with new parameters.
    const std::function<void()> back = m_Parameters->OnBack;
    back();
    return true;
}
} // namespace Game
