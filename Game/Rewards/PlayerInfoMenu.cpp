/*
 * Runs a reward screen on which a hero greets the player and rewards appear one per tap, are laid
 * out, collected and handed to a receiver. OnOpened stores the parameters, takes cells from the
 * pool and sets up the hero preview; OnOpenRoutine then plays the title and starts Run, which goes
 * through intro, header, count, arrange and collect. Run stops at WaitForTap between steps. The
 * session number rises at opening and at closing, so that a routine still waiting can tell through
 * Alive that its showing is over. The hand-over does not depend on the animation: HandOver acts
 * once per opening, from Finish or a closing method, whichever comes first.
 */
#include "Game/Rewards/PlayerInfoMenu.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/MainScreen/EndOfFloorFlow.h"
#include "Game/Heroes/CharacterPreviewWindows.h"
#include "Game/Menus/CharacterPreviewCamera.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/PreviewSubject.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Rewards/PendingRewardPresenter.h"
#include "Game/Rewards/RewardCell.h"
#include "Game/Rewards/RewardCellPool.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "Game/Utilities/Easing.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace player_info_detail
{
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;

// Easings the presentation uses by number.
constexpr int32_t kEaseTitle = 15, kEasePop = 14, kEaseReveal = 4, kEaseSettle = 3, kEaseArrange = 17;
// The trigger list's slots.
constexpr size_t kIntroTrigger = 0, kHeaderTrigger = 1, kCountTrigger = 2, kArrangeTrigger = 3;

// A label that is not assigned is skipped, so callers can set text without testing for it first.
void SetLabel(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

// Passes null through, which lets its result go straight to Move; Move ends at once on a null
// rectangle.
OrvanEngine::Ref<OrvanEngine::RectTransform> RectOf(const OrvanEngine::Ref<OrvanEngine::Component>& c)
{
    return c ? c->get_transform().As<OrvanEngine::RectTransform>() : nullptr;
}

// A rectangle scaled and moved (anchored) from where it stands to the targets over real
// seconds on the easings; a target of none leaves that channel alone.
OrvanEngine::Enumerator Move(OrvanEngine::Ref<OrvanEngine::RectTransform> rect, const Vector3* scale, int32_t scaleEase, const Vector2* to, int32_t moveEase,
                             float duration)
{
    // Start and end values are copied before the first yield. After that the two pointers are only
    // tested for null, never read through, so a caller may pass the address of a local that is
    // gone while the movement still runs, provided the routine reaches its first yield while that
    // local exists. A duration of zero or less moves nothing.
    if (!rect)
        co_return;
    const Vector3 s0 = rect->get_localScale();
    const Vector2 p0 = rect->get_anchoredPosition();
    const Vector3 s1 = scale ? *scale : s0;
    const Vector2 p1 = to ? *to : p0;
    for (float elapsed = 0; elapsed < duration;)
    {
        co_yield nullptr;
        // The rectangle can go away during the yield, so it is tested again before being touched.
        if (!rect)
            co_return;
        elapsed += ScreenFrameTime();
        // The clamp makes the last step land at exactly 1 however long the frame was: at duration
        // 0.2, an elapsed 0.19 plus a frame of 0.03 gives 1.1, taken as 1.
        const float t = std::min(elapsed / duration, 1.0f);
        if (scale)
            rect->set_localScale(s0 + (s1 - s0) * Easing::Evaluate(scaleEase, t));
        if (to)
            rect->set_anchoredPosition(p0 + (p1 - p0) * Easing::Evaluate(moveEase, t));
    }
}

// A missing list, a short list or an empty slot gives an empty name, which PresenterAnimator::Fire
// records but does not send to the animator. The stage then runs without its gesture.
std::string TriggerAt(const OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<OrvanEngine::String>>>& triggers, size_t i)
{
    if (!triggers || i >= static_cast<size_t>(triggers->Count()))
        return std::string();
    const OrvanEngine::Ref<OrvanEngine::String> name = (*triggers)[static_cast<int32_t>(i)];
    return name ? name->ToUTF8() : std::string();
}

// The result can be null, and the callers here test it before use.
MenuManager* Manager() { return Ui::ServiceRegistry::get_MenuManager().Get(); }
} // namespace player_info_detail

// Saves after each single grant, so rewards already granted are on record before the next one is
// begun.
void DefaultRewardReceiver::Receive(Player& player, const RewardRef& reward)
{
    if (!reward)
        return;
    RewardOps::Grant(&player, reward.get(), true, std::string(), nullptr);
    SaveOps::Save(&player);
}

// The trigger is recorded even when there is no animator or the name is empty; only the call to
// the animator depends on both.
void PresenterAnimator::Fire(const std::string& trigger)
{
    m_Fired.push_back(trigger);
    if (m_Animator && !trigger.empty())
        m_Animator->SetTrigger(OrvanEngine::String::New(trigger));
}

// Polls the current state of the animator's layer 0 until it has played the kHeaderShare part of
// its length. The time limit keeps the screen from hanging if that state never gets so far.
// Without an animator it ends at once, with no yield.
OrvanEngine::Enumerator PresenterAnimator::WaitForHeader()
{
    for (float waited = 0; m_Animator && waited < kHeaderWaitLimit; waited += ScreenFrameTime())
    {
        if (m_Animator->GetCurrentAnimatorStateInfo(0).get_normalizedTime() >= kHeaderShare)
            co_return;
        co_yield nullptr;
    }
}

void PlayerInfoMenu::OnAwake()
{
    using OrvanEngine::Vector3;
    if (TapControl)
        TapControl->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &PlayerInfoMenu::OnTapped));
    // Scaled to nothing here so that these parts stay unseen until their pop-in movements scale
    // them up.
    for (const OrvanEngine::Ref<OrvanEngine::RectTransform>& part : {TitleObject, HeaderA, HeaderB, player_info_detail::RectOf(CaptionLabel)})
        if (part)
            part->set_localScale(Vector3(0, 0, 0));
    // Row j of the templates is the layout for j + 1 cells and gives at most j + 1 places, so the
    // layout for n cells is m_Layouts[n - 1]. For three cells that is row 2 with up to three
    // places. A row with fewer children gives a shorter list, which Run allows for.
    m_Layouts.clear();
    if (LayoutTemplates)
        for (int32_t j = 0; j < LayoutTemplates->get_childCount(); ++j)
        {
            const OrvanEngine::Ref<OrvanEngine::Transform> row = LayoutTemplates->GetChild(j);
            std::vector<OrvanEngine::Ref<OrvanEngine::RectTransform>> places;
            for (int32_t k = 0; k <= j && k < row->get_childCount(); ++k)
                places.push_back(row->GetChild(k).As<OrvanEngine::RectTransform>());
            m_Layouts.push_back(std::move(places));
        }
    // The homes are recorded before any slide can have moved the panels; OnClosed puts the panels
    // back to these positions.
    for (size_t i = 0; i < m_PanelHomes.size(); ++i)
        if (const OrvanEngine::Ref<OrvanEngine::RectTransform> panel = SlidingPanel(i))
            m_PanelHomes[i] = panel->get_anchoredPosition();
}

