// The ceremony presenter's card offers: three cards dealt face up, turned face
// down, shuffled among the three places, one picked for free and the others
// turned up; then, while paid picks are open, each other card can be bought
// with gems under its own price button, until the player continues.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/PurchaseReports.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Rewards/CardOffers.h"
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Rewards/RewardBurst.h"
#include "Game/Rewards/RewardCell.h"
#include "Game/Rewards/RewardPopup.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Shop/TopUpSuggestionMenu.h"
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

// The one currency that the price buttons and take-all check, charge and report in.
constexpr CurrencyKind kCardCurrency = static_cast<CurrencyKind>(2);
constexpr const char* kCardReportCategory = "cards";

// Unix time, used to ask whether the take-all bonus may be offered and to stamp that offer.
// Without app services it is 0, so the rules then work from a time of 0.
int64_t CardsNow()
{
    const std::shared_ptr<IAppServices>& clock = GameplaySeams::AppServices();
    return clock ? clock->GetUnixTime() : 0;
}
constexpr int32_t kTopUpWindow = 10;
constexpr int32_t kTopUpPlacement = 4;

// A slot's pose moved over unscaled seconds on the easing; what is not given stays.
struct CardPose
{
    // An empty member leaves that part of the slot to whoever else moves it, so two PoseRoutines
    // can run on one slot at once as long as they don't set the same member.
    std::optional<Vector3> scale;
    std::optional<Quaternion> rotation;
    std::optional<Vector2> position;
};

// The parameters are taken by value because a coroutine outlives the call: the CardPose
// temporaries that callers pass would be gone after the first wait if they were held by reference.
OrvanEngine::Enumerator PoseRoutine(OrvanEngine::Ref<OrvanEngine::RectTransform> slot, CardPose to, float duration, int32_t ease)
{
    if (!slot)
        co_return;
    // Every step is worked out from this starting pose and not from the slot's current one, so the
    // eased progress does not compound from frame to frame.
    const Vector3 scale = slot->get_localScale();
    const Quaternion rotation = slot->get_localRotation();
    const Vector2 position = slot->get_anchoredPosition();
    // The slot is tested again on each step, because it can go away between two frames of the
    // movement.
    const auto apply = [&](float k) {
        if (!slot)
            return;
        if (to.scale)
            slot->set_localScale(scale + (*to.scale - scale) * k);
        if (to.rotation)
            slot->set_localRotation(Quaternion::Slerp(rotation, *to.rotation, k));
        if (to.position)
            slot->set_anchoredPosition(position + (*to.position - position) * k);
    };
    // The wait comes before the step, so the first movement shows one frame after the start. A
    // duration of 0 skips the loop, which also keeps the division away from zero. The last step is
    // capped: 0.12 s into a 0.1 s move counts as 1.0, not 1.2.
    for (float elapsed = 0; elapsed < duration;)
    {
        co_yield nullptr;
        elapsed += ScreenFrameTime();
        apply(Easing::Evaluate(ease, std::min(elapsed / duration, 1.0f)));
    }
    // Set without the easing, so the slot ends exactly on its target whatever value the curve ends
    // on, and a zero duration still gets there.
    apply(1.0f);
}

// Waits whole frames until their summed time reaches the given seconds, so it can run over by part
// of a frame. Zero or less returns without waiting at all.
OrvanEngine::Enumerator PauseRoutine(float seconds)
{
    for (float elapsed = 0; elapsed < seconds; elapsed += ScreenFrameTime())
        co_yield nullptr;
}

// Every routine stepped once a frame until none runs.
OrvanEngine::Enumerator TogetherRoutine(std::vector<OrvanEngine::Enumerator> routines)
{
    // A routine that ends is set to null so that it isn't stepped again, and null entries are
    // passed over. What a routine yields is not read: one MoveNext stands for one frame. When
    // nothing is left running it returns in that same frame, so an empty list costs no wait.
    for (;;)
    {
        bool running = false;
        for (OrvanEngine::Enumerator& r : routines)
            if (r)
            {
                if (r->MoveNext())
                    running = true;
                else
                    r = nullptr;
            }
        if (!running)
            co_return;
        co_yield nullptr;
    }
}

// The slot is the cell's parent, and poses are applied to the slot, not the cell. Shuffling gives
// cells new parents, so a slot looked up before the shuffle no longer belongs to the same card
// afterwards.
OrvanEngine::Ref<OrvanEngine::RectTransform> SlotOf(const OrvanEngine::Ref<RewardCell>& cell)
{
    if (!cell)
        return nullptr;
    const OrvanEngine::Ref<OrvanEngine::Transform> parent = cell->get_transform()->get_parent();
    return parent ? parent->get_gameObject()->GetComponent<OrvanEngine::RectTransform>() : nullptr;
}

// The card's number in the offer's entries, which stays with the cell through the shuffle, unlike
// its place in m_Cells. A cell without a card tag gives -1, which callers must rule out before
// indexing the entries.
int32_t CardIndexOf(const RewardCell& cell)
{
    const auto* tag = dynamic_cast<const CeremonyCardTag*>(cell.get_Data().Tag.Get());
    return tag ? tag->Index : -1;
}

std::string PriceText(double price) { return ToText(price); }

// Child i of the row belongs to place i on screen, not to entry i of the offer. A missing row or a
// number outside its children gives null.
OrvanEngine::Ref<OrvanEngine::UI::Button> PriceButton(const OrvanEngine::Ref<OrvanEngine::RectTransform>& row, int32_t i)
{
    if (!row || i < 0 || i >= row->get_childCount())
        return nullptr;
    return row->GetChild(i)->get_gameObject()->GetComponent<OrvanEngine::UI::Button>();
}

