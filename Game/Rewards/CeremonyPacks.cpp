// The ceremony presenter's character packs (reward types 15 and 16): a cell a
// part of the reward, each a character's shards (its counted item lines). The
// chest opens on them: the cells spread, their bars fade in and fill from what
// the character held before the grant to what it holds now, a level filled
// shows its second mark, and a part the grant paid in coins instead (its
// character already at the top level) turns into that coin cell.
#include <algorithm>
#include <cmath>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Rewards/RewardBurst.h"
#include "Game/Rewards/RewardCell.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "Game/Utilities/Easing.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace
{
using OrvanEngine::Quaternion;
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;

// Yields once per frame and adds the frame's time after each resume, so the wait ends on the first
// frame whose sum reaches the duration. A duration of zero or less yields no frame at all.
OrvanEngine::Enumerator PackPause(float seconds)
{
    for (float elapsed = 0; elapsed < seconds; elapsed += ScreenFrameTime())
        co_yield nullptr;
}

// Over unscaled seconds on the easing, k from 0 to 1 handed to the step each frame.
template <class Step>
OrvanEngine::Enumerator PackTween(float duration, int32_t ease, Step step)
{
    for (float elapsed = 0; elapsed < duration;)
    {
        // The yield comes before the step, so the step is first called a frame after the start and
        // the caller's current pose stays up until then.
        co_yield nullptr;
        elapsed += ScreenFrameTime();
        // The cap keeps a long frame from running past the end: with a duration of 0.12, 0.10
        // elapsed and a frame of 0.05 the ratio is 1.25, and the easing gets 1.
        step(Easing::Evaluate(ease, std::min(elapsed / duration, 1.0f)));
    }
    // Lands on exactly 1 whatever the easing returned last. With a duration of zero this is the
    // only call, so the end state is still reached.
    step(1.0f);
}

// NaN and infinity become 0, an empty bar, because std::clamp would hand a NaN through to the
// widget.
float Clamp01(double v) { return std::isfinite(v) ? static_cast<float>(std::clamp(v, 0.0, 1.0)) : 0.0f; }

const std::string& PartKey(const ItemAmount& part) { return part.id; }
} // namespace

bool CeremonyPresenter::get_IsCharacterPack() const { return m_Reward && (m_Reward->type == 15 || m_Reward->type == 16); }

OrvanEngine::Ref<RewardCell> CeremonyPresenter::AddShardCell(const ItemAmount& part, bool visible)
{
    // A missing registry and an unknown character end the same way: an error in the log, no cell
    // added and null returned.
    const CharacterPrototypeRegistry* prototypes = ServiceRegistry::get_CharacterPrototypes();
    const CharacterPrototypeRef* found = prototypes ? prototypes->Items().TryGet(PartKey(part)) : nullptr;
    if (!found || !*found)
    {
        LogError(kUnknownCharacterError + PartKey(part));
        return nullptr;
    }
    // The pack's shards of this character, every part of it counted.
    int64_t sum = 0;
    // Two lines of 10 and 5 for the same character give 15; a negative count adds nothing. This
    // sum is used only for a character the player has no record of, whose bar must show the whole
    // pack.
    for (const ItemAmountRef& other : m_Reward->itemLines)
        if (other && other->id == part.id)
            sum += std::max(other->count, 0);
    const int32_t amount = std::max(part.count, 0);
    const std::shared_ptr<Player> player = OperationModelPlayer();
    // Without a player there is no record either, so the character is drawn as not yet held.
    const UpgradeCard* record = player ? player->upgradeCards.Find(part.id) : nullptr;
    const BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    ItemCellData data;
    float before = 0, after = 0;
    std::string text;
    if (record)
    {
        // Shown after the grant: what the character holds now, and before it that less this part.
        data.Count = record->level;
        // The shards asked for by the next level, at least 1 so that the divisions below never
        // divide by zero.
        const double needed = std::max(balance.GetTableValue(part.id, record->level + 1), 1);
        // A character at the top has no next level to measure against. A bar that is full before
        // and after also keeps the reveal from taking it for a level just filled.
        if (record->IsMaxed(true))
        {
            text = TextUtils::ToUpper(LocalizedText::Get(kMaxLevelKey));
            before = after = 1;
        }
        else
        {
            // With 30 points held, 20 of them from this part, and 40 needed, the bar runs from
            // 10/40 = 0.25 to 30/40 = 0.75. If the points are fewer than the part, as 5 against
            // 20, the start is held at 0.
            before = Clamp01(std::max<double>(record->points - amount, 0) / needed);
            after = Clamp01(record->points / needed);
            text = std::to_string(record->points) + "/" + ToText(needed);
        }
    }
    else
    {
        // No record means the bar is measured against level 1 and starts from the 0 set above.
        const double needed = std::max(balance.GetTableValue(part.id, 1), 1);
        after = Clamp01(static_cast<double>(sum) / needed);
        text = std::to_string(sum) + "/" + ToText(needed);
    }
    data.Kind = 0;
    data.Icon = {CharacterPrototype::kIconSheet, (*found)->IconName};
    data.ShowLevel = true;
    // A part with no positive count gets neither a gain text nor bar values of its own.
    if (amount > 0)
    {
        data.GainText = std::string(RewardIcons::kAmountPrefix) + std::to_string(amount);
        // The gain stands where a cell's amount does.
        data.AmountText = data.GainText;
        data.ProgressText = text;
        data.ProgressFrom = before;
        data.ProgressTo = after;
    }
    const OrvanEngine::Ref<RewardCell> cell = AddCell(std::move(data), visible);
    // The bar stays invisible until the reveal routine fades it in; until then the cell shows
    // without it.
    if (cell && cell->ProgressGroup)
        cell->ProgressGroup->set_alpha(0.0f);
    return cell;
}

