#pragma once
// A character model's animators driven by the fight: every frame the locomotion
// state and the speed factor, and a trigger whenever an event about the model's
// character meets one of its rules. The router subscribes only the events its rules
// use (and 10 and 11, which reset the model), dispatches the rules of the highest
// matching priority, and goes with the component's disable. The hub calls one handler
// a key for all routers, which finds the routers of the event's character. The trigger names are
// the member names of `CombatTrigger`, so the animator controllers name them too.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Events/GameEventList.h"
#include "Game/Events/UiEvents.h"
#include "Game/Hud/CharacterViews/CombatTriggers.h"
#include "Game/Presentation/Animation/AnimatorStateStep.h"
#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Animator.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ObjectArray.h"

namespace Game
{
class CharacterView;
}

namespace Game::Hud
{
GAME_ENUM(CombatTrigger, "Game.CombatTrigger", false, GAME_COMBAT_TRIGGER)

// The events a rule listens to: 0..13 (see the router), -1 none.
constexpr int32_t kCombatEventKeyNone = -1;
constexpr int32_t kCombatEventKeyCount = 14;

// What the router asks of the model's view.
class ICombatViewSource
{
public:
    virtual ~ICombatViewSource() = default;
    virtual Character* GetCharacter() = 0;
    virtual bool IsDisplayOnly() = 0;
};

// What the router does to the model's animators.
class ICombatAnimationTarget
{
public:
    virtual ~ICombatAnimationTarget() = default;
    virtual void SetLocomotion(int32_t state) = 0;
    virtual void FireTrigger(CombatTrigger trigger) = 0;
    virtual void ResetState() = 0;
};

// The facts a rule's condition reads beyond the event.
class ICombatFacts
{
public:
    virtual ~ICombatFacts() = default;
    virtual bool IsSuspended() = 0;
    virtual int32_t TotalBonus(Character* c, int32_t kind) = 0;
};

struct CombatEventContext
{
    ICombatViewSource* source = nullptr;
    int32_t value1 = 0;
    int32_t value2 = 0;
};

class ICombatAnimationCondition
{
public:
    virtual ~ICombatAnimationCondition() = default;
    virtual bool Matches(const CombatEventContext& context, ICombatFacts& facts) = 0;
    virtual int32_t Priority() = 0;
};

// Matches always, at priority 0: a rule without a condition.
class DefaultFeedbackCondition final : public ICombatAnimationCondition
{
public:
    bool Matches(const CombatEventContext&, ICombatFacts&) override { return true; }
    int32_t Priority() override { return 0; }
};

// The designer's condition, serialized with its rule.
class CombatAnimationCondition : public OrvanEngine::ScriptObject, public ICombatAnimationCondition
{
public:
    int32_t value1 = 0;
    int32_t bonusKind = 0;
    int32_t value2 = 0;
    bool forDisplayOnly = false;
    bool skipWhileSuspended = false;
    int32_t priority = 0;
    bool Matches(const CombatEventContext& context, ICombatFacts& facts) override;
    int32_t Priority() override { return priority; }
};

class CombatAnimationRule : public OrvanEngine::ScriptObject
{
public:
    int32_t key = kCombatEventKeyNone;
    int32_t trigger = 0;
    OrvanEngine::Ref<CombatAnimationCondition> condition;
};

class CombatAnimationRouter
{
public:
    struct Rule
    {
        CombatTrigger trigger = CombatTrigger::None;
        int32_t key = kCombatEventKeyNone;
        std::shared_ptr<ICombatAnimationCondition> condition;
        std::string Text() const;
    };

    CombatAnimationRouter(ICombatAnimationTarget& target, ICombatViewSource& source, std::shared_ptr<ICombatFacts> facts);
    ~CombatAnimationRouter();
    CombatAnimationRouter(const CombatAnimationRouter&) = delete;
    CombatAnimationRouter& operator=(const CombatAnimationRouter&) = delete;

    void AddRule(Rule rule);
    void Subscribe(int32_t key);
    // Keys 10 and 11 when no rule has subscribed them.
    void SubscribeResets();
    void UnsubscribeAll();
    void UpdateLocomotion();
    void Dispatch(int32_t key, Character* character, int32_t value1, int32_t value2);
    void ResetIfOwner(Character* character);
    bool IsSubscribed(int32_t key) const { return key >= 0 && key < kCombatEventKeyCount && m_Subscribed[key]; }
    // Whoever changes what a source's GetCharacter answers calls this: the events find their
    // character's routers in a table that is worked out again on the next event after it.
    static void SourcesChanged();

private:
    friend class CombatRouterTable;
    ICombatAnimationTarget& m_Target;
    ICombatViewSource& m_Source;
    std::shared_ptr<ICombatFacts> m_Facts;
    std::map<int32_t, std::vector<Rule>> m_RulesByKey;
    bool m_Subscribed[kCombatEventKeyCount] = {};
};

std::shared_ptr<ICombatFacts> MakeGameCombatFacts();

class CombatFeedbackView : public OrvanEngine::MonoBehaviour, public ICombatAnimationTarget, public ICombatViewSource, public IModelAnimators
{
public:
    static constexpr const char* kLocomotionName = "Locomotion";
    static constexpr const char* kSpeedName = "SpeedFactor";
    static int32_t LocomotionParameter();
    static int32_t SpeedParameter();
    // Each fired trigger is logged only while someone reads the lines (the console word
    // `triggers`): a fight fires dozens a frame, and a line costs more than the trigger.
    static void SetTriggerTrace(bool on);
    static bool TriggerTrace();
    static void RegisterConsoleWord();

    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<CombatAnimationRule>>> rules;
    OrvanEngine::Ref<OrvanEngine::AnimationCurve> speedCurve;
    float speedBlend = 0;
    OrvanEngine::Ref<OrvanEngine::String> defaultStateName;

    void Initialize(CharacterView* view);
    void BuildAnimators();
    // The model's animators found again (a piece put on may bring its own, a destroyed one
    // goes) and all started over in the default state; logged with their count.
    void Reinitialize();
    int32_t get_ReinitializeCount() const { return m_Reinitialized; }
    void OnEnable();
    void OnDisable();
    void Update();

    void SetLocomotion(int32_t state) override;
    void FireTrigger(CombatTrigger trigger) override;
    void ResetState() override { PlayDefaultState(); }
    Character* GetCharacter() override;
    bool IsDisplayOnly() override;

    void PlayState(int32_t stateHash, int32_t layer) override;
    void PlayDefaultState();
    int32_t GetDefaultStateHash() const;
    void SetFloatParameter(int32_t hash, float value);
    bool HasState(int32_t layer, int32_t stateHash) const override;
    AnimatorStateSnapshot GetStateSnapshot(int32_t layer) const override;
    std::string get_ModelName() const override;
    // The speed factor from the character's timer progress and speed ratio.
    static float SpeedFactor(float progress, float current, float base, float blend, float curveValue);
    // The live ones: an animator destroyed since the model was set up plays nothing.
    size_t get_AnimatorCount() const override;
    CombatAnimationRouter* get_Router() const { return m_Router.get(); }
    CharacterView* get_Owner() const { return m_Owner; }
    // The facts the rules read; the game's unless a test put its own.
    std::shared_ptr<ICombatFacts> facts;

private:
    void CreateRouter();
    CharacterView* m_Owner = nullptr;
    bool m_Initialized = false;
    int32_t m_Reinitialized = 0;
    std::vector<OrvanEngine::Ref<OrvanEngine::Animator>> m_Animators;
    std::unique_ptr<CombatAnimationRouter> m_Router;
};
} // namespace Game::Hud