OrvanEngine::Ref<OrvanEngine::UI::Text> PriceLabel(const OrvanEngine::Ref<OrvanEngine::RectTransform>& row, int32_t i)
{
    if (!row || i < 0 || i >= row->get_childCount())
        return nullptr;
    return row->GetChild(i)->get_gameObject()->GetComponentInChildren<OrvanEngine::UI::Text>();
}
} // namespace

// The methods below use m_Reward->modifierChoice straight after this test, so a true answer has to
// mean that both the reward and its choice are there.
bool CeremonyPresenter::get_IsCardOffer() const { return m_Reward && CardOffer::IsCardOffer(*m_Reward); }

// Looks up by entry number; GetCell looks up by place. After a shuffle the two differ, and an
// entry whose card was not shown has no cell, so null is a normal answer.
OrvanEngine::Ref<RewardCell> CeremonyPresenter::FindCellByIndex(int32_t index) const
{
    for (const OrvanEngine::Ref<RewardCell>& cell : m_Cells)
        if (cell && CardIndexOf(*cell) == index)
            return cell;
    return nullptr;
}

// Makes one cell per known card, in entry order. It reads the reward's choice without a test, so
// it must run only when get_IsCardOffer holds.
void CeremonyPresenter::AddCardCells()
{
    const CardTable& table = CardTable::Current();
    const RewardModifierChoice& offer = *m_Reward->modifierChoice;
    for (int32_t i = 0; i < static_cast<int32_t>(offer.entries.size()); ++i)
    {
        const RewardModifierEntry& card = offer.entries[static_cast<size_t>(i)];
        const CardDefinition* definition = table.Find(card.key);
        if (!definition)
        {
            // Shown without it: the other cards can still be picked, the reward still granted.
            LogError(kUnknownCardError + card.key + " (a type-27 reward's card " + std::to_string(i) + ")");
            continue;
        }
        const bool special = CardOffer::IsSpecial(card);
        ItemCellData data;
        data.Kind = 1;
        data.Icon = {RewardIcons::kSheet, definition->icon};
        data.AmountText = MenuHelper::FormatPercent(true, static_cast<float>(table.ValueOf(card.key, special, offer.level))) + " " +
                          TextUtils::ToUpper(LocalizedText::Get(definition->name));
        OrvanEngine::Ref<CeremonyCardTag> tag = OrvanEngine::New<CeremonyCardTag>();
        // The entry number is stored because the cell count can fall behind it. With entries 0, 1
        // and 2 and an unknown card at 1, the two cells made stand at places 0 and 1 but carry the
        // tags 0 and 2.
        tag->Index = i;
        data.Tag = tag;
        // Copied before data is moved into AddCell, after which its text can't be relied on.
        const std::string text = data.AmountText;
        const OrvanEngine::Ref<RewardCell> cell = AddCell(std::move(data), true);
        if (!cell)
            continue;
        m_ShownTexts.push_back(text);
        Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
        if (cell->FaceImage && cache)
            cell->FaceImage->set_sprite(cache->GetLoadedSprite(RewardIcons::kSheet, special ? "cardspecial" : "cardface"));
        // A table that shuffles deals its cards face up with the special mark showing, ready for
        // ShuffleCardsRoutine. Otherwise they start on their backs and the mark is held back,
        // since it would give the special card away before the pick.
        cell->ShowCardMarks(special && table.shuffle, false, false);
        cell->ShowCardBack(!table.shuffle);
    }
    if (Chest)
        Chest->SetActive(false);
    std::string dealt;
    for (const std::string& t : m_ShownTexts)
        dealt += (dealt.empty() ? "" : ", ") + t;
    Log(std::string(kCardLog) + std::to_string(m_ShownTexts.size()) + " dealt at level " + std::to_string(offer.level) + ": " + dealt);
}

// Not symmetric: false hides every control, while true brings back just the Continue button. Price
// buttons and take-all return through UpdatePriceButtons and UpdateTakeAllButton, which know
// whether they still apply, so callers run one of those afterwards.
void CeremonyPresenter::ShowCardControls(bool continueShown)
{
    if (ContinueButton)
    {
        ContinueButton->get_gameObject()->SetActive(continueShown);
        ContinueButton->set_interactable(continueShown);
    }
    if (ContinueLabel)
        ContinueLabel->set_text(OrvanEngine::String::New(TextUtils::ToUpper(LocalizedText::Get(kContinueKey))));
    if (!continueShown && PriceRow)
        for (int32_t i = 0; i < PriceRow->get_childCount(); ++i)
            PriceRow->GetChild(i)->get_gameObject()->SetActive(false);
    if (!continueShown && TakeAllButton)
        TakeAllButton->get_gameObject()->SetActive(false);
}

