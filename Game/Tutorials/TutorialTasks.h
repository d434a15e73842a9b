#pragma once
// The routine data's own tasks and requirements: the guided step that points at
// a button and waits for its clicks, the HUD's steps, the player's tutorial flag,
// a message in window 8, and the requirements on the level in play and on a
// screen element's state; the marker put on the enemy nearest to the hero.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Config/ConfigEnums.h"
#include "Game/Events/CharacterPerks.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Menus/TutorialMessages/CompositeMessages.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "Game/Tutorials/UiQueries.h"

namespace Game
{
class Battlefield;
class CanvasMenuBase;
class Character;
class FloorState;

GAME_ENUM(MessageTextSource, "Game.MessageTextSource", false, GAME_MESSAGE_TEXT_SOURCE)
GAME_ENUM(ModeActivity, "Game.ModeActivity", false, GAME_MODE_ACTIVITY)
GAME_ENUM(ScreenOverlayMode, "Game.ScreenOverlayMode", false, GAME_SCREEN_OVERLAY_MODE)
GAME_ENUM(OfferDisplay, "Game.OfferDisplay", false, GAME_OFFER_DISPLAY)

// Met while the named level is the floor in play (phases 1 to 6); blocking while another level is.
class FloorLevelRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.FloorLevelRequirement")
    static constexpr const char* kLevelKey = "level";
    FloorLevelRequirement() = default;
    explicit FloorLevelRequirement(NullableText level) : Level(std::move(level)) {}
    NullableText Level;
    bool IsFailed() override;
    bool IsMet() override;
    void Fulfil(Player&) override {}
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Blocking while the element's button is not there; met when its state is the one asked for.
class UiElementStateRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.UiElementStateRequirement")
    static constexpr const char* kElementKey = "element";
    static constexpr const char* kInteractableKey = "interactable";
    UiElementStateRequirement() = default;
    UiElementStateRequirement(UiElementId element, bool interactable) : Element(element), Interactable(interactable) {}
    UiElementId Element = UiElementId::None;
    bool Interactable = false;
    bool IsFailed() override;
    bool IsMet() override;
    void Fulfil(Player&) override {}
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Met once the element's button has been clicked since its watch began (its routine's wrapper begins
// and ends the watch). With SuppressAction the button's own listeners are held off meanwhile and put
// back at the end. Without the button the watch waits for it to be there. While it watches, the
// button's event holds it: End lets it go.
class ButtonClickedRequirement final : public RequirementMessage, public ITutorialRequirementListener
{
public:
    GAME_PAYLOAD_TYPE("Game.ButtonClickedRequirement")
    static constexpr const char* kElementKey = "element";
    static constexpr const char* kSuppressKey = "suppressAction";
    ButtonClickedRequirement() = default;
    ButtonClickedRequirement(UiElementId element, bool suppressAction) : Element(element), SuppressAction(suppressAction) {}
    ButtonClickedRequirement(OrvanEngine::Ref<OrvanEngine::UI::Button> button, bool suppressAction) : SuppressAction(suppressAction), Button(std::move(button)) {}

    UiElementId Element = UiElementId::None;
    bool SuppressAction = false;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    bool Clicked = false;

    void OnClicked();
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player&) override {}
    // The next run waits for a click of its own.
    void ResetRun() override { Clicked = false; }
    void Begin() override;
    void End() override;
    bool get_Watching() const { return bool(m_Watched); }
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;

private:
    void Attach();
    bool m_Begun = false;
    // The button listened on, and the click event it had before the watch.
    OrvanEngine::Ref<OrvanEngine::UI::Button> m_Watched;
    OrvanEngine::Ref<OrvanEngine::UI::Button::ButtonClickedEvent> m_Remembered;
};

