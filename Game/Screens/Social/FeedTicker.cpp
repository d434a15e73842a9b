#include "Game/Screens/Social/FeedTicker.h"

#include <algorithm>
#include <string>

#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Shop/AugmentTabMenu.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
constexpr const char* kTickerLog = "Feed ticker: ";

size_t TickerCodePoints(const std::string& text)
{
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string TickerText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label)
{
    return label ? OrvanEngine::ToUTF8(label->get_text()) : std::string();
}

void TickerSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

float TickerWidth(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label) { return label ? label->get_preferredWidth() : 0.0f; }

// Cuts three code points and appends the suffix while the label is wider than `limit`;
// a text no longer than the suffix is left as it is, so the loop always ends.
void TickerFitWidth(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, float limit)
{
    const size_t suffix = TickerCodePoints(FeedTickerItem::kSuffix);
    while (label && TickerWidth(label) > limit)
    {
        const std::string text = TickerText(label);
        const size_t length = TickerCodePoints(text);
        if (length <= suffix + 1)
            return;
        const size_t keep = length > 3 ? length - 3 : 0;
        TickerSetText(label, text.substr(0, Utf8CodePointBytes(text, keep)) + FeedTickerItem::kSuffix);
    }
}
} // namespace

// ---- card ------------------------------------------------------------------------

std::string FeedTickerItem::ShortSubject(const std::string& subject)
{
    if (TickerCodePoints(subject) <= kMaxSubject)
        return subject;
    return subject.substr(0, Utf8CodePointBytes(subject, kSubjectKept)) + kSuffix;
}

void FeedTickerItem::Awake()
{
    if (Button)
        Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &FeedTickerItem::OnCardClicked));
}

void FeedTickerItem::StopRoutine()
{
    if (m_Routine)
        StopCoroutine(m_Routine);
    m_Routine = nullptr;
}

void FeedTickerItem::Setup(const App::CompetitionFeedLine& line, const OrvanEngine::Ref<OrvanEngine::RectTransform>& parent)
{
    StopRoutine();
    get_gameObject()->SetActive(true);
    if (AuthorLabel)
        AuthorLabel->set_supportRichText(false);
    if (DetailLabel)
        DetailLabel->set_supportRichText(false);
    TickerSetText(AuthorLabel, ShortSubject(line.Subject));
    TickerSetText(DetailLabel, line.Detail);
    TickerFitWidth(AuthorLabel, kMaxAuthorWidth);
    const float detailX = DetailLabel ? DetailLabel->get_rectTransform()->get_position().x : 0.0f;
    if (TickerWidth(AuthorLabel) + detailX + TickerWidth(DetailLabel) > kMaxLineWidth)
        TickerFitWidth(DetailLabel, kMaxDetailWidth);
    if (Icon)
    {
        Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
        if (cache && !line.IconName.empty() && !cache->IsSheetLoaded(App::CompetitionFeedText::kSheet))
            cache->LoadSheet(App::CompetitionFeedText::kSheet);
        // A sprite the cache has not loaded leaves the icon empty.
        Icon->set_enabled(!line.IconName.empty());
        Icon->set_sprite(cache && !line.IconName.empty() ? cache->GetLoadedSprite(App::CompetitionFeedText::kSheet, line.IconName) : nullptr);
    }
    if (Fader)
        Fader->SetHidden(true);
    const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = get_transform().As<OrvanEngine::RectTransform>();
    if (rect)
    {
        rect->SetParent(parent, true);
        rect->set_anchoredPosition(OrvanEngine::Vector2(StartX, StartY));
        TargetY = StartY + Spacing;
    }
    // Not done from here on, even when the routine ends within its first step.
    m_Done = false;
    m_Routine = StartCoroutine(ShowRoutine());
}

OrvanEngine::Enumerator FeedTickerItem::ShowRoutine()
{
    return [](OrvanEngine::Ref<FeedTickerItem> self) -> OrvanEngine::Enumerator {
        if (self->Fader)
        {
            self->Fader->FadeTo(1.0f, self->QuickFadeSeconds, 0.0f);
            while (self->Fader->get_IsFading())
                co_yield nullptr;
            self->Fader->FadeOut(self->FadeOutSeconds, self->VisibleSeconds);
            while (self->Fader->get_IsFading())
                co_yield nullptr;
        }
        self->m_Done = true;
    }(OrvanEngine::RefTo(this));
}