// Gives the one button either its bonus look or its price look, then shows it. PickCardRoutine
// calls it after ShowCardControls(true), which does not bring this button back by itself.
void CeremonyPresenter::UpdateTakeAllButton()
{
    if (!TakeAllButton || !get_IsCardOffer())
        return;
    const CardTable& table = CardTable::Current();
    const std::shared_ptr<Player> player = OperationModelPlayer();
    const ModeRunRecord* run = player && player->modeState.get_IsRunActive() ? player->modeState.get_ActiveRun() : nullptr;
    const int64_t now = CardsNow();
    const bool gate = RewardPopup::GateReady();
    m_TakeAllBonus = (!run || CardOffer::CanOfferBonus(*run, table, now)) && gate;
    // During a run with a video ready, the price look says which of the run's rules withholds the bonus.
    const std::string refusal = run && gate && !m_TakeAllBonus ? CardOffer::BonusRefusal(*run, table, now) : std::string();
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    bool interactable = true;
    std::string label;
    if (m_TakeAllBonus)
    {
        if (TakeAllIcon && cache)
            TakeAllIcon->set_sprite(cache->GetLoadedSprite(RewardIcons::kSheet, kBonusIcon));
        label = TextUtils::ToUpper(LocalizedText::Get(kTakeAllBonusKey));
    }
    else
    {
        if (TakeAllIcon && cache)
            TakeAllIcon->set_sprite(cache->GetLoadedSprite(RewardIcons::kSheet, "gem"));
        label = PriceText(table.regularPrice);
        // Holding exactly the price is enough. Without a player the button stays shown but can't
        // be pressed.
        interactable = player && table.regularPrice <= player->GetCurrency(kCardCurrency);
    }
    if (TakeAllLabel)
        TakeAllLabel->set_text(OrvanEngine::String::New(label));
    TakeAllButton->set_interactable(interactable);
    // The material is set in both cases, so a button greyed on an earlier call loses the grey look
    // when it becomes affordable.
    if (const OrvanEngine::Ref<OrvanEngine::UI::Image> face = TakeAllButton->get_gameObject()->GetComponent<OrvanEngine::UI::Image>())
        face->set_material(interactable ? OrvanEngine::Ref<OrvanEngine::Material>() : Ui::ServiceRegistry::get_DisabledMaterial());
    TakeAllButton->get_gameObject()->SetActive(true);
    Log(std::string(kCardLog) + "take-all " + (m_TakeAllBonus ? "bonus" : "for " + label + " gems") + (interactable ? "" : ", not interactable") +
        (refusal.empty() ? "" : "; no bonus: " + refusal));
}

// Decides afresh for each place whether its card can be bought, so it must run again after every
// pick to take away the button of the card just taken.
void CeremonyPresenter::UpdatePriceButtons()
{
    if (!PriceRow || !get_IsCardOffer())
        return;
    const CardTable& table = CardTable::Current();
    const RewardModifierChoice& offer = *m_Reward->modifierChoice;
    std::string shown;
    for (int32_t i = 0; i < PriceRow->get_childCount(); ++i)
    {
        const OrvanEngine::Ref<RewardCell> cell = GetCell(i);
        // Goes from place to entry. If the shuffle put entry 2 at place 0, button 0 gets the price
        // of entry 2. A place without a cell gives -1 and its button is hidden.
        const int32_t index = cell ? CardIndexOf(*cell) : -1;
        const bool open = table.paidPicks && !offer.noPaidPicks && index >= 0 && index < static_cast<int32_t>(offer.entries.size()) &&
                          !offer.entries[static_cast<size_t>(index)].chosen;
        PriceRow->GetChild(i)->get_gameObject()->SetActive(open);
        if (!open)
            continue;
        const double price = CardOffer::GetPrice(offer, index, table);
        if (const OrvanEngine::Ref<OrvanEngine::UI::Text> label = PriceLabel(PriceRow, i))
            label->set_text(OrvanEngine::String::New(PriceText(price)));
        if (const OrvanEngine::Ref<OrvanEngine::UI::Button> button = PriceButton(PriceRow, i))
            button->set_interactable(true);
        shown += (shown.empty() ? "" : ", ") + std::to_string(i) + " for " + PriceText(price);
    }
    Log(std::string(kCardLog) + "price buttons " + (shown.empty() ? std::string("none") : shown));
}

// Turns the card edge-on in the first half, changes its face while it can't be seen, and turns it
// flat in the second: 0.05 s gives two halves of 0.025 s. Ending on the identity rotation also
// removes a tilt left by FlipCardDown. A card that is already face up makes the same turn and
// comes back with its new marks.
OrvanEngine::Enumerator CeremonyPresenter::FlipCardUp(OrvanEngine::Ref<RewardCell> cell, bool chosen, float duration)
{
    const OrvanEngine::Ref<OrvanEngine::RectTransform> slot = SlotOf(cell);
    GAME_RUN_TO_END(PoseRoutine(slot, {std::nullopt, Quaternion::Euler(0, 90, 0), std::nullopt}, duration * 0.5f, 0));
    // Tested after the wait, since the cell or the reward can go while the card is turning.
    if (!cell || !m_Reward || !m_Reward->modifierChoice)
        co_return;
    cell->ShowCardBack(false);
    const int32_t index = CardIndexOf(*cell);
    const auto& entries = m_Reward->modifierChoice->entries;
    const bool special = index >= 0 && index < static_cast<int32_t>(entries.size()) && CardOffer::IsSpecial(entries[static_cast<size_t>(index)]);
    cell->ShowCardMarks(special, chosen, !chosen);
    GAME_RUN_TO_END(PoseRoutine(slot, {std::nullopt, Quaternion::get_identity(), std::nullopt}, duration * 0.5f, 0));
}

// The reverse of FlipCardUp, with an optional swell: a scale above 0 grows the card in the first
// half and returns it to its old size in the second, while 0 leaves the size alone. The tilt is an
// angle about z that the card keeps when it lies face down.
OrvanEngine::Enumerator CeremonyPresenter::FlipCardDown(OrvanEngine::Ref<RewardCell> cell, float scale, float duration, float tilt, float delay)
{
    const OrvanEngine::Ref<OrvanEngine::RectTransform> slot = SlotOf(cell);
    if (!slot)
        co_return;
    // Read before the swell so the card can return to it. In the shuffle the first card rests at
    // 0.9, grows to 1.4 and comes back to 0.9.
    const Vector3 kept = slot->get_localScale();
    if (delay > 0)
        GAME_RUN_TO_END(PauseRoutine(delay));
    std::optional<Vector3> bigger;
    if (scale > 0)
        bigger = Vector3(scale, scale, scale);
    GAME_RUN_TO_END(PoseRoutine(slot, {bigger, Quaternion::Euler(0, 90, tilt), std::nullopt}, duration * 0.5f, 0));
    if (cell)
    {
        // Back and marks change together at the edge-on moment; a mark left on the back would tell
        // the cards apart after the shuffle.
        cell->ShowCardBack(true);
        cell->ShowCardMarks(false, false, false);
    }
    GAME_RUN_TO_END(PoseRoutine(slot, {scale > 0 ? std::optional<Vector3>(kept) : std::nullopt, Quaternion::Euler(0, 0, tilt), std::nullopt},
                                duration * 0.5f, 0));
}