// Fixes which panel belongs to which index of m_PanelHomes. OnAwake and OnClosed both go through
// it, so a home is restored to the panel it was read from. The caption takes any index above 2,
// and the result is null for a panel that is not assigned.
OrvanEngine::Ref<OrvanEngine::RectTransform> PlayerInfoMenu::SlidingPanel(size_t i) const
{
    switch (i)
    {
    case 0: return HeaderA;
    case 1: return HeaderB;
    case 2: return CellAnchor;
    default: return player_info_detail::RectOf(CaptionLabel);
    }
}

// The factor is looked up by the number of cells, held to the last usable slot: with a list of
// three factors, five cells read index 2 at most. The test for an empty list must come first, as
// Count() - 1 would wrap to a huge unsigned number. A factor that is not finite counts as 0, so it
// cannot reach the panel positions.
float PlayerInfoMenu::SlideFactor(size_t cells) const
{
    if (!SlideFactors || SlideFactors->Count() == 0)
        return 0.0f;
    const size_t i = std::min({cells, kSlideFactorCount - 1, static_cast<size_t>(SlideFactors->Count()) - 1});
    const float k = (*SlideFactors)[static_cast<int32_t>(i)];
    return std::isfinite(k) ? k : 0.0f;
}

// Points the shared preview camera at the active hero and shows its texture in PreviewImage. A
// presenter object is made in every case, with a null animator when there is no model, so Run can
// use m_Presenter without testing it.
void PlayerInfoMenu::ShowPresenter()
{
    MenuManager* manager = player_info_detail::Manager();
    Character* hero = m_Parameters && m_Parameters->Target ? EndOfFloorFlow::ActiveHero(m_Parameters->Target.get()) : nullptr;
    OrvanEngine::Ref<OrvanEngine::Animator> animator;
    // A hero without a model (no prototype) shows no presenter; the view runs all the same.
    if (manager && hero && hero->Prototype && manager->get_CharacterPreview() && manager->get_CharacterPreview()->get_Camera())
    {
        const OrvanEngine::Ref<CharacterPreviewCamera>& camera = manager->get_CharacterPreview();
        // Must come before the subject is read, since this call is what asks the manager to show
        // this hero.
        manager->ShowCharacterPreview(hero);
        const OrvanEngine::Ref<PreviewSubject>& subject = manager->get_CharacterPreviewSubject();
        if (subject && subject->get_CharacterView())
        {
            CharacterView& view = *subject->get_CharacterView();
            m_PresenterView = view.get_gameObject();
            // Read before the camera is switched on below; OnClosed leaves the camera on if it was
            // already on at this point.
            m_CameraWasOn = camera->get_Camera()->get_enabled();
            camera->set_Subject(subject);
            m_PresenterView->SetActive(true);
            view.SetVisible(true);
            camera->get_Camera()->set_enabled(true);
            animator = m_PresenterView->GetComponentInChildren<OrvanEngine::Animator>();
            if (PreviewImage)
            {
                PreviewImage->set_texture(camera->get_Texture());
                PreviewImage->set_enabled(true);
            }
        }
    }
    // Without a model the image is hidden, so it does not show a texture that belongs to no
    // current hero.
    if (!m_PresenterView && PreviewImage)
        PreviewImage->set_enabled(false);
    m_Presenter = std::make_unique<PresenterAnimator>(animator);
}