OrvanEngine::Enumerator FeedTickerItem::LeaveRoutine()
{
    return [](OrvanEngine::Ref<FeedTickerItem> self) -> OrvanEngine::Enumerator {
        if (self->Fader)
        {
            self->Fader->FadeOut(self->QuickFadeSeconds, 0.0f);
            while (self->Fader->get_IsFading())
                co_yield nullptr;
        }
        self->m_Done = true;
    }(OrvanEngine::RefTo(this));
}

void FeedTickerItem::Dismiss()
{
    // A card about to finish anyway keeps its own fade.
    if (!Fader || Fader->get_PhaseTimeLeft() <= QuickFadeSeconds)
        return;
    StopRoutine();
    m_Routine = StartCoroutine(LeaveRoutine());
}

void FeedTickerItem::Reset()
{
    StopRoutine();
    if (Fader)
        Fader->SetHidden(true);
    TickerSetText(AuthorLabel, std::string());
    TickerSetText(DetailLabel, std::string());
    if (Icon)
        Icon->set_sprite(nullptr);
    TargetY = kLowest;
    get_gameObject()->SetActive(false);
}

void FeedTickerItem::Update()
{
    const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = get_transform().As<OrvanEngine::RectTransform>();
    if (!rect)
        return;
    OrvanEngine::Vector2 at = rect->get_anchoredPosition();
    if (at.y < TargetY)
    {
        at.y += RiseSpeed * OrvanEngine::Time::get_deltaTime();
        rect->set_anchoredPosition(at);
    }
}

void FeedTickerItem::OnCardClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    const int32_t top = manager->GetTopMenuId();
    if (top == kBaseMenu || top == kAugmentsMenu)
    {
        manager->CloseMenu(true);
        return;
    }
    const auto parameters = OrvanEngine::New<AugmentTabMenu::InputParameters>();
    parameters->OverrideOpenTabIndex = kAugmentsTab;
    parameters->OverrideEventTabIndex = kAugmentsEventTab;
    manager->OpenMenu(kAugmentsMenu, 0, parameters, false, true, 0.0f);
    Log(std::string(kTickerLog) + "a card opens menu " + std::to_string(kAugmentsMenu));
}

// ---- panel -----------------------------------------------------------------------

OrvanEngine::Ref<FeedTicker> FeedTicker::Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    Core::IAssetLoader* loader = Core::ServiceRegistry::get_AssetLoader();
    if (!loader || !ResourceUtil::Exists(kPrefabPath))
    {
        LogWarning(std::string(kTickerLog) + "no prefab " + kPrefabPath + "; the main screen has no ticker");
        return nullptr;
    }
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = loader->Instantiate(kPrefabPath);
    const OrvanEngine::Ref<FeedTicker> ticker = go ? go->GetComponentInChildren<FeedTicker>(true) : nullptr;
    if (!ticker)
    {
        LogWarning(std::string(kTickerLog) + "the prefab " + kPrefabPath + " has no ticker");
        return nullptr;
    }
    if (parent)
        go->get_transform()->SetParent(parent, false);
    Log(std::string(kTickerLog) + "the panel is on the main screen");
    return ticker;
}

void FeedTicker::Awake()
{
    if (!Cards)
        Cards = get_transform().As<OrvanEngine::RectTransform>();
    m_LastShown = Now();
}

float FeedTicker::Now() const { return Clock ? Clock() : OrvanEngine::Time::get_realtimeSinceStartup(); }

void FeedTicker::StartFeed()
{
    if (m_Routine)
        StopCoroutine(m_Routine);
    m_Routine = StartCoroutine(FeedRoutine());
}

void FeedTicker::StopFeed()
{
    if (m_Routine)
        StopCoroutine(m_Routine);
    m_Routine = nullptr;
    // Taken out first: returning a card must not change the list walked.
    std::vector<OrvanEngine::Ref<FeedTickerItem>> shown = std::move(m_Cards);
    m_Cards.clear();
    for (const OrvanEngine::Ref<FeedTickerItem>& card : shown)
        ReturnCard(card);
}