// Shows a pick that has already been made: the click or buy handler must have set m_SelectedCell
// and the entry's chosen flag before this runs. It neither marks nor charges anything.
OrvanEngine::Enumerator CeremonyPresenter::PickSelectedRoutine(bool freePick)
{
    // Held in a local so that the whole reveal stays on one card, even if a tap changes
    // m_SelectedCell during the waits.
    const OrvanEngine::Ref<RewardCell> cell = m_SelectedCell;
    const OrvanEngine::Ref<OrvanEngine::RectTransform> slot = SlotOf(cell);
    SetCellsInteractable(false);
    (void)freePick;
    // Started on its own so that the card grows while it turns. The two movements share the slot
    // without a clash, because this one sets the scale alone and the flip sets the rotation alone.
    if (slot)
        StartCoroutine(PoseRoutine(slot, {Vector3(1.1f, 1.1f, 1.1f), std::nullopt, std::nullopt}, 0.05f, 5));
    GAME_RUN_TO_END(FlipCardUp(cell, true, 0.05f));
    GAME_RUN_TO_END(PauseRoutine(0.05f));
    if (cell && m_Reward && m_Reward->modifierChoice)
    {
        const std::string label = CardOffer::GetCardLabel(*m_Reward->modifierChoice, CardIndexOf(*cell));
        Log(std::string(kCardLog) + "picked " + label + " (" + cell->get_Data().AmountText + ")");
        RewardBurst::PlayAt(cell->get_transform(), "the picked card " + label);
    }
    GAME_RUN_TO_END(PauseRoutine(0.3f));
}

// Reveals the cards that were not picked, one after another: a 0.05 s turn and a 0.1 s pause, so
// about 0.15 s for each card.
OrvanEngine::Enumerator CeremonyPresenter::TurnOthersRoutine()
{
    // A copy, because the loop waits between cards and a change to m_Cells in the meantime would
    // break the iteration.
    const std::vector<OrvanEngine::Ref<RewardCell>> cells = m_Cells;
    for (const OrvanEngine::Ref<RewardCell>& cell : cells)
        if (cell && cell != m_SelectedCell)
        {
            GAME_RUN_TO_END(FlipCardUp(cell, false, 0.05f));
            GAME_RUN_TO_END(PauseRoutine(0.1f));
        }
}

