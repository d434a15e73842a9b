/*
 * Runs the window in which a reel of reward cells spins, slows to a stop and pays the offered
 * reward. OpenRoutine resets the state and starts ShowRoutine, which pops the parts in and then
 * starts the delayed hint. The spin control starts ReelRoutine, the stop control only raises a
 * flag that the reel reads each frame, and the reel's end or a tap on a revealed presenter leads
 * to StartClaim. ClaimRoutine grants, saves, shrinks the parts and closes the window. A preview
 * takes the same path but grants nothing and destroys its own object at the end.
 */
#include "Game/Rewards/RewardOpeningMenu.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Heroes/ItemRevealMenu.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Screens/SpriteCache.h"
#include "Game/Utilities/CoroutineHelper.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace reward_opening_detail
{
// The first number is passed to the Tween's constructor and the other three to ScaleTo as its
// ease. They are plain integers, so a mix-up between them would still compile.
constexpr int32_t kUnscaled = 2;
constexpr int32_t kBackOut = 14;
constexpr int32_t kBounceOut = 15;
constexpr int32_t kBackIn = 16;

// A missing part gives a null transform, which SetScale and PopTo skip, so the routines can name
// parts that a prefab leaves unset.
OrvanEngine::Ref<OrvanEngine::Transform> TransformOf(const OrvanEngine::Ref<OrvanEngine::GameObject>& go) { return go ? go->get_transform() : nullptr; }
template <class T>
OrvanEngine::Ref<OrvanEngine::Transform> TransformOf(const OrvanEngine::Ref<T>& c)
{
    return c ? c->get_transform() : nullptr;
}

void SetScale(const OrvanEngine::Ref<OrvanEngine::Transform>& t, float s)
{
    if (t)
        t->set_localScale(OrvanEngine::Vector3(s, s, 1.0f));
}

// World corners 0 (bottom left) and 2 (top right) of a rectangle: its left and right world x.
std::pair<float, float> WorldEdges(const OrvanEngine::Ref<OrvanEngine::RectTransform>& rect)
{
    const OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Vector3>> corners = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Vector3>>(4);
    rect->GetWorldCorners(corners);
    return {(*corners)[0].x, (*corners)[2].x};
}

OrvanEngine::Ref<OrvanEngine::RectTransform> RectOf(const OrvanEngine::Ref<RewardCell>& cell)
{
    return cell ? cell->get_transform().As<OrvanEngine::RectTransform>() : nullptr;
}
} // namespace reward_opening_detail

// Gives each transform one sequencer and remembers it, so the tweens of one part share a queue.
// The map is also the list of parts that ScaleAll and CloseRoutine go through.
OrvanEngine::Ref<TweenSequencer> RewardOpeningMenu::SequencerOf(const OrvanEngine::Ref<OrvanEngine::Transform>& target)
{
    if (!target)
        return nullptr;
    auto found = m_Sequencers.find(target.Get());
    if (found != m_Sequencers.end())
        return found->second;
    OrvanEngine::Ref<TweenSequencer> sequencer = GameObjectUtil::GetOrAddComponent<TweenSequencer>(target->get_gameObject());
    m_Sequencers.emplace(target.Get(), sequencer);
    return sequencer;
}

void RewardOpeningMenu::OnAwake()
{
    using namespace reward_opening_detail;
    // Asking for the sequencers here enters the parts in the map. Without this, the ScaleAll below
    // would find nothing to hide and the parts would stand at full size before the window opens.
    for (const OrvanEngine::Ref<OrvanEngine::Transform>& t : {TitlePart, TransformOf(SecondPart), TransformOf(Hint), ThirdPart, FourthPart,
                                                             TransformOf(ReelViewport), TransformOf(StopControl), TransformOf(Stinger)})
        SequencerOf(t);
    ScaleAll(0.0f);
    MakeCells();
    // A second awake must not add the listeners again, or one click would run its handler twice.
    if (!m_Bound)
    {
        m_Bound = true;
        if (SpinControl)
            SpinControl->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &RewardOpeningMenu::OnSpinClicked));
        if (StopControl)
            StopControl->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &RewardOpeningMenu::OnStopClicked));
        if (PresenterControl)
            PresenterControl->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &RewardOpeningMenu::OnPresenterPressed));
    }
}