OrvanEngine::Ref<FeedTickerItem> FeedTicker::TakeCard()
{
    while (!m_Pool.empty())
    {
        OrvanEngine::Ref<FeedTickerItem> card = std::move(m_Pool.back());
        m_Pool.pop_back();
        if (card)
            return card;
    }
    if (MakeCard)
        return MakeCard();
    Core::IAssetLoader* loader = Core::ServiceRegistry::get_AssetLoader();
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = loader && ResourceUtil::Exists(kCardPrefabPath) ? loader->Instantiate(kCardPrefabPath) : nullptr;
    const OrvanEngine::Ref<FeedTickerItem> card = go ? go->GetComponent<FeedTickerItem>() : nullptr;
    if (!card)
    {
        LogError(std::string(kTickerLog) + "no card from " + kCardPrefabPath);
        return nullptr;
    }
    // Made inside the panel's canvas, so that keeping its world place when set up keeps its scale too.
    go->get_transform()->SetParent(Cards ? Cards.As<OrvanEngine::Transform>() : get_transform(), false);
    return card;
}

void FeedTicker::ReturnCard(const OrvanEngine::Ref<FeedTickerItem>& card)
{
    if (!card)
        return;
    card->Reset();
    m_Pool.push_back(card);
}

bool FeedTicker::Poll()
{
    // Cards that faded out go back to the pool.
    std::vector<OrvanEngine::Ref<FeedTickerItem>> kept;
    for (const OrvanEngine::Ref<FeedTickerItem>& card : m_Cards)
    {
        if (card && card->get_Done())
            ReturnCard(card);
        else if (card)
            kept.push_back(card);
    }
    m_Cards = std::move(kept);

    IGameModel* game = ServiceRegistry::get_Game();
    Player* player = game ? game->get_Player() : nullptr;
    const std::shared_ptr<App::CompetitionCatalog>& catalog = App::CompetitionCatalog::Current();
    if (!player || !player->modeState.activeRunId || !catalog)
        return true;
    const std::string key = *player->modeState.activeRunId;
    ModeContentEntry* entry = catalog->Find(key);
    if (!entry)
    {
        LogError(std::string(kTickerLog) + "no competition " + key.substr(0, 64) + " for the active run; the ticker stops");
        return false;
    }
    std::optional<ContentFeedItem> item = entry->Feed.TakeOwnPending();
    const float elapsed = Now() - m_LastShown;
    if (!item && elapsed > static_cast<float>(kMinGapSeconds))
    {
        const int32_t r = Draw ? Draw() : OrvanEngine::Random::RangeInt(0, 1000);
        constexpr int32_t span = kMaxGapSeconds - kMinGapSeconds + 1;
        const int32_t gap = kMinGapSeconds + ((r % span) + span) % span;
        if (elapsed > static_cast<float>(gap))
            item = entry->Feed.TakeOtherPending();
    }
    if (!item)
        return true;
    m_LastShown = Now();
    const OrvanEngine::Ref<FeedTickerItem> card = TakeCard();
    if (!card)
        return true;
    const App::CompetitionFeedLine line = App::CompetitionFeedText::Format(*item, *entry);
    card->Setup(line, Cards);
    m_Cards.insert(m_Cards.begin(), card);
    for (size_t i = 0; i < m_Cards.size(); ++i)
        m_Cards[i]->SetSlot(static_cast<int32_t>(i) + 1);
    for (size_t i = m_Cards.size(); i > static_cast<size_t>(std::max(MaxVisible, 0)); --i)
        if (!m_Cards[i - 1]->get_Done())
            m_Cards[i - 1]->Dismiss();
    Log(std::string(kTickerLog) + "shows \"" + FeedTickerItem::ShortSubject(line.Subject) + "\" \"" + line.Detail + "\" [" + line.IconName + "], " +
        std::to_string(m_Cards.size()) + " cards");
    return true;
}

OrvanEngine::Enumerator FeedTicker::FeedRoutine()
{
    return [](OrvanEngine::Ref<FeedTicker> self) -> OrvanEngine::Enumerator {
        for (;;)
        {
            const std::shared_ptr<App::CompetitionCatalog>& catalog = App::CompetitionCatalog::Current();
            if (catalog && catalog->Synchronised)
                break;
            co_yield nullptr;
        }
        Log(std::string(kTickerLog) + "the catalog is synchronised; the feed is read");
        while (self && self->Poll())
            co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(kPollSeconds);
    }(OrvanEngine::RefTo(this));
}
} // namespace Game
