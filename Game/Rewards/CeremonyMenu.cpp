/*
 * Runs the reward ceremony: a window that shows one reward or a queue of them, and a presenter
 * inside it that dresses a chest, fills reward cells and reveals them. PrepareRoutine sets the
 * presenter up, then OpenRoutine scales the parts in and starts the cell reveal. Once the
 * presenter opens it calls back into the window, whose AdvanceRoutine waits, grants and brings on
 * the next queued reward. With the queue empty, FinishRoutine fades out, flies the rewards to the
 * HUD and closes, and CloseRoutine grants what is left. A session number raised on prepare and on
 * close ends routines left over from an earlier showing.
 */
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Rewards/RewardBurst.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <limits>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Rewards/RewardMerge.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Rewards/CardOffers.h"
#include "Game/Rewards/RewardCell.h"
#include "Game/Rewards/RewardCellPool.h"
#include "Game/Rewards/RewardIconList.h"
#include "Game/Rewards/RewardLooks.h"
#include "Game/Rewards/Wobble.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "Game/Base/Text.h"
#include "Game/Utilities/Easing.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace ceremony_detail
{
// A part scaled from `from` to `to` over unscaled seconds on the easing: the
// start at once, the first step a frame later.
OrvanEngine::Enumerator ScaleRoutine(OrvanEngine::Ref<OrvanEngine::Transform> target, OrvanEngine::Vector3 from, OrvanEngine::Vector3 to, float duration,
                                     int32_t ease)
{
    // A missing target ends the routine before its first frame, so callers can pass an optional
    // part unchecked.
    if (!target)
        co_return;
    target->set_localScale(from);
    co_yield nullptr;
    for (float elapsed = 0; elapsed < duration;)
    {
        elapsed += ScreenFrameTime();
        // The ratio is clamped because the last frame usually overshoots: at 0.29 s of a 0.3 s
        // scale, a frame of 0.05 s gives 0.34 / 0.3, which would carry the scale past its end.
        const float k = Easing::Evaluate(ease, std::min(elapsed / duration, 1.0f));
        // Tested again after each yield, since the target can be destroyed while the routine is
        // suspended.
        if (!target)
            co_return;
        target->set_localScale(from + (to - from) * k);
        co_yield nullptr;
    }
    // Sets the exact end value, which also covers a zero duration, where the loop body does not
    // run, and an easing that does not land exactly on 1.
    if (target)
        target->set_localScale(to);
}

// Null in gives null out, so optional parts can be listed in one expression and filtered by the
// loop that walks them.
OrvanEngine::Ref<OrvanEngine::Transform> TransformOf(const OrvanEngine::Ref<OrvanEngine::Component>& c)
{
    return c ? c->get_transform() : nullptr;
}

void SetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

MenuManager* Manager() { return Ui::ServiceRegistry::get_MenuManager().Get(); }

// Two decimals for the log, so 1.25 reads "1.25"; snprintf cuts the text at the buffer's size.
std::string Factor(float factor)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(factor));
    return text;
}

std::string Seconds(float seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(seconds));
    return text;
}
} // namespace ceremony_detail

// ---- the presenter ---------------------------------------------------------------

void CeremonyPresenter::Awake()
{
    // A card offer's controls go by their names; a presenter without them (window 18's) offers no cards.
    const OrvanEngine::Ref<OrvanEngine::Transform> root = get_transform();
    if (const OrvanEngine::Ref<OrvanEngine::Transform> c = root->Find("Continue"))
    {
        // The lookup by name fills just the fields still empty, so a reference assigned beforehand
        // wins.
        if (!ContinueButton)
            ContinueButton = c->get_gameObject()->GetComponent<OrvanEngine::UI::Button>();
        if (!ContinueLabel)
            ContinueLabel = c->get_gameObject()->GetComponentInChildren<OrvanEngine::UI::Text>();
    }
    if (const OrvanEngine::Ref<OrvanEngine::Transform> prices = root->Find("Prices"); prices && !PriceRow)
        PriceRow = prices->get_gameObject()->GetComponent<OrvanEngine::RectTransform>();
    if (const OrvanEngine::Ref<OrvanEngine::Transform> all = root->Find("TakeAll"))
    {
        if (!TakeAllButton)
            TakeAllButton = all->get_gameObject()->GetComponent<OrvanEngine::UI::Button>();
        if (const OrvanEngine::Ref<OrvanEngine::Transform> icon = all->Find("Icon"); icon && !TakeAllIcon)
            TakeAllIcon = icon->get_gameObject()->GetComponent<OrvanEngine::UI::Image>();
        if (const OrvanEngine::Ref<OrvanEngine::Transform> label = all->Find("Label"); label && !TakeAllLabel)
            TakeAllLabel = label->get_gameObject()->GetComponent<OrvanEngine::UI::Text>();
    }
    // Listeners are added here and not in Setup, because Setup runs again for each reward on this
    // same presenter and one press would then fire several times.
    if (TakeAllButton)
        TakeAllButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &CeremonyPresenter::OnTakeAll));
    if (ChestButton)
        ChestButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &CeremonyPresenter::Open));
    if (Chest && !OpenAnimation)
        OpenAnimation = Chest->GetComponent<OrvanEngine::Animation>();
    // Must come before the chest is first dressed, so that what is recorded is the prefab's own
    // layout.
    RecordAuthoredPictures();
    if (ContinueButton)
        ContinueButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &CeremonyPresenter::OnDeclinePicks));
    // A price button's position in the row is the card index it buys; i is captured by value, so
    // each listener keeps its own number.
    if (PriceRow)
        for (int32_t i = 0; i < PriceRow->get_childCount(); ++i)
            if (const auto button = PriceRow->GetChild(i)->get_gameObject()->GetComponent<OrvanEngine::UI::Button>())
                button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>([self = OrvanEngine::RefTo(this), i] {
                    if (self)
                        self->OnBuyCard(i);
                }));
    StopCards();
}

int32_t CeremonyPresenter::get_CellCount() const { return static_cast<int32_t>(m_Cells.size()); }

// An index out of range gives null, the same as an empty place, so callers need one test for both.
OrvanEngine::Ref<RewardCell> CeremonyPresenter::GetCell(int32_t index) const
{
    return index >= 0 && index < static_cast<int32_t>(m_Cells.size()) ? m_Cells[index] : nullptr;
}

// Cells fill the centre first, then the left, then the right; a fourth or later cell falls back to
// the centre. A missing side slot also gives the centre, and a missing centre gives the
// presenter's own rect.
OrvanEngine::Ref<OrvanEngine::RectTransform> CeremonyPresenter::SlotFor(int32_t n) const
{
    const OrvanEngine::Ref<OrvanEngine::RectTransform> centre = CenterSlot ? CenterSlot : get_gameObject()->GetComponent<OrvanEngine::RectTransform>();
    switch (n)
    {
    case 1: return LeftSlot ? LeftSlot : centre;
    case 2: return RightSlot ? RightSlot : centre;
    default: return centre;
    }
}

// The slots outlive the cells, so the tilt, offset and scale that AddCell and SpreadCellsRoutine
// leave on them must be cleared before the next reward is placed.
void CeremonyPresenter::ResetSlots()
{
    for (const OrvanEngine::Ref<OrvanEngine::RectTransform>& slot : {LeftSlot, CenterSlot, RightSlot})
        if (slot)
        {
            slot->set_localRotation(OrvanEngine::Quaternion::get_identity());
            slot->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
            slot->set_localScale(OrvanEngine::Vector3(1, 1, 1));
        }
}

// Records a picture's place, size and sprite once, guarded by its known flag. DressChest
// overwrites those same values, so recording again later would take a dressed size as authored,
// and a factor of 1.2 applied twice would grow the picture by 1.44.
void CeremonyPresenter::RecordAuthoredPictures()
{
    const OrvanEngine::Ref<OrvanEngine::UI::Image> images[4] = {ChestImage, ChestImageAlt, LidImage, OverlayImage};
    for (int32_t i = 0; i < 4; ++i)
        if (images[i] && !m_Authored[i].known)
            if (const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = images[i]->get_rectTransform())
                m_Authored[i] = {rect->get_anchoredPosition(), rect->get_sizeDelta(), images[i]->get_sprite(), true};
}