// The eight cells are made once and moved, never made while the reel turns.
void RewardOpeningMenu::MakeCells()
{
    // Cells that exist are kept, and without a parent none are made; ReelRoutine then ends at once
    // because m_Cells is empty.
    if (!m_Cells.empty() || !ReelParent)
        return;
    const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(kCellPrefab);
    for (int32_t i = 0; i < kCellCount; ++i)
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go;
        if (prefab)
            go = OrvanEngine::Object::Instantiate(prefab).As<OrvanEngine::GameObject>();
        else
        {
            // A bundle without the prefab (the tests' world): a bare cell of the same kind.
            go = OrvanEngine::New<OrvanEngine::GameObject>("Cell");
            go->AddComponent<OrvanEngine::RectTransform>()->set_sizeDelta(OrvanEngine::Vector2(280, 280));
            go->AddComponent<RewardCell>();
        }
        const OrvanEngine::Ref<RewardCell> cell = go ? go->GetComponent<RewardCell>() : nullptr;
        // A prefab without a RewardCell fails here, at creation, so the other methods can use each
        // entry of m_Cells without testing it.
        if (!cell)
            ThrowNullReference(std::string("The reel cell prefab ") + kCellPrefab + " has no RewardCell.");
        go->set_name("ReelCell" + std::to_string(i));
        go->get_transform()->SetParent(ReelParent, false);
        go->get_transform()->set_localScale(OrvanEngine::Vector3(1, 1, 1));
        m_Cells.push_back(cell);
    }
}

void RewardOpeningMenu::ScaleAll(float scale)
{
    for (const auto& entry : m_Sequencers)
        if (entry.second)
        {
            // Queued tweens are dropped before the scale is set; one left running would overwrite
            // it on its next step.
            entry.second->Clear();
            reward_opening_detail::SetScale(entry.second->get_Transform(), scale);
        }
}

// Queues a scale tween that starts from whatever scale the part has now, so callers set the
// starting size first when it matters, as the hint does with 0 and the stinger with 5.
void RewardOpeningMenu::PopTo(const OrvanEngine::Ref<OrvanEngine::Transform>& target, float scale, float duration, int32_t ease)
{
    const OrvanEngine::Ref<TweenSequencer> sequencer = SequencerOf(target);
    if (!sequencer)
        return;
    // Something may have switched the part off before, as a claim does with the hint, and a tween
    // on an inactive object would not be seen.
    target->get_gameObject()->SetActive(true);
    auto tween = std::make_shared<Tween>(target, reward_opening_detail::kUnscaled, duration, 0.0f);
    tween->ScaleTo(true, ease, scale, scale, 1.0f);
    sequencer->Enqueue(tween);
}

// Takes the handle by reference and clears it, so stopping the same routine twice does nothing the
// second time.
void RewardOpeningMenu::StopRoutine(OrvanEngine::Ref<OrvanEngine::Coroutine>& routine)
{
    if (routine)
        StopCoroutine(routine);
    routine = nullptr;
}

// The parameters may be null, which opens the window without a reward, but an object of another
// type throws. The routine ends without waiting for the show, which runs on under its own handle.
OrvanEngine::Enumerator RewardOpeningMenu::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    m_Reward = nullptr;
    if (parameters)
    {
        auto* box = dynamic_cast<Input*>(parameters.Get());
        if (!box)
            ThrowInvalidCast("Specified cast is not valid.");
        m_Reward = box->OfferedReward;
    }
    m_StopRequested = m_Claiming = m_Claimed = false;
    m_Target = nullptr;
    ScaleAll(0.0f);
    // The cells and the presenter show the reward the reel's stop claims.
    if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache(); cache && !cache->IsSheetLoaded(RewardIcons::kSheet))
        cache->LoadSheet(RewardIcons::kSheet);
    const ItemCellData data = m_Reward ? RewardCell::BuildData(*m_Reward, false, nullptr) : ItemCellData();
    // All the cells get the same data, so whichever one comes to rest in the middle shows the
    // reward that is paid. The choice of cell in ReelRoutine decides nothing about the prize.
    for (const OrvanEngine::Ref<RewardCell>& cell : m_Cells)
        cell->SetData(data, nullptr);
    if (Presenter)
        Presenter->Setup(nullptr, m_Reward, false, false);
    if (StopControl)
        StopControl->get_gameObject()->SetActive(true);
    if (Backdrop)
        Backdrop->FadeTo(0, 0.0f, 0.0f);
    // The handle is kept so that closing or restarting can stop the show halfway.
    m_ShowRoutine = StartCoroutine(ShowRoutine());
    Log(std::string(kLogPrefix) + (m_Reward ? "a reward of type " + std::to_string(m_Reward->type) + " (" + data.AmountText + ") on the reel"
                                            : std::string("opened without a reward; nothing is at stake")));
    co_return;
}

