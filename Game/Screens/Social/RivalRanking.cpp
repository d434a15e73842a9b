/*
 * Shows the player among a list of default rivals, with medal milestones set between the rows, and
 * a notice that opens when a rival's row is clicked. The milestone table is parsed from a JSON
 * resource on first use and kept in one shared slot, which the list and its milestone cells both
 * read. Rebuild empties the list, asks Layout for an ordered list of steps and takes a pooled cell
 * for each step. ShowPlayerRow has to run after it, because it looks for the player's row among
 * the new cells, scrolls to it and pulses it when the medal count has changed. Opening the list
 * and an item level change both run this pair in that order.
 */
#include "Game/Screens/Social/RivalRanking.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Social/RankingList.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
// The kind is read as 64 bits so that Parse can reject a value outside 32 bits by its real number
// before narrowing it.
struct RivalMilestoneRow
{
    std::string text;
    double threshold = 0;
    int64_t kind = 0;
    static void Describe(JsonFields<RivalMilestoneRow>& f) { f("text", &RivalMilestoneRow::text)("threshold", &RivalMilestoneRow::threshold)("kind", &RivalMilestoneRow::kind); }
};
struct KindSpriteRow
{
    int64_t kind = 0;
    std::string sprite;
    static void Describe(JsonFields<KindSpriteRow>& f) { f("kind", &KindSpriteRow::kind)("sprite", &KindSpriteRow::sprite); }
};
struct MilestoneFile
{
    std::vector<RivalMilestoneRow> milestones;
    std::vector<KindSpriteRow> milestoneKindSprites;
    static void Describe(JsonFields<MilestoneFile>& f)
    {
        f("milestones", &MilestoneFile::milestones)("milestoneKindSprites", &MilestoneFile::milestoneKindSprites);
    }
};

// An empty optional means the table has not been loaded yet. A table without milestones means
// loading was tried and gave nothing, and Current does not try again.
std::optional<RankMilestoneTable>& MilestoneTableSlot()
{
    static std::optional<RankMilestoneTable> s_Table;
    return s_Table;
}

Player* RivalsPlayer()
{
    IGameModel* game = ServiceRegistry::get_Game();
    return game ? game->get_Player() : nullptr;
}

// Without a game or a player the value is 0, so the list can still be built, and only milestones
// with a threshold of 0 or less count as reached.
double RivalsPlayerValue()
{
    Player* player = RivalsPlayer();
    return player ? player->GetCurrency(CurrencyKind::Medals) : 0.0;
}

void RivalsSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

std::string RivalsPosition(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

// A pooled cell of the given type, or one made from its prefab when the pool has none.
template <class T>
OrvanEngine::Ref<T> RivalsTake(Ui::UiService property, const char* prefabPath)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(property);
    if (pool)
    {
        go = pool->Get();
        // A pooled object without the wanted component goes back to its pool, and the prefab is
        // used as if the pool had been empty.
        if (go && !go->GetComponent<T>())
        {
            pool->Release(go);
            go = nullptr;
        }
    }
    if (!go)
        if (const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(prefabPath))
            go = OrvanEngine::Object::Instantiate(prefab).As<OrvanEngine::GameObject>();
    // The result is null when neither the pool nor the prefab gave a usable cell. Callers then
    // skip that one cell and the rest of the list is still built.
    const OrvanEngine::Ref<T> cell = go ? go->GetComponent<T>() : nullptr;
    if (!cell)
        LogError(std::string(RivalRankingContent::kLogPrefix) + "the prefab " + prefabPath + " has no cell of its kind");
    return cell;
}

// The counterpart of RivalsTake: where no pool is registered the object has nowhere to return to,
// so it is destroyed.
void RivalsRelease(Ui::UiService property, const OrvanEngine::Ref<OrvanEngine::GameObject>& go)
{
    if (!go)
        return;
    if (const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(property))
        pool->Release(go);
    else
        OrvanEngine::Object::Destroy(go);
}