// Resets what an earlier showing left behind before building the new one. Parameters of another
// type raise the invalid-cast error, with m_Parameters already null. With no parameters the screen
// opens empty: OnOpenRoutine does not start Run and HandOver has nothing to give.
void PlayerInfoMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Raised before anything else, so a routine left from an earlier showing no longer counts as
    // alive when the cells are replaced.
    ++m_Session;
    ReleaseCells();
    m_Parameters = nullptr;
    if (parameters)
    {
        auto* given = dynamic_cast<InputParameters*>(parameters.Get());
        if (!given)
            ThrowInvalidCast("Specified cast is not valid.");
        m_Parameters = OrvanEngine::RefTo(given);
    }
    m_Handed = false;
    m_Finishing = false;
    m_Tapped = false;
    m_Waiting = false;
    m_RevealedCount = 0;
    m_SlideApplied = 0.0f;
    ShowPresenter();
    for (const OrvanEngine::Ref<OrvanEngine::RectTransform>& header : {HeaderA, HeaderB})
        if (header)
            header->get_gameObject()->SetActive(true);
    player_info_detail::SetLabel(CaptionLabel, std::string());
    player_info_detail::SetLabel(PromptLabel, std::string());
    player_info_detail::SetLabel(CounterLabel, std::string());
    if (CounterFader)
        CounterFader->SetHidden(true);
    if (ContentFader)
        ContentFader->SetHidden(false);
    if (!m_Parameters)
        return;
    const OrvanEngine::Ref<PlayerInfoMenu> self = OrvanEngine::RefTo(this);
    for (const RewardRef& reward : m_Parameters->Rewards)
    {
        if (!reward)
            continue;
        // A reward without a cell is still handed over, because HandOver walks the parameters'
        // reward list and not m_Cells.
        const OrvanEngine::Ref<RewardCell> cell = RewardCells::Take(0);
        if (!cell)
        {
            LogError(std::string(kLogPrefix) + "no reward cell for a reward of type " + std::to_string(reward->type) + "; it is handed over unshown");
            continue;
        }
        const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = player_info_detail::RectOf(cell);
        if (rect && CellAnchor)
        {
            // The cell keeps its local placement under the new parent (false) and is then centred
            // on the anchor. That position is the resting place RevealCell brings it back to.
            rect->SetParent(OrvanEngine::Ref<OrvanEngine::Transform>(CellAnchor.Get()), false);
            rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
        }
        // A tap that lands on a cell counts as a tap on the screen, so the cells do not block the
        // player from going on.
        cell->SetData(RewardCell::BuildData(*reward, false, nullptr), [self](RewardCell&) {
            if (self)
                self->OnTapped();
        });
        // Cells wait inactive until RevealCell brings them out one at a time.
        cell->get_gameObject()->SetActive(false);
        m_Cells.push_back(cell);
    }
    Log(std::string(kLogPrefix) + "\"" + m_Parameters->Title + "\" with " + std::to_string(m_Cells.size()) + " cells for " +
        std::to_string(m_Parameters->Rewards.size()) + " rewards");
}

