/*
 * Fills the ranking window with pooled rows, spread over frames in time slices. Opening, a
 * connected account or a changed ranking leads to Rebuild, which raises m_BuildGeneration and
 * starts BuildRoutine. That routine waits for the ranking source, adds hidden rows through
 * CreateRow, then shows them together and scrolls to the player's own row. It compares its
 * generation after a pause, so a newer Rebuild or OnClosed ends it. The rows stay in m_Rows until
 * Clear gives them back to the pool.
 */
#include "Game/Screens/Social/RankingList.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Online/AnalyticsEvent.h"
#include "Game/Online/AnalyticsTracker.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Social/SocialConnectContent.h"
#include "Game/Screens/Windows/StackedContentWindow.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
// The fill's slices go by the engine's real time, not the wall clock: on the virtual clock of a
// fixed-step run it stands still within a frame, so the rows land in the same frames on any machine.
int64_t RankingSliceNowMilliseconds() { return static_cast<int64_t>(static_cast<double>(OrvanEngine::Time::get_realtimeSinceStartup()) * 1000.0); }

void RankingSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

void RankingSetActive(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, bool on)
{
    if (object)
        object->SetActive(on);
}

OrvanEngine::Color RankingTint(bool even)
{
    // The two row tints, 0.2 alpha over the panel.
    return even ? OrvanEngine::Color(53 / 255.0f, 57 / 255.0f, 98 / 255.0f, 0.2f) : OrvanEngine::Color(34 / 255.0f, 36 / 255.0f, 64 / 255.0f, 0.2f);
}

std::string RankingPositionText(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

// Bare pointers to the enabled lists, added in OnEnable and taken out in OnDisable; an entry left
// behind could be called after its list is gone. RaiseRankingChanged reads them when there are no
// core events.
std::vector<RankingList*>& RankingListsShown()
{
    static std::vector<RankingList*> s_Lists;
    return s_Lists;
}
} // namespace

// Shows the picture when it is big enough on both sides, else the sprite, with an empty name
// replaced by the default. One image is switched off as the other comes on, because a reused cell
// may still show the other kind. m_Version goes up with each call, whichever branch runs.
void AvatarImage::Show(const std::string& spriteName, const OrvanEngine::Ref<OrvanEngine::Texture>& picture)
{
    ++m_Version;
    const bool usable = picture && picture->get_width() >= kMinPictureSize && picture->get_height() >= kMinPictureSize;
    if (usable)
    {
        if (SpriteImage)
            SpriteImage->set_enabled(false);
        if (PictureImage)
        {
            PictureImage->set_enabled(true);
            PictureImage->set_texture(picture);
        }
        m_ShowsPicture = true;
        m_SpriteName.clear();
        return;
    }
    ShowSprite(spriteName.empty() ? std::string(kDefaultSprite) : spriteName);
}

void AvatarImage::ShowSprite(const std::string& name)
{
    m_ShowsPicture = false;
    m_SpriteName = name;
    if (PictureImage)
        PictureImage->set_enabled(false);
    if (!SpriteImage)
        return;
    SpriteImage->set_enabled(true);
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    if (cache && !cache->IsSheetLoaded(kSheet))
        cache->LoadSheet(kSheet);
    OrvanEngine::Ref<OrvanEngine::Sprite> sprite = cache ? cache->GetLoadedSprite(kSheet, name) : nullptr;
    // A name the sheet lacks falls back to the default sprite, while m_SpriteName keeps the name
    // that was asked for.
    if (!sprite && cache)
        sprite = cache->GetLoadedSprite(kSheet, kDefaultSprite);
    SpriteImage->set_sprite(sprite);
}

// The label's first font is kept here for Show to put back when the row is used again.
void RankingCell::Awake()
{
    m_Rect = get_transform().As<OrvanEngine::RectTransform>();
    if (NameLabel)
        m_NameFont = NameLabel->get_font();
}

void RankingCell::Style(bool even, float height)
{
    if (Background)
        Background->set_color(RankingTint(even));
    if (SizeElement)
        SizeElement->set_preferredHeight(height);
}