// Met while the floor in play is in the phase; never without a floor.
class FloorKindRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.FloorKindRequirement")
    static constexpr const char* kPhaseKey = "phase";
    FloorKindRequirement() = default;
    explicit FloorKindRequirement(FloorPhase phase) : Phase(phase) {}
    FloorPhase Phase = FloorPhase::None;
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player&) override {}
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Met while the floor `Ahead` numbers on from the one in play lists the character among its
// weighted entries (0: the floor in play). No floor in play, or a number past the table: not met.
class FloorEntryRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.FloorEntryRequirement")
    static constexpr const char* kCharacterKey = "character";
    static constexpr const char* kAheadKey = "ahead";
    FloorEntryRequirement() = default;
    FloorEntryRequirement(NullableText character, int32_t ahead) : Character(std::move(character)), Ahead(ahead) {}
    NullableText Character;
    int32_t Ahead = 0;
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player&) override {}
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Met while the game mode's activity is the one asked for.
class ModeActiveRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.ModeActiveRequirement")
    static constexpr const char* kStateKey = "state";
    ModeActiveRequirement() = default;
    explicit ModeActiveRequirement(ModeActivity state) : State(state) {}
    ModeActivity State = ModeActivity::Inactive;
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player&) override {}
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Met while the player's mode run is active exactly when expected.
class RunActiveRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.RunActiveRequirement")
    static constexpr const char* kExpectedKey = "expected";
    RunActiveRequirement() = default;
    explicit RunActiveRequirement(bool expected) : Expected(expected) {}
    bool Expected = false;
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player&) override {}
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Met once the player's mode record counts more than two completed runs. Without a player: not met.
class RunCountRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.RunCountRequirement")
    static constexpr size_t kMoreThan = 2;
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player&) override {}
    std::shared_ptr<MessagePayload> ToPayload() const override;
};

// Met while the competition the catalogue would offer next is one the player's mode record has
// not seen. No catalogue, no offer or no player: not met.
class CatalogUnseenRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.CatalogUnseenRequirement")
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player&) override {}
    std::shared_ptr<MessagePayload> ToPayload() const override;
};

// Met while the competition catalogue has an entry to offer the player. No catalogue: not met.
class ContentAvailableRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.ContentAvailableRequirement")
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player&) override {}
    std::shared_ptr<MessagePayload> ToPayload() const override;
};

// Met while the balance's lesson switch is as the class names it: the first one on, the first
// one off, the second one on.
class BalanceSwitchRequirement : public RequirementMessage
{
public:
    bool IsFailed() override { return false; }
    void Fulfil(Player&) override {}
    std::shared_ptr<MessagePayload> ToPayload() const override;
};
class BalanceSwitchOnRequirement final : public BalanceSwitchRequirement
{
public:
    GAME_PAYLOAD_TYPE("Game.BalanceSwitchOnRequirement")
    bool IsMet() override;
};
class BalanceSwitchOffRequirement final : public BalanceSwitchRequirement
{
public:
    GAME_PAYLOAD_TYPE("Game.BalanceSwitchOffRequirement")
    bool IsMet() override;
};
class BalanceSecondSwitchRequirement final : public BalanceSwitchRequirement
{
public:
    GAME_PAYLOAD_TYPE("Game.BalanceSecondSwitchRequirement")
    bool IsMet() override;
};

// Met while the lowest worn item can be upgraded now (the finder's lowest item and its price).
class UpgradeAvailableRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.UpgradeAvailableRequirement")
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player&) override {}
    std::shared_ptr<MessagePayload> ToPayload() const override;
};

// Met while the equipment overview (window 23) asks for a look, or, inverted, while it does not.
// Without menus or window 23: not met either way.
class OverviewMenuRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.OverviewMenuRequirement")
    static constexpr const char* kInvertedKey = "inverted";
    OverviewMenuRequirement() = default;
    explicit OverviewMenuRequirement(bool inverted) : Inverted(inverted) {}
    bool Inverted = false;
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player&) override {}
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Met while its predicate holds for the game model's player (never without one); it keeps a copy
// of the list it was made with. The predicate object may be shared by every instance.
class GameModelPredicateRequirement : public RequirementMessage
{
public:
    using Predicate = std::function<bool(const Player&)>;
    GameModelPredicateRequirement(std::shared_ptr<const Predicate> predicate, std::vector<std::string> list)
        : m_Predicate(std::move(predicate)), m_List(std::move(list))
    {
    }
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player&) override {}
    const std::shared_ptr<const Predicate>& get_Predicate() const { return m_Predicate; }
    const std::vector<std::string>& get_List() const { return m_List; }

private:
    std::shared_ptr<const Predicate> m_Predicate;
    std::vector<std::string> m_List;
};

