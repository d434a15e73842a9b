#include "Game/Screens/Social/CompetitionFeedMenu.h"

#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/AppServices/Content/CompetitionFeedText.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/UiStyle.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
Player* FeedMenuPlayer()
{
    IGameModel* game = ServiceRegistry::get_Game();
    return game ? game->get_Player() : nullptr;
}

void FeedShowBusy(const OrvanEngine::Ref<OrvanEngine::GameObject>& indicator, bool on)
{
    if (indicator)
        indicator->SetActive(on);
}
} // namespace

void CompetitionFeedRow::SetStripe(bool even)
{
    if (Background)
        Background->set_color(even ? UiStyle::EvenRowColor : UiStyle::OddRowColor);
}

void CompetitionFeedRow::SetItem(const App::CompetitionFeedLine& line)
{
    if (Label)
    {
        Label->set_supportRichText(false);
        Label->set_text(OrvanEngine::String::New(line.Text));
    }
    if (!Icon)
        return;
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    if (cache && !cache->IsSheetLoaded(App::CompetitionFeedText::kSheet))
        cache->LoadSheet(App::CompetitionFeedText::kSheet);
    Icon->set_sprite(cache && !line.IconName.empty() ? cache->GetLoadedSprite(App::CompetitionFeedText::kSheet, line.IconName) : nullptr);
}

void CompetitionFeedMenu::OnAwake()
{
    m_Rows.clear();
    m_Rows.reserve(kRowCount);
    if (RowTemplate)
    {
        for (size_t i = 0; i < kRowCount; ++i)
        {
            const OrvanEngine::Ref<OrvanEngine::GameObject> copy = OrvanEngine::Object::Instantiate(RowTemplate).As<OrvanEngine::GameObject>();
            const OrvanEngine::Ref<CompetitionFeedRow> row = copy ? copy->GetComponent<CompetitionFeedRow>() : nullptr;
            if (!row)
            {
                LogError(std::string(kLogPrefix) + "the row template has no feed row");
                break;
            }
            copy->get_transform()->SetParent(Content ? Content : get_transform(), false);
            row->SetStripe(i % 2 == 0);
            copy->SetActive(false);
            m_Rows.push_back(row);
        }
        RowTemplate->SetActive(false);
    }
    FeedShowBusy(BusyIndicator, true);
}

void CompetitionFeedMenu::OnEnable()
{
    if (m_Subscribed)
        return;
    if (const std::shared_ptr<App::CompetitionCatalog>& catalog = App::CompetitionCatalog::Current())
    {
        catalog->CatalogChanged += Delegate<void()>::BindRaw<&CompetitionFeedMenu::OnCatalogChanged>(this);
        m_Subscribed = true;
    }
}

void CompetitionFeedMenu::OnDisable()
{
    if (!m_Subscribed)
        return;
    if (const std::shared_ptr<App::CompetitionCatalog>& catalog = App::CompetitionCatalog::Current())
        catalog->CatalogChanged -= Delegate<void()>::BindRaw<&CompetitionFeedMenu::OnCatalogChanged>(this);
    m_Subscribed = false;
    StopList();
}

void CompetitionFeedMenu::StartList()
{
    StopList();
    m_List = StartCoroutine(ListRoutine());
}

void CompetitionFeedMenu::StopList()
{
    if (m_List)
        StopCoroutine(m_List);
    m_List = nullptr;
}

OrvanEngine::Enumerator CompetitionFeedMenu::OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    StartList();
    co_return;
}

void CompetitionFeedMenu::OnRefresh()
{
    if (const OrvanEngine::Ref<CanvasMenuBase> window = Opener.As<CanvasMenuBase>())
        window->SetTitle(kTitle, std::string(), std::string());
}

OrvanEngine::Enumerator CompetitionFeedMenu::ListRoutine()
{
    FeedShowBusy(BusyIndicator, true);
    // Read again after each wait: the record may be replaced meanwhile.
    while (true)
    {
        const Player* player = FeedMenuPlayer();
        if (player && player->modeState.get_IsRunActive())
            break;
        co_yield nullptr;
    }
    const std::shared_ptr<App::CompetitionCatalog>& catalog = App::CompetitionCatalog::Current();
    const Player* player = FeedMenuPlayer();
    const NullableText& key = player->modeState.activeRunId;
    ModeContentEntry* entry = catalog && key ? catalog->Find(*key) : nullptr;
    if (!entry)
    {
        LogError(std::string(kLogPrefix) + "no competition of the active run " + (key ? *key : std::string()));
        co_return;
    }
    const std::vector<ContentFeedItem> items = entry->Feed.GetLatest();
    std::string shown;
    for (size_t i = 0; i < m_Rows.size(); ++i)
    {
        const OrvanEngine::Ref<CompetitionFeedRow>& row = m_Rows[i];
        const bool used = i < items.size();
        row->get_gameObject()->SetActive(used);
        if (!used)
            continue;
        const App::CompetitionFeedLine line = App::CompetitionFeedText::Format(items[items.size() - 1 - i], *entry);
        row->SetItem(line);
        shown += (shown.empty() ? "" : " | ") + line.Text.substr(0, 80) + " [" + line.IconName + "]";
    }
    FeedShowBusy(BusyIndicator, false);
    ++m_Fills;
    Log(std::string(kLogPrefix) + std::to_string(items.size()) + " rows: " + shown);
}
} // namespace Game