// A name shown inside the notice's own markup: its tags are not obeyed.
std::string RivalsPlainName(std::string name)
{
    // Only the angle brackets are removed, not the words between them: "<b>Al</b>" becomes
    // "bAl/b".
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '<' || c == '>'; }), name.end());
    return name;
}
} // namespace

// Turns the JSON into a checked table or throws with the resource path, the list, the index and
// the field at fault. Nothing is kept from a file that fails, since the table is a local until the
// return.
RankMilestoneTable RankMilestoneTable::Parse(const std::string& json)
{
    const std::string source = std::string(kResourcePath) + ": ";
    MilestoneFile file;
    try
    {
        file = JsonRead<MilestoneFile>(json, false);
    }
    catch (const std::exception& e)
    {
        // Reader errors are rethrown as argument errors so that they carry the resource path like
        // the checks below.
        ThrowArgument(source + ErrorMessage(e));
    }
    RankMilestoneTable table;
    // Kinds come first because each milestone's kind is checked against this map further down.
    for (size_t i = 0; i < file.milestoneKindSprites.size(); ++i)
    {
        const KindSpriteRow& row = file.milestoneKindSprites[i];
        const std::string at = source + "milestoneKindSprites[" + std::to_string(i) + "].";
        // The range is checked before the cast; otherwise 4294967297 would narrow to 1 and pass as
        // a different kind.
        if (row.kind < INT32_MIN || row.kind > INT32_MAX)
            ThrowArgument(at + "kind: " + std::to_string(row.kind) + " is out of range");
        if (row.sprite.empty())
            ThrowArgument(at + "sprite: empty");
        // emplace leaves an existing key alone and reports false, which is how a repeated kind is
        // noticed.
        if (!table.KindSprites.emplace(static_cast<int32_t>(row.kind), row.sprite).second)
            ThrowArgument(at + "kind: " + std::to_string(row.kind) + " is listed twice");
    }
    if (file.milestones.empty())
        ThrowArgument(source + "milestones: the list is empty");
    for (size_t i = 0; i < file.milestones.size(); ++i)
    {
        const RivalMilestoneRow& row = file.milestones[i];
        const std::string at = source + "milestones[" + std::to_string(i) + "].";
        if (!std::isfinite(row.threshold))
            ThrowArgument(at + "threshold: not a finite number");
        // The range tests must stay to the left of the lookup: they stop the evaluation before a
        // too large kind is narrowed for count.
        if (row.kind < INT32_MIN || row.kind > INT32_MAX || !table.KindSprites.count(static_cast<int32_t>(row.kind)))
            ThrowArgument(at + "kind: " + std::to_string(row.kind) + " has no sprite in milestoneKindSprites");
        // The order of the file is kept, and it matters: Layout walks the milestones from the last
        // to the first.
        table.Milestones.push_back(RankMilestone{row.text, row.threshold, static_cast<int32_t>(row.kind)});
    }
    return table;
}

// Loads on the first call and returns the same slot afterwards. The reference is good until Clear
// resets the slot, so it should not be held across calls.
const RankMilestoneTable& RankMilestoneTable::Current()
{
    std::optional<RankMilestoneTable>& slot = MilestoneTableSlot();
    if (!slot)
    {
        // The slot is filled with an empty table before loading. If the asset is missing or Parse
        // throws, that empty table stays, so the error is logged once and not at every call.
        slot.emplace();
        const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(kResourcePath);
        if (!asset)
            LogError(std::string(RivalRankingContent::kLogPrefix) + "the milestone table is missing: " + kResourcePath);
        else
            try
            {
                *slot = Parse(ToUTF8(asset->get_text()));
            }
            catch (const std::exception& e)
            {
                LogError(std::string(RivalRankingContent::kLogPrefix) + ErrorMessage(e));
            }
    }
    return *slot;
}

void RankMilestoneTable::SetForTesting(RankMilestoneTable table) { MilestoneTableSlot() = std::move(table); }
void RankMilestoneTable::Clear() { MilestoneTableSlot().reset(); }