OrvanEngine::Enumerator PlayerInfoMenu::OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    using namespace player_info_detail;
    // Taken at the start, so that a close or a new opening during the waits below is noticed
    // before Run starts.
    const int32_t session = m_Session;
    SetLabel(TitleLabel, m_Parameters ? m_Parameters->Title : std::string());
    if (Backdrop)
        Backdrop->FadeTo(0, 0.25f, kBackdropAlpha);
    ScreenSounds::PlayById(kOpenSound);
    // The title opens from zero width and half height; Move takes this scale as its starting
    // point.
    if (TitleObject)
        TitleObject->set_localScale(Vector3(0, 0.5f, 1));
    co_yield nullptr;
    const Vector3 one(1, 1, 1);
    StartCoroutine(Move(TitleObject, &one, kEaseTitle, nullptr, 0, 0.345f));
    co_yield nullptr;
    StartCoroutine(Move(RectOf(CaptionLabel), &one, kEasePop, nullptr, 0, 0.24f));
    // Outlasts both pops, the longer of which takes 0.345 seconds, so the intro starts with the
    // title and caption at rest.
    GAME_RUN_TO_END(WaitSeconds::Create(0.45f));
    if (Alive(session) && m_Parameters)
        StartCoroutine(Run(session));
}

// Ends on a tap or when the session is over, so callers must check Alive afterwards to tell the
// two apart. The tap is cleared on the way out, so one tap cannot end two waits.
OrvanEngine::Enumerator PlayerInfoMenu::WaitForTap(int32_t session)
{
    m_Waiting = true;
    while (Alive(session) && !m_Tapped)
        co_yield nullptr;
    m_Waiting = false;
    m_Tapped = false;
}

// Moves the cell from the spawn point to the staging point while it grows, then back to the place
// it had under the anchor. Without a spawn or staging object that same place stands in, and the
// cell simply grows there. A cell without a rectangle is neither shown nor counted.
OrvanEngine::Enumerator PlayerInfoMenu::RevealCell(size_t index, int32_t session)
{
    using namespace player_info_detail;
    const OrvanEngine::Ref<RewardCell> cell = m_Cells[index];
    const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = RectOf(cell);
    if (!rect)
        co_return;
    cell->get_gameObject()->SetActive(true);
    // Must be read before the cell is put at the spawn point, or the place to return to would be
    // lost.
    const Vector2 place = rect->get_anchoredPosition();
    const Vector2 staging = CellStaging ? CellStaging->get_anchoredPosition() : place;
    rect->set_anchoredPosition(CellSpawn ? CellSpawn->get_anchoredPosition() : place);
    rect->set_localScale(Vector3(0, 0, 0));
    const Vector3 one(1, 1, 1);
    GAME_RUN_TO_END(Move(rect, &one, kEaseReveal, &staging, kEaseReveal, 0.2f));
    if (!Alive(session))
        co_return;
    GAME_RUN_TO_END(Move(rect, nullptr, 0, &place, kEaseSettle, 0.2f));
    ++m_RevealedCount;
    Log(std::string(kLogPrefix) + "cell " + std::to_string(index + 1) + " of " + std::to_string(m_Cells.size()) + " revealed: \"" +
        cell->get_Data().AmountText + "\"");
}