// Fills a row that may have served another player before, so parts that are off for this entry are
// set too. A null entry is shown as a default RankedEntry instead of failing.
void RankingCell::Show(int32_t rank, const RankedEntryRef& entry, const OrvanEngine::Ref<OrvanEngine::Texture>& picture, bool showAvatar)
{
    m_Rank = rank;
    m_Entry = entry;
    const RankedEntry empty;
    const RankedEntry& e = entry ? *entry : empty;
    // Names come from other players: their markup is shown as typed, never obeyed.
    if (NameLabel)
        NameLabel->set_supportRichText(false);
    RankingSetText(NameLabel, e.Entry.DisplayName());
    if (NameLabel && m_NameFont)
        NameLabel->set_font(m_NameFont);
    RankingSetText(RankLabel, std::to_string(rank) + kRankSuffix);
    RankingSetText(ScoreLabel, std::to_string(e.Score));
    float nameX = kNameXWithoutAvatar;
    if (Avatar)
    {
        // Rows pass between the tabs through the pool, so the avatar is switched both on and off
        // here and the name's x follows it.
        Avatar->get_gameObject()->SetActive(showAvatar);
        if (showAvatar)
        {
            Avatar->Show(e.Entry.Avatar, picture);
            nameX = kNameXWithAvatar;
        }
    }
    if (NameLabel)
        NameLabel->get_rectTransform()->set_anchoredPosition(OrvanEngine::Vector2(nameX, 0));
    if (Highlight)
        Highlight->set_enabled(e.Highlighted);
}

std::string RankingList::TabTitle(int32_t tab) const
{
    if (tab == 0)
        return TextUtils::ToUpper(LocalizedText::Get("rankings.tab.friends"));
    if (tab == 1)
        return TextUtils::ToUpper(LocalizedText::Get("rankings.tab.everyone"));
    return {};
}

void RankingList::OnAwake()
{
    m_Rows.reserve(kMaxRows);
    RankingSetText(LoadingLabel, LocalizedText::Get("rankings.loading"));
    if (LoadingLabel)
        LoadingLabel->get_gameObject()->SetActive(true);
    RankingSetActive(ConnectFooter, false);
    RankingSetText(Heading, TextUtils::ToUpper(LocalizedText::Get("rankings.heading")));
    RankingSetText(Subheading, TextUtils::ToUpper(LocalizedText::Get("rankings.subheading")));
    RankingSetText(RankHeading, MenuHelper::Colorize(TextUtils::ToUpper(LocalizedText::Get("rankings.column.rank"))));
    RankingSetText(NameHeading, MenuHelper::Colorize(TextUtils::ToUpper(LocalizedText::Get("rankings.column.name"))));
    RankingSetText(ScoreHeading, MenuHelper::Colorize(TextUtils::ToUpper(LocalizedText::Get("rankings.column.score"))));
    RankingSetText(ConnectText, LocalizedText::Get("rankings.connect"));
    if (ConnectButton)
        RankingSetText(ConnectButton->get_gameObject()->GetComponentInChildren<OrvanEngine::UI::Text>(true),
                       TextUtils::ToUpper(LocalizedText::Get("social.connect.confirm")));
    if (ConnectButton)
        ConnectButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &RankingList::OnConnectClicked));
}

void RankingList::OnEnable()
{
    if (!m_Subscribed)
    {
        RankingListsShown().push_back(this);
        if (ICoreEvents* core = Core::ServiceRegistry::get_Events())
            core->add_FriendsChanged(CoreEvent8Handler::Bind<&RankingList::OnFriendsChanged>(OrvanEngine::RefTo(this)));
        m_Subscribed = true;
    }
    // Runs the rebuild that was put off while the object was inactive. Rebuild counts it again, so
    // the first count is taken back: a count of 5 drops to 4 and returns to 5.
    if (m_PendingRebuild)
    {
        m_PendingRebuild = false;
        --m_BuildCount;
        Rebuild();
    }
}

void RankingList::OnDisable()
{
    if (!m_Subscribed)
        return;
    std::vector<RankingList*>& lists = RankingListsShown();
    lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
    if (ICoreEvents* core = Core::ServiceRegistry::get_Events())
        core->remove_FriendsChanged(CoreEvent8Handler::Bind<&RankingList::OnFriendsChanged>(OrvanEngine::RefTo(this)));
    m_Subscribed = false;
}

// With core events the change is raised there, false for tab 0 and true for tab 1. Without them
// the enabled lists are called directly.
void RankingList::RaiseRankingChanged(int32_t tab)
{
    // Only the two tabs have rankings.
    if (tab != 0 && tab != 1)
        return;
    if (ICoreEvents* core = Core::ServiceRegistry::get_Events())
    {
        core->RaiseFriendsChanged(tab == 1);
        return;
    }
    // A copy: a rebuild may not add or remove lists, but a handler could close one.
    const std::vector<RankingList*> lists = RankingListsShown();
    for (RankingList* list : lists)
        list->OnRankingChanged(tab);
}