// AddRow calls this by hand each time a row is taken, so it must bear repeating: the flag keeps a
// reused row from adding a second click listener and opening the notice twice.
void RivalRow::Awake()
{
    if (NameLabel)
        m_NameFont = NameLabel->get_font();
    if (Button && !m_Listening)
    {
        Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &RivalRow::OnClicked));
        m_Listening = true;
    }
}

// Must come before Show, which picks the background from the even flag stored here.
void RivalRow::SetRank(int32_t rank, bool even)
{
    m_Rank = rank;
    m_Even = even;
    RivalsSetText(RankLabel, std::to_string(rank) + kRankSuffix);
}

// Overwrites what a reused row held before: entry, texts, font, avatar, background and pulse.
// Anything new that a row displays has to be reset here too, or it would carry over from the
// previous entry.
void RivalRow::Show(const RankingEntry& entry, bool isPlayer)
{
    m_Entry = entry;
    m_IsPlayer = isPlayer;
    // Names are shown as typed, never obeyed as markup.
    if (NameLabel)
        NameLabel->set_supportRichText(false);
    RivalsSetText(NameLabel, entry.DisplayName());
    if (NameLabel && m_NameFont)
        NameLabel->set_font(m_NameFont);
    RivalsSetText(ScoreLabel, MenuHelper::FormatNumber(entry.Level));
    if (Avatar)
        Avatar->Show(entry.Avatar, nullptr);
    // The player's colour wins over the striping; the two stripe colours differ only in tint and
    // share an alpha of 0.2.
    if (Background)
        Background->set_color(isPlayer ? kPlayerColour
                              : m_Even ? OrvanEngine::Color(53 / 255.0f, 57 / 255.0f, 98 / 255.0f, 0.2f)
                                       : OrvanEngine::Color(34 / 255.0f, 36 / 255.0f, 64 / 255.0f, 0.2f));
    StopPulse();
}

// The player's own row ignores clicks, as the notice is about a rival.
void RivalRow::OnClicked()
{
    if (!m_IsPlayer)
        RivalNoticeContent::OpenFor(m_Entry);
}

// A click while the menu manager is missing or busy is dropped, not queued.
void RivalNoticeContent::OpenFor(const RankingEntry& entry)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    const OrvanEngine::Ref<Parameters> parameters = OrvanEngine::New<Parameters>();
    parameters->Entry = entry;
    manager->OpenMenu(kWindowId, kMenuId, parameters, false, true, 0.0f);
}

// The flag is set before the effect is looked for, so the row counts as pulsing even when its
// prefab has no effect. The flash is yellow with a peak alpha of 0.4.
void RivalRow::StartPulse()
{
    m_Pulsing = true;
    if (!Pulse)
        return;
    Pulse->Red = 1.0f;
    Pulse->Green = 1.0f;
    Pulse->Blue = 0.0f;
    Pulse->PeakAlpha = 0.4f;
    Pulse->Flash(0, 0, 0.2f, 0.0f);
}

void RivalRow::StopPulse()
{
    m_Pulsing = false;
    if (Pulse)
        Pulse->Stop();
}

void RankMilestoneCell::Show(const RankMilestone& milestone, double playerValue)
{
    m_Milestone = milestone;
    // Meeting the threshold exactly counts as reached: 50 medals reach a threshold of 50. This is
    // set before the icon check so that a cell without an icon still knows its state.
    m_Reached = playerValue >= milestone.Threshold;
    RivalsSetText(ValueLabel, MenuHelper::FormatNumber(milestone.Threshold));
    if (!Icon)
        return;
    const RankMilestoneTable& table = RankMilestoneTable::Current();
    const auto sprite = table.KindSprites.find(milestone.Kind);
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    // The sheet has to be in the cache before GetLoadedSprite is asked for one of its sprites
    // below.
    if (cache && !cache->IsSheetLoaded(RankMilestoneTable::kSheet))
        cache->LoadSheet(RankMilestoneTable::kSheet);
    // The sprite is cleared when there is no cache or the kind is unknown, so a reused cell does
    // not keep the icon of its last milestone.
    Icon->set_sprite(cache && sprite != table.KindSprites.end() ? cache->GetLoadedSprite(RankMilestoneTable::kSheet, sprite->second) : nullptr);
    // An unreached milestone is drawn with the disabled material; a reached one has it taken off
    // again, which matters for reused cells.
    Icon->set_material(m_Reached ? nullptr : Ui::ServiceRegistry::get_DisabledMaterial());
}