// Needs m_Reward set; Setup returns before this call when there is none.
void CeremonyPresenter::DressChest()
{
    // Pictures given after the presenter woke are taken as authored when first dressed.
    RecordAuthoredPictures();
    const RewardLook* look = RewardLooks::Current().Find(m_Reward->get_DisplayType());
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    // A display type without a look keeps the authored size and sprites.
    const float factor = look ? static_cast<float>(look->sizeFactor) : 1.0f;
    const OrvanEngine::Ref<OrvanEngine::UI::Image> images[4] = {ChestImage, ChestImageAlt, LidImage, OverlayImage};
    const std::string none;
    const std::string* sprites[4] = {look ? &look->chest : &none, &none, look ? &look->overlay : &none, look ? &look->secondOverlay : &none};
    // The look's closed picture on the first image, else the prefab's on the second.
    const bool own = !m_SkipChest && !sprites[0]->empty() && cache && ChestImage;
    // While a chest is shown, exactly one of the first two pictures is wanted: the look's own or
    // the prefab's. The overlays show just when the look names a sprite for them, and a skipped
    // chest hides all four.
    bool shown[4] = {own, !m_SkipChest && !own, !m_SkipChest && !sprites[2]->empty(), !m_SkipChest && !sprites[3]->empty()};
    std::string drawn;
    for (int32_t i = 0; i < 4; ++i)
    {
        if (!images[i])
            continue;
        images[i]->set_enabled(shown[i]);
        const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = images[i]->get_rectTransform();
        // An unrecorded picture is still switched on or off above, but its place, size and sprite
        // are left alone.
        if (!shown[i] || !m_Authored[i].known || !rect)
            continue;
        // From the authored place and size, never the last look's.
        rect->set_anchoredPosition(m_Authored[i].position);
        // Scaled from the recorded size, so the result does not depend on earlier looks: 200 by
        // 160 with a factor of 1.25 gives 250 by 200 each time.
        rect->set_sizeDelta(m_Authored[i].size * factor);
        rect->set_localScale(OrvanEngine::Vector3(1, 1, 1));
        OrvanEngine::Ref<OrvanEngine::Sprite> sprite = m_Authored[i].sprite;
        // A sprite the cache cannot give leaves the authored one in place, so the picture is not
        // blanked.
        if (!sprites[i]->empty() && cache)
            if (const OrvanEngine::Ref<OrvanEngine::Sprite> named = cache->GetLoadedSprite(RewardIcons::kSheet, *sprites[i]))
                sprite = named;
        images[i]->set_sprite(sprite);
        static const char* const kNames[4] = {"picture", "prefab picture", "overlay", "second overlay"};
        drawn += std::string(drawn.empty() ? "" : ", ") + kNames[i] + (sprites[i]->empty() ? "" : " " + *sprites[i]);
    }
    if (look && !m_SkipChest)
        Log(std::string(kLookLog) + "display type " + std::to_string(look->displayType) + ": " + drawn + ", size x" + ceremony_detail::Factor(factor));
}

// Cancels the routine that hides the chest at the end of its clip; left running, it would hide the
// chest of the next reward. Then rewinds the clip.
void CeremonyPresenter::StopOpening()
{
    if (m_Opening)
        StopCoroutine(m_Opening);
    m_Opening = nullptr;
    if (!OpenAnimation)
        return;
    // Frozen at its start for the next chest.
    if (const OrvanEngine::Ref<OrvanEngine::AnimationState> clip = OpenAnimation->get_Item(OrvanEngine::MakeString(kOpeningState)))
    {
        // Sample poses the object from states that are enabled and have weight, so the clip is
        // switched on for that one call and off again before it can play.
        clip->set_enabled(true);
        clip->set_time(0);
        clip->set_weight(1);
        OpenAnimation->Sample();
        clip->set_enabled(false);
    }
}

// Hides the chest once the clip's length has passed in screen time, then drops its own handle so
// that StopOpening has nothing left to stop.
OrvanEngine::Enumerator CeremonyPresenter::OpeningRoutine(float seconds)
{
    for (float elapsed = 0; elapsed < seconds; elapsed += ScreenFrameTime())
        co_yield nullptr;
    if (Chest)
        Chest->SetActive(false);
    m_Opening = nullptr;
}

// Takes a cell of the wanted kind from the pool, stands it in the next slot and hands it the data.
// Returns null when the pool has none, and then no slot is used up, since the slot number is the
// current cell count.
OrvanEngine::Ref<RewardCell> CeremonyPresenter::AddCell(ItemCellData data, bool visible)
{
    // Read up front, because data is moved into the cell further down while the kind is still
    // needed for size and offset.
    const int32_t kind = data.Kind;
    OrvanEngine::Ref<RewardCell> cell = RewardCells::Take(kind);
    if (!cell)
    {
        LogError(kNoCellError + std::to_string(kind));
        return nullptr;
    }
    const int32_t n = static_cast<int32_t>(m_Cells.size());
    // This warns but does not refuse: the extra cell is still added and shares the centre slot
    // with the first one.
    if (n >= 3)
        LogWarning(kExtraCellWarning);
    const OrvanEngine::Ref<OrvanEngine::RectTransform> slot = SlotFor(n);
    const OrvanEngine::Ref<OrvanEngine::Transform> t = cell->get_transform();
    // Parented without keeping the world pose, then scale, rotation, anchors and size are set
    // anew, since a pooled cell still carries those of its last use.
    t->SetParent(OrvanEngine::Ref<OrvanEngine::Transform>(slot.Get()), false);
    t->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    t->set_localRotation(OrvanEngine::Quaternion::get_identity());
    if (const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = cell->get_gameObject()->GetComponent<OrvanEngine::RectTransform>())
    {
        const OrvanEngine::Vector2 middle(0.5f, 0.5f);
        rect->set_anchorMin(middle);
        rect->set_anchorMax(middle);
        rect->set_pivot(middle);
        const float size = kind == 2 ? kLargeCellSize : kCellSize;
        rect->set_sizeDelta(OrvanEngine::Vector2(size, size));
        rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
    }
    const bool card = get_IsCardOffer();
    if (slot && card)
    {
        // Dealt tilted a little lower, each place its own tilt; a fourth card stands straight.
        slot->set_anchoredPosition(OrvanEngine::Vector2(0, kCardRowY));
        slot->set_localRotation(OrvanEngine::Quaternion::Euler(0, 0, n < 3 ? kCardTilts[n] : 0.0f));
        // With shuffling the slot starts at zero scale, so the card stays invisible until
        // something scales the slot up; otherwise it starts at nine tenths.
        slot->set_localScale(CardTable::Current().shuffle ? OrvanEngine::Vector3(0, 0, 0) : OrvanEngine::Vector3(0.9f, 0.9f, 0.9f));
    }
    // A card cell stands a little lower in its slot.
    else if (slot)
        slot->set_anchoredPosition(OrvanEngine::Vector2(0, kind == 1 ? -40.0f : 0.0f));
    data.Interactable = true;
    // The callback checks its reference to the presenter before use, because the pooled cell can
    // outlive it.
    cell->SetData(std::move(data), [self = OrvanEngine::RefTo(this)](RewardCell& tapped) {
        if (self)
            self->OnCellClicked(tapped);
    });
    m_Cells.push_back(cell);
    cell->get_gameObject()->SetActive(visible);
    // Done after the cell joined the list, so the new card is switched off with the others. It
    // also clears m_Ready, which keeps Open from acting on a card offer that is still being dealt.
    if (card)
        SetCellsInteractable(false);
    return cell;
}

// A cell leaves the list before it goes back to the pool, so the presenter no longer holds one
// that may be handed out again. Its sway is stopped first, because the Wobble component stays on
// the icon.
void CeremonyPresenter::ReleaseCells()
{
    while (!m_Cells.empty())
    {
        const OrvanEngine::Ref<RewardCell> cell = m_Cells.back();
        m_Cells.pop_back();
        if (!cell)
            continue;
        SwayIcon(*cell, false);
        RewardCells::Give(cell);
    }
}