// Lowers the headers and the cell anchor by the factor times kSlideUnit, and the caption by twice
// that: a factor of 0.5 moves the headers half a unit and the caption a whole one. A negative
// factor raises them. The cells go along with the anchor, being its children.
OrvanEngine::Enumerator PlayerInfoMenu::SlidePanels(float factor, int32_t session)
{
    using namespace player_info_detail;
    const float d = factor * kSlideUnit;
    auto down = [](const OrvanEngine::Ref<OrvanEngine::RectTransform>& r, float by) {
        return r ? r->get_anchoredPosition() - Vector2(0, by) : Vector2(0, 0);
    };
    const Vector2 a = down(HeaderA, d), b = down(HeaderB, d), c = down(CellAnchor, d), caption = down(RectOf(CaptionLabel), 2 * d);
    StartCoroutine(Move(HeaderB, nullptr, 0, &b, kEaseArrange, 0.5f));
    StartCoroutine(Move(CellAnchor, nullptr, 0, &c, kEaseArrange, 0.5f));
    StartCoroutine(Move(RectOf(CaptionLabel), nullptr, 0, &caption, kEaseArrange, 0.5f));
    m_SlideApplied = factor;
    // The four movements share one duration, so waiting for this one covers the others as well.
    // They run together because the other three were started first.
    GAME_RUN_TO_END(Move(HeaderA, nullptr, 0, &a, kEaseArrange, 0.5f));
    (void)session;
}

// Sends the cell's gain flying to the HUD from where the cell stands on the screen, then hides the
// cell. The rewards reach the receiver later, in HandOver, so without a HUD only the flight is
// missing.
void PlayerInfoMenu::CollectCell(RewardCell& cell)
{
    const OrvanEngine::Ref<Hud::HudController> hud = Hud::HudController::Current();
    MenuManager* manager = player_info_detail::Manager();
    const Reward* reward = nullptr;
    for (size_t i = 0; i < m_Cells.size() && m_Parameters; ++i)
        if (m_Cells[i].Get() == &cell && i < m_Parameters->Rewards.size())
            reward = m_Parameters->Rewards[i].get();
    if (hud && reward)
    {
        // Stays at the screen's origin when there is no UI camera to project with.
        OrvanEngine::Vector2 point(0, 0);
        if (manager && manager->get_UiCamera())
            point = OrvanEngine::RectTransformUtility::WorldToScreenPoint(manager->get_UiCamera(), cell.get_transform()->get_position());
        // A cell flies its first kind-4 amount, else its first kind-2 amount; items fly nothing here.
        if (!reward->kind4Shares.empty())
            hud->FlyGain(4, reward->kind4Shares.front(), point);
        else if (!reward->kind2Shares.empty())
            hud->FlyGain(2, reward->kind2Shares.front(), point);
    }
    cell.get_gameObject()->SetActive(false);
}

