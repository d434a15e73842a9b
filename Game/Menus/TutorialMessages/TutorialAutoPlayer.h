#pragma once
// The tutorial that plays without being asked: the intro routines routine
// after routine each time a floor is entered, and the first due on-demand
// routine whenever the floor is fighting and nothing else runs. While a
// routine waits on a screen element, its input step holds the menu input off
// and the tap relay passes one tap on to that element.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Gameplay/Progress/TapRelay.h"
#include "Game/Menus/TutorialMessages/TutorialSeams.h"
#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class FloorState;

// One override slot of the menu side's input controller.
class InputOverrideStep
{
public:
    explicit InputOverrideStep(int32_t slot) : m_Slot(slot), m_Target(std::make_shared<TapTarget>()) {}

    // 2 (input off) while forced or a live target is set, else 0.
    void Apply();
    void SetForced(bool value);
    // A new target (or none) clears the released flag.
    void SetTarget(const OrvanEngine::Ref<OrvanEngine::Transform>& target);
    bool get_Forced() const { return m_Forced; }
    bool get_Released() const { return m_Target->Done; }
    int32_t get_Slot() const { return m_Slot; }
    int32_t get_Value() const { return m_Value; }
    OrvanEngine::Ref<OrvanEngine::Transform> get_Target() const;
    // What the tap relay serves.
    const std::shared_ptr<TapTarget>& get_TapTarget() const { return m_Target; }

private:
    int32_t m_Slot;
    bool m_Forced = false;
    int32_t m_Value = 0;
    std::shared_ptr<TapTarget> m_Target;
};

class TutorialAutoPlayer : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kIntroPath = "Tutorial/IntroRoutines";
    static constexpr const char* kOnDemandPath = "Tutorial/OnDemandRoutines";
    // The routine during which nothing may interrupt the screen, and the one that ends the intro walk.
    static constexpr const char* kFirstFixedName = "intro.first_floor";
    static constexpr const char* kLastIntroName = "intro.first_floor";
    static constexpr int32_t kOnDemandSlot = 2;
    static constexpr int32_t kSequenceSlot = 3;
    static constexpr int32_t kPlayingPhase = 4;
    static constexpr const char* kBusyWarning = "Tutorial: a routine runs already; not starting ";

    void Awake();
    void OnEnable();
    void OnDisable();
    void Update();

    void LoadRoutines();
    // Routines read elsewhere (the tutorial runner's data, a check): kept until the next load.
    void SetRoutines(TutorialRoutineList intro, TutorialRoutineList onDemand);
    void Begin();
    bool IsRunningOnDemand() const { return !m_OnDemandName.empty(); }
    InputOverrideStep& GetActiveStep() { return IsRunningOnDemand() ? m_OnDemandStep : m_SequenceStep; }
    InputOverrideStep& GetStep(int32_t slot) { return slot == kOnDemandSlot ? m_OnDemandStep : m_SequenceStep; }
    bool CanStartOnDemand();
    void TryStartOnDemand();
    void RunRoutine(const std::string& name);
    ITutorialRoutine& FindOnDemandRoutine(const std::string& name);
    bool AllowsInterruption(int32_t kind);
    // Marks the routines before the named one completed and prepares that one to play again.
    static bool PrepareRoutine(const TutorialRoutineList& list, const std::string& name, Player& player);
    bool PrepareRoutine(const std::string& name, Player& player);
    static void ClearGuidance(bool keepPointer);

    const TutorialRoutineList& get_IntroRoutines() const { return m_Intro; }
    const TutorialRoutineList& get_OnDemandRoutines() const { return m_OnDemand; }
    const std::string& get_SequenceRoutineName() const { return m_SequenceName; }
    const std::string& get_OnDemandRoutineName() const { return m_OnDemandName; }
    bool get_Started() const { return m_Started; }
    bool get_IsSequenceRunning() const { return m_SequenceActive; }
    // "Tutorial: intro R task K of N, on-demand R2, step slot S value V".
    std::string DescribeState();

    // The handlers of the game's events.
    void OnFloorEntered(FloorState* floor);

    // The component the set-up made (none before and after).
    static TutorialAutoPlayer* Current();
    static void RegisterConsoleWord();

private:
    OrvanEngine::Enumerator IntroSequence();
    OrvanEngine::Enumerator OnDemandRoutine(std::string name);
    OrvanEngine::Enumerator WaitUntilFree();
    ITutorialRoutine* FindRoutine(const TutorialRoutineList& list, const std::string& name) const;
    ITutorialRoutine* RunningIntroRoutine() const;

    TutorialRoutineList m_Intro;
    TutorialRoutineList m_OnDemand;
    // The texts the two lists were read from (none: set by hand, read again at the next load).
    std::optional<std::string> m_IntroText, m_OnDemandText;
    std::unique_ptr<TapRelay> m_Relay;
    bool m_Started = false;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_SequenceHandle;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_OnDemandHandle;
    InputOverrideStep m_OnDemandStep{kOnDemandSlot};
    InputOverrideStep m_SequenceStep{kSequenceSlot};
    bool m_Closed = false;
    std::string m_SequenceName;
    std::string m_OnDemandName;
    bool m_Subscribed = false;
    bool m_SequenceActive = false;
    bool m_OnDemandActive = false;
};

void RegisterTutorialMessageClasses(OrvanEngine::ScriptImageBuilder& img);
// The set-up's tutorial player entry.
void InstallTutorialPlayerFactory();
} // namespace Game