void CeremonyPresenter::StartPackReveal()
{
    // A reveal still under way is stopped first, or two routines would move the same slots and
    // bars at once.
    if (m_PackRoutine)
        StopCoroutine(m_PackRoutine);
    // On an inactive object no reveal is started, and the handle is left null rather than pointing
    // at the stopped one.
    m_PackRoutine = get_gameObject()->get_activeInHierarchy() ? StartCoroutine(CharacterPackRoutine()) : nullptr;
}

// Runs its steps strictly one after another, each tween or pause finished before the next begins;
// with the spread they add up to about 2.2 seconds. The bars must be visible before they fill, and
// the swap to coins comes last so that it replaces cells whose bars are done.
OrvanEngine::Enumerator CeremonyPresenter::CharacterPackRoutine()
{
    // Start poses are read a frame later, so changes made in the frame that started the routine
    // are already in them.
    co_yield nullptr;
    const OrvanEngine::Ref<OrvanEngine::Transform> chest = Chest ? Chest->get_transform() : nullptr;
    {
        // Each frame is worked out from these fixed start values, not from the last frame's
        // result, so the end pose does not depend on the frame rate.
        const Vector3 chestFrom = chest ? chest->get_localScale() : Vector3(1, 1, 1);
        const Quaternion leftFrom = LeftSlot ? LeftSlot->get_localRotation() : Quaternion::get_identity();
        const Quaternion rightFrom = RightSlot ? RightSlot->get_localRotation() : Quaternion::get_identity();
        // The scale goes to a fixed 1.25, while the slots turn 10 degrees relative to the rotation
        // they had.
        GAME_RUN_TO_END(PackTween(0.12f, 6, [&](float k) {
            if (chest)
                chest->set_localScale(chestFrom + (Vector3(1.25f, 1.25f, 1.25f) - chestFrom) * k);
            if (LeftSlot)
                LeftSlot->set_localRotation(Quaternion::Slerp(leftFrom, leftFrom * Quaternion::Euler(0, 0, 10), k));
            if (RightSlot)
                RightSlot->set_localRotation(Quaternion::Slerp(rightFrom, rightFrom * Quaternion::Euler(0, 0, -10), k));
        }));
    }
    GAME_RUN_TO_END(PackPause(0.75f));
    // The count is taken once and used by every later step; each cell is still looked up and
    // tested for null when it is needed.
    const int32_t count = get_CellCount();
    // Only a pack of exactly three cells spreads out. With another count the slots keep their
    // places.
    if (count == 3 && CenterSlot && LeftSlot && RightSlot)
    {
        ScreenSounds::PlayById(kSpreadSound);
        const Vector2 c0 = CenterSlot->get_anchoredPosition(), l0 = LeftSlot->get_anchoredPosition(), r0 = RightSlot->get_anchoredPosition();
        // Read again after the first turn, so the 5 degrees back are taken from the turned pose:
        // the left slot ends at 10 - 5 = 5 degrees from where it began, the right one at -5.
        const Quaternion lr = LeftSlot->get_localRotation(), rr = RightSlot->get_localRotation();
        GAME_RUN_TO_END(PackTween(0.12f, 6, [&](float k) {
            CenterSlot->set_anchoredPosition(c0 + (Vector2(0, 50) - c0) * k);
            LeftSlot->set_anchoredPosition(l0 + (Vector2(-320, -50) - l0) * k);
            RightSlot->set_anchoredPosition(r0 + (Vector2(320, -50) - r0) * k);
            LeftSlot->set_localRotation(Quaternion::Slerp(lr, lr * Quaternion::Euler(0, 0, -5), k));
            RightSlot->set_localRotation(Quaternion::Slerp(rr, rr * Quaternion::Euler(0, 0, 5), k));
        }));
    }
    GAME_RUN_TO_END(PackPause(0.25f));
    GAME_RUN_TO_END(PackTween(0.15f, 0, [this, count](float k) {
        for (int32_t i = 0; i < count; ++i)
            if (const OrvanEngine::Ref<RewardCell> cell = GetCell(i); cell && cell->ProgressGroup && cell->get_Data().ProgressTo > -1)
                cell->ProgressGroup->set_alpha(k);
    }));
    GAME_RUN_TO_END(PackPause(0.25f));
    // Moves each bar between its own two values: from 0.25 to 0.75, a k of 0.5 stands at 0.5.
    GAME_RUN_TO_END(PackTween(0.4f, 10, [this, count](float k) {
        for (int32_t i = 0; i < count; ++i)
            if (const OrvanEngine::Ref<RewardCell> cell = GetCell(i); cell && cell->get_Data().ProgressTo > -1)
            {
                const ItemCellData& d = cell->get_Data();
                cell->SetProgress(d.ProgressFrom + (d.ProgressTo - d.ProgressFrom) * k);
            }
    }));
    std::string shown;
    for (int32_t i = 0; i < count; ++i)
        if (const OrvanEngine::Ref<RewardCell> cell = GetCell(i))
        {
            const ItemCellData& d = cell->get_Data();
            // A gain that fills the level: the mark of a level done.
            const bool filled = d.ProgressTo > -1 && d.ProgressFrom < 1 && d.ProgressTo >= 1;
            // A bar from 0.6 to 1 swaps the marks; one from 1 to 1, a character already at the
            // top, does not.
            if (filled)
            {
                if (cell->LevelMark1)
                    cell->LevelMark1->SetActive(false);
                if (cell->LevelMark2)
                    cell->LevelMark2->SetActive(true);
            }
            shown += (shown.empty() ? "" : ", ") + (d.GainText.empty() ? std::string("no gain") : d.GainText) + " level " + std::to_string(d.Count) +
                     (d.ProgressTo > -1 ? " bar " + ToText(std::round(d.ProgressFrom * 100) / 100) + " to " + ToText(std::round(d.ProgressTo * 100) / 100)
                                        : std::string(" no bar")) +
                     (filled ? " filled" : "");
        }
    Log(std::string(kPackLog) + std::to_string(count) + " parts: " + shown);
    GAME_RUN_TO_END(PackPause(0.15f));
    // Parts the grant paid in coins (the character already at the top): shown as those coins.
    const std::vector<ItemAmountRef> parts = m_PackParts;
    // Parts and cells are paired by index, and the shorter of the two ends the loop.
    for (int32_t i = 0; i < static_cast<int32_t>(parts.size()) && i < count; ++i)
    {
        const ItemAmountRef& part = parts[static_cast<size_t>(i)];
        const OrvanEngine::Ref<RewardCell> cell = GetCell(i);
        // A positive value marks a part paid in coins. Written as a negation, the comparison also
        // turns away NaN, and the finite test turns away infinity.
        if (!part || !cell || !(part->value > 0) || !std::isfinite(part->value))
            continue;
        Reward converted;
        // A temporary reward holding only this share lets the ordinary cell builder produce the
        // coin icon and amount text.
        converted.kind1Shares = {part->value};
        ItemCellData data = RewardCell::BuildData(converted, false, nullptr);
        data.Interactable = true;
        // Copied out because the data is moved into the cell below, while the log line still needs
        // the text.
        const std::string gain = data.AmountText;
        data.GainText = gain;
        RewardBurst::PlayAt(cell->get_transform(), "the pack part " + part->id);
        // The tap can come long after this routine has ended, so the presenter is tested then,
        // before it is used.
        cell->SetData(std::move(data), [self = OrvanEngine::RefTo(this)](RewardCell& tapped) {
            if (self)
                self->OnCellClicked(tapped);
        });
        Log(std::string(kPackLog) + part->id + " is at the top level: its " + std::to_string(part->count) + " shards show as " + gain);
    }
    // Clears the handle so that the next start does not try to stop a finished routine.
    m_PackRoutine = nullptr;
}
} // namespace Game