// The whole sequence after the title, one stage after another. Other code can close the screen
// during a wait, so Alive is checked after the waits and the routine leaves without calling
// Finish; the closing methods then do the hand-over.
OrvanEngine::Enumerator PlayerInfoMenu::Run(int32_t session)
{
    using namespace player_info_detail;
    PresenterAnimator& presenter = *m_Presenter;
    // Intro: the hero greets, the player taps.
    SetLabel(CaptionLabel, std::string());
    SetLabel(PromptLabel, LocalizedText::Get(kIntroPromptKey));
    presenter.Fire(TriggerAt(Triggers, kIntroTrigger));
    GAME_RUN_TO_END(WaitForTap(session));
    if (!Alive(session))
        co_return;

    // Header: both headers pop in, the counter shows how many are to come.
    presenter.Fire(TriggerAt(Triggers, kHeaderTrigger));
    GAME_RUN_TO_END(presenter.WaitForHeader());
    const Vector3 one(1, 1, 1);
    for (const OrvanEngine::Ref<OrvanEngine::RectTransform>& header : {HeaderA, HeaderB})
    {
        co_yield nullptr;
        if (!Alive(session))
            co_return;
        // Set to zero a frame before the pop starts, because Move grows from whatever scale it
        // finds.
        if (header)
            header->set_localScale(Vector3(0, 0, 0));
        co_yield nullptr;
        StartCoroutine(Move(header, &one, kEasePop, nullptr, 0, 0.45f));
    }
    SetLabel(CounterLabel, std::to_string(m_Cells.size()));
    if (CounterFader)
    {
        CounterFader->FadeTo(1.0f, 0.2f, 0.0f);
        while (Alive(session) && CounterFader->get_IsFading())
            co_yield nullptr;
    }

    // Count: a cell each tap.
    for (size_t n = 0; n < m_Cells.size(); ++n)
    {
        presenter.Fire(TriggerAt(Triggers, kCountTrigger));
        GAME_RUN_TO_END(RevealCell(n, session));
        if (!Alive(session))
            co_return;
        // Shows how many are still to come: with three cells the counter goes 3, 2, 1, 0.
        SetLabel(CounterLabel, std::to_string(m_Cells.size() - n - 1));
        if (n + 1 == m_Cells.size())
        {
            if (CounterFader)
                CounterFader->FadeTo(0.0f, 0.2f, 0.0f);
            SetLabel(PromptLabel, LocalizedText::Get(kRevealedPromptKey));
        }
        // The last cell gets a wait too, so the player sees it before the cells are arranged. With
        // no cells the loop is skipped and the sequence goes straight on to arranging.
        GAME_RUN_TO_END(WaitForTap(session));
        if (!Alive(session))
            co_return;
    }

    // Arrange: the cells take their places in the layout for their number.
    presenter.Fire(TriggerAt(Triggers, kArrangeTrigger));
    SetLabel(CounterLabel, std::string());
    if (CounterFader)
        CounterFader->FadeOut(0.2f, 0.0f);
    SetLabel(CaptionLabel, LocalizedText::Get(kArrangeCaptionKey));
    // One or two cells leave the panels where they are; from three on the panels slide first, and
    // the cells spread out only after that.
    if (m_Cells.size() > 2)
        GAME_RUN_TO_END(SlidePanels(SlideFactor(m_Cells.size()), session));
    // The layout index is one less than the number of cells. The empty case is kept apart because
    // 0 - 1 would wrap.
    const size_t last = m_Cells.empty() ? 0 : m_Cells.size() - 1;
    const bool laidOut = last < m_Layouts.size();
    if (!laidOut && !m_Cells.empty())
        LogWarning(std::string(kLogPrefix) + "no layout for " + std::to_string(m_Cells.size()) + " cells; they stay where they were revealed");
    for (size_t k = 0; k < m_Cells.size(); ++k)
    {
        if (!Alive(session))
            co_return;
        // A cell beyond the places its layout offers has no target and stays where it was
        // revealed.
        const OrvanEngine::Ref<OrvanEngine::RectTransform> place = laidOut && k < m_Layouts[last].size() ? m_Layouts[last][k] : nullptr;
        if (place)
        {
            const Vector2 to = place->get_anchoredPosition();
            StartCoroutine(Move(RectOf(m_Cells[k]), nullptr, 0, &to, kEaseArrange, 0.2f));
        }
        // Short against the 0.2 seconds of a movement, so the cells set off one after another with
        // their movements overlapping.
        GAME_RUN_TO_END(WaitSeconds::Create(0.05f));
    }
    Log(std::string(kLogPrefix) + std::to_string(m_Cells.size()) + " cells arranged, the panels slid by " + std::to_string(static_cast<int>(m_SlideApplied * kSlideUnit)));
    SetLabel(PromptLabel, LocalizedText::Get(kCollectPromptKey));
    GAME_RUN_TO_END(WaitForTap(session));
    if (!Alive(session))
        co_return;

    // Collect: each cell flies to the HUD and goes.
    for (const OrvanEngine::Ref<RewardCell>& cell : m_Cells)
    {
        if (!Alive(session))
            co_return;
        if (cell)
            CollectCell(*cell);
        GAME_RUN_TO_END(WaitSeconds::Create(0.05f));
    }
    if (ContentFader)
    {
        ContentFader->FadeOut(0.25f, 0.0f);
        // Waits out the fade, but gives up when the session ends, so a close from outside does not
        // leave it waiting here.
        while (Alive(session) && ContentFader->get_IsFading())
            co_yield nullptr;
    }
    GAME_RUN_TO_END(WaitSeconds::Create(0.2f));
    if (Alive(session))
        Finish();
}

