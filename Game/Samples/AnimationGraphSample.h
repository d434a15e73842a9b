#pragma once
// On the graph sample's rig, whose animator has no controller: at start builds a graph and plays
// it on the animator: a layer mixer whose first layer (weight 1) is a mixer of three clip
// playables, the arm's swing and lift at weights 0.5 and 0.5 and at weight 1 the marks (the rig's
// root motion, this script's `mark` field, the arm's material and an event "OnGraphMark"), and
// whose second layer is the arm's tilt, additive at weight 0.5, and whose third is a pose
// playable at weight 0.5, asked at update 30 to capture the graph's result. At updates 20 and 40
// logs the clips' times, the arm's pose, the field and the rig's place, "AnimationGraph: frame <f>
// swing <s> lift <s> marks <s> inputs <n> layers <n> pose <0|1> arm z <deg> y <y> mark <m> root x
// <x>", three decimals; each event logs "AnimationGraph: event <k> marks <s>".
#include "ScriptApi/DirectorPlayables.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class AnimationGraphSample : public OrvanEngine::MonoBehaviour
{
public:
    float mark = 0;

    void Start();
    void Update();
    void OnGraphMark();

private:
    int32_t m_Updates = 0;
    int32_t m_Events = 0;
    OrvanEngine::Experimental::Director::AnimationClipPlayable m_Marks;
    OrvanEngine::Experimental::Director::AnimationClipPlayable m_Swing;
    OrvanEngine::Experimental::Director::AnimationClipPlayable m_Lift;
    OrvanEngine::Experimental::Director::AnimationMixerPlayable m_Mixer;
    OrvanEngine::Experimental::Director::AnimationClipPlayable m_Tilt;
    OrvanEngine::Experimental::Director::AnimationPosePlayable m_Pose;
    OrvanEngine::Experimental::Director::AnimationLayerMixerPlayable m_Layers;
};

// On the graph sample's strider, whose animator has the mannequin's avatar and no controller: at
// start plays one clip playable of the humanoid clip HumanoidStride on it (no root motion). At
// updates 20 and 40 logs the clip's time and the left upper arm's local rotation, which the
// retargeted human pose gives: "HumanoidGraph: frame <f> stride <s> arm <x y z w>".
class HumanoidGraphSample : public OrvanEngine::MonoBehaviour
{
public:
    void Start();
    void Update();

private:
    int32_t m_Updates = 0;
    OrvanEngine::Experimental::Director::AnimationClipPlayable m_Stride;
};

// On the graph sample's pacer (the mannequin's avatar, root motion on, no controller): at start
// plays a mixer of the humanoid walks HumanoidStrideSlow and HumanoidStrideFast, whose feet
// disagree; from update 16 to 45 its weights move from the slow walk to the fast one by 1/30 an
// update. Every update logs the body's place, the clips' times and the fast walk's weight it sets:
// "HumanoidPivot: pass <n> x <x> slow <s> fast <s> weight <w>".
class HumanoidPivotSample : public OrvanEngine::MonoBehaviour
{
public:
    void Start();
    void Update();

private:
    int32_t m_Updates = 0;
    OrvanEngine::Experimental::Director::AnimationClipPlayable m_Slow;
    OrvanEngine::Experimental::Director::AnimationClipPlayable m_Fast;
    OrvanEngine::Experimental::Director::AnimationMixerPlayable m_Walks;
};
} // namespace Game
