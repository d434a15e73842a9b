#pragma once
// The lessons' steps on the hero and the badge board: the hero's model hidden or shown and waited
// for, waits for a reward of a kind holding an entry (dropped, or granted and its ceremony over),
// composites gated by the balance's lesson switches or by the player's standing, requirements on
// the hero's own record, and the board's badges (one shown, one tapped).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Menus/TutorialMessages/CompositeMessages.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "ScriptApi/Object.h"

namespace Game
{
class Character;
class PendingRewardPresenter;
class Reward;
class WeightedTable;

GAME_ENUM(CharacterSelector, "Game.CharacterSelector", false, GAME_CHARACTER_SELECTOR)
GAME_ENUM(CharacterLevelComparison, "Game.CharacterLevelComparison", false, GAME_FLOOR_COMPARISON)
GAME_ENUM(CharacterProgressComparison, "Game.CharacterProgressComparison", false, GAME_FLOOR_COMPARISON)
GAME_ENUM(PendingRewardKind, "Game.PendingRewardKind", false, GAME_PENDING_REWARD_KIND)

// The active hero; none without a player or a hero.
Character* LessonHero();

// The hero's model shown or hidden. The view is the one given, else the active hero's (another
// selector value is the argument-out-of-range error naming it); a hero without a view is passed over.
class CharacterViewVisibilityTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.CharacterViewVisibilityTask")
    static constexpr const char* kCharacterKey = "character";
    static constexpr const char* kVisibleKey = "visible";
    CharacterViewVisibilityTask() = default;
    CharacterViewVisibilityTask(CharacterSelector character, bool visible) : Selector(character), Visible(visible) {}
    CharacterViewVisibilityTask(OrvanEngine::Ref<CharacterView> view, bool visible);
    OrvanEngine::Ref<CharacterView> View;
    CharacterSelector Selector = CharacterSelector::ActiveCharacter;
    bool Visible = false;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Waits, a frame end at a time, while the scene's current character view (else the active hero's)
// plays a state not yet through (its animators' normalised time below 1). Ends at once without a
// view or animators.
class WaitForCharacterViewTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.WaitForCharacterViewTask")
    // A view whose state never ends (a looping one held at 0) is waited for no longer than this.
    static constexpr int32_t kMaxFrames = 600;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
};

// What an entry wait looks for: a reward of the kind (its type) naming the id among its entries
// (its item ids, then its stacks' items).
struct EntryMatchRecord
{
    int32_t kind = 0;
    NullableText id;
    int32_t number = -1;
    bool Matches(const Reward& reward) const;
};