// Switches the cells, the continue button and the price buttons together. It also sets m_Ready,
// which Open tests for a card offer, so calling this changes more than the look of the controls.
void CeremonyPresenter::SetCellsInteractable(bool on)
{
    for (int32_t i = 0; i < get_CellCount(); ++i)
        if (const OrvanEngine::Ref<RewardCell> cell = GetCell(i))
        {
            const ItemCellData& d = cell->get_Data();
            // The cell's own accent, marker and dimming are passed back unchanged, so this call
            // alters just whether it can be tapped.
            cell->SetState(d.Accent, d.ShowMarker, d.Dimmed, on);
        }
    m_Ready = on;
    if (ContinueButton)
        ContinueButton->set_interactable(on);
    if (PriceRow)
        for (int32_t i = 0; i < PriceRow->get_childCount(); ++i)
            if (const auto button = PriceRow->GetChild(i)->get_gameObject()->GetComponent<OrvanEngine::UI::Button>())
                button->set_interactable(on);
}

// Turns and moves the slots rather than the cells, then makes the cells tappable. The caller keeps
// the handle in m_Spread, so Setup and ReturnToPool can stop the routine midway.
OrvanEngine::Enumerator CeremonyPresenter::SpreadCellsRoutine()
{
    using OrvanEngine::Quaternion;
    using OrvanEngine::Vector2;
    for (float elapsed = 0; elapsed < kSpreadPause; elapsed += ScreenFrameTime())
        co_yield nullptr;
    // One slot's way from its pose when the spread starts to its target pose.
    struct Move
    {
        OrvanEngine::Ref<OrvanEngine::RectTransform> slot;
        Quaternion from, to;
        Vector2 fromPosition, toPosition;
    };
    std::vector<Move> moves;
    // The start pose is read here, after the pause, so the move begins from wherever the slot
    // stands and does not jump.
    const auto move = [&moves](const OrvanEngine::Ref<OrvanEngine::RectTransform>& slot, float degrees, Vector2 position) {
        if (slot)
            moves.push_back({slot, slot->get_localRotation(), Quaternion::Euler(0, 0, degrees), slot->get_anchoredPosition(), position});
    };
    const int32_t count = get_CellCount();
    // Three cells fan out around the centre one, the sides turned by 5 degrees. With k at 0.5, a
    // left slot that started at the origin stands at (-160, -50), turned about 2.5 degrees.
    if (count == 3)
    {
        move(CenterSlot, 0, Vector2(0, 0));
        move(LeftSlot, 5, Vector2(-320, -100));
        move(RightSlot, -5, Vector2(320, -100));
    }
    else if (count == 2)
    {
        // With two cells the centre slot holds the first, so it moves to the right and the left
        // slot balances it. Any other count leaves moves empty, and the sound, the motion and the
        // log are skipped.
        move(CenterSlot, 0, Vector2(225, -50));
        move(LeftSlot, 0, Vector2(-225, -50));
    }
    if (!moves.empty())
    {
        ScreenSounds::PlayById(kSpreadSound);
        for (float elapsed = 0; elapsed < kSpreadSeconds;)
        {
            co_yield nullptr;
            elapsed += ScreenFrameTime();
            const float k = Easing::Evaluate(kSpreadEase, std::min(elapsed / kSpreadSeconds, 1.0f));
            for (const Move& m : moves)
                if (m.slot)
                {
                    m.slot->set_localRotation(Quaternion::Slerp(m.from, m.to, k));
                    m.slot->set_anchoredPosition(m.fromPosition + (m.toPosition - m.fromPosition) * k);
                }
        }
        // Where each cell stands now, in cell order, as its slot says.
        std::string places;
        for (int32_t i = 0; i < count; ++i)
            if (const OrvanEngine::Ref<OrvanEngine::RectTransform> slot = SlotFor(i))
            {
                const Vector2 at = slot->get_anchoredPosition();
                float degrees = slot->get_localEulerAngles().z;
                // Euler angles read back from 0 to 360, so the right slot's turn of -5 comes as
                // 355 and is brought back to -5 for the log.
                if (degrees > 180)
                    degrees -= 360;
                places += (places.empty() ? "" : ", ") + std::string("(") + std::to_string(std::lround(at.x)) + ", " + std::to_string(std::lround(at.y)) +
                          " turned " + std::to_string(std::lround(degrees)) + ")";
            }
        // And which pooled copies stand there (their kind's factory numbers them).
        std::string names;
        for (const OrvanEngine::Ref<RewardCell>& cell : m_Cells)
            if (cell && cell->get_gameObject())
                names += (names.empty() ? "" : ", ") + cell->get_gameObject()->get_name()->ToUTF8();
        Log("Ceremony: " + std::to_string(count) + " cells spread to " + places + "; cells " + names);
    }
    for (float elapsed = 0; elapsed < kSpreadPause; elapsed += ScreenFrameTime())
        co_yield nullptr;
    // The cells become tappable after the second pause, when the slots have come to rest.
    SetCellsInteractable(true);
    m_Spread = nullptr;
}

// Makes the presenter ready for another reward. It is reused for the whole queue, so everything
// the last reward left behind, from routines and flags to cells and slot poses, is cleared before
// the new reward is laid out.
void CeremonyPresenter::Setup(CeremonyMenu* window, std::shared_ptr<Reward> reward, bool skipChest, bool)
{
    m_Window = window;
    m_Reward = std::move(reward);
    m_SkipChest = skipChest;
    m_Revealed = m_Opened = m_Ready = m_Waiting = m_CutShort = m_TapSeen = m_Granted = m_Pressed = m_PressedLook = false;
    m_OpenedByRelease = false;
    // Running routines are stopped before the cells are released and the slots reset, or they
    // would go on moving the slots under the next reward.
    if (m_PressTween)
        StopCoroutine(m_PressTween);
    m_PressTween = nullptr;
    if (m_Spread)
        StopCoroutine(m_Spread);
    m_Spread = nullptr;
    StopCards();
    StopOpening();
    // A press animation stopped midway leaves the chest at a size in between, so it is put back to
    // full size.
    if (Chest)
        Chest->get_transform()->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    m_ShownTexts.clear();
    m_PackParts.clear();
    if (m_PackRoutine)
        StopCoroutine(m_PackRoutine);
    m_PackRoutine = nullptr;
    // Asked for before DressChest, which looks up its sprites in this sheet.
    if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache(); cache && !cache->IsSheetLoaded(RewardIcons::kSheet))
        cache->LoadSheet(RewardIcons::kSheet);
    ReleaseCells();
    ResetSlots();
    // Without a reward the presenter is left cleared, with no cells and no texts.
    if (!m_Reward)
        return;
    DressChest();
    if (get_IsCardOffer())
    {
        AddCardCells();
        return;
    }
    // A reward of the card type that does not count as a card offer is logged and then shown like
    // an ordinary reward.
    if (m_Reward->type == CardOffer::kRewardType)
        LogError(kNoOfferError);
    if (get_IsCharacterPack() && !m_Reward->itemLines.empty())
    {
        for (const ItemAmountRef& part : m_Reward->itemLines)
            if (part)
                if (const OrvanEngine::Ref<RewardCell> cell = AddShardCell(*part, m_SkipChest))
                {
                    // Part and text are stored together, and just for a part that got its cell, so
                    // the two lists keep matching indices.
                    m_PackParts.push_back(part);
                    m_ShownTexts.push_back(cell->get_Data().GainText);
                }
        // A pack of several parts stands its chest smaller, so the cells show beside it.
        if (Chest)
        {
            const float scale = m_PackParts.size() > 1 ? 0.75f : 1.0f;
            Chest->get_transform()->set_localScale(OrvanEngine::Vector3(scale, scale, scale));
            Chest->SetActive(!m_SkipChest);
        }
        return;
    }
    // One cell per part of the reward: its currencies, items and values apart.
    const RewardBreakdown parts(RewardMerge({m_Reward}, true));
    int32_t used = 0;
    int32_t wanted = 0;
    for (const RewardRef& part : parts.get_Parts())
    {
        if (!part)
            continue;
        ItemCellData data = RewardCell::BuildData(*part, false, nullptr);
        // A part with neither an icon nor an amount would make an empty cell, so it takes no slot
        // and does not count as wanted.
        if (data.Icon.IsEmpty() && data.AmountText.empty())
            continue;
        // Wanted counts the parts worth a cell and used those that got one. If the pool can give 2
        // cells for 3 such parts, the log below reports 3 against 2.
        ++wanted;
        // Shown at once without a chest; a chest shows them when it opens.
        const std::string text = data.AmountText;
        // The amount text was copied out just before, because this call moves the data away.
        if (AddCell(std::move(data), m_SkipChest))
        {
            // Open reveals as many cells as there are texts here, so a cell and its text must be
            // added in step.
            m_ShownTexts.push_back(text);
            ++used;
        }
    }
    if (wanted > used)
        LogError("Ceremony: a reward of " + std::to_string(wanted) + " cells shows the first " + std::to_string(used));
    // An unlock shows its ability through the window's texts, not a cell.
    if (wanted == 0 && m_Reward->presentedKind == 0)
        LogError(kNothingShownError + std::to_string(m_Reward->get_DisplayType()) + " has nothing a cell shows");
    if (Chest)
        Chest->SetActive(!m_SkipChest);
}

