#pragma once
// The tutorial's stored messages: requirements (may a routine run, has it
// become pointless, make it hold for a player) and tasks (TypedMessage: Run is
// the coroutine that performs the step). Each class names its full type name,
// writes its values as a payload and reads them back by key.
#include <cstdint>
#include <string>

#include "Game/Base/Text.h"
#include "Game/Events/ImmediateMessage.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Generic/TypedMessage.h"
#include "Game/Menus/TutorialMessages/MessagePayload.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class ITabbedMenu;
class Player;

GAME_ENUM(FloorComparison, "Game.FloorComparison", false, GAME_FLOOR_COMPARISON)
GAME_ENUM(ComparisonMode, "Game.ComparisonMode", false, GAME_COMPARISON_MODE)
GAME_ENUM(TutorialMenuId, "Game.TutorialMenuId", false, GAME_TUTORIAL_MENU_ID)
GAME_ENUM(MenuMode, "Game.MenuMode", false, GAME_MENU_MODE)
GAME_ENUM(HudElement, "Game.HudElement", false, GAME_HUD_ELEMENT)

#define GAME_PAYLOAD_TYPE(Name)                                                   \
    static constexpr const char* kTypeName = Name;                                \
    const char* get_TypeName() const override { return kTypeName; }

class IRequirementMessage
{
public:
    virtual ~IRequirementMessage() = default;
    // The routine can no longer become due (its moment has passed).
    virtual bool IsFailed() = 0;
    virtual bool IsMet() = 0;
    // Makes the requirement hold for the player (a routine prepared by hand).
    virtual void Fulfil(Player& player) = 0;
    // A run starts: flags that events set during the last run are cleared.
    virtual void ResetRun() {}
};

// A requirement that watches something while it is waited for: its routine's wrapper
// begins the watch before the first ask and ends it once it holds or the wait stops.
class ITutorialRequirementListener
{
public:
    virtual ~ITutorialRequirementListener() = default;
    virtual void Begin() = 0;
    virtual void End() = 0;
};

// A stored requirement: a script object with both sides.
class RequirementMessage : public OrvanEngine::ScriptObject, public IPayloadMessage, public IRequirementMessage
{
};

// A one-shot task: Apply on its first step, ending there.
using InstantTaskMessage = ImmediateMessage;

// Runs a routine (a coroutine or any enumerator) to its end inside a coroutine,
// passing each yielded value on.
inline OrvanEngine::Ref<OrvanEngine::ScriptObject> TutorialRoutineObject(const OrvanEngine::Enumerator& e)
{
    return OrvanEngine::Ref<OrvanEngine::ScriptObject>(e.Get());
}
inline OrvanEngine::Ref<OrvanEngine::ScriptObject> TutorialRoutineObject(OrvanEngine::Ref<OrvanEngine::ScriptObject> e) { return e; }
#define GAME_FORWARD_ROUTINE(expr)                                                                                         \
    do                                                                                                                     \
    {                                                                                                                      \
        const OrvanEngine::Ref<OrvanEngine::ScriptObject> game_forward_holder = ::Game::TutorialRoutineObject(expr);       \
        OrvanEngine::IEnumerator* game_forward_steps = dynamic_cast<OrvanEngine::IEnumerator*>(game_forward_holder.Get()); \
        while (game_forward_steps && game_forward_steps->MoveNext())                                                       \
            co_yield game_forward_steps->get_Current();                                                                    \
    } while (false)

// The player record the tutorial plays for; none before the game model has one.
Player* TutorialPlayerRecord();
// The current floor's phase, or -1 without a floor.
int32_t TutorialFloorPhase();

// ---- Requirements ---------------------------------------------------------

// The player's floor (its run floor while a mode run is active) against a number counted from 1.
class FloorRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.FloorRequirement")
    static constexpr const char* kFloorKey = "floor";
    static constexpr const char* kComparisonKey = "comparison";

    FloorRequirement() = default;
    FloorRequirement(int32_t floor, FloorComparison comparison) : Floor(floor), Comparison(comparison) {}

    int32_t Floor = 0;
    FloorComparison Comparison = FloorComparison::Exactly;

    // With the floor index n: Exactly is reached at n + 1 = floor, AtLeast from n >= floor - 1;
    // another comparison value is the argument-out-of-range error.
    bool IsReached(int32_t floorIndex) const;
    bool IsFailed() override;
    // Reached, and the floor in a phase from 1 to 6.
    bool IsMet() override;
    void Fulfil(Player& player) override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Met once the player's record holds the marker; fulfilling it adds the marker.
class PlayerMarkerRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.PlayerMarkerRequirement")
    static constexpr const char* kMarkerKey = "marker";
    PlayerMarkerRequirement() = default;
    explicit PlayerMarkerRequirement(NullableText marker) : Marker(std::move(marker)) {}
    NullableText Marker;
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player& player) override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// ---- Tasks ----------------------------------------------------------------

class PayloadTask : public TypedMessage
{
public:
    OrvanEngine::Ref<OrvanEngine::ScriptObject> Run() override { return OrvanEngine::Ref<OrvanEngine::ScriptObject>(Execute().Get()); }
    virtual OrvanEngine::Enumerator Execute() = 0;
};

class WaitForFloorPhaseTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.WaitForFloorPhaseTask")
    static constexpr const char* kPhaseKey = "phase";
    WaitForFloorPhaseTask() = default;
    explicit WaitForFloorPhaseTask(FloorPhase phase) : Phase(phase) {}
    FloorPhase Phase = FloorPhase::None;
    // Ends at once where the phase already holds.
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

class SetGameInputTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.SetGameInputTask")
    static constexpr const char* kEnabledKey = "enabled";
    SetGameInputTask() = default;
    explicit SetGameInputTask(bool enabled) : Enabled(enabled) {}
    bool Enabled = false;
    // Ends without yielding.
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

class WaitSecondsTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.WaitSecondsTask")
    static constexpr const char* kSecondsKey = "seconds";
    static constexpr const char* kRealTimeKey = "realTime";
    WaitSecondsTask() = default;
    WaitSecondsTask(float seconds, bool realTime) : Seconds(seconds), RealTime(realTime) {}
    float Seconds = 0.0f;
    bool RealTime = false;
    // Game time: one WaitForSeconds; real time: a frame at a time until the seconds have passed.
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Reports an id once per player record (the record keeps the reported ids).
class ReportOnceTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.ReportOnceTask")
    static constexpr const char* kIdKey = "id";
    ReportOnceTask() = default;
    explicit ReportOnceTask(NullableText id) : Id(std::move(id)) {}
    NullableText Id;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Waits until the menu is on top with the manager idle, keeping the input released meanwhile.
class WaitForMenuTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.WaitForMenuTask")
    static constexpr const char* kMenuKey = "menu";
    WaitForMenuTask() = default;
    explicit WaitForMenuTask(TutorialMenuId menu) : Menu(menu) {}
    TutorialMenuId Menu = TutorialMenuId::None;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// A step that leads the player's tap to one target: the rest of the menu input is
// held off meanwhile, and the tap relay passes the tap on to the target.
class GuidedTaskMessage : public PayloadTask
{
public:
    OrvanEngine::Enumerator Execute() override;

protected:
    virtual OrvanEngine::Enumerator Prepare() { return nullptr; }
    virtual bool ShouldSkip() = 0;
    virtual OrvanEngine::Enumerator BeforeHighlight() { return nullptr; }
    virtual OrvanEngine::Ref<OrvanEngine::Transform> GetTarget() = 0;
    virtual bool KeepWaiting() = 0;
    virtual bool StopWaiting() { return false; }
    virtual OrvanEngine::Enumerator AfterRelease() { return nullptr; }
};

// Guides a tap on a screen element that opens a menu.
class OpenMenuGuidedTask final : public GuidedTaskMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.OpenMenuGuidedTask")
    static constexpr const char* kMenuKey = WaitForMenuTask::kMenuKey;
    static constexpr const char* kModeKey = "mode";
    static constexpr const char* kElementKey = "element";
    static constexpr const char* kCloseAllKey = "closeAllFirst";

    OpenMenuGuidedTask() = default;
    OpenMenuGuidedTask(TutorialMenuId menu, MenuMode mode, HudElement element, bool closeAllFirst)
        : Menu(menu), Mode(mode), Element(element), CloseAllFirst(closeAllFirst)
    {
    }
    // A target found by the caller: the element stays None.
    OpenMenuGuidedTask(TutorialMenuId menu, MenuMode mode, OrvanEngine::Ref<OrvanEngine::Transform> target, bool closeAllFirst)
        : Target(std::move(target)), Menu(menu), Mode(mode), CloseAllFirst(closeAllFirst)
    {
    }

    OrvanEngine::Ref<OrvanEngine::Transform> Target;
    TutorialMenuId Menu = TutorialMenuId::None;
    MenuMode Mode = MenuMode::Default;
    HudElement Element = HudElement::None;
    bool CloseAllFirst = false;

    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;

protected:
    OrvanEngine::Enumerator Prepare() override;
    bool ShouldSkip() override;
    OrvanEngine::Enumerator BeforeHighlight() override;
    OrvanEngine::Ref<OrvanEngine::Transform> GetTarget() override;
    bool KeepWaiting() override;
};

// Guides a tap on one tab of a tabbed menu; the menu is first opened by a guided
// tap on the screen element, every other menu closed before.
class SelectTabGuidedTask final : public GuidedTaskMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.SelectTabGuidedTask")
    static constexpr const char* kMenuKey = "tabMenu";
    static constexpr const char* kElementKey = OpenMenuGuidedTask::kElementKey;
    static constexpr const char* kTabKey = "tab";
    static constexpr float kSettleSeconds = 0.1f;

    SelectTabGuidedTask() = default;
    SelectTabGuidedTask(TutorialMenuId menu, HudElement element, int32_t tab) : Menu(menu), Element(element), Tab(tab) {}

    TutorialMenuId Menu = TutorialMenuId::None;
    HudElement Element = HudElement::None;
    int32_t Tab = 0;

    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;

protected:
    OrvanEngine::Enumerator Prepare() override;
    bool ShouldSkip() override;
    OrvanEngine::Ref<OrvanEngine::Transform> GetTarget() override;
    bool KeepWaiting() override;
    OrvanEngine::Enumerator AfterRelease() override;

private:
    // The open menu as a tabbed one; a menu that is not open, or has no tabs, is the null-reference error.
    ITabbedMenu& TabbedMenu() const;
};
} // namespace Game