// Brings the parts in one after another, a frame apart, by queueing tweens that overlap: the
// title, the second part, the third with the reel, then the fourth with the stop control. The
// stinger follows after 0.45 seconds.
OrvanEngine::Enumerator RewardOpeningMenu::ShowRoutine()
{
    using namespace reward_opening_detail;
    if (Backdrop)
        Backdrop->FadeTo(0, 0.25f, kBackdropAlpha);
    // The title starts with no width and half its height, so it unfolds sideways while it grows.
    if (TitlePart)
        TitlePart->set_localScale(OrvanEngine::Vector3(0.0f, 0.5f, 1.0f));
    co_yield nullptr;
    PopTo(TitlePart, 1.0f, 0.345f, kBounceOut);
    co_yield nullptr;
    PopTo(TransformOf(SecondPart), 1.0f, 0.24f, kBackOut);
    co_yield nullptr;
    PopTo(ThirdPart, 1.0f, 0.525f, kBackOut);
    PopTo(TransformOf(ReelViewport), 1.0f, 0.525f, kBackOut);
    co_yield nullptr;
    PopTo(FourthPart, 1.0f, 0.525f, kBackOut);
    PopTo(TransformOf(StopControl), 1.0f, 0.525f, kBackOut);
    GAME_RUN_TO_END(WaitSeconds::Create(0.45f));
    // The stinger starts at five times its size and shrinks to 1, as if it landed on the window.
    // The yield lets a frame pass at the large size before the tween begins.
    SetScale(TransformOf(Stinger), 5.0f);
    co_yield nullptr;
    PopTo(TransformOf(Stinger), 1.0f, 0.3f, kBounceOut);
    // The handle is cleared before the routine ends, so a later close or restart does not try to
    // stop a finished one.
    m_ShowRoutine = nullptr;
    m_HintRoutine = StartCoroutine(HintRoutine());
    Log(std::string(kLogPrefix) + "shown");
}

OrvanEngine::Enumerator RewardOpeningMenu::HintRoutine()
{
    GAME_RUN_TO_END(WaitSeconds::Create(kHintDelay));
    // By the time the delay is over the player may have revealed the presenter or a claim may be
    // running, and then the hint has nothing left to tell.
    if (Hint && !(Presenter && Presenter->get_IsRevealed()) && !m_Claiming)
    {
        reward_opening_detail::SetScale(Hint->get_transform(), 0.0f);
        PopTo(Hint->get_transform(), 1.0f, 0.3f, reward_opening_detail::kBackOut);
    }
    m_HintRoutine = nullptr;
}

// Ignored during a claim and after a paid one. Otherwise a reel that is still turning is stopped
// first, so two routines never move the same cells, and the new run chooses its own target.
void RewardOpeningMenu::OnSpinClicked()
{
    if (m_Claiming || m_Claimed)
        return;
    m_StopRequested = false;
    m_Target = nullptr;
    StopRoutine(m_ReelRoutine);
    m_ReelRoutine = StartCoroutine(ReelRoutine());
    Log(std::string(kLogPrefix) + "the reel turns");
}