// Starts or stops the sway of a cell's icon and returns whether it now sways, which Open counts
// for its log. The Wobble component is added the first time it is needed and then stays on the
// icon; switching off an icon without one does nothing.
bool CeremonyPresenter::SwayIcon(RewardCell& cell, bool on)
{
    if (!cell.IconImage)
        return false;
    const OrvanEngine::Ref<OrvanEngine::GameObject> icon = cell.IconImage->get_gameObject();
    OrvanEngine::Ref<Wobble> wobble = icon->GetComponent<Wobble>();
    if (!wobble)
    {
        if (!on)
            return false;
        wobble = icon->AddComponent<Wobble>();
    }
    if (on)
    {
        // Off first: a cell reused from the pool sways around its own base again.
        wobble->SetActive(false);
        // Taken while the sway is off, so that the icon's resting pose becomes the base and not a
        // pose in mid-swing.
        wobble->CaptureBase();
    }
    wobble->SetActive(on);
    return on;
}

// Shows the chest pressed. m_PressedLook makes it run once per press, so a pointer that goes down
// and then enters does not restart the animation.
void CeremonyPresenter::ShowPressed()
{
    if (m_PressedLook)
        return;
    m_PressedLook = true;
    const OrvanEngine::Ref<OrvanEngine::Transform> chest = Chest ? Chest->get_transform() : nullptr;
    if (m_PressTween)
        StopCoroutine(m_PressTween);
    // Starts from the scale the chest has now, so pressing while it still shrinks back from an
    // earlier press does not make it jump.
    if (chest)
        m_PressTween = StartCoroutine(ceremony_detail::ScaleRoutine(chest, chest->get_localScale(), OrvanEngine::Vector3(kPressScale, kPressScale, kPressScale),
                                                                    kPressSeconds, 15));
    Log(std::string(kPressLog) + "pressed");
}

void CeremonyPresenter::ShowReleased()
{
    // A pointer that left the chest has already been released in looks, so the release that
    // follows stops here.
    if (!m_PressedLook)
        return;
    m_PressedLook = false;
    const OrvanEngine::Ref<OrvanEngine::Transform> chest = Chest ? Chest->get_transform() : nullptr;
    if (m_PressTween)
        StopCoroutine(m_PressTween);
    m_PressTween = nullptr;
    // A chest already gone (opened) just takes its size back; one still shown shrinks to it.
    if (chest && Chest->get_activeInHierarchy() && get_gameObject()->get_activeInHierarchy())
        m_PressTween = StartCoroutine(ceremony_detail::ScaleRoutine(chest, chest->get_localScale(), OrvanEngine::Vector3(1, 1, 1), kPressSeconds, 15));
    else if (chest)
        chest->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    Log(std::string(kPressLog) + "released");
}

// m_Pressed notes that a press began on this chest, while m_PressedLook notes how the chest looks.
// They part ways when the pointer is dragged off. After the reveal new presses are ignored.
void CeremonyPresenter::PointerDown()
{
    if (m_Revealed)
        return;
    ShowPressed();
    m_Pressed = true;
}

// Opens the chest on the release of a press that began here. A release without such a press just
// resets the look.
void CeremonyPresenter::PointerUp()
{
    ShowReleased();
    const bool pressed = m_Pressed;
    m_Pressed = false;
    if (!pressed)
        return;
    // Read before Open, so that the flag below is set just when this very release did the opening
    // and not when the reward was revealed earlier.
    const bool revealed = m_Revealed;
    Open();
    // Until the window's tap control hears the same release, or the wait's next frame.
    m_OpenedByRelease = !revealed && m_Revealed;
}

// Reading the flag clears it, so one release swallows at most one tap in CeremonyMenu::OnTap.
bool CeremonyPresenter::TakeOpenedByRelease()
{
    const bool was = m_OpenedByRelease;
    m_OpenedByRelease = false;
    return was;
}

// Takes back the look but leaves m_Pressed set, so that coming back onto the chest in the same
// press shows it pressed again.
void CeremonyPresenter::PointerExit()
{
    if (m_Pressed)
        ShowReleased();
}

void CeremonyPresenter::PointerEnter()
{
    if (m_Pressed)
        ShowPressed();
}

CeremonyPresenter* CeremonyChestPress::Presenter() const
{
    // On the chest: the presenter above it. On the window's tap control (a tap anywhere opens the
    // chest there): the window's presenter.
    for (OrvanEngine::Ref<OrvanEngine::Transform> t = get_transform(); t; t = t->get_parent())
    {
        if (const OrvanEngine::Ref<CeremonyPresenter> p = t->get_gameObject()->GetComponent<CeremonyPresenter>())
            return p.Get();
        // A window whose presenter holds no reward gives null, and the pointer handlers then do
        // nothing.
        if (const OrvanEngine::Ref<CeremonyMenu> window = t->get_gameObject()->GetComponent<CeremonyMenu>())
            return window->Presenter && window->Presenter->get_Reward() ? window->Presenter.Get() : nullptr;
    }
    return nullptr;
}

void CeremonyChestPress::OnPointerDown(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&)
{
    if (CeremonyPresenter* p = Presenter())
        p->PointerDown();
}

void CeremonyChestPress::OnPointerUp(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&)
{
    if (CeremonyPresenter* p = Presenter())
        p->PointerUp();
}

void CeremonyChestPress::OnPointerEnter(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&)
{
    if (CeremonyPresenter* p = Presenter())
        p->PointerEnter();
}

void CeremonyChestPress::OnPointerExit(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&)
{
    if (CeremonyPresenter* p = Presenter())
        p->PointerExit();
}

// Chooses how the laid-out cells come into view, by the kind of reward. The presenter must be
// active by now, because the card and spread routines are started just for an active object.
void CeremonyPresenter::StartCellReveal()
{
    if (get_IsCardOffer())
    {
        // A card routine still running is stopped first, so that two of them do not deal the same
        // cards.
        if (m_CardRoutine)
            StopCoroutine(m_CardRoutine);
        m_CardRoutine = nullptr;
        if (get_CellCount() == 0)
        {
            // No card of the offer could be shown: the reward is shown as it stands and granted.
            m_Ready = true;
            // m_Ready was set just before because Open turns a card offer away without it.
            Open();
            return;
        }
        if (get_gameObject()->get_activeInHierarchy())
            m_CardRoutine = StartCoroutine(CardTable::Current().shuffle ? ShuffleCardsRoutine() : PickCardRoutine());
        return;
    }
    if (get_IsCharacterPack() && !m_PackParts.empty())
    {
        // A pack reveals its parts itself: behind no chest at once, else when the chest opens.
        if (m_SkipChest)
        {
            // Started here because Open starts the pack reveal itself just for a pack with a
            // chest; the two conditions exclude each other, so the reveal does not start twice.
            StartPackReveal();
            Open();
        }
        return;
    }
    // Two or three cells spread apart: at once when shown without a chest, behind a closed
    // chest otherwise, so that it opens on them spread.
    const int32_t count = get_CellCount();
    if ((count == 2 || count == 3) && get_gameObject()->get_activeInHierarchy())
    {
        if (m_Spread)
            StopCoroutine(m_Spread);
        m_Spread = StartCoroutine(SpreadCellsRoutine());
    }
    // Behind a chest nothing more happens here; the cells wait until a tap, a release or the chest
    // button calls Open.
    if (!m_SkipChest)
        return;
    Open();
}

