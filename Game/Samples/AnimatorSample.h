#pragma once
// On the animator sample's rig: logs its arm's pose and state at frames 20 and 40,
// and raises the "Raise" trigger at frame 30, which sends the controller from
// its looping swing into the lift.
#include <string>

#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class AnimatorSample : public OrvanEngine::MonoBehaviour
{
public:
    void Update();

    // "AnimatorSample: frame <f> time <t> state <name> t <normalised> arm z <deg> y <y>", three decimals.
    static std::string PoseText(int32_t frame, float time, const char* state, float normalizedTime, float angle, float y);

private:
    int32_t m_Updates = 0;
};
} // namespace Game