class EntryWaitTask : public PayloadTask
{
public:
    static constexpr const char* kKindKey = "kind";
    static constexpr const char* kIdKey = "id";
    static constexpr const char* kNumberKey = "number";
    EntryWaitTask() = default;
    explicit EntryWaitTask(EntryMatchRecord entry) : Entry(std::move(entry)) {}
    EntryMatchRecord Entry;
    // Set by the handler; cleared when a run starts, so a replay waits again.
    bool Done = false;
    void OnReward(const Reward* reward);
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Waits for a granted reward (event 47) that matches, then while the ceremony window (26) is on top.
class AwaitEntryCeremonyTask final : public EntryWaitTask
{
public:
    GAME_PAYLOAD_TYPE("Game.AwaitEntryCeremonyTask")
    using EntryWaitTask::EntryWaitTask;
    static constexpr int32_t kCeremonyMenu = 26;
    void OnGranted(Player*, Reward* reward) { OnReward(reward); }
    OrvanEngine::Enumerator Execute() override;
};

// Waits for a dropped reward (event 46) that matches; the entry is the player's pending one meanwhile.
class AwaitEntryEventTask final : public EntryWaitTask
{
public:
    GAME_PAYLOAD_TYPE("Game.AwaitEntryEventTask")
    using EntryWaitTask::EntryWaitTask;
    void OnDropped(WeightedTable*, OrvanEngine::Vector3, Reward* reward) { OnReward(reward); }
    OrvanEngine::Enumerator Execute() override;
    // The entry a wait is looking for now; none between waits.
    static std::shared_ptr<EntryMatchRecord>& PendingEntry();
};

// The sequence runs only for a player signed in to no game centre and in no floor streak.
class GatedTaskSequence final : public TaskSequence
{
public:
    GAME_PAYLOAD_TYPE("Game.GatedTaskSequence")
    GatedTaskSequence() : TaskSequence(Gate, {}) {}
    static bool Gate();
};

// Conditional tasks on the balance's two lesson switches.
class IfSwitchAOffTask final : public ConditionalTask
{
public:
    GAME_PAYLOAD_TYPE("Game.IfSwitchAOffTask")
    IfSwitchAOffTask() : ConditionalTask(Gate, nullptr) {}
    static bool Gate();
};

class IfSwitchBOnTask final : public ConditionalTask
{
public:
    GAME_PAYLOAD_TYPE("Game.IfSwitchBOnTask")
    IfSwitchBOnTask() : ConditionalTask(Gate, nullptr) {}
    static bool Gate();
};

class IfSwitchAOnTask final : public ConditionalTask
{
public:
    GAME_PAYLOAD_TYPE("Game.IfSwitchAOnTask")
    IfSwitchAOnTask() : ConditionalTask(Gate, nullptr) {}
    static bool Gate();
};

// The hero's own record (the level's floors completed, the highest floor reached) against a target.
// Exactly fails once past it; a comparison outside the two is the argument-out-of-range error.
template <class TComparison>
class HeroRecordRequirement : public RequirementMessage
{
public:
    static constexpr const char* kTargetKey = "target";
    static constexpr const char* kComparisonKey = "comparison";
    HeroRecordRequirement() = default;
    HeroRecordRequirement(int32_t target, TComparison comparison) : Target(target), Comparison(comparison) {}
    int32_t Target = 0;
    TComparison Comparison = TComparison::Exactly;
    bool IsFailed() override;
    bool IsMet() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;

protected:
    // The counter on the active hero; none without one.
    virtual int32_t* Counter() = 0;
};

// The floors the active hero's record counts completed. Fulfilling does nothing.
class CharacterLevelRequirement final : public HeroRecordRequirement<CharacterLevelComparison>
{
public:
    GAME_PAYLOAD_TYPE("Game.CharacterLevelRequirement")
    using HeroRecordRequirement::HeroRecordRequirement;
    void Fulfil(Player&) override {}

protected:
    int32_t* Counter() override;
};

// The highest floor the active hero's record reached. Fulfilling sets it to the target.
class CharacterProgressRequirement final : public HeroRecordRequirement<CharacterProgressComparison>
{
public:
    GAME_PAYLOAD_TYPE("Game.CharacterProgressRequirement")
    using HeroRecordRequirement::HeroRecordRequirement;
    void Fulfil(Player& player) override;

protected:
    int32_t* Counter() override;
};

// Met while the HUD's badge board shows a badge with a count.
class PendingRewardsRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.PendingRewardsRequirement")
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player&) override {}
    std::shared_ptr<MessagePayload> ToPayload() const override;
};

// Met once the player has tapped the board's badge of the kind. From the first ask the badge's two
// actions are borrowed: its poll shows the badge (count 1) until the tap, its tap meets the
// requirement, gives the two actions back and takes the badge away. Borrowed once per object: a run
// of its routine starting keeps the tap that let it start. A requirement that goes before the tap
// (its routine torn down) gives them back too, so the badge keeps its claim. A kind the board lacks
// is the key-not-found error.
class PendingRewardTapRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.PendingRewardTapRequirement")
    static constexpr const char* kKindKey = "kind";
    PendingRewardTapRequirement() = default;
    explicit PendingRewardTapRequirement(PendingRewardKind kind) : Kind(kind) {}
    ~PendingRewardTapRequirement() override;
    PendingRewardKind Kind = PendingRewardKind::None;
    bool Met = false;
    bool Hooked = false;
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player&) override {}
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
    void OnToggle();
    void OnFinish();

private:
    void Hook();
    // The borrowed actions back in the board's entry (a board that went keeps nothing).
    void GiveBack();
    OrvanEngine::WeakRef<PendingRewardPresenter> m_Board;
    std::function<void()> m_SavedTap, m_SavedPoll;
};
} // namespace Game
