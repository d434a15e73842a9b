/*
 * Builds a sheet of statistics in two columns: the hero's current values against the player's
 * record on the left, the hero's attack, health and power lines on the right. OnAwake creates and
 * places a fixed set of rows once; opening activates them, and OnRefresh gathers the values and
 * has FillRows write them. The key lists decide the number and order of rows, so RowCount,
 * PlaceRows and FillRows must agree on the same layout. The current column includes what the
 * pending reward would add, worked out on copies so that the player's data stays untouched.
 */
#include "Game/Rewards/StatisticsSheetMenu.h"

#include <array>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerRewards.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Statistics/LevelRecord.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Heroes/HeroDetailsMenu.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
// Where the kind-4 total stands among the record's statistic values.
constexpr size_t kKind4Value = 17;

// Puts the heading at index 0, so key k belongs to value k - 1 of a list that has no heading.
std::vector<std::string> Headed(const char* heading, const std::vector<std::string>& keys)
{
    std::vector<std::string> out{heading};
    out.insert(out.end(), keys.begin(), keys.end());
    return out;
}

// A list's heading is upper-cased and coloured; every other label is its text.
std::string SheetLabel(const std::vector<std::string>& keys, size_t i)
{
    const std::string text = LocalizedText::Get(keys[i]);
    return i == 0 ? MenuHelper::Colorize(TextUtils::ToUpper(text)) : text;
}

// Value j of a list headed like its labels: none under the heading, the placeholder where short.
std::string SheetValue(const std::vector<std::string>& values, size_t j)
{
    if (j == 0)
        return std::string();
    return j - 1 < values.size() ? values[j - 1] : std::string(HeroDetailsMenu::kPlaceholder);
}
} // namespace

// Built once, on the first call. It holds keys, not texts; SheetLabel looks the text up at each
// fill.
const std::vector<std::string>& StatisticsSheetMenu::StatisticKeys()
{
    static const std::vector<std::string> s = Headed("stats.sheet.heading", LevelRecord::StatisticLabels());
    return s;
}
const std::vector<std::string>& StatisticsSheetMenu::AttackKeys()
{
    static const std::vector<std::string> s = Headed("hero.section.attack", Character::AttackLabels());
    return s;
}
const std::vector<std::string>& StatisticsSheetMenu::HealthKeys()
{
    static const std::vector<std::string> s = Headed("hero.section.health", Character::HealthLabels());
    return s;
}
const std::vector<std::string>& StatisticsSheetMenu::PowerKeys()
{
    static const std::vector<std::string> s = Headed("hero.section.power", Character::PowerLabels());
    return s;
}

// The 3 are blank rows, one before each of the hero's lists.
size_t StatisticsSheetMenu::RowCount() { return StatisticKeys().size() + AttackKeys().size() + HealthKeys().size() + PowerKeys().size() + 3; }

// With 40 pending, a hero value of 15 and a factor of 1.5, the share is floor(55 x 1.5) =
// floor(82.5) = 82. Rounding comes last, on the whole product.
StatisticsSheetMenu::PendingShare StatisticsSheetMenu::ComputePendingShare(const Player& player)
{
    PendingShare s;
    if (const Reward* pending = PlayerRewards::GetPendingReward(player))
        s.pending = pending->GetKind4Total();
    s.factor = PlayerRules::GetFloorFactor(player);
    // The hero's value scales by a modifier the balance reads from the game; where
    // the game keeps none the share is unknown, and the sheet shows no total for it.
    try
    {
        s.character = Core::ServiceRegistry::get_Balance().GetScaledStat(Deref(player.get_ActiveCharacter()));
    }
    catch (const OrvanEngine::NotSupportedException& e)
    {
        // pending and factor are already set at this point, and the summary still prints the
        // pending amount. Other exception types pass through to the caller.
        s.known = false;
        s.unknownBecause = e.Object() ? e.Object()->GetMessage() : std::string(e.what());
        return s;
    }
    s.added = std::floor((s.pending + s.character) * s.factor);
    return s;
}