// Met while the player has not chosen a name of their own yet. Forcing it does not undo a name.
class GameModelCheckRequirement final : public GameModelPredicateRequirement
{
public:
    GAME_PAYLOAD_TYPE("Game.GameModelCheckRequirement")
    GameModelCheckRequirement() : GameModelCheckRequirement(std::vector<std::string>()) {}
    explicit GameModelCheckRequirement(std::vector<std::string> list) : GameModelPredicateRequirement(SharedPredicate(), std::move(list)) {}
    // Made on first use, one for all instances.
    static const std::shared_ptr<const Predicate>& SharedPredicate();
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload&) override {}
};

// Met once the player has completed the named routine (or holds it as a flag); forcing it
// marks the routine completed.
class RoutineCompletedRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.RoutineCompletedRequirement")
    static constexpr const char* kRoutineKey = "routine";
    RoutineCompletedRequirement() = default;
    explicit RoutineCompletedRequirement(NullableText routine) : Routine(std::move(routine)) {}
    NullableText Routine;
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player& player) override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// A step that makes the player touch one element: the pointer and the spotlight on it,
// the rest of the menu input held off, until the step is no longer pending.
class GuidedStepTask : public PayloadTask
{
public:
    OrvanEngine::Enumerator Execute() override;
    // A run stopped from outside: the pointer goes and the step lets go of its target.
    virtual void Abandon();

    UiQueries Queries;

protected:
    // A run starts: what the last run counted is forgotten, so a replayed routine waits again.
    virtual void ResetRun() {}
    virtual OrvanEngine::Enumerator PreSteps() { return nullptr; }
    virtual bool ShouldSkip() = 0;
    virtual OrvanEngine::Enumerator Setup() { return nullptr; }
    virtual OrvanEngine::Ref<OrvanEngine::Transform> GetTarget() = 0;
    virtual bool IsPending() = 0;
    virtual bool ShouldAbort() { return false; }
    virtual OrvanEngine::Enumerator PostSteps() { return nullptr; }
};

// Points at an element's button until it has been clicked the number of times asked for.
class ButtonStepTask final : public GuidedStepTask
{
public:
    GAME_PAYLOAD_TYPE("Game.ButtonStepTask")
    static constexpr const char* kElementKey = "element";
    static constexpr const char* kClicksKey = "clicks";
    ButtonStepTask() = default;
    ButtonStepTask(UiElementId element, int32_t requiredClicks) : Element(element), RequiredClicks(requiredClicks) {}
    ButtonStepTask(OrvanEngine::Ref<OrvanEngine::UI::Button> button, int32_t requiredClicks) : RequiredClicks(requiredClicks), Button(std::move(button)) {}

    UiElementId Element = UiElementId::None;
    int32_t RequiredClicks = 0;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    int32_t Clicks = 0;

    void OnClicked() { ++Clicks; }
    void Abandon() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;

protected:
    void ResetRun() override { Clicks = 0; }
    bool ShouldSkip() override;
    OrvanEngine::Enumerator Setup() override;
    OrvanEngine::Ref<OrvanEngine::Transform> GetTarget() override;
    bool IsPending() override { return Clicks < RequiredClicks; }
    bool ShouldAbort() override { return !IsUsable(); }
    OrvanEngine::Enumerator PostSteps() override;

private:
    OrvanEngine::Ref<OrvanEngine::UI::Button> GetButton();
    bool IsUsable();
    OrvanEngine::Ref<OrvanEngine::UI::Button> m_Listened;
};

// The HUD in or out: the menus closed, the side buttons moved, 0.4 s for the slide.
class HudVisibilityTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.HudVisibilityTask")
    static constexpr const char* kShowKey = "show";
    static constexpr const char* kSideButtonsKey = "withSideButtons";
    static constexpr float kSlideSeconds = 0.4f;
    HudVisibilityTask() = default;
    HudVisibilityTask(bool show, bool withSideButtons) : Show(show), WithSideButtons(withSideButtons) {}
    bool Show = false;
    bool WithSideButtons = false;
    // Whether the side buttons move, and which way: shown with the HUD, hidden only when asked.
    static bool MovesSideButtons(bool show, bool withSideButtons) { return show || withSideButtons; }
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// The HUD reads what the player has unlocked again (the ability bar above all).
class RefreshUnlocksTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.RefreshUnlocksTask")
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
};

// The HUD's counters, buttons and reward panel read the game again.
class RefreshHudTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.RefreshHudTask")
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
};

