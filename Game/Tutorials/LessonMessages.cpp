/*
 * Runs the tutorial steps and conditions that touch the hero, granted or dropped rewards, and the
 * badge board. Tasks are coroutines: they find their view or subscribe to a game event, yield
 * until the condition holds, then end. Requirements are polled through IsMet and IsFailed and read
 * the live hero or board on each call. The configured values travel through ToPayload and
 * FromPayload, so a field missing from either is lost in a round trip. What a task or requirement
 * installs elsewhere, such as event handlers, the pending entry or badge actions, is taken back
 * when it completes or is destroyed.
 */
#include "Game/Tutorials/LessonMessages.h"

#include <algorithm>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/GameCenterService.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Hud/CharacterViews/CombatFeedbackView.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Rewards/PendingRewardPresenter.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Coroutine.h"

namespace Game
{
namespace
{
// The engine's comparison decides, not the raw pointer, so an object that the engine counts as
// null fails here even when a Ref still points to it.
bool Alive(const OrvanEngine::Object* o) { return !OrvanEngine::Object::CompareObjects(o, nullptr); }

// Exactly: the counter is the target; AtLeast: at least it.
template <class TComparison>
bool RecordReached(TComparison comparison, int32_t counter, int32_t target)
{
    switch (comparison)
    {
    case TComparison::Exactly: return counter == target;
    case TComparison::AtLeast: return counter >= target;
    }
    // Reached only by a value outside the two enumerators, for example a number cast to the enum.
    ThrowArgumentOutOfRange("Tutorial: no comparison " + std::to_string(static_cast<int32_t>(comparison)) + " (comparison)");
}
} // namespace

// Looks the hero up afresh, so a change of active character is followed. Null when the model, the
// player or the active character is absent; callers test for it.
Character* LessonHero()
{
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    return player ? player->get_ActiveCharacter() : nullptr;
}

// ---- The hero's view ---------------------------------------------------------------------

CharacterViewVisibilityTask::CharacterViewVisibilityTask(OrvanEngine::Ref<CharacterView> view, bool visible) : View(std::move(view)), Visible(visible) {}

OrvanEngine::Enumerator CharacterViewVisibilityTask::Execute()
{
    // Works on a local copy, so a view found by the lookup is not kept in View and a later run
    // searches again.
    OrvanEngine::Ref<CharacterView> view = View;
    if (!view)
    {
        // The selector counts only when no view was given at construction. A given view that is no
        // longer alive is not looked up again; it ends in the warning below.
        if (Selector != CharacterSelector::ActiveCharacter)
            ThrowArgumentOutOfRange("Tutorial: no character selector " + std::to_string(static_cast<int32_t>(Selector)) + " (character)");
        if (const Character* hero = LessonHero())
            view = SceneViewManager::FindView(hero);
    }
    if (!Alive(view.Get()))
    {
        LogWarning("Tutorial: the hero has no view to show or hide; the step is skipped");
        co_return;
    }
    view->SetVisible(Visible);
    Log(std::string("Tutorial: the hero's view is ") + (Visible ? "shown" : "hidden"));
}

std::shared_ptr<MessagePayload> CharacterViewVisibilityTask::ToPayload() const
{
    // The view itself is not stored; a task read back finds it through the selector.
    return MessagePayloadBuilder(*this).WithEnum(kCharacterKey, Selector).WithBool(kVisibleKey, Visible).Build();
}

void CharacterViewVisibilityTask::FromPayload(const MessagePayload& payload)
{
    Selector = GetPayloadEnum<CharacterSelector>(payload, kCharacterKey);
    Visible = payload.GetBool(kVisibleKey);
}

OrvanEngine::Enumerator WaitForCharacterViewTask::Execute()
{
    OrvanEngine::Ref<CharacterView> view;
    // The manager's current view comes first; the active hero's view is the fallback when that one
    // is absent or dead.
    if (SceneViewManager* views = SceneViewManager::Current())
        view = views->get_CurrentCharacterView();
    if (!Alive(view.Get()))
        if (const Character* hero = LessonHero())
            view = SceneViewManager::FindView(hero);
    if (!Alive(view.Get()))
    {
        Log("Tutorial: no character view to wait for");
        co_return;
    }
    int32_t frames = 0;
    for (;;)
    {
        // Fetched again on each pass, because the view or its component may go away between
        // frames; either ends the wait.
        const OrvanEngine::Ref<Hud::CombatFeedbackView> animators = Alive(view.Get()) ? view->get_gameObject()->GetComponent<Hud::CombatFeedbackView>() : nullptr;
        // The count is tested before snapshot 0 is read, so an empty animator list is never
        // indexed. Only the first animator decides: a normalised time of 0.4 keeps waiting, 1.0
        // means its state has played through once.
        if (!Alive(animators.Get()) || animators->get_AnimatorCount() == 0 || animators->GetStateSnapshot(0).normalizedTime >= 1.0f)
            break;
        // Allows exactly kMaxFrames yields and gives up on the pass after them, so a state that
        // never reaches 1.0 cannot hold up the tutorial.
        if (++frames > kMaxFrames)
        {
            LogWarning("Tutorial: the character view's state did not end in " + std::to_string(kMaxFrames) + " frames; not waiting longer");
            co_return;
        }
        co_yield OrvanEngine::New<OrvanEngine::WaitForEndOfFrame>();
    }
    Log("Tutorial: the character view's state is through after " + std::to_string(frames) + " frames");
}

std::shared_ptr<MessagePayload> WaitForCharacterViewTask::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

// ---- Entry waits -------------------------------------------------------------------------

bool EntryMatchRecord::Matches(const Reward& reward) const
{
    // An entry without an id matches nothing, whatever its kind.
    if (reward.type != kind || !id)
        return false;
    if (std::find(reward.itemIds.begin(), reward.itemIds.end(), *id) != reward.itemIds.end())
        return true;
    // The id may also come as a stack; null stacks are skipped, and one matching stack is enough
    // whatever its amount.
    for (const auto& stack : reward.itemStacks)
        if (stack && stack->ItemId == *id)
            return true;
    return false;
}

void EntryWaitTask::OnReward(const Reward* reward)
{
    // Done only ever goes up here; Execute clears it at the start of a run, so later rewards that
    // do not match cannot undo a match.
    if (reward && Entry.Matches(*reward))
        Done = true;
}

std::shared_ptr<MessagePayload> EntryWaitTask::ToPayload() const
{
    return MessagePayloadBuilder(*this).WithInt(kKindKey, Entry.kind).WithString(kIdKey, Entry.id).WithInt(kNumberKey, Entry.number).Build();
}

void EntryWaitTask::FromPayload(const MessagePayload& payload)
{
    Entry.kind = payload.GetInt(kKindKey);
    Entry.id = payload.GetString(kIdKey);
    // The number is optional in the payload: without the key it becomes -1, while a stored 0 stays
    // 0.
    Entry.number = payload.HasInt(kNumberKey) ? payload.GetInt(kNumberKey) : -1;
}

namespace
{
std::string EntryText(const EntryMatchRecord& entry) { return "kind " + std::to_string(entry.kind) + " holding " + entry.id.value_or("(nothing)"); }
} // namespace

OrvanEngine::Enumerator AwaitEntryCeremonyTask::Execute()
{
    // Held in the coroutine's frame, so the task outlives its suspensions even if its other owners
    // let go.
    const OrvanEngine::Ref<AwaitEntryCeremonyTask> self = OrvanEngine::RefTo(this);
    // Cleared before subscribing, so a match left from an earlier run does not end this one at
    // once.
    self->Done = false;
    const GameEvent047Handler handler = GameEvent047Handler::Bind<&AwaitEntryCeremonyTask::OnGranted>(self);
    // Ties the handler to the coroutine's frame: if the coroutine is destroyed while suspended,
    // the destructor still removes it. The flag makes a second Drop do nothing.
    struct Subscription
    {
        GameEvent047Handler handler;
        bool active = false;
        void Drop()
        {
            if (IGameEvents* events = active ? ServiceRegistry::get_Events() : nullptr)
                events->remove_RewardGranted(handler);
            active = false;
        }
        ~Subscription() { Drop(); }
    } subscription{handler};
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->add_RewardGranted(handler);
        subscription.active = true;
    }
    Log("Tutorial: waiting for a granted reward of " + EntryText(self->Entry));
    while (!self->Done)
        co_yield nullptr;
    // Dropped before the ceremony wait, so the task no longer listens for rewards while the menu
    // is up.
    subscription.Drop();
    Log("Tutorial: a reward of " + EntryText(self->Entry) + " was granted");
    // Without a menu manager there is no ceremony to watch, and the step ends with the grant.
    const OrvanEngine::Ref<MenuManager> menus = Ui::ServiceRegistry::get_MenuManager();
    if (!menus)
        co_return;
    co_yield menus->WaitWhileTopMenu(kCeremonyMenu);
    Log("Tutorial: the ceremony of the granted reward is over");
}