void StatisticsSheetMenu::OnAwake()
{
    const size_t count = RowCount();
    m_Rows.reserve(count);
    // Without a container the rows hang directly under the menu.
    const OrvanEngine::Ref<OrvanEngine::Transform> parent = RowContainer ? OrvanEngine::Ref<OrvanEngine::Transform>(RowContainer.Get()) : get_transform();
    for (size_t i = 0; i < count; ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> copy = ResourceUtil::LoadCopy<OrvanEngine::GameObject>(kRowPrefab);
        OrvanEngine::Ref<StatRow> row = copy ? copy->GetComponent<StatRow>() : nullptr;
        // A missing prefab, or one without a StatRow, stops the set-up here, leaving fewer rows
        // than RowCount; OnRefresh checks for that.
        if (!row)
            ThrowNullReference("The statistics sheet's row prefab " + std::string(kRowPrefab) + " is missing");
        m_Rows.push_back(row);
        // The false keeps the row's local transform values instead of its world position.
        row->get_transform()->SetParent(parent, false);
        row->get_gameObject()->SetActive(false);
    }
    PlaceRows();
}

// Two columns: the comparison and the blank after it on the left, the hero's values on the right.
void StatisticsSheetMenu::PlaceRows()
{
    // Needs the complete set of rows: with fewer than left, the unsigned subtraction below would
    // wrap. For example, 20 statistic rows and lists of 8, 5 and 6 make 42 rows. The left column
    // takes 20 and one blank, the right column the other 21, beginning with the attack heading.
    const size_t left = StatisticKeys().size() + 1;
    const size_t right = m_Rows.size() - left;
    // The longer column sets the height for both, so lines stand level across the sheet.
    const size_t perColumn = left > right ? left : right;
    const float step = 1.0f / static_cast<float>(perColumn);
    for (size_t i = 0; i < m_Rows.size(); ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = SoftCast<OrvanEngine::RectTransform>(m_Rows[i]->get_transform());
        if (!rect)
            continue;
        const bool onLeft = i < left;
        const size_t line = onLeft ? i : i - left;
        const float top = 1.0f - step * static_cast<float>(line);
        rect->set_anchorMin(OrvanEngine::Vector2(onLeft ? 0.0f : 0.52f, top - step));
        rect->set_anchorMax(OrvanEngine::Vector2(onLeft ? 0.48f : 1.0f, top));
        // With no extra size or offset the row fills its anchor box exactly and follows the parent
        // when that is resized.
        rect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
        rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
    }
}

void StatisticsSheetMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    for (const OrvanEngine::Ref<StatRow>& row : m_Rows)
        row->get_gameObject()->SetActive(true);
    Refresh();
}

void StatisticsSheetMenu::OnRefresh()
{
    // An incomplete set of rows is left alone here; FillRows would throw on it.
    if (m_Rows.size() != RowCount())
        return;
    // The title goes to the window that opened the sheet, if it is one that has a title to set.
    if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()))
        window->SetTitle(TextUtils::ToUpper(LocalizedText::Get(kTitleKey)), std::string(), std::string());
    IGameModel* model = ServiceRegistry::get_Game();
    Player& player = Deref(Deref(model).get_Player());
    // Some attack lines read the floor being played and the power lines the state
    // service; before there is one they show the placeholder, as the hero screen does.
    const bool onFloor = model->get_CurrentFloor() != nullptr;
    Character& hero = Deref(player.get_ActiveCharacter());
    // The order attack, health, power must match lists in FillRows, which pairs the two by index.
    // An empty vector stands for values that can't be read yet.
    const std::array<std::vector<std::string>, 3> values = {onFloor ? hero.GetStatLines() : std::vector<std::string>(), hero.GetHealthLines(),
                                                            onFloor && ServiceRegistry::get_StateService() ? hero.GetPowerLines() : std::vector<std::string>()};
    Log(std::string(kLogPrefix) + FillRows(m_Rows, player, values));
}