// Reveals the reward and tells the window. The release on the chest, the chest button, the
// window's tap and SkipAll can all end up here, so repeated calls must be harmless.
void CeremonyPresenter::Open()
{
    // A card offer opens when its cards are done, never on a tap in between.
    if (get_IsCardOffer() && (!m_Ready || m_CardRoutine))
        return;
    // The first call wins: later ones stop here, so the sound, the burst and the call to the
    // window happen once per Setup.
    if (m_Opened || !m_Reward)
        return;
    // Both flags are set before the window is told below, because its advance asks whether the
    // presenter is revealed to decide if the ceremony is finished.
    m_Opened = true;
    m_Revealed = true;
    // A look with a first overlay opens on its open picture through the clip; a pack reveals
    // its parts instead, and every other chest goes at once.
    const RewardLook* look = m_SkipChest || get_IsCharacterPack() ? nullptr : RewardLooks::Current().Find(m_Reward->get_DisplayType());
    const OrvanEngine::Ref<OrvanEngine::AnimationState> clip =
        look && !look->overlay.empty() && OpenAnimation ? OpenAnimation->get_Item(OrvanEngine::MakeString(kOpeningState)) : nullptr;
    // Without the clip or with an inactive chest there is nothing to animate, and the chest is
    // simply hidden.
    if (clip && Chest && Chest->get_activeInHierarchy())
    {
        if (ChestImage && !look->openChest.empty())
            if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
            {
                ChestImage->set_sprite(cache->GetLoadedSprite(RewardIcons::kSheet, look->openChest));
                ChestImage->set_enabled(true);
                if (ChestImageAlt)
                    ChestImageAlt->set_enabled(false);
            }
        // The clip takes the chest from its press size.
        if (m_PressTween)
            StopCoroutine(m_PressTween);
        // PointerUp starts the shrink back from the press size just before it calls Open, and that
        // animation would work against the clip for the same scale.
        m_PressTween = nullptr;
        Chest->get_transform()->set_localScale(OrvanEngine::Vector3(1, 1, 1));
        // Real-time speed, whatever the game's time scale.
        const float scale = OrvanEngine::Time::get_timeScale();
        // Makes up for the game's time scale: at 0.5 the clip plays at speed 2. A paused game, at
        // 0, falls back to speed 1 to avoid a division by zero.
        clip->set_speed(scale > 0 ? 1.0f / scale : 1.0f);
        OpenAnimation->Play(OrvanEngine::MakeString(kOpeningState));
        // The clip's length can serve as the waiting time because the speed set above keeps it in
        // step with the screen time the routine counts.
        m_Opening = StartCoroutine(OpeningRoutine(clip->get_length()));
        Log(std::string(kLookLog) + "display type " + std::to_string(m_Reward->get_DisplayType()) + " opens on " + look->openChest + " for " +
            ceremony_detail::Seconds(clip->get_length()));
    }
    else if (Chest)
        Chest->SetActive(false);
    // The chest's own sound: a reward shown without a chest opens silently.
    if (!m_SkipChest)
        ScreenSounds::PlayById(kOpenSound);
    // Goes by the texts, one for each cell that was filled, and shows cells that were made hidden
    // behind the chest.
    int32_t swaying = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(m_ShownTexts.size()); ++i)
        if (OrvanEngine::Ref<RewardCell> cell = GetCell(i))
        {
            cell->get_gameObject()->SetActive(true);
            swaying += SwayIcon(*cell, true) ? 1 : 0;
        }
    if (swaying > 0)
        Log("Sway: " + std::to_string(swaying) + " revealed icons of the ceremony");
    if (!m_SkipChest && get_IsCharacterPack() && !m_PackParts.empty())
        StartPackReveal();
    // A card offer's cards burst as they are picked and taken.
    if (!get_IsCardOffer())
        RewardBurst::PlayAt(get_transform(), "the opened reward of type " + std::to_string(m_Reward->type), RewardLooks::Current().OpeningBurst(*m_Reward));
    // Called last, with the cells shown and the chest dealt with, since the window may start its
    // advance from inside this call.
    if (m_Window)
        m_Window->OnPresenterOpened(*this);
}

// Waits for a tap or the timeout, whichever comes first. A timeout of 0 passes without waiting a
// frame, and the largest float in effect waits for a tap. Taps from before the wait do not count,
// because the flag is cleared at the start.
OrvanEngine::Enumerator CeremonyPresenter::WaitForTapRoutine(float timeout)
{
    m_Waiting = true;
    m_TapSeen = false;
    m_CutShort = false;
    for (float elapsed = 0; !m_TapSeen && elapsed < timeout;)
    {
        co_yield nullptr;
        // Dropped after one frame: if the tap control did not hear the opening release, the flag
        // would otherwise swallow the player's next real tap.
        m_OpenedByRelease = false;
        elapsed += ScreenFrameTime();
    }
    // Kept after the wait, because FinishRoutine reads it to cut its own pauses short.
    m_CutShort = m_TapSeen;
    if (m_Reward && !get_IsCardOffer())
        RewardBurst::PlayAt(Chest ? Chest->get_transform() : get_transform(), "the chest");
    m_Waiting = false;
}

// Brings the presenter back to its idle state when the window closes. The routines are stopped
// first, since they work on the cells and slots that are handed back and reset after them.
void CeremonyPresenter::ReturnToPool()
{
    if (m_Spread)
        StopCoroutine(m_Spread);
    m_Spread = nullptr;
    StopCards();
    StopOpening();
    if (m_PackRoutine)
        StopCoroutine(m_PackRoutine);
    m_PackRoutine = nullptr;
    m_PackParts.clear();
    for (int32_t i = 0; i < get_CellCount(); ++i)
        if (OrvanEngine::Ref<RewardCell> cell = GetCell(i))
            SwayIcon(*cell, false);
    ReleaseCells();
    ResetSlots();
    m_Window = nullptr;
    // A presenter without a reward counts as idle: the window regards it as finished, and the
    // press component on the tap control ignores it.
    m_Reward = nullptr;
    m_ShownTexts.clear();
    get_gameObject()->SetActive(false);
}

// ---- the window ------------------------------------------------------------------

std::shared_ptr<ICeremonyHud>& CeremonyMenu::Hud()
{
    // Allocated once and not freed, so the handle stays valid while other statics are destroyed at
    // exit. It starts out null, which is why its users test it, and it is returned by reference so
    // that a HUD can be assigned through it.
    static auto* hud = new std::shared_ptr<ICeremonyHud>();
    return *hud;
}

// Shows a single reward without a chest and lets the window grant it. The settings travel in a
// boxed record that PrepareRoutine unpacks.
void CeremonyMenu::Open(const std::string& title, const std::string& subtitle, std::shared_ptr<Reward> reward, bool closeAll,
                        std::function<void()> onClosed, bool takeFromPending)
{
    OrvanEngine::Ref<CeremonyInput> box = OrvanEngine::New<CeremonyInput>();
    CeremonyInputParameters& p = box->value;
    p.Title = title;
    p.Subtitle = subtitle;
    p.SingleReward = std::move(reward);
    p.OnClosed = std::move(onClosed);
    p.HintText = LocalizedText::Get(kHintKey);
    // Without a chest StartCellReveal opens an ordinary reward at once, and the wait after it in
    // AdvanceRoutine is 0 unless the reward's type asks for a tap.
    p.SkipChest = true;
    p.GrantRewards = true;
    p.TakeFromPending = takeFromPending;
    p.HideBackdrop = true;
    MenuManager* manager = ceremony_detail::Manager();
    if (!manager)
    {
        LogError("Ceremony: no menu manager opens the window");
        return;
    }
    if (closeAll)
        manager->CloseAllAndOpenMenu(kMenuId, 0, box);
    else
        manager->OpenMenu(kMenuId, 0, box, false, true, 0.0f);
}

void CeremonyMenu::OnAwake()
{
    if (TapControl)
        TapControl->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &CeremonyMenu::OnTap));
    if (Presenter)
        Presenter->get_gameObject()->SetActive(false);
}

// A line beyond the list's end gives null, which lets callers run over all eight texts even where
// the prefab has fewer.
OrvanEngine::Ref<OrvanEngine::UI::Text> CeremonyMenu::GetTextLine(int32_t index) const
{
    if (!TextList || index < 0 || index >= TextList->get_childCount())
        return nullptr;
    return TextList->GetChild(index)->get_gameObject()->GetComponent<OrvanEngine::UI::Text>();
}