void RankingList::OnRankingChanged(int32_t tab)
{
    if (tab == ShownTab())
        Rebuild();
}

// The host's selected tab wins over m_RequestedTab, which serves when there is no stacked window
// with a host. Values outside 0 and 1 become 0; one such as 2 is also logged, -1 is not.
int32_t RankingList::ShownTab() const
{
    const OrvanEngine::Ref<StackedContentWindow> window = Opener.As<StackedContentWindow>();
    const int32_t tab = window && window->Host ? window->Host->get_SelectedTab() : m_RequestedTab;
    if (tab == 0 || tab == 1)
        return tab;
    // The host starts with no tab selected (-1) until its first selection.
    if (tab != -1)
        LogError(kUnexpectedTab + std::to_string(tab));
    return 0;
}

OrvanEngine::Enumerator RankingList::OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    CountView();
    SetWindowTitle();
    if (const OrvanEngine::Ref<Parameters> p = parameters.As<Parameters>())
    {
        m_RequestedTab = p->Tab;
        const OrvanEngine::Ref<StackedContentWindow> window = Opener.As<StackedContentWindow>();
        if (window && window->Host)
        {
            // The host tells its top content, which rebuilds; a tab already shown is rebuilt here.
            const int32_t before = m_BuildCount;
            // The count is compared rather than m_Build, because a rebuild put off on an inactive
            // object counts too although it starts no routine.
            window->Host->SelectTab(p->Tab);
            if (m_BuildCount == before)
                Rebuild();
            co_return;
        }
    }
    Rebuild();
    co_return;
}

// The generation is raised before the rows go, so a build that still resumes stops instead of
// adding rows to a closed list. The pending flag is dropped as well, or the next OnEnable would
// rebuild.
void RankingList::OnClosed()
{
    m_PendingRebuild = false;
    ++m_BuildGeneration;
    if (m_Build)
        StopCoroutine(m_Build);
    m_Build = nullptr;
    Clear();
}

// Replaces a running build. m_BuildGeneration marks older routines as out of date, while
// m_BuildCount records that a rebuild was asked for, even one that has to wait for OnEnable.
void RankingList::Rebuild()
{
    ++m_BuildGeneration;
    if (m_Build)
        StopCoroutine(m_Build);
    m_Build = nullptr;
    ++m_BuildCount;
    // A routine cannot run on an inactive object: it starts once the list is shown.
    m_PendingRebuild = !get_gameObject()->get_activeInHierarchy();
    if (!m_PendingRebuild)
        m_Build = StartCoroutine(BuildRoutine());
}

// Empties m_Rows from the back and takes a row out before giving it back, so the list does not
// hold a row the pool may hand out again. Without a pool the objects are destroyed.
void RankingList::Clear()
{
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::RankingRowPool);
    while (!m_Rows.empty())
    {
        const OrvanEngine::Ref<RankingCell> row = m_Rows.back();
        m_Rows.pop_back();
        if (!row)
            continue;
        if (pool)
            pool->Release(row->get_gameObject());
        else
            OrvanEngine::Object::Destroy(row->get_gameObject());
    }
}

// Gives the scroll position, 1 at the top and 0 at the bottom, that brings the row to the middle
// of the view. With an offset of 900, a content height of 2000 and a viewport of 400, the range is
// 1600 and t is 700 / 1600 = 0.4375, so the result is 0.5625. An offset of 100 stays at 1 and one
// of 1900 is clamped to 0.
float RankingList::CenteredPosition(float rowOffset, float contentHeight, float viewportHeight)
{
    const float range = contentHeight - viewportHeight;
    // Content that fits the view has nothing to scroll and stays at the top; the negated test also
    // catches a NaN and keeps zero out of the division below.
    if (!(range > 0.0f))
        return 1.0f;
    const float t = std::max(0.0f, rowOffset - viewportHeight / 2.0f) / range;
    return 1.0f - std::clamp(t, 0.0f, 1.0f);
}