// Runs an offer of the shuffled kind from deal to finish. The button and cell handlers don't
// continue the flow themselves: they record the choice and clear m_PickPending, and this routine,
// waiting on that flag, goes on from there.
OrvanEngine::Enumerator CeremonyPresenter::ShuffleCardsRoutine()
{
    if (!get_IsCardOffer())
        co_return;
    // An offer shown before (a run ended during its picks) keeps the cards taken then: they were
    // paid for and saved, and its free pick was made.
    const int32_t takenBefore = CardOffer::GetTakenCount(*m_Reward->modifierChoice);
    if (takenBefore == 0)
        CardOffer::ResetTaken(*m_Reward->modifierChoice);
    // The number of cells, which can be lower than the number of entries when a card was unknown.
    const int32_t count = get_CellCount();
    // Dealt from the last place to the first: each drops in from three times its size.
    for (int32_t i = count - 1; i >= 0; --i)
        if (const OrvanEngine::Ref<OrvanEngine::RectTransform> slot = SlotOf(GetCell(i)))
        {
            // The drop takes 0.1 s and the pause after it 0.15 s, so one card has landed before
            // the next starts.
            slot->set_localScale(Vector3(3, 3, 3));
            StartCoroutine(PoseRoutine(slot, {Vector3(0.9f, 0.9f, 0.9f), std::nullopt, std::nullopt}, 0.1f, 15));
            GAME_RUN_TO_END(PauseRoutine(0.15f));
        }
    GAME_RUN_TO_END(PauseRoutine(0.25f));
    {
        // One value for each of up to three cards, which is why the loop stops at three. The last
        // flip starts 0.05 s late and takes 0.1 s, so the group is done after about 0.15 s.
        constexpr float scales[3] = {1.4f, 1.3f, 1.2f}, tilts[3] = {-1.5f, -15.0f, 10.0f}, delays[3] = {0.0f, 0.025f, 0.05f};
        std::vector<OrvanEngine::Enumerator> flips;
        for (int32_t i = 0; i < std::min(count, 3); ++i)
            flips.push_back(FlipCardDown(GetCell(i), scales[i], 0.1f, tilts[i], delays[i]));
        GAME_RUN_TO_END(TogetherRoutine(std::move(flips)));
    }
    GAME_RUN_TO_END(PauseRoutine(0.25f));
    {
        std::vector<OrvanEngine::Enumerator> moves;
        // Place 0 is the centre, 1 the left and 2 the right, the order in which the log line below
        // lists the cards. The identity rotation takes out the tilts that the flips left.
        moves.push_back(PoseRoutine(CenterSlot, {std::nullopt, Quaternion::get_identity(), Vector2(0, kCardRowY)}, 0.05f, 4));
        moves.push_back(PoseRoutine(LeftSlot, {std::nullopt, Quaternion::get_identity(), Vector2(-kCardSpread, kCardRowY)}, 0.05f, 4));
        moves.push_back(PoseRoutine(RightSlot, {std::nullopt, Quaternion::get_identity(), Vector2(kCardSpread, kCardRowY)}, 0.05f, 4));
        GAME_RUN_TO_END(TogetherRoutine(std::move(moves)));
    }
    // Shuffled among the places: the cells in a new order, each under the place of its number.
    for (int32_t n = count; n >= 2; --n)
        std::swap(m_Cells[static_cast<size_t>(GameRandom::RangeInt(0, n))], m_Cells[static_cast<size_t>(n - 1)]);
    // Up to here only the list has a new order; this moves the cells on screen to match it. From
    // now on place i, the cell from GetCell(i) and price button i belong together again.
    for (int32_t i = 0; i < count; ++i)
        if (const OrvanEngine::Ref<RewardCell> cell = GetCell(i))
            if (const OrvanEngine::Ref<OrvanEngine::RectTransform> slot = SlotFor(i))
                cell->get_transform()->SetParent(OrvanEngine::Ref<OrvanEngine::Transform>(slot.Get()), false);
    std::string order;
    for (int32_t i = 0; i < count; ++i)
        if (const OrvanEngine::Ref<RewardCell> cell = GetCell(i))
            order += (order.empty() ? "" : ", ") + cell->get_Data().AmountText;
    Log(std::string(kCardLog) + "shuffled to centre, left, right: " + order);
    GAME_RUN_TO_END(PauseRoutine(0.25f));
    if (takenBefore > 0)
    {
        Log(std::string(kCardLog) + std::to_string(takenBefore) + " taken before kept");
        const std::vector<OrvanEngine::Ref<RewardCell>> cells = m_Cells;
        for (const OrvanEngine::Ref<RewardCell>& cell : cells)
        {
            const int32_t index = cell ? CardIndexOf(*cell) : -1;
            // Kept cards come up with the chosen look and the rest without it. This stands in for
            // the free pick, which is not given a second time.
            const bool taken = index >= 0 && m_Reward->modifierChoice->entries[static_cast<size_t>(index)].chosen;
            GAME_RUN_TO_END(FlipCardUp(cell, taken, 0.05f));
            GAME_RUN_TO_END(PauseRoutine(0.1f));
        }
    }
    else
    {
        // No wait lies between enabling the cells and raising the flag, so a click can't arrive
        // with the cells live and no pick pending. OnCellClicked marks the entry and clears the
        // flag.
        SetCellsInteractable(true);
        m_PickPending = true;
        while (m_PickPending)
            co_yield nullptr;
        GAME_RUN_TO_END(PickSelectedRoutine(true));
        GAME_RUN_TO_END(TurnOthersRoutine());
    }
    // The order matters: the first call shows Continue, and the second adds the price buttons of
    // the cards that are still open.
    ShowCardControls(true);
    UpdatePriceButtons();
    const CardTable& table = CardTable::Current();
    const bool paid = table.paidPicks && !m_Reward->modifierChoice->noPaidPicks;
    if (paid && m_Window)
        if (const OrvanEngine::Ref<OrvanEngine::UI::Text> prompt = m_Window->GetTextLine(CeremonyMenu::kPromptLine))
            prompt->set_text(OrvanEngine::String::New(LocalizedText::Get(kPromptKey)));
    // The free pick left the flag down, and OnBuyCard and OnDeclinePicks do nothing while it is
    // down, so it has to go up before the wait below.
    m_PickPending = true;
    // Each paid pick: a card bought under its price button, or the player continues.
    for (int32_t pick = 0; paid && pick < 2; ++pick)
    {
        // Buying and continuing both clear m_PickPending; m_PicksDeclined, tested below, tells
        // them apart.
        while (m_PickPending)
            co_yield nullptr;
        ShowCardControls(false);
        SetCellsInteractable(false);
        if (m_PicksDeclined)
            break;
        // OnBuyCard has already charged the player and set m_SelectedCell. The card was turned up
        // with the others, so this turn gives it the chosen mark.
        GAME_RUN_TO_END(PickSelectedRoutine(false));
        ShowCardControls(true);
        UpdatePriceButtons();
        m_PickPending = true;
    }
    // Waits for Continue when the loop did not end on it. With three cards, one free pick and two
    // bought ones use up the loop with the flag raised again, so the player can still look at the
    // cards. Without paid picks the loop is skipped and this is the only wait. After a decline the
    // flag is down and it passes straight through.
    while (m_PickPending && !m_PicksDeclined)
        co_yield nullptr;
    ShowCardControls(false);
    FinishCards();
}