RivalRankingContent::TabSpriteParameters RivalRankingContent::TabSprite() const { return {RankMilestoneTable::kSheet, "medal.gold", std::nullopt}; }

void RivalRankingContent::OnEnable()
{
    // The flag keeps a repeated enable from adding the handler twice, which would rebuild the list
    // twice for each level change.
    if (m_Subscribed)
        return;
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->add_ItemLevelIncremented(GameEvent089Handler::Bind<&RivalRankingContent::OnItemLevelChanged>(OrvanEngine::RefTo(this)));
    m_Subscribed = true;
}

void RivalRankingContent::OnDisable()
{
    if (!m_Subscribed)
        return;
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->remove_ItemLevelIncremented(GameEvent089Handler::Bind<&RivalRankingContent::OnItemLevelChanged>(OrvanEngine::RefTo(this)));
    m_Subscribed = false;
}

void RivalRankingContent::OnItemLevelChanged(Character*, ItemStack*)
{
    // The rebuild gives the rows back and takes them anew, so scrolling and pulsing have to be
    // applied again afterwards.
    Rebuild();
    ShowPlayerRow();
}

// Gives the order from top to bottom as steps: "m" with a milestone's index from 0, "r" with a
// rank from 1. Thresholds of 0, 10 and 50, three entries and a value of 10 give m2, r1, r2, r3,
// m0: 10 is below 50, so m2 goes above the first row, but 10 is not below 10, so the walk stays at
// index 1 and places nothing more until the closing m0.
std::vector<std::string> RivalRankingContent::Layout(const std::vector<RankMilestone>& milestones, size_t entries, double playerValue)
{
    std::vector<std::string> order;
    // Without milestones there are no steps at all, not even rows. This also keeps the closing m0
    // from naming an index that does not exist.
    if (milestones.empty())
        return order;
    // Signed, because the index drops to -1 once the first milestone has been placed in the loop.
    ptrdiff_t i = static_cast<ptrdiff_t>(milestones.size()) - 1;
    for (size_t j = 1; j <= entries; ++j)
    {
        // At most one milestone is placed above each row, so the number of entries also limits how
        // many the loop can place.
        if (i >= 0 && playerValue < milestones[static_cast<size_t>(i)].Threshold)
        {
            order.push_back("m" + std::to_string(i));
            --i;
        }
        order.push_back("r" + std::to_string(j));
    }
    order.push_back("m0");
    return order;
}

void RivalRankingContent::Rebuild()
{
    Clear();
    std::vector<RankingEntry> entries(RankingDefaults::RivalEntries().begin(), RankingDefaults::RivalEntries().end());
    RankingEntry own;
    own.Id = kPlayerId;
    own.NameIsKey = true;
    own.Name = kPlayerNameKey;
    own.SetDefaultAvatar();
    own.Level = 1;
    // The player's entry goes in last and ranks follow the position, so with 9 rivals the player
    // is number 10. No sorting takes place.
    entries.push_back(own);
    const RankMilestoneTable& table = RankMilestoneTable::Current();
    const double value = RivalsPlayerValue();
    if (table.Milestones.empty())
        LogError(std::string(kLogPrefix) + "the milestone table is empty");
    for (const std::string& step : Layout(table.Milestones, entries.size(), value))
    {
        // Undoes the encoding of Layout: "m2" is index 2 of the table, while "r3" is rank 3 and so
        // entries[2].
        const size_t index = static_cast<size_t>(std::stoul(step.substr(1)));
        if (step[0] == 'm')
            AddMilestone(table.Milestones[index], value);
        else
            AddRow(entries[index - 1], static_cast<int32_t>(index));
    }
    Refresh();
}