// Takes a row from the pool or, failing that, makes one from the prefab, then places, tints and
// fills it. The caller has to check index against the list's size. Null means that no usable row
// could be had, and the caller stops filling.
OrvanEngine::Ref<RankingCell> RankingList::CreateRow(int32_t index, const std::vector<RankedEntryRef>& entries, bool showAvatars,
                                                     std::vector<OrvanEngine::Ref<AvatarImage>>& avatars, std::vector<RankedEntryRef>& pending)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::RankingRowPool);
    if (pool)
    {
        go = pool->Get();
        if (go && !go->GetComponent<RankingCell>())
        {
            pool->Release(go);
            go = nullptr;
        }
    }
    if (!go)
        if (const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(RankingCell::kPrefabPath))
            go = OrvanEngine::Object::Instantiate(prefab).As<OrvanEngine::GameObject>();
    const OrvanEngine::Ref<RankingCell> row = go ? go->GetComponent<RankingCell>() : nullptr;
    if (!row)
    {
        LogError(std::string("Rankings: the row prefab ") + RankingCell::kPrefabPath + " has no ranking row");
        return nullptr;
    }
    const OrvanEngine::Ref<OrvanEngine::Transform> parent = Content ? Content : get_transform();
    go->get_transform()->SetParent(parent, false);
    // A pooled row given back stays a child where it was: below the rows before it, or the
    // column would lay a rebuild's rows out of rank order and centre the wrong one.
    go->get_transform()->SetAsLastSibling();
    // Counted by the rows shown, not the list's children: a pooled row given back
    // stays an inactive child, and a rebuild would give every row one tint.
    const bool even = (m_Rows.size() + 1) % 2 == 0;
    row->Style(even, showAvatars ? kRowHeightWithAvatars : kRowHeightWithoutAvatars);
    m_Rows.push_back(row);
    go->SetActive(true);
    const RankedEntryRef& entry = entries[static_cast<size_t>(index)];
    row->Show(index + 1, entry, entry ? entry->Picture : nullptr, showAvatars);
    // The two lists grow together, so the same index in both belongs to one row; ShowAvatars gets
    // them as a pair. An entry that already has its picture is not asked for again.
    if (showAvatars && entry && !entry->Picture && row->Avatar)
    {
        pending.push_back(entry);
        avatars.push_back(row->Avatar);
    }
    return row;
}

// Builds the list for one generation. It may end at a pause, so the rows made so far sit in
// m_Rows, where the next Clear finds them. The early exits leave m_Build alone, since it may
// belong to a newer build by then.
OrvanEngine::Enumerator RankingList::BuildRoutine()
{
    const int32_t generation = m_BuildGeneration;
    const std::shared_ptr<IRankingSource> source = IRankingSource::Current();
    Clear();
    RankingSetActive(ConnectFooter, false);
    if (LoadingLabel)
        LoadingLabel->get_gameObject()->SetActive(true);
    while (!source || !source->IsReady())
    {
        GAME_RUN_TO_END(WaitSeconds::Create(kReadyPollSeconds));
        if (generation != m_BuildGeneration)
            co_return;
    }
    IGameModel* game = ServiceRegistry::get_Game();
    Player* player = game ? game->get_Player() : nullptr;
    // Read after the wait, so a tab chosen meanwhile is the one built.
    const int32_t tab = ShownTab();
    const bool showAvatars = tab == 0;
    std::vector<OrvanEngine::Ref<AvatarImage>> avatars;
    std::vector<RankedEntryRef> pending;
    if (NameHeading)
        NameHeading->get_rectTransform()->set_anchoredPosition(
            OrvanEngine::Vector2(showAvatars ? RankingCell::kNameXWithAvatar : RankingCell::kNameXWithoutAvatar, 0));
    const int32_t ownIndex = source->GetPlayerIndex(tab, player);
    OrvanEngine::Ref<RankingCell> ownRow;
    int64_t sliceStart = RankingSliceNowMilliseconds();
    for (int32_t index = 0; index < kMaxRows; ++index)
    {
        // Read each time: the source may change its list between slices.
        const std::vector<RankedEntryRef>& entries = source->GetEntries(tab);
        if (index >= static_cast<int32_t>(entries.size()))
            break;
        const OrvanEngine::Ref<RankingCell> row = CreateRow(index, entries, showAvatars, avatars, pending);
        if (!row)
            break;
        // Hidden until the fill is done, so the player does not see the column grow slice by
        // slice.
        row->get_gameObject()->SetActive(false);
        if (index == ownIndex)
            ownRow = row;
        // Checked after a row was added, so a slice makes progress even when one row takes longer
        // than its share.
        if (RankingSliceNowMilliseconds() - sliceStart >= kSliceMilliseconds)
        {
            sliceStart = RankingSliceNowMilliseconds();
            co_yield nullptr;
            if (generation != m_BuildGeneration)
                co_return;
        }
    }
    if (LoadingLabel)
        LoadingLabel->get_gameObject()->SetActive(false);
    const std::shared_ptr<ISocialConnection> social = ISocialConnection::Current();
    const bool disconnected = social && social->IsDisconnected();
    RankingSetActive(ConnectFooter, disconnected);
    // The bottom edge moves up to make room for the footer and returns to 0 without it; the x
    // inset is kept.
    if (Viewport)
        Viewport->set_offsetMin(OrvanEngine::Vector2(Viewport->get_offsetMin().x, disconnected ? kFooterInset : 0.0f));
    for (const OrvanEngine::Ref<RankingCell>& row : m_Rows)
        row->get_gameObject()->SetActive(true);
    // On tab 1 no avatars were gathered, so no pictures are asked for.
    if (!avatars.empty() && social)
        social->ShowAvatars(avatars, pending);
    float position = 1.0f;
    if (ownRow)
    {
        // The rows have just been switched on; without a forced layout the local position and
        // content height read below could be out of date.
        OrvanEngine::Canvas::ForceUpdateCanvases();
        // Rows lie below the content's origin with a negative y, so the sign is turned: -900
        // becomes an offset of 900.
        const float offset = -ownRow->get_transform()->get_localPosition().y;
        const OrvanEngine::Ref<OrvanEngine::RectTransform> content = Content.As<OrvanEngine::RectTransform>();
        const float contentHeight = content ? content->get_rect().height : 0.0f;
        const float viewportHeight = Viewport ? Viewport->get_rect().height : 0.0f;
        position = CenteredPosition(offset, contentHeight, viewportHeight);
    }
    if (ScrollView)
        ScrollView->set_verticalNormalizedPosition(position);
    Log("Rankings: tab " + std::to_string(tab) + " shows " + std::to_string(m_Rows.size()) + " rows, own row " +
        (ownRow ? std::to_string(ownRow->get_Rank()) : std::string("none")) + ", position " + RankingPositionText(position) +
        (disconnected ? ", connect footer shown" : ""));
    // The build is done, so a later Rebuild or OnClosed has no routine to stop.
    m_Build = nullptr;
    Refresh();
}