// The other kind of offer: the cards lie face down from the start and are spread out without a
// shuffle. After the free pick the rest are offered together through the take-all button, not one
// by one.
OrvanEngine::Enumerator CeremonyPresenter::PickCardRoutine()
{
    if (!get_IsCardOffer())
        co_return;
    const int32_t count = get_CellCount();
    GAME_RUN_TO_END(PauseRoutine(0.25f));
    {
        std::vector<OrvanEngine::Enumerator> moves;
        ScreenSounds::PlayById(kSpreadSound);
        // Two cards use the centre and left slots, placed evenly about the middle: centre to 225,
        // left to -225. With three, the centre stays at 0 and the outer two stand kCardSpread to
        // either side.
        const float x = count == 2 ? 225.0f : 0.0f;
        moves.push_back(PoseRoutine(CenterSlot, {std::nullopt, Quaternion::get_identity(), Vector2(x, kCardRowY)}, 0.05f, 4));
        moves.push_back(PoseRoutine(LeftSlot, {std::nullopt, Quaternion::get_identity(), Vector2(count == 2 ? -x : -kCardSpread, kCardRowY)}, 0.05f, 4));
        if (count >= 3)
            moves.push_back(PoseRoutine(RightSlot, {std::nullopt, Quaternion::get_identity(), Vector2(kCardSpread, kCardRowY)}, 0.05f, 4));
        GAME_RUN_TO_END(TogetherRoutine(std::move(moves)));
    }
    std::string order;
    for (int32_t i = 0; i < count; ++i)
        if (const OrvanEngine::Ref<RewardCell> cell = GetCell(i))
            order += (order.empty() ? "" : ", ") + cell->get_Data().AmountText;
    Log(std::string(kCardLog) + "face down in the centre, left, right: " + order);
    GAME_RUN_TO_END(PauseRoutine(0.25f));
    // An offer shown before (a run ended during its choice) keeps what was taken then, face up.
    const int32_t takenBefore = CardOffer::GetTakenCount(*m_Reward->modifierChoice);
    // With a card already taken, the free pick is skipped and the flow goes straight to what is
    // left to take.
    if (takenBefore > 0)
    {
        Log(std::string(kCardLog) + std::to_string(takenBefore) + " taken before kept");
        const std::vector<OrvanEngine::Ref<RewardCell>> cells = m_Cells;
        for (const OrvanEngine::Ref<RewardCell>& cell : cells)
        {
            const int32_t index = cell ? CardIndexOf(*cell) : -1;
            const bool taken = index >= 0 && m_Reward->modifierChoice->entries[static_cast<size_t>(index)].chosen;
            GAME_RUN_TO_END(FlipCardUp(cell, taken, 0.05f));
            GAME_RUN_TO_END(PauseRoutine(0.1f));
        }
    }
    else
    {
        m_PickPending = true;
        SetCellsInteractable(true);
        while (m_PickPending)
            co_yield nullptr;
        GAME_RUN_TO_END(PickSelectedRoutine(true));
        GAME_RUN_TO_END(TurnOthersRoutine());
    }
    // Passed over when nothing is left to take. The wait ends through OnTakeAll,
    // OnBonusPopupClosed or OnDeclinePicks, each of which clears the flag.
    if (CardOffer::GetTakenCount(*m_Reward->modifierChoice) < count)
    {
        ShowCardControls(true);
        UpdateTakeAllButton();
        m_PickPending = true;
        while (m_PickPending)
            co_yield nullptr;
    }
    ShowCardControls(false);
    // A count below 2 means that nothing came on top of the free pick, as when the bonus popup
    // closes without being accepted. Then there is no second reveal to play.
    if (CardOffer::GetTakenCount(*m_Reward->modifierChoice) < 2 || m_PicksDeclined)
    {
        FinishCards();
        co_return;
    }
    // All taken: the others turn face down and up again with the chosen look.
    if (m_BonusPopupShown)
    {
        GAME_RUN_TO_END(PauseRoutine(0.1f));
        std::vector<OrvanEngine::Enumerator> flips;
        for (const OrvanEngine::Ref<RewardCell>& cell : m_Cells)
            if (cell && cell != m_SelectedCell)
            {
                const OrvanEngine::Ref<OrvanEngine::RectTransform> slot = SlotOf(cell);
                // A scale of 0 leaves the size alone, and the slot's present z angle is passed as
                // the tilt, so the card turns over without also rolling.
                flips.push_back(FlipCardDown(cell, 0.0f, 0.05f, slot ? slot->get_localEulerAngles().z : 0.0f, 0.0f));
            }
        GAME_RUN_TO_END(TogetherRoutine(std::move(flips)));
    }
    {
        std::vector<OrvanEngine::Enumerator> flips;
        // Played after a paid take-all too, where the cards are still face up: the turn is then
        // what changes their marks to chosen.
        for (const OrvanEngine::Ref<RewardCell>& cell : m_Cells)
            if (cell && cell != m_SelectedCell)
                flips.push_back(FlipCardUp(cell, true, 0.05f));
        GAME_RUN_TO_END(TogetherRoutine(std::move(flips)));
    }
    for (const OrvanEngine::Ref<RewardCell>& cell : m_Cells)
        if (const OrvanEngine::Ref<OrvanEngine::RectTransform> slot = SlotOf(cell))
            StartCoroutine(PoseRoutine(slot, {Vector3(1, 1, 1), std::nullopt, std::nullopt}, 0.05f, 5));
    // Cleared first so that an earlier tap doesn't cut the pause short. After that a tap ends it
    // early, or 1.25 s pass.
    m_TapSeen = false;
    for (float elapsed = 0; elapsed < 1.25f && !m_TapSeen; elapsed += ScreenFrameTime())
        co_yield nullptr;
    FinishCards();
}