// One slot shared by the whole program, set only while a drop is awaited. A second run started
// meanwhile would replace the entry, and whichever ends first clears it.
std::shared_ptr<EntryMatchRecord>& AwaitEntryEventTask::PendingEntry()
{
    static std::shared_ptr<EntryMatchRecord> entry;
    return entry;
}

OrvanEngine::Enumerator AwaitEntryEventTask::Execute()
{
    const OrvanEngine::Ref<AwaitEntryEventTask> self = OrvanEngine::RefTo(this);
    self->Done = false;
    const GameEvent046Handler handler = GameEvent046Handler::Bind<&AwaitEntryEventTask::OnDropped>(self);
    // The pending entry and the handler go whichever way the run ends.
    struct Subscription
    {
        GameEvent046Handler handler;
        bool active = false;
        ~Subscription()
        {
            if (IGameEvents* events = active ? ServiceRegistry::get_Events() : nullptr)
                events->remove_RewardDropped(handler);
            PendingEntry().reset();
        }
    } subscription{handler};
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->add_RewardDropped(handler);
        subscription.active = true;
    }
    // A copy, so later changes to the task's Entry do not reach whoever reads the slot. It is set
    // after the subscription object exists, whose destructor clears it.
    PendingEntry() = std::make_shared<EntryMatchRecord>(self->Entry);
    Log("Tutorial: waiting for a dropped reward of " + EntryText(self->Entry));
    while (!self->Done)
        co_yield nullptr;
    Log("Tutorial: a reward of " + EntryText(self->Entry) + " dropped");
}