// Only hides the control and sets the flag. The reel keeps its speed until ReelRoutine finds a
// cell to stop on, which may take some frames.
void RewardOpeningMenu::OnStopClicked()
{
    if (StopControl)
        StopControl->get_gameObject()->SetActive(false);
    if (!m_StopRequested)
        Log(std::string(kLogPrefix) + "stop asked for");
    m_StopRequested = true;
}

// Compares anchored positions, not the order in m_Cells, because cells change places as they wrap.
// Null comes back only when no cell has a rectangle.
OrvanEngine::Ref<RewardCell> RewardOpeningMenu::GetRightmostCell() const
{
    OrvanEngine::Ref<RewardCell> best;
    float bestX = std::numeric_limits<float>::lowest();
    for (const OrvanEngine::Ref<RewardCell>& cell : m_Cells)
    {
        const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = reward_opening_detail::RectOf(cell);
        if (rect && rect->get_anchoredPosition().x > bestX)
        {
            bestX = rect->get_anchoredPosition().x;
            best = cell;
        }
    }
    return best;
}

// Moves the cells left each frame, puts those that leave the view back on the right, and brakes
// once a stop is asked for and a target is chosen. It then centres the target and starts the
// claim.
OrvanEngine::Enumerator RewardOpeningMenu::ReelRoutine()
{
    using namespace reward_opening_detail;
    if (m_Cells.empty() || !ReelViewport)
    {
        m_ReelRoutine = nullptr;
        co_return;
    }
    const float width = RectOf(m_Cells[0])->get_sizeDelta().x;
    // The slots cover -3 to 4 without a gap. With cells 280 wide the first stands at 0, the
    // leftmost at -840 and the rightmost at 1120.
    static constexpr float kSlots[kCellCount] = {0, 1, -1, 2, -2, 3, -3, 4};
    for (int32_t i = 0; i < kCellCount; ++i)
    {
        m_Cells[i]->get_gameObject()->SetActive(true);
        RectOf(m_Cells[i])->set_anchoredPosition(OrvanEngine::Vector2(kSlots[i] * width, 0.0f));
    }
    co_yield nullptr;
    float velocity = kReelSpeed;
    float deceleration = 0.0f;
    m_Target = nullptr;
    // The deceleration stays 0 until a target is chosen, so the reel turns at an even speed for as
    // long as nobody asks it to stop.
    while (velocity > 0.0f)
    {
        const auto [viewLeft, viewRight] = WorldEdges(ReelViewport);
        // The target is chosen once and then kept, because the deceleration is worked out from its
        // distance at that moment. The search takes a cell wholly beyond the right edge, so the
        // player does not see which one was picked.
        if (m_StopRequested && !m_Target)
        {
            OrvanEngine::Ref<RewardCell> chosen;
            for (const OrvanEngine::Ref<RewardCell>& cell : m_Cells)
                if (WorldEdges(RectOf(cell)).first >= viewRight)
                {
                    chosen = cell;
                    break;
                }
            // A viewport wider than the eight cells never sees one come in from beyond its
            // right edge: the rightmost cell right of the middle is taken, so a stop always stops.
            if (!chosen && (viewRight - viewLeft) >= kCellCount * (WorldEdges(RectOf(m_Cells[0])).second - WorldEdges(RectOf(m_Cells[0])).first))
                if (const OrvanEngine::Ref<RewardCell> rightmost = GetRightmostCell(); rightmost && RectOf(rightmost)->get_anchoredPosition().x > width / 2)
                    chosen = rightmost;
            if (chosen)
            {
                // Braking evenly from speed v at rate a covers v * v / (2 * a). With the rate
                // below, that equals the target's x only if kDeceleration is the square of
                // kReelSpeed, so the two constants must change together. The x must also be above
                // 0, or the reel would not slow down.
                m_Target = chosen;
                // Comes to rest where it travelled exactly its distance from the middle.
                deceleration = -kDeceleration / (2.0f * RectOf(chosen)->get_anchoredPosition().x);
                Log(std::string(kLogPrefix) + "the reel slows for " + OrvanEngine::ToUTF8(chosen->get_gameObject()->get_name()));
            }
        }
        // Unscaled time keeps the reel turning when the game's time scale is 0.
        const float dt = OrvanEngine::Time::get_unscaledDeltaTime();
        // The lower limit of 0 ends the loop and keeps the last step from turning the reel
        // backwards.
        velocity = std::clamp(velocity + deceleration * dt, 0.0f, std::numeric_limits<float>::max());
        // A cell whose right edge has passed the view's left edge goes one width beyond the
        // rightmost cell: with that one at 1120 and a width of 280 it lands at 1400. The few cells
        // thus make an endless strip.
        for (const OrvanEngine::Ref<RewardCell>& cell : m_Cells)
        {
            const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = RectOf(cell);
            const OrvanEngine::Vector2 at = rect->get_anchoredPosition();
            rect->set_anchoredPosition(OrvanEngine::Vector2(at.x - velocity * dt, 0.0f));
            if (WorldEdges(rect).second < viewLeft)
                rect->set_anchoredPosition(OrvanEngine::Vector2(RectOf(GetRightmostCell())->get_anchoredPosition().x + width, 0.0f));
        }
        co_yield nullptr;
    }
    // This must be cleared before StartClaim, because ClaimRoutine stops whatever m_ReelRoutine
    // holds, and that would be this routine while it is still running.
    m_ReelRoutine = nullptr;
    // The steps' sum falls short of the distance by about half a frame's travel: the reel is set
    // by that remainder, so the target rests exactly in the middle.
    m_Settle = m_Target ? RectOf(m_Target)->get_anchoredPosition().x : 0.0f;
    // All the cells shift by the same remainder, so their spacing stays as it was. A target left
    // at 6 moves to 0 and its neighbours move 6 to the left with it.
    for (const OrvanEngine::Ref<RewardCell>& cell : m_Cells)
    {
        const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = RectOf(cell);
        rect->set_anchoredPosition(OrvanEngine::Vector2(rect->get_anchoredPosition().x - m_Settle, 0.0f));
    }
    Log(std::string(kLogPrefix) + "the reel stopped" +
        (m_Target ? " with " + OrvanEngine::ToUTF8(m_Target->get_gameObject()->get_name()) + " at x " +
                        std::to_string(static_cast<int32_t>(std::lround(RectOf(m_Target)->get_anchoredPosition().x)))
                  : std::string()));
    // The reward may be null here; the claim then grants nothing but still closes the window.
    StartClaim(m_Reward);
}

