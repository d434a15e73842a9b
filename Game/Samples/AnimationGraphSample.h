#pragma once
// On the graph sample's rig, whose animator has no controller: at start builds a graph of two
// clip playables (the arm's swing and lift) under a mixer at weights 0.5 and 0.5 and plays it on
// the animator; at updates 20 and 40 logs the clips' times and the arm's pose,
// "AnimationGraph: frame <f> swing <s> lift <s> inputs <n> arm z <deg> y <y>", three decimals.
#include "ScriptApi/DirectorPlayables.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class AnimationGraphSample : public OrvanEngine::MonoBehaviour
{
public:
    void Start();
    void Update();

private:
    int32_t m_Updates = 0;
    OrvanEngine::Experimental::Director::AnimationClipPlayable m_Swing;
    OrvanEngine::Experimental::Director::AnimationClipPlayable m_Lift;
    OrvanEngine::Experimental::Director::AnimationMixerPlayable m_Mixer;
};
} // namespace Game