void RankingList::OnConnectClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    const OrvanEngine::Ref<SocialConnectContent::Parameters> parameters = OrvanEngine::New<SocialConnectContent::Parameters>();
    parameters->Source = kConnectSource;
    const OrvanEngine::Ref<RankingList> self = OrvanEngine::RefTo(this);
    parameters->OnResult = [self](bool connected) {
        if (self)
            self->OnConnectionResult(connected);
    };
    manager->OpenMenu(SocialConnectContent::kWindowId, SocialConnectContent::kMenuId, parameters, false, true, 0.0f);
}

// The source is told to reload before the rebuild, so that the new build does not start from
// entries fetched before the account was connected.
void RankingList::OnConnectionResult(bool connected)
{
    if (!connected)
        return;
    if (const std::shared_ptr<IRankingSource> source = IRankingSource::Current())
        source->Reload();
    Rebuild();
}

// Counts an opening in the player's profile and reports the first one. A count of 0 becomes 1 and
// is reported, 5 becomes 6, a negative one starts again at 1 and counts as first, and INT32_MAX
// stays as it is instead of overflowing.
void RankingList::CountView()
{
    IGameModel* game = ServiceRegistry::get_Game();
    Player* player = game ? game->get_Player() : nullptr;
    if (!player)
        return;
    int32_t& views = player->profile.rankingViews;
    // Taken before the counter changes, since the new value 1 alone would not be read as a first
    // view by this test.
    const bool first = views <= 0;
    views = views < 0 ? 1 : views < INT32_MAX ? views + 1 : views;
    if (!first)
        return;
    Log(std::string("Rankings: the first view is reported as ") + kFirstViewEvent);
    if (const OrvanEngine::Ref<Online::AnalyticsTracker>& tracker = Online::OnlineRegistry::Tracker())
        tracker->Track(Online::AnalyticsEvent(kFirstViewEvent));
}

// An opener that is not a CanvasMenuBase is left without a title change.
void RankingList::SetWindowTitle()
{
    if (const OrvanEngine::Ref<CanvasMenuBase> window = Opener.As<CanvasMenuBase>())
        window->SetTitle(TextUtils::ToUpper(LocalizedText::Get("rankings.title")), std::string(), std::string());
}
} // namespace Game