// Takes the remaining cards through the bonus popup or for one price. Presses are ignored unless a
// choice is pending and no menu is busy, which keeps a second press from paying twice.
void CeremonyPresenter::OnTakeAll()
{
    const MenuManager* manager = Ui::ServiceRegistry::get_MenuManager().Get();
    if (!m_PickPending || !get_IsCardOffer() || (manager && manager->get_IsBusy()))
        return;
    const std::shared_ptr<Player> player = OperationModelPlayer();
    if (!player)
        return;
    RewardModifierChoice& offer = *m_Reward->modifierChoice;
    ModeRunRecord* run = player->modeState.get_IsRunActive() ? player->modeState.get_ActiveRun() : nullptr;
    const OrvanEngine::Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager();
    const int64_t now = CardsNow();
    // Asked again with the time of the press, since the answer can change while the button is on
    // screen. An active run is needed because its record receives the stamp.
    if (run && CardOffer::CanOfferBonus(*run, CardTable::Current(), now) && RewardPopup::GateReady() && menus)
    {
        // Stamped as the popup opens, so the cap and cooldown hold whatever the player answers.
        run->NoteBonusOffered(now);
        SaveOps::Save(player.get());
        auto box = OrvanEngine::New<RewardPopup::Input>();
        box->value.ContextId = kBonusContext;
        box->value.Kind = 4;
        box->value.OfferedReward = m_Reward;
        // The popup calls back later, when the presenter may be gone, so the reference is tested
        // before use.
        box->value.OnFinished = [self = OrvanEngine::RefTo(this)](const std::vector<std::shared_ptr<Reward>>& rewards, bool accepted, bool) {
            if (self)
                self->OnBonusPopupClosed(rewards, accepted);
        };
        // Tells PickCardRoutine to turn the other cards face down before showing them as taken.
        // m_PickPending stays raised while the popup is open, so the routine keeps waiting until
        // OnBonusPopupClosed.
        m_BonusPopupShown = true;
        Log(std::string(kCardLog) + "take-all through the bonus popup");
        menus->OpenMenu(RewardPopup::kMenuId, 0, box, false, true);
    }
    else
    {
        // The price is paid in full or not at all: short of gems the top-up suggestion names what
        // is missing, nothing is taken and the choice stays open.
        const CardTable& table = CardTable::Current();
        const double price = table.regularPrice;
        const double held = player->GetCurrency(kCardCurrency);
        if (price > held)
        {
            // Rounded up so that the amount asked for covers the gap: a price of 100 with 72.5
            // held is short by 27.5 and asks for 28.
            const double missing = std::ceil(price - held);
            Log(std::string(kCardLog) + "take-all costs " + PriceText(price) + " gems, " + PriceText(held) + " held: the top-up suggestion opens for " +
                PriceText(missing));
            if (!menus)
                return;
            auto content = OrvanEngine::New<TopUpSuggestionMenu::InputParameters>();
            content->RequiredAmount = missing;
            auto window = OrvanEngine::New<ContentPopupMenu::InputParameters>();
            window->Kind = kTopUpPlacement;
            window->MenuContentParams = content;
            menus->OpenMenu(kTopUpWindow, TopUpSuggestionMenu::kMenuId, window, false, true);
            return;
        }
        CurrencyOps::Add(player.get(), kCardCurrency, 0, std::string(), CurrencyContext{}, -price);
        for (RewardModifierEntry& card : offer.entries)
            card.chosen = true;
        // Saved once, after both the charge and the flags, so the save can't hold one without the
        // other.
        SaveOps::Save(player.get());
        Log(std::string(kCardLog) + "took all for " + PriceText(price) + " gems, " + PriceText(player->GetCurrency(kCardCurrency)) + " left");
        m_PickPending = false;
    }
    ShowCardControls(false);
}

// Marks the cards on the rewards the popup hands back. They count for this presenter's offer when
// that is the same object as m_Reward, which OnTakeAll passed in as the offered reward.
void CeremonyPresenter::OnBonusPopupClosed(const std::vector<std::shared_ptr<Reward>>& rewards, bool accepted)
{
    if (accepted)
        for (const std::shared_ptr<Reward>& reward : rewards)
            if (reward && reward->modifierChoice)
                for (RewardModifierEntry& card : reward->modifierChoice->entries)
                    card.chosen = true;
    Log(kCardLog + std::string("the bonus popup closed, ") + (accepted && !rewards.empty() ? "every card taken" : "nothing more taken"));
    if (const OrvanEngine::Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager())
        menus->CloseMenu(true);
    // Cleared whether or not the popup was accepted, as PickCardRoutine would otherwise wait on.
    // It tells the two apart by the number of taken cards.
    m_PickPending = false;
}

// The common end of both card routines: it sends the taken cards to the HUD, clears the prompt and
// hands control back through Open. It only shows what was taken, reading the chosen flags.
void CeremonyPresenter::FinishCards()
{
    const RewardModifierChoice& offer = *m_Reward->modifierChoice;
    const CardTable& table = CardTable::Current();
    const std::shared_ptr<ICeremonyHud> hud = CeremonyMenu::Hud();
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    std::string taken;
    for (int32_t i = 0; i < static_cast<int32_t>(offer.entries.size()); ++i)
        if (offer.entries[static_cast<size_t>(i)].chosen)
            if (const OrvanEngine::Ref<RewardCell> cell = FindCellByIndex(i))
            {
                taken += (taken.empty() ? "" : ", ") + CardOffer::GetCardLabel(offer, i);
                RewardBurst::PlayAt(cell->get_transform(), "the taken card " + CardOffer::GetCardLabel(offer, i));
                // Each taken card flies from where it stands into the HUD.
                const CardDefinition* definition = table.Find(offer.entries[static_cast<size_t>(i)].key);
                const OrvanEngine::Vector2 from = m_Window ? m_Window->ScreenPointOf(cell->get_transform()) : OrvanEngine::Vector2(0, 0);
                const OrvanEngine::Ref<OrvanEngine::Sprite> sprite =
                    definition && cache ? cache->GetLoadedSprite(RewardIcons::kSheet, definition->icon) : OrvanEngine::Ref<OrvanEngine::Sprite>();
                if (hud)
                    hud->FlyIcon(kCardHudKind, 1, sprite, 1.0, from.x, from.y, 0.0f);
                char line[160];
                std::snprintf(line, sizeof line, "%s flies to the HUD from %.1f %.1f%s", CardOffer::GetCardLabel(offer, i).c_str(), static_cast<double>(from.x),
                              static_cast<double>(from.y), hud ? "" : " (no HUD: it flies nowhere)");
                Log(std::string(kCardLog) + line);
            }
    Log(std::string(kCardLog) + std::to_string(CardOffer::GetTakenCount(offer)) + " taken: " + (taken.empty() ? std::string("none") : taken));
    if (m_Window)
        if (const OrvanEngine::Ref<OrvanEngine::UI::Text> prompt = m_Window->GetTextLine(CeremonyMenu::kPromptLine))
            prompt->set_text(OrvanEngine::String::New(std::string()));
    // Let go, not stopped: this runs as the last step of the routine itself. StopCards then finds
    // no routine to stop.
    m_CardRoutine = nullptr;
    m_Ready = true;
    Open();
}