void RewardOpeningMenu::OnPresenterPressed() { OnPresenterTapped(Presenter); }

// A tap answers with a short bounce from 1.1 back to 1 even before the reveal, but it claims only
// once the menu's presenter is revealed.
void RewardOpeningMenu::OnPresenterTapped(const OrvanEngine::Ref<CeremonyPresenter>& presenter)
{
    if (m_Claiming || !presenter)
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> t = presenter->get_transform();
    reward_opening_detail::SetScale(t, 1.1f);
    PopTo(t, 1.0f, 0.3f, reward_opening_detail::kBounceOut);
    if (Presenter && Presenter->get_IsRevealed())
        StartClaim(presenter->get_Reward());
}

// The reel's end and a presenter tap can both arrive here, and the first one wins. The flag is set
// before the coroutine starts, so a second call is turned away at once.
void RewardOpeningMenu::StartClaim(std::shared_ptr<Reward> reward)
{
    if (m_Claiming || m_Claimed)
        return;
    m_Claiming = true;
    StartCoroutine(ClaimRoutine(std::move(reward)));
}

// Pays first and animates afterwards. The item stacks are copied before the grant, so the reveals
// at the end do not depend on what the grant does to the reward.
OrvanEngine::Enumerator RewardOpeningMenu::ClaimRoutine(std::shared_ptr<Reward> reward)
{
    using namespace reward_opening_detail;
    StopRoutine(m_ReelRoutine);
    if (Hint)
        Hint->SetActive(false);
    const std::shared_ptr<Player> player = m_Preview ? nullptr : OperationModelPlayer();
    // The items the reward brings are revealed one by one once the window has gone.
    const std::vector<ItemStackRef> gained = reward && player ? reward->itemStacks : std::vector<ItemStackRef>();
    if (m_Preview)
        Log(std::string(kLogPrefix) + "a preview grants nothing");
    else if (reward && player)
    {
        // Paid and saved at once: the shrink and the close after it cannot lose it.
        RewardOps::Grant(player.get(), reward.get(), true, kGrantSource, player->get_ActiveCharacter());
        SaveOps::Save(player.get());
        // Set only after a real grant. A claim without a reward or a player leaves it false, and
        // CloseRoutine then logs that the window closed without a claim.
        m_Claimed = true;
        Log(std::string(kLogPrefix) + "granted (" + RewardCell::BuildData(*reward, false, nullptr).AmountText + "), " + std::to_string(player->rewards.size()) +
            " pending");
    }
    else
        Log(std::string(kLogPrefix) + "nothing to grant");
    if (Backdrop)
        Backdrop->FadeTo(0, 0.3f, 0.0f);
    for (const OrvanEngine::Ref<OrvanEngine::Transform>& t : {TransformOf(ReelViewport), TransformOf(SecondPart), ThirdPart, FourthPart, TitlePart})
        PopTo(t, 0.0f, 0.3f, kBackOut);
    // The shrink takes 0.3 seconds and runs during this wait, so a shorter delay would cut it off.
    GAME_RUN_TO_END(WaitSeconds::Create(kCloseDelay));
    m_Claiming = false;
    // A preview is no menu: closing the menus' top would close another window.
    if (m_Preview)
    {
        Log(std::string(kLogPrefix) + "the preview ends");
        OrvanEngine::Object::Destroy(get_gameObject());
        co_return;
    }
    if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager())
        manager->CloseMenu(true);
    // The reveals are asked for after CloseMenu, since each waits for its turn and this window
    // should no longer be in the way.
    for (const ItemStackRef& stack : gained)
        ItemRevealMenu::RevealWhenFree(stack);
}