// Writes the rows from top to bottom with one running index r and returns a summary for the log.
// The rows and the hero's lines come in as arguments; the current and record columns are computed
// here.
std::string StatisticsSheetMenu::FillRows(const std::vector<OrvanEngine::Ref<StatRow>>& rows, Player& player, const std::array<std::vector<std::string>, 3>& values)
{
    if (rows.size() != RowCount())
        ThrowArgumentOutOfRange("The statistics sheet has " + std::to_string(rows.size()) + " rows for " + std::to_string(RowCount()));
    Character& hero = Deref(player.get_ActiveCharacter());
    // The hero's record as it would be with the pending reward taken.
    const PendingShare share = ComputePendingShare(player);
    // A copy, so adding the share doesn't credit the hero with a reward that hasn't been taken.
    LevelRecord current(hero.Stats);
    current.CurrencyKind4Gained += share.added;
    if (!share.known)
        Log(std::string(kLogPrefix) + "the hero's value is unknown (" + share.unknownBecause + "); its kind-4 total is not shown");
    LevelRecord record(player.levelRecord);
    // Merges the hero's real statistics, not the copy above, so the pending share shows in the
    // current column alone.
    record.Merge(hero.Stats);
    std::vector<std::string> currentValues = current.GetStatisticValues(false);
    std::vector<std::string> recordValues = record.GetStatisticValues(true);
    // Must come before the captions are inserted, which move this value from index 17 to 18.
    if (!share.known && kKind4Value < currentValues.size())
        currentValues[kKind4Value] = HeroDetailsMenu::kPlaceholder;
    // The caption takes index 0, level with the heading in keys, so that one index k serves labels
    // and both columns.
    currentValues.insert(currentValues.begin(), TextUtils::ToUpper(LocalizedText::Get(kCurrentColumnKey)));
    recordValues.insert(recordValues.begin(), TextUtils::ToUpper(LocalizedText::Get(kRecordColumnKey)));
    const std::string placeholder = HeroDetailsMenu::kPlaceholder;
    size_t r = 0;
    const std::vector<std::string>& keys = StatisticKeys();
    // Striping follows the row's place in the whole sheet, not in its list, and odd rows get the
    // flag.
    for (size_t k = 0; k < keys.size(); ++k, ++r)
        rows[r]->SetTriple(SheetLabel(keys, k), k < currentValues.size() ? currentValues[k] : placeholder,
                           k < recordValues.size() ? recordValues[k] : placeholder, r % 2 == 1);
    const std::vector<std::string>* lists[] = {&AttackKeys(), &HealthKeys(), &PowerKeys()};
    for (size_t s = 0; s < 3; ++s)
    {
        // The blank row before each list still takes an index, which keeps r in step with
        // PlaceRows.
        rows[r]->SetHidden(r % 2 == 1);
        ++r;
        for (size_t j = 0; j < lists[s]->size(); ++j, ++r)
            rows[r]->SetPair(SheetLabel(*lists[s], j), SheetValue(values[s], j), r % 2 == 1);
    }
    // The figure after the equals sign is the new total, not the share: a hero with 100 and a
    // share of 82 gets 182.
    const std::string total = share.known ? " + floor((" + ToText(share.pending) + " + " + ToText(share.character) + ") x " + ToText(share.factor) +
                                                ") = " + ToText(current.CurrencyKind4Gained)
                                          : " and an unknown share of the pending " + ToText(share.pending);
    return std::to_string(r) + " rows; the hero's kind-4 total " + ToText(hero.Stats.CurrencyKind4Gained) + total + " against " +
           ToText(record.CurrencyKind4Gained);
}

void StatisticsSheetMenu::OnClosed()
{
    // Rows are switched off, not destroyed, and serve the next opening. Testing i before lowering
    // it lets the unsigned countdown stop at 0, also with no rows.
    for (size_t i = m_Rows.size(); i-- > 0;)
        m_Rows[i]->get_gameObject()->SetActive(false);
}

// Does nothing while the manager is busy, so a second click during a transition has no effect.
void StatisticsSheetMenu::OnCloseClicked()
{
    if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager())
        if (!manager->get_IsBusy())
            manager->CloseMenu(true);
}
} // namespace Game