// The HUD's progress panel draws its bar again.
class RefreshProgressPanelTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.RefreshProgressPanelTask")
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
};

// The record keeps the game clock's Unix time of this step (its stamp).
class StampServerTimeTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.StampServerTimeTask")
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
};

// Every open menu closed; the task ends once the closing has.
class CloseAllMenusTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.CloseAllMenusTask")
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
};

// Waits, a frame at a time, while the floor in play has no active character (none is still arriving).
class WaitForActiveCharacterTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.WaitForActiveCharacterTask")
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
};

// Waits until the number of foes has fallen since the step began, or until fewer foes stand than the
// count still needs. The count starts again with each run.
class CountOpponentEventsTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.CountOpponentEventsTask")
    static constexpr const char* kRequiredKey = "required";
    static constexpr int32_t kMaxRequired = 1000;
    CountOpponentEventsTask() = default;
    explicit CountOpponentEventsTask(int32_t required) : Required(required) {}
    int32_t Required = 0;
    int32_t Counted = 0;
    // Whether the wait goes on: the count not reached and enough foes left to reach it.
    bool IsWaiting() const;
    void OnCharacterDied(Character* character, Character* by, bool flag, SkillKind kind);
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Waits until the player's side has cleared the field (event 36 for one of its characters); over,
// with a warning, once no floor is in play. The flag starts again with each run.
class AwaitFlaggedEventTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.AwaitFlaggedEventTask")
    bool Done = false;
    void OnFieldCleared(Character* character);
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
};

// The HUD's progress panel shown (its count drawn again at once: it heard no kill while hidden) or hidden.
class ShowProgressPanelTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.ShowProgressPanelTask")
    static constexpr const char* kShowKey = "show";
    ShowProgressPanelTask() = default;
    explicit ShowProgressPanelTask(bool show) : Show(show) {}
    bool Show = false;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// The HUD's side buttons (the ability bar with them) slid in or out over the HUD's show time, waited out.
// Without a HUD the step is skipped with a warning.
class AnimateSideButtonsTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.AnimateSideButtonsTask")
    static constexpr const char* kShowKey = ShowProgressPanelTask::kShowKey;
    AnimateSideButtonsTask() = default;
    explicit AnimateSideButtonsTask(bool show) : Show(show) {}
    bool Show = false;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// The HUD shown or hidden (its panels slide), waited out while the slide runs; a HUD already so is left
// alone. Without a HUD the step is skipped with a warning.
class ShowHudTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.ShowHudTask")
    static constexpr const char* kShowKey = ShowProgressPanelTask::kShowKey;
    ShowHudTask() = default;
    explicit ShowHudTask(bool show) : Show(show) {}
    bool Show = false;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// A HUD side button (A = 0 to E = 4) held locked or let go; the HUD lets every hold go with the next
// floor. A button the HUD has no state for is the key-not-found error; without a HUD the step is
// skipped with a warning.
class SetHudButtonFlagTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.SetHudButtonFlagTask")
    static constexpr const char* kButtonKey = "button";
    static constexpr const char* kFlagKey = "flag";
    SetHudButtonFlagTask() = default;
    SetHudButtonFlagTask(int32_t button, bool flag) : Button(button), Flag(flag) {}
    int32_t Button = 0;
    bool Flag = false;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// With Lift, the tutorial's screen overlay and the screen curtain go over the fade time; then, in
// either mode, the wait. Times that are not finite, or below 0, count as 0; both are held to at most
// kMaxSeconds.
class ScreenOverlayTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.ScreenOverlayTask")
    static constexpr const char* kModeKey = "mode";
    static constexpr const char* kFadeKey = "fadeSeconds";
    static constexpr const char* kWaitKey = "waitSeconds";
    static constexpr float kMaxSeconds = 10.0f;
    ScreenOverlayMode Mode = ScreenOverlayMode::Lift;
    float FadeSeconds = 0.0f;
    float WaitSeconds = 0.0f;
    static float Held(float seconds);
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Asks the floor in play for a phase (the phase operation, run by the game's coroutines) and waits until
// the floor is in it. The wait ends, with a warning, when the floor goes or turns to its end (finish,
// return, outro or leave) first, so a lesson never outlives its floor.
class EnterFloorPhaseTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.EnterFloorPhaseTask")
    static constexpr const char* kPhaseKey = WaitForFloorPhaseTask::kPhaseKey;
    EnterFloorPhaseTask() = default;
    explicit EnterFloorPhaseTask(FloorPhase phase) : Phase(phase) {}
    FloorPhase Phase = FloorPhase::None;
    static bool IsEnding(int32_t phase);
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Waits, a frame at a time, while the menu manager is busy (opening or closing a menu).
class WaitForMenusIdleTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.WaitForMenusIdleTask")
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
};