// Finished means that nothing is queued and that the presenter has no reward left to reveal.
bool CeremonyMenu::get_IsFinished() const { return m_Queue.empty() && (!Presenter || !Presenter->get_Reward() || Presenter->get_IsRevealed()); }

// Tells whether the ceremony must stay until a tap. Display types 15 and 16 ask for it in both
// cases, type 18 just as a single reward; one such reward in a queue makes the whole queue wait. A
// missing reward counts as type 0 and does not.
bool CeremonyMenu::get_WaitsForTap() const
{
    const auto isTap = [](const std::shared_ptr<Reward>& r, bool withEighteen) {
        const int32_t t = r ? r->get_DisplayType() : 0;
        return t == 15 || t == 16 || (withEighteen && t == 18);
    };
    if (m_Parameters.SingleReward)
        return isTap(m_Parameters.SingleReward, true);
    if (m_Parameters.RewardQueue)
        for (const auto& [reward, skip] : *m_Parameters.RewardQueue)
            if (isTap(reward, false))
                return true;
    return false;
}

// Loads the next reward into the one presenter and leaves it hidden; the caller shows it and later
// starts the cell reveal.
void CeremonyMenu::SpawnPresenter(std::shared_ptr<Reward> reward, bool skipChest)
{
    if (!Presenter)
    {
        LogError("Ceremony: the window has no presenter");
        return;
    }
    if (PresenterContainer)
        Presenter->get_transform()->SetParent(OrvanEngine::Ref<OrvanEngine::Transform>(PresenterContainer.Get()), false);
    // Noted before the reward is moved into the presenter. The list grows with each reward shown,
    // so that the closing flight covers the whole queue.
    if (reward)
        m_FlightList.push_back(reward);
    Presenter->Setup(this, std::move(reward), skipChest, m_Parameters.GrantRewards);
    Presenter->get_gameObject()->SetActive(false);
    // Cards take their own taps: the window's tap control, over everything, stands aside until they are done.
    if (TapControl)
        TapControl->get_gameObject()->SetActive(!Presenter->get_IsCardOffer());
}

// Counts the rewards still to come, without the one on show: a queue of three reads 2 while the
// first is up. With one reward or none queued the label is hidden.
void CeremonyMenu::UpdateRemainingLabel()
{
    if (!RemainingLabel)
        return;
    const bool shows = m_Parameters.RewardQueue && m_Parameters.RewardQueue->size() > 1;
    RemainingLabel->set_enabled(shows);
    if (shows)
        RemainingLabel->set_text(OrvanEngine::String::New(LocalizedText::Get(kRemainingKey) + " " + std::to_string(m_Queue.size())));
}

// Fills the window while nothing of it can be seen yet: stores the settings, loads the first
// reward and scales the parts to zero for OpenRoutine to grow.
OrvanEngine::Enumerator CeremonyMenu::PrepareRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    m_Failed = false;
    // Raised on each prepare, so that a routine still suspended from an earlier showing finds a
    // different number and ends itself.
    ++m_Session;
    m_Queue.clear();
    m_FlightList.clear();
    auto* box = dynamic_cast<CeremonyInput*>(parameters.Get());
    if (!box)
    {
        // Opened bare (the menu check does): nothing to show, said plainly; any other record is a caller's fault.
        if (parameters)
            LogError(kWrongParametersError);
        else
            Log(kNoParametersLog);
        m_Parameters = CeremonyInputParameters();
        // Tells OpenRoutine to skip the intro and close the window.
        m_Failed = true;
        co_return;
    }
    m_Parameters = box->value;
    ceremony_detail::SetText(TitleText, m_Parameters.Title);
    if (ContentFader)
        ContentFader->SetHidden(false);
    // The order here is the order of the children in TextList, so moving an entry moves its text
    // to another line of the window.
    const std::string* lines[] = {&m_Parameters.Subtitle,  &m_Parameters.SecondLine, &m_Parameters.SubjectName, &m_Parameters.Description,
                                  &m_Parameters.ExtraText4, &m_Parameters.HintText,  &m_Parameters.ExtraText6,  &m_Parameters.ExtraText7};
    for (int32_t i = 0; i < 8; ++i)
        ceremony_detail::SetText(GetTextLine(i), *lines[i]);
    for (const auto& image : {BackdropImage1, BackdropImage2})
        if (image)
            image->set_enabled(!m_Parameters.HideBackdrop);
    if (PresenterContainer)
        PresenterContainer->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    if (m_Parameters.SingleReward)
        SpawnPresenter(m_Parameters.SingleReward, m_Parameters.SkipChest);
    else if (m_Parameters.RewardQueue && !m_Parameters.RewardQueue->empty())
    {
        // The first reward goes straight to the presenter and the rest wait: of three rewards, two
        // stay in m_Queue.
        const CeremonyRewardQueue& queue = *m_Parameters.RewardQueue;
        SpawnPresenter(queue.front().first, queue.front().second);
        m_Queue.assign(queue.begin() + 1, queue.end());
    }
    else
    {
        // Nothing to show: said once, and the window closes after it opened.
        LogError(kNoRewardError);
        m_Failed = true;
    }
    if (NoticePart)
        NoticePart->SetActive(m_Parameters.NoticeCount > 0);
    if (m_Parameters.NoticeCount > 0)
        ceremony_detail::SetText(NoticeText, LocalizedText::Get(kNoticeKey));
    UpdateRemainingLabel();
    // Scaled to zero now, so the parts stay unseen until OpenRoutine grows them one after another.
    // Parts the window lacks come as null and are skipped.
    for (const OrvanEngine::Ref<OrvanEngine::Transform>& part :
         {ceremony_detail::TransformOf(TitlePart), ceremony_detail::TransformOf(RemainingLabel), ceremony_detail::TransformOf(BackdropImage1),
          ceremony_detail::TransformOf(BackdropImage2), NoticePart ? NoticePart->get_transform() : nullptr})
        if (part)
            part->set_localScale(OrvanEngine::Vector3(0, 0, 0));
    for (int32_t i = 0; i < 8; ++i)
        if (OrvanEngine::Ref<OrvanEngine::UI::Text> line = GetTextLine(i))
            line->get_transform()->set_localScale(OrvanEngine::Vector3(0, 0, 0));
    // Taps are held off until the end of OpenRoutine, which switches the control on again.
    if (TapControl)
        TapControl->set_interactable(false);
    m_FlightAllowed = true;
    m_FinishStarted = false;
    m_ClosingBySelf = false;
    m_Tapped = false;
}