void RivalRankingContent::AddRow(const RankingEntry& entry, int32_t rank)
{
    const OrvanEngine::Ref<RivalRow> row = RivalsTake<RivalRow>(Ui::UiService::RivalRowPool, RivalRow::kPrefabPath);
    if (!row)
        return;
    row->get_transform()->SetParent(ListParent(), false);
    // A reused cell may already be a child of the list at an older place; moving it to the end
    // makes the screen order follow the order of the steps.
    row->get_transform()->SetAsLastSibling();
    row->Awake();
    // Counted by what is shown: a pooled cell given back stays an inactive child of the list.
    const bool even = (m_Rows.size() + m_Milestones.size() + 1) % 2 == 0;
    // The stripe counts milestones as well as rows: after one milestone and no rows, (0 + 1 + 1) %
    // 2 is 0, so the first row is even. It is worked out before the row is added to m_Rows.
    row->SetRank(rank, even);
    row->Show(entry, entry.Id == kPlayerId);
    m_Rows.push_back(row);
    row->get_gameObject()->SetActive(true);
}

void RivalRankingContent::AddMilestone(const RankMilestone& milestone, double playerValue)
{
    const OrvanEngine::Ref<RankMilestoneCell> cell = RivalsTake<RankMilestoneCell>(Ui::UiService::RankMilestonePool, RankMilestoneCell::kPrefabPath);
    if (!cell)
        return;
    cell->get_transform()->SetParent(ListParent(), false);
    cell->get_transform()->SetAsLastSibling();
    cell->Show(milestone, playerValue);
    m_Milestones.push_back(cell);
    cell->get_gameObject()->SetActive(true);
}

// Cells go under Content where it is set, else directly under this object.
OrvanEngine::Ref<OrvanEngine::Transform> RivalRankingContent::ListParent()
{
    OrvanEngine::Ref<OrvanEngine::Transform> parent = get_transform();
    if (Content)
        parent = Content;
    return parent;
}

// Gives every shown cell back. Each is taken off its list before its release, so the lists never
// name a cell that is already in the pool.
void RivalRankingContent::Clear()
{
    while (!m_Rows.empty())
    {
        const OrvanEngine::Ref<RivalRow> row = m_Rows.back();
        m_Rows.pop_back();
        if (row)
        {
            // Stopped before the release so that the row does not lie in the pool with its pulse
            // running.
            row->StopPulse();
            RivalsRelease(Ui::UiService::RivalRowPool, row->get_gameObject());
        }
    }
    while (!m_Milestones.empty())
    {
        const OrvanEngine::Ref<RankMilestoneCell> cell = m_Milestones.back();
        m_Milestones.pop_back();
        if (cell)
            RivalsRelease(Ui::UiService::RankMilestonePool, cell->get_gameObject());
    }
}

void RivalRankingContent::OnRefresh()
{
    if (const OrvanEngine::Ref<CanvasMenuBase> window = Opener.As<CanvasMenuBase>())
        window->SetTitle(TextUtils::ToUpper(LocalizedText::Get(kTitleKey)), std::string(), std::string());
}