// Gives the hero in play a modifier once, after the menus are idle: the (id, value) pair the
// message was stored with, else the modifier with its configured value (kept from then on).
// A hero that already holds a modifier of the id gets nothing more; no hero in play ends it
// with a warning.
class ModifierGrantMessage final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.ModifierGrantMessage")
    static constexpr const char* kModifierKey = "modifier";
    static constexpr const char* kPairIdKey = "pairId";
    static constexpr const char* kPairValueKey = "pairValue";
    static constexpr const char* kLogPrefix = "Tutorial: modifier grant: ";
    ModifierGrantMessage() = default;
    explicit ModifierGrantMessage(int32_t modifier) : Modifier(modifier) {}
    int32_t Modifier = 0;
    std::optional<IdValuePair> Pair;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    // A stored value that is no finite number is dropped (the configured one stands in), with a warning.
    void FromPayload(const MessagePayload& payload) override;
};

// Once a foe stands on the field, the first standing foe gets a modifier: the (id, value) pair
// stored, else the id with its configured value (kept from then on). A foe that holds one of the id
// already gets nothing more, so a second run on the floor adds none.
class BattlefieldModifierTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.BattlefieldModifierTask")
    static constexpr const char* kModifierKey = "modifier";
    static constexpr const char* kPairValueKey = "value";
    static constexpr const char* kLogPrefix = "Tutorial: field modifier: ";
    BattlefieldModifierTask() = default;
    explicit BattlefieldModifierTask(int32_t modifier) : Modifier(modifier) {}
    explicit BattlefieldModifierTask(IdValuePair pair) : Modifier(pair.id), Pair(pair) {}
    int32_t Modifier = 0;
    std::optional<IdValuePair> Pair;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    // A stored value that is no finite number is dropped (the configured one stands in), with a warning.
    void FromPayload(const MessagePayload& payload) override;
};

// Waits until the hero's target stands within the hero's attack range times the factor; a target that
// fell, or none, keeps it waiting. The threshold is worked out once, from the first hero seen. The wait
// ends, with a warning, when the floor in play is not (or no longer) in its fight.
class WaitForTargetInRangeTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.WaitForTargetInRangeTask")
    static constexpr const char* kFactorKey = "rangeFactor";
    WaitForTargetInRangeTask() = default;
    explicit WaitForTargetInRangeTask(float rangeFactor) : RangeFactor(rangeFactor) {}
    float RangeFactor = 0;
    // Whether the hero's live target is at most the threshold away.
    static bool TargetWithin(const Character& hero, float threshold);
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Runs its task only when, as it starts, the player's coins pay the next upgrade of the active
// character's lowest worn item; otherwise it ends at once.
class UpgradeAffordableTask final : public ConditionalTask
{
public:
    GAME_PAYLOAD_TYPE("Game.UpgradeAffordableTask")
    UpgradeAffordableTask() : ConditionalTask(&CanAffordLowestEquipped, nullptr) {}
    explicit UpgradeAffordableTask(OrvanEngine::Ref<TypedMessage> task) : ConditionalTask(&CanAffordLowestEquipped, std::move(task)) {}
    static bool CanAffordLowestEquipped();
};

// Points the highlight (and its hint) at a screen element, or clears the pointer. An element the
// screen does not have is passed over with a warning.
class PointAtElementTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.PointAtElementTask")
    static constexpr const char* kShowKey = ShowProgressPanelTask::kShowKey;
    static constexpr const char* kElementKey = "element";
    PointAtElementTask() = default;
    PointAtElementTask(bool show, UiElementId element) : Show(show), Element(element) {}
    bool Show = false;
    UiElementId Element = UiElementId::None;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;

private:
    UiQueries m_Queries;
};

// The player has finished the intro (the record's tutorial flag).
class SetPlayerFlagTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.SetPlayerFlagTask")
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
};