// Plays the intro, then starts the reveal. Plain StartCoroutine lets an animation run alongside,
// while GAME_RUN_TO_END holds this routine until the wait is over; together they stagger the
// parts.
OrvanEngine::Enumerator CeremonyMenu::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    using ceremony_detail::ScaleRoutine;
    using ceremony_detail::TransformOf;
    using OrvanEngine::Vector3;
    if (m_Failed)
    {
        // Closed as soon as the framework is free again; nothing was shown or granted.
        StartCoroutine([](OrvanEngine::Ref<CeremonyMenu> self) -> OrvanEngine::Enumerator {
            while (ceremony_detail::Manager() && ceremony_detail::Manager()->get_IsBusy())
                co_yield nullptr;
            // The window closes itself just while it is still the top menu, so that one opened
            // over it meanwhile is not closed instead.
            if (self && ceremony_detail::Manager() && ceremony_detail::Manager()->GetTopMenuId() == kMenuId)
                ceremony_detail::Manager()->CloseMenu(true);
        }(OrvanEngine::RefTo(this)));
        co_return;
    }
    if (Backdrop)
        Backdrop->FadeTo(0, 0.25f, kFadeAlpha);
    if (TitlePart)
    {
        TitlePart->get_gameObject()->SetActive(!m_Parameters.Title.empty());
        StartCoroutine(ScaleRoutine(TransformOf(TitlePart), Vector3(0, 0.5f, 1), Vector3(1, 1, 1), 0.345f, 15));
    }
    for (int32_t i = 0; i < 8; ++i)
    {
        if (OrvanEngine::Ref<OrvanEngine::UI::Text> line = GetTextLine(i))
            StartCoroutine(ScaleRoutine(line->get_transform(), Vector3(0, 0, 0), Vector3(1, 1, 1), 0.24f, 14));
        // One frame between the lines makes them start in turn. The eight frames pass even where a
        // line is missing, so the timing does not depend on the prefab.
        co_yield nullptr;
    }
    GAME_RUN_TO_END(WaitSeconds::Create(0.45f));
    if (Presenter && Presenter->get_Reward())
    {
        // Activated before StartCellReveal further down, which starts its spread and card routines
        // just on an active presenter.
        Presenter->get_gameObject()->SetActive(true);
        StartCoroutine(ScaleRoutine(Presenter->get_transform(), Vector3(5, 5, 5), Vector3(1, 1, 1), 0.3f, 15));
        GAME_RUN_TO_END(WaitSeconds::Create(0.05f));
    }
    if (RemainingLabel)
        StartCoroutine(ScaleRoutine(RemainingLabel->get_transform(), Vector3(0, 0, 0), Vector3(1, 1, 1), 0.24f, 14));
    GAME_RUN_TO_END(WaitSeconds::Create(0.2f));
    for (const auto& image : {BackdropImage1, BackdropImage2})
        if (image)
            StartCoroutine(ScaleRoutine(image->get_transform(), Vector3(0, 0, 0), Vector3(1, 1, 1), 0.45f, 14));
    GAME_RUN_TO_END(WaitSeconds::Create(0.2f));
    if (NoticePart && m_Parameters.NoticeCount > 0)
        StartCoroutine(ScaleRoutine(NoticePart->get_transform(), Vector3(0, 0, 0), Vector3(1, 1, 1), 0.3f, 14));
    // A reward without a chest may open right here, inside the intro; OnPresenterOpened then finds
    // the manager busy and puts the advance off.
    if (Presenter)
        Presenter->StartCellReveal();
    co_yield nullptr;
    // A card offer is left unready, since readiness would let Open pass before its cards are done.
    if (Presenter)
        Presenter->set_IsReady(!Presenter->get_IsCardOffer());
    if (TapControl)
        TapControl->set_interactable(true);
    std::string shown;
    if (Presenter)
        for (const std::string& text : Presenter->get_ShownTexts())
            shown += (shown.empty() ? "" : ", ") + text;
    Log("Ceremony: \"" + m_Parameters.Title + "\" shows " + std::to_string(Presenter ? Presenter->get_ShownTexts().size() : 0) + " cells (" + shown +
        "), " + std::to_string(m_Queue.size()) + " queued");
}

// The first tap opens a reward still hidden, and a later one cuts the waiting short. The order of
// the tests matters, because the release that opens the chest can arrive here as a tap too.
void CeremonyMenu::OnTap()
{
    // The release that opened the chest (the press component shares the tap control) is no
    // second tap: it would end the wait after the reveal at once.
    if (Presenter && Presenter->TakeOpenedByRelease())
        return;
    // A pack's parts are still filling their bars: the tap that opened it moves nothing on.
    if (Presenter && Presenter->get_IsPackRevealing())
        return;
    if (Presenter && Presenter->get_Reward() && !Presenter->get_IsRevealed())
    {
        Presenter->Open();
        return;
    }
    m_Tapped = true;
    if (Presenter)
        Presenter->NotifyTap();
}

// A card offer is not opened from here, as its cards have to be dealt with first.
void CeremonyMenu::SkipAll()
{
    m_Tapped = true;
    if (Presenter && !Presenter->get_IsCardOffer())
        Presenter->Open();
}

void CeremonyMenu::OnPresenterOpened(CeremonyPresenter& presenter)
{
    m_Tapped = true;
    // A card offer had the tap control switched off in SpawnPresenter, so it is brought back for
    // the taps that follow.
    if (TapControl)
        TapControl->get_gameObject()->SetActive(true);
    MenuManager* manager = ceremony_detail::Manager();
    if (manager && manager->get_IsBusy())
    {
        // Opened inside the intro: the advance waits until the framework is free. A close
        // ends the wait too: the window's object stays active, and a wait of an earlier
        // showing that never saw the framework free would run on into the next ones.
        StartCoroutine([](OrvanEngine::Ref<CeremonyMenu> self, OrvanEngine::Ref<CeremonyPresenter> p, int32_t session) -> OrvanEngine::Enumerator {
            // The session is compared on each pass as well as after the loop, so closing the
            // window ends the wait even if the manager stays busy.
            while (self && self->m_Session == session && ceremony_detail::Manager() && ceremony_detail::Manager()->get_IsBusy())
                co_yield nullptr;
            if (self && self->m_Session == session && !self->m_FinishStarted && p && p->get_Reward())
                GAME_RUN_TO_END(self->AdvanceRoutine(p));
        }(OrvanEngine::RefTo(this), OrvanEngine::RefTo(&presenter), m_Session));
        return;
    }
    // Once the finish has started there is nothing left to advance to, so no second advance is
    // begun.
    if (!m_FinishStarted)
        StartCoroutine(AdvanceRoutine(OrvanEngine::RefTo(&presenter)));
}

// Pays the reward on show at most once. Both AdvanceRoutine and CloseRoutine come through here,
// and the granted mark, set before the grant, turns the later one away until the next Setup clears
// it.
void CeremonyMenu::GrantShown(CeremonyPresenter& presenter)
{
    if (presenter.get_Granted() || !presenter.get_Reward())
        return;
    presenter.set_Granted(true);
    const std::shared_ptr<Player> player = OperationModelPlayer();
    if (!player)
    {
        LogError("Ceremony: no player to grant the reward to");
        return;
    }
    if (m_Parameters.TakeFromPending)
    {
        // Looked up by identity, so the reward on show must be the very object in the player's
        // list and not an equal copy.
        const auto it = std::find(player->rewards.begin(), player->rewards.end(), presenter.get_Reward());
        if (it == player->rewards.end())
        {
            // Claimed elsewhere meanwhile: granting it again would pay it twice.
            LogWarning("Ceremony: the shown reward is no longer pending; not granted again");
            return;
        }
    }
    // The grant takes a pending reward off the list.
    RewardOps::Grant(player.get(), presenter.get_Reward().get(), true, std::string(), nullptr);
    SaveOps::Save(player.get());
    if (m_Parameters.TakeFromPending)
        Log("Ceremony: the shown reward granted, " + std::to_string(player->rewards.size()) + " pending");
}

// Pays what the player has not seen when the window closes early: first the reward on show, which
// skips itself if already granted, then the rest of the queue.
void CeremonyMenu::GrantEverythingLeft()
{
    if (Presenter)
        GrantShown(*Presenter);
    const std::shared_ptr<Player> player = OperationModelPlayer();
    if (m_Queue.empty() || !player)
        return;
    // Taken out of the member before granting, so a second call finds an empty queue and pays
    // nothing again.
    const CeremonyRewardQueue queued = std::move(m_Queue);
    m_Queue.clear();
    for (const auto& [reward, skip] : queued)
        if (reward)
            RewardOps::Grant(player.get(), reward.get(), true, std::string(), nullptr);
    // One save covers the whole batch.
    SaveOps::Save(player.get());
    Log("Ceremony: closed early, " + std::to_string(queued.size()) + " queued rewards granted");
}