// ---- Gated composites --------------------------------------------------------------------

bool GatedTaskSequence::Gate()
{
    Core::IGameCenterService* centre = Core::ServiceRegistry::get_GameCenter();
    const Player* player = TutorialPlayerRecord();
    // Open only for a player with a record whose floorCounter is 0 and who is not signed in; a
    // missing game centre service counts as not signed in.
    return !(centre && centre->get_IsAuthenticated()) && player && player->streak.floorCounter == 0;
}

bool IfSwitchAOffTask::Gate() { return !Core::ServiceRegistry::get_Balance().LessonSwitchA; }
bool IfSwitchBOnTask::Gate() { return Core::ServiceRegistry::get_Balance().LessonSwitchB; }
bool IfSwitchAOnTask::Gate() { return Core::ServiceRegistry::get_Balance().LessonSwitchA; }

// ---- The hero's record -------------------------------------------------------------------

template <class TComparison>
bool HeroRecordRequirement<TComparison>::IsFailed()
{
    // Exactly can be overshot, AtLeast cannot. With Exactly and Target 3, a counter of 2 is
    // neither met nor failed, 3 is met, 4 is failed. Without a hero nothing fails.
    const int32_t* counter = Counter();
    return counter && Comparison == TComparison::Exactly && *counter > Target;
}

template <class TComparison>
bool HeroRecordRequirement<TComparison>::IsMet()
{
    const int32_t* counter = Counter();
    const bool reached = RecordReached(Comparison, counter ? *counter : 0, Target);
    return counter && reached;
}

template <class TComparison>
std::shared_ptr<MessagePayload> HeroRecordRequirement<TComparison>::ToPayload() const
{
    return MessagePayloadBuilder(*this).WithInt(kTargetKey, Target).WithEnum(kComparisonKey, Comparison).Build();
}

template <class TComparison>
void HeroRecordRequirement<TComparison>::FromPayload(const MessagePayload& payload)
{
    Target = payload.GetInt(kTargetKey);
    Comparison = GetPayloadEnum<TComparison>(payload, kComparisonKey);
}

// The template bodies live in this source file, so each comparison type used elsewhere needs its
// instantiation here.
template class HeroRecordRequirement<CharacterLevelComparison>;
template class HeroRecordRequirement<CharacterProgressComparison>;

// Points into the hero's own Stats, so use it at once and do not keep it: the active character may
// change.
int32_t* CharacterLevelRequirement::Counter()
{
    Character* hero = LessonHero();
    return hero ? &hero->Stats.CompletedCount : nullptr;
}

int32_t* CharacterProgressRequirement::Counter()
{
    Character* hero = LessonHero();
    return hero ? &hero->Stats.HighestFloor : nullptr;
}

void CharacterProgressRequirement::Fulfil(Player& player)
{
    // Writes the Target itself, which satisfies both comparisons: Target 5 leaves the counter at
    // 5, met by Exactly and by AtLeast. It acts on the given player, not on LessonHero.
    if (Character* hero = player.get_ActiveCharacter())
        hero->Stats.HighestFloor = Target;
}

// ---- The badge board ---------------------------------------------------------------------