// Scrolls the player's row to the centre, pulses it if the medals changed since the last call, and
// logs the result. Without such a row the list goes to the top, position 1.
void RivalRankingContent::ShowPlayerRow()
{
    OrvanEngine::Ref<RivalRow> own;
    for (const OrvanEngine::Ref<RivalRow>& row : m_Rows)
        if (row && row->get_IsPlayer())
        {
            own = row;
            break;
        }
    float position = 1.0f;
    if (own)
    {
        // The rows may have been added a moment ago in the same call chain; the layout is brought
        // up to date first so that the position and heights read below are the current ones.
        OrvanEngine::Canvas::ForceUpdateCanvases();
        // Rows further down have a lower y, so the sign is turned to get a distance from the top:
        // a y of -700 gives an offset of 700.
        const float offset = -own->get_transform()->get_localPosition().y;
        const float contentHeight = Content ? Content->get_rect().height : 0.0f;
        const float viewportHeight = Viewport ? Viewport->get_rect().height : 0.0f;
        position = RankingList::CenteredPosition(offset, contentHeight, viewportHeight);
    }
    if (ScrollView)
        ScrollView->set_verticalNormalizedPosition(position);
    const double value = RivalsPlayerValue();
    // Must be compared before m_LastValue is overwritten below; otherwise the row would never
    // pulse.
    const bool changed = value != m_LastValue;
    if (own)
    {
        if (changed)
            own->StartPulse();
        else
            own->StopPulse();
    }
    m_LastValue = value;
    std::string reached;
    for (const OrvanEngine::Ref<RankMilestoneCell>& cell : m_Milestones)
        if (cell)
            reached += cell->get_Reached() ? "+" : "-";
    Log(std::string(kLogPrefix) + std::to_string(m_Rows.size()) + " rows, milestones " + reached + ", own row " + (own ? std::to_string(own->get_Rank()) : "none") +
        ", position " + RivalsPosition(position) + (own && changed ? ", pulsing" : ""));
}

// Runs to its end without waiting, so the whole list is built and scrolled within one step.
OrvanEngine::Enumerator RivalRankingContent::OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    Rebuild();
    ShowPlayerRow();
    co_return;
}

void RivalRankingContent::OnClosed() { Clear(); }

std::string RivalNoticeContent::Message(const RankingEntry& entry)
{
    TextContext context;
    // Widened before the addition so that the sum is made in 64 bits. An entry at level 4 is
    // announced with 5, while its row shows the level as stored.
    const int64_t level = static_cast<int64_t>(entry.Level) + 1;
    context.Set("level", MenuHelper::Colorize(std::to_string(level)));
    // The brackets are taken from the name before the colour is added, so the only tags around it
    // are those of the notice.
    context.Set("name", MenuHelper::Colorize(RivalsPlainName(entry.DisplayName())));
    return LocalizedText::Get(kMessageKey, context);
}

void RivalNoticeContent::OnAwake()
{
    if (!CloseButton)
        return;
    CloseButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &RivalNoticeContent::OnCloseClicked));
    RivalsSetText(CloseButton->get_gameObject()->GetComponentInChildren<OrvanEngine::UI::Text>(true), TextUtils::ToUpper(LocalizedText::Get("Common.Close")));
}

void RivalNoticeContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    if (!parameters)
    {
        // Opened by the menus' check or a console line: there is no rival to show.
        m_Message.clear();
        RivalsSetText(MessageLabel, m_Message);
        Log(std::string(kLogPrefix) + "opened without a rival");
        Refresh();
        return;
    }
    // Parameters of another type are an error of the caller and throw, unlike missing parameters,
    // which are allowed above.
    const OrvanEngine::Ref<Parameters> p = parameters.As<Parameters>();
    if (!p)
        ThrowInvalidCast("Rival notice: the parameters are not a ranking entry");
    if (Avatar)
        Avatar->Show(p->Entry.Avatar, nullptr);
    m_Message = Message(p->Entry);
    RivalsSetText(MessageLabel, m_Message);
    Log(std::string(kLogPrefix) + m_Message);
    Refresh();
}

void RivalNoticeContent::OnRefresh()
{
    // The title belongs to the window that opened this content; with any other opener, or none,
    // there is no title to set.
    if (const OrvanEngine::Ref<CanvasMenuBase> window = Opener.As<CanvasMenuBase>())
        window->SetTitle(TextUtils::ToUpper(LocalizedText::Get(kTitleKey)), std::string(), std::string());
}

void RivalNoticeContent::OnCloseClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // A click during a menu transition is ignored, as in OpenFor.
    if (manager && !manager->get_IsBusy())
        manager->CloseMenu(true);
}
} // namespace Game