// A message shown through the menus while the tutorial holds the player's input:
// the HUD's side buttons go, window 8 opens with the localised text and the detail
// (the prototype it previews), and the task waits until the window has closed.
class ShowMessagePopupTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.ShowMessagePopupTask")
    static constexpr const char* kTextKeyKey = "textKey";
    static constexpr const char* kDetailKey = "detail";
    static constexpr const char* kTextSourceKey = "textSource";
    static constexpr const char* kEnableInputKey = "enableInput";
    static constexpr const char* kKeepSideButtonsHiddenKey = "keepSideButtonsHidden";
    static constexpr const char* kCloseMenusFirstKey = "closeMenusFirst";
    static constexpr int32_t kPopupWindow = 8;
    static constexpr int32_t kCeremonyWindow = 26;
    static constexpr float kOpenDelay = 0.3f;
    static constexpr float kSideButtonSeconds = 0.21f;
    static constexpr float kSettleSeconds = 0.5f;
    // The marker a text may carry where a line breaks; Arabic texts are shaped without it.
    static constexpr const char* kLineBreakMarker = "\\n";

    ShowMessagePopupTask() = default;
    ShowMessagePopupTask(NullableText textKey, NullableText detail) : Detail(std::move(detail)), TextKey(std::move(textKey)) {}
    NullableText Detail;
    NullableText TextKey;
    MessageTextSource TextSource = MessageTextSource::None;
    bool EnableInput = false;
    bool KeepSideButtonsHidden = false;
    bool CloseMenusFirst = false;

    // The text the window shows: the key's text; in Arabic without the line-break marker
    // and the line feeds at its ends.
    static std::string BuildText(const std::string& text, bool arabic);
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Puts a pooled marker on the floor's enemy nearest to the active hero for a while: it
// follows the enemy and turns, drawn with the named material; it goes back to its pool
// when the time is up or the enemy falls. No hero or no enemy: nothing is marked.
class MarkTargetTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.MarkTargetTask")
    static constexpr const char* kMaterialKey = "material";
    static constexpr const char* kSecondsKey = "seconds";
    static constexpr const char* kValueKey = "value";
    static constexpr const char* kPrefabPath = "Prefabs/TutorialMarker";
    // Held at most this long, whatever the data asks.
    static constexpr float kMaxSeconds = 60.0f;
    MarkTargetTask() = default;
    MarkTargetTask(NullableText material, float seconds, int32_t value) : Material(std::move(material)), Seconds(seconds), Value(value) {}
    NullableText Material;
    float Seconds = 0.0f;
    int32_t Value = 0;

    // The living enemy of the hero nearest to it on the field; none without a hero.
    static std::shared_ptr<Character> FindTarget(const Battlefield& field, Character* hero);
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// A prefab shown until it takes itself away (a lesson's card goes when its close button is tapped).
// With the skip switch on, a prefab whose path has kOptionalText in it is not shown. A path
// with no prefab behind it is passed over with a warning. A run stopped from outside takes its
// instance away, so no card outlives its lesson.
class ShowPrefabTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.ShowPrefabTask")
    static constexpr const char* kPathKey = "path";
    static constexpr const char* kOptionalText = "Optional";
    ShowPrefabTask() = default;
    explicit ShowPrefabTask(NullableText path) : Path(std::move(path)) {}
    // Off in the game.
    static inline bool SkipOptional = false;
    NullableText Path;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// The progress panel's difficulty view shows the value's key in place of the floor's own until the
// next floor (none: the floor's own again). Without a HUD or panel the step is skipped with a warning.
class SetProgressPanelValueTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.SetProgressPanelValueTask")
    static constexpr const char* kValueKey = "value";
    SetProgressPanelValueTask() = default;
    explicit SetProgressPanelValueTask(NullableText value) : Value(std::move(value)) {}
    NullableText Value;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// The floor in play gets the named character (none: the floor has none). No floor in play: skipped
// with a warning.
class SetFloorNameTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.SetFloorNameTask")
    static constexpr const char* kNameKey = "name";
    SetFloorNameTask() = default;
    explicit SetFloorNameTask(NullableText name) : Name(std::move(name)) {}
    NullableText Name;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// The player's progress floor (a floor number, from 1): the mode run's while one is active and main
