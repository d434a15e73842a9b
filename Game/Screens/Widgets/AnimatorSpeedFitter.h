#pragma once
// On an animator state: while the state plays, the animator's speed makes the state's
// clip last a game timing (a character's attack interval, a tuning value or a screen
// timing, by kind); leaving the state sets the speed back to 1.
#include <cstdint>
#include <string>

#include "Game/Presentation/SceneViews/CharacterView.h"
#include "ScriptApi/StateMachineBehaviour.h"

namespace Game
{
class Character;

class AnimatorSpeedFitter : public OrvanEngine::StateMachineBehaviour
{
public:
    static constexpr float kMinSpeed = 0.01f;
    static constexpr float kMaxSpeed = 10.0f;

    int32_t timingKind = 0;
    float multiplier = 1.0f;

    // The view whose character kinds 1 and 2 take the attack interval of. Unset, the
    // first entry takes the view on the animator's own object, if there is one.
    void set_CharacterSource(const OrvanEngine::Ref<CharacterView>& source) { m_Source = source; }
    const OrvanEngine::Ref<CharacterView>& get_CharacterSource() const { return m_Source; }

    void OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);
    void OnStateExit(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);

    // The kind's duration in seconds before the multiplier; 0 for a kind without one. `known`
    // is false for a kind outside the table, `sourced` false for kinds 1 and 2 without a character.
    static float KindDuration(int32_t kind, Character* character, bool& known, bool& sourced);
    // The speed that makes a state of `length` seconds last `duration`: within 0.01..10; a
    // duration of about 0, or none that is a number, plays the state at its own length (1).
    static float FittedSpeed(float length, float duration);
    static bool IsKnownKind(int32_t kind);
    // The speed an entry of a state of `length` seconds sets, each cause of playing at the
    // state's own length told once (`owner` names the animator's model).
    float SpeedFor(float length, Character* character, const std::string& owner);

private:
    Character* SourceCharacter(const OrvanEngine::Ref<OrvanEngine::Animator>& animator);
    OrvanEngine::Ref<CharacterView> m_Source;
    bool m_LookedForSource = false;
    float m_LastDuration = 0.0f;
    int32_t m_Entered = 0;
    // Each cause is told once per fitter: a state entered at every blow would repeat it.
    bool m_ToldNoSource = false;
    bool m_ToldNoDuration = false;
    bool m_ToldKind = false;
};

void RegisterAnimatorSpeedFitterClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