// Gives the non-null rewards to the receiver, or to the default one that grants and saves. Finish,
// OnCloseRoutine and OnClosed all call it and m_Handed lets only the first through, so nothing is
// given twice. Without a player it logs an error and still counts as done.
void PlayerInfoMenu::HandOver(const char* why)
{
    if (m_Handed || !m_Parameters)
        return;
    // Set before the receivers run, so a call that comes back in during the hand-over returns at
    // once.
    m_Handed = true;
    if (!m_Parameters->Target)
    {
        LogError(std::string(kLogPrefix) + "no player to hand " + std::to_string(m_Parameters->Rewards.size()) + " rewards to");
        return;
    }
    std::shared_ptr<IRewardReceiver> receiver = m_Parameters->Receiver ? m_Parameters->Receiver : std::make_shared<DefaultRewardReceiver>();
    size_t handed = 0;
    for (const RewardRef& reward : m_Parameters->Rewards)
        if (reward)
        {
            receiver->Receive(*m_Parameters->Target, reward);
            ++handed;
        }
    Log(std::string(kLogPrefix) + std::to_string(handed) + " rewards handed over " + why);
}

// The order matters: the rewards are handed over before the menu is closed, so the closing methods
// find nothing left to give, and the badge board is refreshed last so that it counts from the
// player's updated record.
void PlayerInfoMenu::Finish()
{
    if (m_Finishing)
        return;
    m_Finishing = true;
    HandOver("at the end");
    if (MenuManager* manager = player_info_detail::Manager())
        manager->CloseMenu(true);
    if (PendingRewardPresenter* board = PendingRewardPresenter::Current())
        board->RefreshAll();
}

OrvanEngine::Enumerator PlayerInfoMenu::OnCloseRoutine()
{
    // Closed from outside before the end: the rewards are not lost with the screen.
    HandOver("as the screen closed early");
    // A fade already under way is left to run and is waited for below; a second one is not started
    // over it.
    if (Backdrop && !Backdrop->get_IsFading())
        Backdrop->FadeOut(0, 0.2f);
    while (Backdrop && Backdrop->get_IsFading())
        co_yield nullptr;
}

// Undoes the position and scale that the reveal and the layout gave the cells, since the pool can
// lend them out again and a cell closed in mid-reveal may be scaled to nothing. Called at closing
// and again at opening; with no cells it does nothing.
void PlayerInfoMenu::ReleaseCells()
{
    for (const OrvanEngine::Ref<RewardCell>& cell : m_Cells)
    {
        if (const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = player_info_detail::RectOf(cell))
        {
            rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
            rect->set_localScale(OrvanEngine::Vector3(1, 1, 1));
        }
        RewardCells::Give(cell);
    }
    m_Cells.clear();
}

void PlayerInfoMenu::OnClosed()
{
    HandOver("as the screen closed early");
    // Raised before the cells are released, because Run and RevealCell reach into m_Cells by index
    // and must see that their session is over.
    ++m_Session;
    // Run faded the content out at the end, so it is made visible again for the next opening.
    if (ContentFader)
        ContentFader->SetHidden(false);
    // The panels go back to where they were authored, whether or not (or how far) a slide ran.
    for (size_t i = 0; i < m_PanelHomes.size(); ++i)
        if (const OrvanEngine::Ref<OrvanEngine::RectTransform> panel = SlidingPanel(i))
            panel->set_anchoredPosition(m_PanelHomes[i]);
    m_SlideApplied = 0.0f;
    ReleaseCells();
    MenuManager* manager = player_info_detail::Manager();
    if (manager && manager->get_CharacterPreview() && manager->get_CharacterPreview()->get_Camera() && !m_CameraWasOn)
        manager->get_CharacterPreview()->get_Camera()->set_enabled(false);
    if (m_PresenterView)
        m_PresenterView->SetActive(false);
    m_PresenterView = nullptr;
    m_Presenter.reset();
}
} // namespace Game