// Started once for each opened reward. It does not loop over the queue: bringing on the next
// reward leads to its opening, and that starts a new run of this routine.
OrvanEngine::Enumerator CeremonyMenu::AdvanceRoutine(OrvanEngine::Ref<CeremonyPresenter> presenter)
{
    // With the last reward revealed the finish runs beside this routine, so the wait and the grant
    // below still take place while the window is winding down.
    if (get_IsFinished() && !m_FinishStarted)
    {
        m_FinishStarted = true;
        m_Finishing = StartCoroutine(FinishRoutine(presenter));
    }
    const int32_t session = m_Session;
    // A reward that needs a tap waits practically without end, a queue or a chest gives 1.5
    // seconds, and a single reward without a chest moves on at once.
    const float timeout = get_WaitsForTap() ? std::numeric_limits<float>::max() : m_Parameters.RewardQueue || !m_Parameters.SkipChest ? 1.5f : 0.0f;
    GAME_RUN_TO_END(presenter->WaitForTapRoutine(timeout));
    // A change of session means the window closed or was prepared again during the wait.
    // CloseRoutine has then seen to the grants, and the presenter may already hold another reward.
    if (session != m_Session)
        co_return;
    // Must come before SpawnPresenter below, whose Setup replaces the reward and clears the
    // granted mark.
    if (m_Parameters.GrantRewards)
        GrantShown(*presenter);
    if (m_Queue.empty())
        co_return;
    // Copied before the erase, which destroys the queue's front entry.
    const auto next = m_Queue.front();
    m_Queue.erase(m_Queue.begin());
    UpdateRemainingLabel();
    SpawnPresenter(next.first, next.second);
    presenter->get_gameObject()->SetActive(true);
    GAME_RUN_TO_END(ceremony_detail::ScaleRoutine(presenter->get_transform(), OrvanEngine::Vector3(5, 5, 5), OrvanEngine::Vector3(1, 1, 1), 0.3f, 15));
    if (session != m_Session)
        co_return;
    presenter->set_IsReady(true);
    Log("Ceremony: the next reward has " + std::to_string(presenter->get_ShownTexts().size()) + " cells, " + std::to_string(m_Queue.size()) +
        " queued");
    // Called after the scale-in has ended, because a reward without a chest opens from inside this
    // call and goes straight on to the next advance.
    presenter->StartCellReveal();
}

// Winds the ceremony down: waits for the tap or the pause, fades the window, flies the rewards to
// the HUD and closes. Its handle in m_Finishing lets CloseRoutine stop it when the window is
// closed from outside.
OrvanEngine::Enumerator CeremonyMenu::FinishRoutine(OrvanEngine::Ref<CeremonyPresenter> presenter)
{
    const int32_t session = m_Session;
    // OnPresenterOpened has just set this flag, and left as it is it would count as the player's
    // tap and skip the waits below.
    m_Tapped = false;
    if (get_WaitsForTap())
        while (!m_Tapped && !(presenter && presenter->get_WaitCutShort()))
            co_yield nullptr;
    // A queue or a chest gets a pause before and after the fade; a single reward without a chest
    // gets one frame.
    const bool longEnd = m_Parameters.RewardQueue || !m_Parameters.SkipChest;
    if (longEnd)
        for (float elapsed = 0; elapsed < 1.5f && !m_Tapped && !(presenter && presenter->get_WaitCutShort());)
        {
            co_yield nullptr;
            elapsed += ScreenFrameTime();
        }
    else
        co_yield nullptr;
    if (Backdrop)
        Backdrop->FadeOut(0, 0.3f);
    if (ContentFader)
        ContentFader->FadeOut(0.3f, 0.0f);
    for (const OrvanEngine::Ref<OrvanEngine::Transform>& part : {ceremony_detail::TransformOf(BackdropImage1), ceremony_detail::TransformOf(BackdropImage2),
                                                                 ceremony_detail::TransformOf(TitlePart)})
        if (part)
            StartCoroutine(ceremony_detail::ScaleRoutine(part, part->get_localScale(), OrvanEngine::Vector3(0, 0, 0), 0.3f, 14));
    // The list is copied inside, because a new prepare would clear the member while the flight is
    // still running.
    if (!m_Parameters.SkipHudFlight && !m_FlightList.empty())
    {
        // Every reward shown, the queue's earlier ones too; what flies, icon by icon, as the HUD's flight takes it.
        const std::vector<std::shared_ptr<Reward>> flight = m_FlightList;
        std::string icons;
        size_t count = 0;
        RewardIconList list;
        for (const std::shared_ptr<Reward>& reward : flight)
            for (const RewardIcon& icon : list.Build(*reward))
            {
                icons += (icons.empty() ? "" : ", ") + ToText(icon.Amount) + " to element " + std::to_string(icon.HudElement);
                ++count;
            }
        Log((flight.size() == 1 ? std::string("Ceremony: the reward flies") : "Ceremony: the " + std::to_string(flight.size()) + " rewards fly") +
            " to the HUD as " + std::to_string(count) + " icons" + (icons.empty() ? "" : ": " + icons));
        // From the presenters' middle.
        const OrvanEngine::Vector2 from = PresenterContainer ? ScreenPointOf(PresenterContainer.As<OrvanEngine::Transform>()) : OrvanEngine::Vector2(0, 0);
        if (const std::shared_ptr<ICeremonyHud> hud = Hud())
            GAME_RUN_TO_END(hud->FlyRewardsRoutine(flight, true, m_FlightAllowed || m_Parameters.GrantRewards, from.x, from.y));
    }
    // The closing pause is dropped when the player has already tapped during the finish or the
    // wait before it.
    if (longEnd && !m_Tapped && !(presenter && presenter->get_WaitCutShort()))
        GAME_RUN_TO_END(WaitSeconds::Create(1.5f));
    while (Backdrop && Backdrop->get_IsFading())
        co_yield nullptr;
    // If the window was closed or prepared anew in the meantime, closing now would hit a different
    // showing.
    if (session == m_Session)
        CloseBySelf();
}

OrvanEngine::Vector2 CeremonyMenu::ScreenPointOf(const OrvanEngine::Ref<OrvanEngine::Transform>& at) const
{
    if (!at)
        return OrvanEngine::Vector2(0, 0);
    const OrvanEngine::Ref<OrvanEngine::Canvas> canvas = GetComponent<OrvanEngine::Canvas>();
    // An overlay canvas has no camera of its own: its positions are already in screen space, and
    // WorldToScreenPoint expects a null camera for them.
    const OrvanEngine::Ref<OrvanEngine::Camera> camera =
        canvas && canvas->get_renderMode() != OrvanEngine::RenderMode::ScreenSpaceOverlay ? canvas->get_worldCamera() : OrvanEngine::Ref<OrvanEngine::Camera>();
    return OrvanEngine::RectTransformUtility::WorldToScreenPoint(camera, at->get_position());
}

// Marks the close as the window's own, which CloseRoutine reads to decide whether the HUD needs a
// refresh.
void CeremonyMenu::CloseBySelf()
{
    // The handle goes first: the close stops a finishing routine it still finds.
    m_Finishing = nullptr;
    m_ClosingBySelf = true;
    if (MenuManager* manager = ceremony_detail::Manager())
        manager->CloseMenu(true);
}

// Runs for closes from inside and outside alike. The grants come before the first yield, so they
// are done even if the fade is slow, and before the presenter gives up its reward.
OrvanEngine::Enumerator CeremonyMenu::CloseRoutine(bool immediate)
{
    if (m_Finishing)
    {
        StopCoroutine(m_Finishing);
        m_Finishing = nullptr;
    }
    // Whoever closes the window, what it was to grant is granted once before it goes.
    if (m_Parameters.GrantRewards)
        GrantEverythingLeft();
    if (Backdrop)
    {
        if (immediate)
            Backdrop->FadeTo(0, 0.0f, 0.0f);
        else
        {
            // FinishRoutine may have begun a fade already, and that one is left to run out instead
            // of being restarted.
            if (!Backdrop->get_IsFading())
                Backdrop->FadeOut(0, 0.075f);
            while (Backdrop->get_IsFading())
                co_yield nullptr;
        }
    }
    // Done after the fade, so the cells do not vanish while the window can still be seen.
    if (Presenter)
        Presenter->ReturnToPool();
    if (TapControl)
        TapControl->get_gameObject()->SetActive(true);
    m_Queue.clear();
    // Ends the routines that wait on the session, such as an advance that has not yet gone on to
    // the next reward.
    ++m_Session;
    // A close from outside can come before the flight to the HUD or during it, so the HUD is asked
    // to refresh here instead.
    if (!m_ClosingBySelf)
        if (const std::shared_ptr<ICeremonyHud> hud = Hud())
            hud->Refresh();
    Log(std::string("Ceremony: closed ") + (m_ClosingBySelf ? "by itself" : "from outside"));
    // Moved into a local and cleared before the call, because the callback may open this window
    // again and overwrite m_Parameters while it is still running.
    const std::function<void()> onClosed = std::move(m_Parameters.OnClosed);
    m_Parameters.OnClosed = nullptr;
    if (onClosed)
        onClosed();
}
} // namespace Game