// is false, else the record's own. A floor below 1 is passed over with a warning.
class SetProgressFloorTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.SetProgressFloorTask")
    static constexpr const char* kFloorKey = "floor";
    static constexpr const char* kMainKey = "main";
    SetProgressFloorTask() = default;
    SetProgressFloorTask(int32_t floor, bool main) : Floor(floor), Main(main) {}
    int32_t Floor = 0;
    bool Main = false;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Values the HUD and the menus read: the side buttons' slide (the side-button step waits it out) and
// one integer a lesson may set.
struct UiTuning
{
    static inline float SideButtonSeconds = 0.21f;
    static inline int32_t Value = 0;
};

// Sets UiTuning's integer, at once.
class SetUiTuningValueTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.SetUiTuningValueTask")
    static constexpr const char* kValueKey = "value";
    SetUiTuningValueTask() = default;
    explicit SetUiTuningValueTask(int32_t value) : Value(value) {}
    int32_t Value = 0;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// How far the player's progress floor (the mode run's while one is active) stands past the floor in
// play, against a count: met at count or more. No floor in play: not met.
// Met once a floor has been won (event 6 with a won outcome) since it was first asked; it listens from
// that first ask until then. A new run of its routine waits for another won floor.
class GameEventFlagRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.GameEventFlagRequirement")
    bool Subscribed = false;
    bool Met = false;
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player&) override {}
    void ResetRun() override;
    void OnFloorFinished(Battlefield* field);
    std::shared_ptr<MessagePayload> ToPayload() const override;

private:
    void Unsubscribe();
};

class FloorProgressRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.FloorProgressRequirement")
    static constexpr const char* kCountKey = "count";
    FloorProgressRequirement() = default;
    explicit FloorProgressRequirement(int32_t count) : Count(count) {}
    int32_t Count = 0;
    // The progress floor's number less the floor in play's, in 64 bits.
    static int64_t Progress(const Player& player, const FloorState& floor);
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player&) override {}
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// The catalogue entries the player owns, against a value by the comparison.
class CollectionTotalRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.CollectionTotalRequirement")
    static constexpr const char* kValueKey = "value";
    static constexpr const char* kModeKey = "mode";
    CollectionTotalRequirement() = default;
    CollectionTotalRequirement(int32_t value, ComparisonMode mode) : Value(value), Mode(mode) {}
    int32_t Value = 0;
    ComparisonMode Mode = ComparisonMode::Equal;
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player&) override {}
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Met once the player has seen the mode's introduction.
class PlayerStateRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.PlayerStateRequirement")
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player&) override {}
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload&) override {}
};

// Met while the player's level is at least the count.
class RankRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.RankRequirement")
    static constexpr const char* kCountKey = FloorProgressRequirement::kCountKey;
    RankRequirement() = default;
    explicit RankRequirement(int32_t count) : Count(count) {}
    int32_t Count = 0;
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player&) override {}
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Met once the player has unlocked the id; failed while the hero in play already has it among its
// abilities (nothing left to teach). Fulfilling it adds the id once.
class UnlockIdRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.UnlockIdRequirement")
    static constexpr const char* kUnlockKey = "unlock";
    UnlockIdRequirement() = default;
    explicit UnlockIdRequirement(UnlockId unlock) : Unlock(unlock) {}
    UnlockId Unlock = UnlockId::None;
    bool IsFailed() override;
    bool IsMet() override;
    void Fulfil(Player& player) override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Met while the player's keys reach the scaled price of the product at the index (in the product
// table's order), failed while they fall short. An index outside the table is the argument error
// there; fulfilling then changes nothing, else raises the keys to the price.
class AffordProductRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.AffordProductRequirement")
    static constexpr const char* kProductKey = "product";
    static constexpr CurrencyKind kCurrency = CurrencyKind::Keys;
    AffordProductRequirement() = default;
    explicit AffordProductRequirement(int32_t product) : Product(product) {}
    int32_t Product = 0;
    // The product's scaled price; none for an index outside the table.
    std::optional<double> Price() const;
    bool IsFailed() override { return !IsMet(); }
    bool IsMet() override;
    void Fulfil(Player& player) override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// The floors the player's lifetime record counts completed, against a count: met at the count or