bool PendingRewardsRequirement::IsMet()
{
    const PendingRewardPresenter* board = PendingRewardPresenter::Current();
    if (!board)
        return false;
    const auto& badges = board->get_Badges();
    // One living badge with a count above 0 is enough; an empty list is not met.
    return std::any_of(badges.begin(), badges.end(), [](const OrvanEngine::Ref<HudBadge>& b) { return Alive(b.Get()) && b->get_Count() > 0; });
}

std::shared_ptr<MessagePayload> PendingRewardsRequirement::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

PendingRewardTapRequirement::~PendingRewardTapRequirement() { GiveBack(); }

// The first poll installs the lesson's actions on the badge, so the badge reacts only once the
// requirement is being asked about. Hooked stays set, so after the tap the answer remains true and
// nothing is installed again.
bool PendingRewardTapRequirement::IsMet()
{
    if (!Hooked)
        Hook();
    return Met;
}

// Needs a current board. Saves the entry's own actions before replacing them, and remembers the
// board so that they go back to the same one.
void PendingRewardTapRequirement::Hook()
{
    PendingRewardPresenter& board = Deref(PendingRewardPresenter::Current());
    const int32_t kind = static_cast<int32_t>(Kind);
    BadgeEntry& entry = board.GetEntry(kind);
    m_Board = OrvanEngine::WeakRef<PendingRewardPresenter>(&board);
    m_SavedTap = entry.TapAction;
    m_SavedPoll = entry.PollAction;
    // Weak: the board's entry must not keep the requirement alive.
    const OrvanEngine::WeakRef<PendingRewardTapRequirement> self(this);
    entry.PollAction = [self] {
        if (const OrvanEngine::Ref<PendingRewardTapRequirement> r = self.Lock())
            r->OnToggle();
    };
    entry.TapAction = [self] {
        if (const OrvanEngine::Ref<PendingRewardTapRequirement> r = self.Lock())
            r->OnFinish();
    };
    Hooked = true;
    Log("Tutorial: badge " + std::to_string(kind) + " waits for its tap from frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    // Shows the badge with count 1 straight away. It must follow the assignment of m_Board, which
    // OnToggle compares with the current board.
    OnToggle();
}

// Replaces the entry's own count while hooked: 1 until the tap, 0 after it. A board other than the
// hooked one is left alone.
void PendingRewardTapRequirement::OnToggle()
{
    if (PendingRewardPresenter* board = PendingRewardPresenter::Current(); board && board == m_Board.Lock().Get())
        board->SetBadge(static_cast<int32_t>(Kind), Met ? 0 : 1);
}

void PendingRewardTapRequirement::OnFinish()
{
    // Set first, so any poll triggered from here on gives 0 and does not bring the badge back.
    Met = true;
    Log("Tutorial: badge " + std::to_string(static_cast<int32_t>(Kind)) + " was tapped at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    // Hidden while the board is still known: the give-back forgets it, and a badge left showing
    // would keep the lesson's dead tap until something counted its kind again.
    if (PendingRewardPresenter* board = PendingRewardPresenter::Current(); board && board == m_Board.Lock().Get())
        board->SetBadge(static_cast<int32_t>(Kind), 0);
    GiveBack();
}

// Runs after the tap and again from the destructor. The first run empties all three members, so
// the second returns at once and cannot overwrite actions installed since.
void PendingRewardTapRequirement::GiveBack()
{
    if (!m_SavedTap && !m_SavedPoll && !m_Board.Lock())
        return;
    PendingRewardPresenter* board = PendingRewardPresenter::Current();
    // A board that went took its entries with it.
    if (board && board == m_Board.Lock().Get())
    {
        const auto& entries = board->get_Entries();
        if (entries.find(static_cast<int32_t>(Kind)) != entries.end())
        {
            BadgeEntry& entry = board->GetEntry(static_cast<int32_t>(Kind));
            entry.TapAction = std::move(m_SavedTap);
            entry.PollAction = std::move(m_SavedPoll);
        }
    }
    // Cleared explicitly, because a moved-from function has no guaranteed state and the moves are
    // skipped when the board or entry is gone. The early return above relies on these being empty.
    m_SavedTap = nullptr;
    m_SavedPoll = nullptr;
    m_Board = nullptr;
}

std::shared_ptr<MessagePayload> PendingRewardTapRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithEnum(kKindKey, Kind).Build(); }

// Kind has to be settled before the first IsMet: the give-back looks the entry up by it, and a
// change in between would put the saved actions on another badge.
void PendingRewardTapRequirement::FromPayload(const MessagePayload& payload) { Kind = GetPayloadEnum<PendingRewardKind>(payload, kKindKey); }
} // namespace Game