// Opens the window without the menu manager: it makes its own camera, fills in missing services,
// builds a reward of one item and starts OpenRoutine itself. Without a camera or a catalogue entry
// for the item it logs an error and opens nothing.
void RewardOpeningMenu::RunPreview()
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> holder = ResourceUtil::LoadCopy<OrvanEngine::GameObject>(kPreviewCameraPrefab);
    const OrvanEngine::Ref<OrvanEngine::Camera> camera = holder ? holder->GetComponent<OrvanEngine::Camera>() : nullptr;
    if (!camera)
    {
        LogError(std::string(kLogPrefix) + kPreviewCameraPrefab + " makes no camera; the preview does not run");
        if (holder)
            OrvanEngine::Object::Destroy(holder);
        return;
    }
    // The camera hangs under the window, so it goes away with it when the preview's claim destroys
    // the window's object.
    holder->get_transform()->SetParent(get_transform(), false);
    camera->set_depth(5.0f);
    holder->set_name(OrvanEngine::String::New(kPreviewCameraName));
    camera->set_enabled(true);
    holder->get_transform()->set_localPosition(OrvanEngine::Vector3(0.0f, 0.0f, -50.0f));
    camera->set_orthographicSize(1100.0f);
    SetCamera(camera);
    UpdateReferenceResolution();
    // Inside a running game its own services stay: fresh ones would cut it off from its player.
    if (!Ui::ServiceRegistry::get_SpriteCache())
        Ui::ServiceRegistry::set_SpriteCache(std::make_shared<SpriteCache>());
    if (!ServiceRegistry::get_Inventory())
        ServiceRegistry::set_Inventory(std::make_shared<Inventory>());
    if (!ServiceRegistry::get_Game())
        ServiceRegistry::set_Game(std::make_shared<GameModel>());
    if (!Deref(ServiceRegistry::get_Inventory()).ContainsKey(kPreviewItemId))
    {
        LogError(std::string(kLogPrefix) + "the item " + kPreviewItemId + " is in no catalogue; the preview does not run");
        return;
    }
    const auto reward = std::make_shared<Reward>();
    reward->type = kPreviewRewardType;
    reward->itemStacks.push_back(std::make_shared<ItemStack>(kPreviewItemId, 1, 0, 0, nullptr));
    // Must be set before the opening starts, because it is what makes ClaimRoutine skip the grant
    // and the save and destroy this object instead of closing a menu.
    m_Preview = true;
    const OrvanEngine::Ref<Input> input = OrvanEngine::New<Input>();
    input->OfferedReward = reward;
    // The canvas and its raycaster are switched on here because this path does not go through the
    // menu manager; without the raycaster the controls would get no clicks.
    Deref(get_Canvas()).set_enabled(true);
    if (const OrvanEngine::Ref<OrvanEngine::UI::GraphicRaycaster>& raycaster = get_Raycaster())
        raycaster->set_enabled(true);
    const OrvanEngine::Vector3 at = holder->get_transform()->get_localPosition();
    const OrvanEngine::Ref<OrvanEngine::Camera> used = Deref(get_Canvas()).get_worldCamera();
    char text[200];
    // The buffer holds 200 characters with the ending zero, and snprintf cuts off a longer text,
    // such as one with a very long camera name.
    std::snprintf(text, sizeof(text), "a preview filmed by %s (depth %.1f, size %.1f, at (%.1f, %.1f, %.1f), %s)",
                  used ? OrvanEngine::ToUTF8(used->get_gameObject()->get_name()).c_str() : "no camera", static_cast<double>(camera->get_depth()),
                  static_cast<double>(camera->get_orthographicSize()), static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z),
                  camera->get_enabled() ? "on" : "off");
    Log(std::string(kLogPrefix) + text);
    m_OpeningRoutine = StartCoroutine(OpenRoutine(0, input));
}