// more; fulfilling sets the counter to the count.
class ProgressCountRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.ProgressCountRequirement")
    static constexpr const char* kCountKey = FloorProgressRequirement::kCountKey;
    ProgressCountRequirement() = default;
    explicit ProgressCountRequirement(int32_t count) : Count(count) {}
    int32_t Count = 0;
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player& player) override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// The highest floor of the player's lifetime record against a value: Equal is the value, AtLeast
// asks for at most the value (a lesson for players not yet past it); Equal fails once the floor is
// past the value. Fulfilling sets the floor to the value.
class ProgressValueRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.ProgressValueRequirement")
    static constexpr const char* kValueKey = CollectionTotalRequirement::kValueKey;
    static constexpr const char* kModeKey = CollectionTotalRequirement::kModeKey;
    ProgressValueRequirement() = default;
    ProgressValueRequirement(int32_t value, ComparisonMode mode) : Value(value), Mode(mode) {}
    int32_t Value = 0;
    ComparisonMode Mode = ComparisonMode::Equal;
    bool IsFailed() override;
    bool IsMet() override;
    void Fulfil(Player& player) override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// A deal put in one of the player's offer slots the way a refresh puts one: nothing of it bought,
// the refresh counter back to 0, and the slots' event raised, so the offers screen shows it. A slot
// outside the list, or a key no deal definition has, is passed over with a warning.
class SetPlayerSlotEntryTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.SetPlayerSlotEntryTask")
    static constexpr const char* kKeyKey = "key";
    static constexpr const char* kSlotKey = "slot";
    SetPlayerSlotEntryTask() = default;
    SetPlayerSlotEntryTask(NullableText key, int32_t slot) : Key(std::move(key)), Slot(slot) {}
    NullableText Key;
    int32_t Slot = 0;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// An offer shown in the cell of an offer slot on the open offers screen until the screen is built
// again: its title (the title key's text, upper-cased), its caption (the text key's text) and the
// amount in the kind's currency, or the free text. Without the offers screen, with an index without
// a cell or an amount that is not a finite number, the step is passed over with a warning.
class ShowOfferTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.ShowOfferTask")
    static constexpr const char* kIndexKey = "index";
    static constexpr const char* kKindKey = "kind";
    static constexpr const char* kDisplayKey = "display";
    static constexpr const char* kAmountKey = "amount";
    static constexpr const char* kTextKey = "text";
    static constexpr const char* kTitleKey = "titleKey";
    // The label pair's key: what the text is to the cell.
    static constexpr const char* kLabelKey = "tutorial.offer.label";
    ShowOfferTask() = default;
    ShowOfferTask(int32_t index, CurrencyKind kind, OfferDisplay display, float amount, NullableText text, NullableText titleKey)
        : Index(index), Kind(kind), Display(display), Amount(amount), Text(std::move(text)), TitleKey(std::move(titleKey))
    {
    }
    int32_t Index = 0;
    CurrencyKind Kind = CurrencyKind::None;
    OfferDisplay Display = OfferDisplay::Amount;
    float Amount = 0;
    NullableText Text;
    NullableText TitleKey;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// The character at the index of the floor's list uses an ability it has (the kind is the value), as
// its own fight would: a lesson shows what the ability does. No floor in play, an index outside the
// list, a character out of the fight, a kind without a definition or one the character lacks: passed
// over with a warning.
class CharacterActionTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.CharacterActionTask")
    static constexpr const char* kCharacterKey = "character";
    static constexpr const char* kValueKey = "value";
    CharacterActionTask() = default;
    CharacterActionTask(int32_t character, int32_t value) : CharacterIndex(character), Value(value) {}
    int32_t CharacterIndex = 0;
    int32_t Value = 0;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// The choice of the menu on top (its content's, for a window that hosts one) activated when it is the
// one named: the skill list's selected ability opens its own screen. No menu on top, nothing chosen or
// another choice: nothing happens. A menu on top without choices is the cast error.
class ActivateMenuSelectionTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.ActivateMenuSelectionTask")
    static constexpr const char* kSelectionKey = UnlockIdRequirement::kUnlockKey;
    ActivateMenuSelectionTask() = default;
    explicit ActivateMenuSelectionTask(UnlockId selection) : Selection(selection) {}
    UnlockId Selection = UnlockId::None;
    // Whether the menu's choice was the one named and was activated; a menu without choices is the cast error.
    static bool ActivateIn(const OrvanEngine::Ref<CanvasMenuBase>& top, UnlockId selection);
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// The factory learns this folder's classes.
void RegisterTutorialRoutineMessages();
} // namespace Game