// Handles the free pick; paid cards go through OnBuyCard. The entry is marked before m_PickPending
// is cleared, because the waiting routine reads the offer as soon as it goes on.
void CeremonyPresenter::OnCellClicked(RewardCell& cell)
{
    m_SelectedCell = OrvanEngine::RefTo(&cell);
    if (!get_IsCardOffer() || !cell.get_Data().Interactable)
    {
        // A tap on a cell is a tap on the presenter: it opens the chest or moves the ceremony on.
        if (m_Window)
            m_Window->OnTap();
        else
            Open();
        return;
    }
    RewardModifierChoice& offer = *m_Reward->modifierChoice;
    const int32_t index = CardIndexOf(cell);
    if (index >= 0 && index < static_cast<int32_t>(offer.entries.size()))
        offer.entries[static_cast<size_t>(index)].chosen = true;
    ShowCardControls(false);
    if (!m_PickPending)
    {
        Open();
        return;
    }
    // Switched off here and not left to PickSelectedRoutine, which starts later: a second click
    // before then could mark another card as taken for free.
    SetCellsInteractable(false);
    m_PickPending = false;
}

// The index is the place of the pressed button, and CardIndexOf turns it into the entry to charge
// for. As with take-all, a press counts only while a pick is pending and no menu is busy.
void CeremonyPresenter::OnBuyCard(int32_t index)
{
    const MenuManager* manager = Ui::ServiceRegistry::get_MenuManager().Get();
    if (!m_PickPending || !get_IsCardOffer() || (manager && manager->get_IsBusy()))
        return;
    const OrvanEngine::Ref<RewardCell> cell = GetCell(index);
    if (!cell)
        return;
    RewardModifierChoice& offer = *m_Reward->modifierChoice;
    const int32_t card = CardIndexOf(*cell);
    if (card < 0 || card >= static_cast<int32_t>(offer.entries.size()) || offer.entries[static_cast<size_t>(card)].chosen)
        return;
    // Set before the price is checked. If the player is short of gems this does no harm, since the
    // pick stays pending and the next purchase sets it again.
    m_SelectedCell = cell;
    const double price = CardOffer::GetPrice(offer, card, CardTable::Current());
    const std::shared_ptr<Player> player = OperationModelPlayer();
    if (!player)
        return;
    const double held = player->GetCurrency(kCardCurrency);
    if (price <= held)
    {
        offer.entries[static_cast<size_t>(card)].chosen = true;
        CurrencyOps::Add(player.get(), kCardCurrency, 0, std::string(), CurrencyContext{}, -price);
        // The taken flag is saved with the pending reward, the price with the player, at once.
        SaveOps::Save(player.get());
        Log(std::string(kCardLog) + "bought " + CardOffer::GetCardLabel(offer, card) + " for " + PriceText(price) + " gems, " +
            PriceText(player->GetCurrency(kCardCurrency)) + " left");
        PurchaseReports::Report(CardOffer::GetCardLabel(offer, card), kCardReportCategory, static_cast<int32_t>(kCardCurrency), 1, price);
        // Releases ShuffleCardsRoutine, which then plays the reveal for m_SelectedCell.
        m_PickPending = false;
        ShowCardControls(false);
        return;
    }
    // Short of gems: the top-up suggestion names what is missing; nothing is paid, the pick stays open.
    const double missing = std::ceil(price - held);
    Log(std::string(kCardLog) + CardOffer::GetCardLabel(offer, card) + " costs " + PriceText(price) + " gems, " + PriceText(held) +
        " held: the top-up suggestion opens for " + PriceText(missing));
    const OrvanEngine::Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager();
    if (!menus)
        return;
    auto content = OrvanEngine::New<TopUpSuggestionMenu::InputParameters>();
    content->RequiredAmount = missing;
    auto window = OrvanEngine::New<ContentPopupMenu::InputParameters>();
    window->Kind = kTopUpPlacement;
    window->MenuContentParams = content;
    menus->OpenMenu(kTopUpWindow, TopUpSuggestionMenu::kMenuId, window, false, true);
}

// Both flags change within one call, so the waiting routine can't take the cleared m_PickPending
// for a purchase. m_PicksDeclined stays set until StopCards.
void CeremonyPresenter::OnDeclinePicks()
{
    if (!m_PickPending)
        return;
    ShowCardControls(false);
    m_PickPending = false;
    m_PicksDeclined = true;
    Log(kCardLog + std::string("the player continues"));
}

// The routine is stopped before the flags are reset, because a cleared m_PickPending would
// otherwise send it on as if a pick had been made. The chosen flags in the offer are left alone,
// so cards already taken stay taken. Slot movements started separately with StartCoroutine are not
// stopped here.
void CeremonyPresenter::StopCards()
{
    if (m_CardRoutine)
        StopCoroutine(m_CardRoutine);
    m_CardRoutine = nullptr;
    m_PickPending = m_PicksDeclined = m_BonusPopupShown = m_TakeAllBonus = false;
    m_SelectedCell = nullptr;
    ShowCardControls(false);
}
} // namespace Game