// Plays the opening again with the reward already held. The running routines are stopped first, or
// an old reel or hint would go on working on the parts that the new opening resets.
void RewardOpeningMenu::RestartOpening()
{
    m_StopRequested = m_Claiming = m_Claimed = false;
    StopRoutine(m_ReelRoutine);
    StopRoutine(m_HintRoutine);
    StopRoutine(m_ShowRoutine);
    CoroutineHelper::Stop(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this), m_OpeningRoutine);
    // OpenRoutine clears m_Reward and takes it from its input, so the reward has to travel in a
    // fresh box to survive the restart.
    const OrvanEngine::Ref<Input> input = OrvanEngine::New<Input>();
    input->OfferedReward = m_Reward;
    Log(std::string(kLogPrefix) + "the opening starts over");
    m_OpeningRoutine = CoroutineHelper::Start(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this), OpenRoutine(0, input));
}

// Stops the reel, hint and show first so that none of them starts a new tween during the close. An
// immediate close only clears the backdrop; otherwise the parts shrink while the backdrop fades
// over the same 0.075 seconds.
OrvanEngine::Enumerator RewardOpeningMenu::CloseRoutine(bool immediate)
{
    using namespace reward_opening_detail;
    StopRoutine(m_ReelRoutine);
    StopRoutine(m_HintRoutine);
    StopRoutine(m_ShowRoutine);
    Log(std::string(kLogPrefix) + "closed" + (m_Claimed ? std::string() : std::string(" without a claim")));
    if (immediate)
    {
        if (Backdrop)
            Backdrop->FadeTo(0, 0.0f, 0.0f);
        co_return;
    }
    if (Backdrop)
        Backdrop->FadeTo(0, 0.075f, 0.0f);
    for (const auto& entry : m_Sequencers)
        if (entry.second && entry.second->get_Transform())
        {
            // Tweens still waiting in the queue would play before the shrink and delay it, so they
            // are dropped.
            entry.second->Clear();
            auto tween = std::make_shared<Tween>(entry.second->get_Transform(), kUnscaled, 0.075f, 0.0f);
            tween->ScaleTo(true, kBackIn, 0.0f, 0.0f, 0.0f);
            entry.second->Enqueue(tween);
        }
    // The routine lasts as long as the fade, so whoever waits for it sees the window gone. Without
    // a backdrop it ends right after queueing the shrinks.
    while (Backdrop && Backdrop->get_IsFading())
        co_yield nullptr;
}
} // namespace Game
