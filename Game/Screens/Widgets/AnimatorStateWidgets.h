#pragma once
// Behaviours on animator states that act on their owner: one moves the owner's
// renderers onto a named layer while the state plays, one moves the owner's model
// root towards a target along a curve of the state's normalized time. Both stay
// inert until the owner initialises them, and do nothing while disabled.
#include <cstdint>
#include <string>
#include <vector>

#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Animator.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/StateMachineBehaviour.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
// Implemented by a behaviour that owns an animated model.
class IStateOwner
{
public:
    virtual ~IStateOwner() = default;
    // The component further components of the owner are looked up on.
    virtual OrvanEngine::Ref<OrvanEngine::Component> get_Body() = 0;
    virtual OrvanEngine::Ref<OrvanEngine::Transform> get_ModelRoot() = 0;
};

// Gives the point a state's motion goes to from its start.
class MoveTargetProvider : public OrvanEngine::MonoBehaviour
{
public:
    virtual OrvanEngine::Vector3 GetTargetPosition(OrvanEngine::Vector3 start);
    // The plain provider's target: the start moved by this much.
    OrvanEngine::Vector3 Offset{0, 0, 0};
};

// The owner is held as its behaviour (so a destroyed owner reads as none), looked up each use.
class OwnedStateBehaviour : public OrvanEngine::StateMachineBehaviour
{
protected:
    void Own(OrvanEngine::Ref<OrvanEngine::MonoBehaviour> owner, bool disabled);
    IStateOwner* Owner() const;
    bool m_Disabled = false;

private:
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> m_Owner;
};

class StateLayerSwap : public OwnedStateBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::String> LayerName;

    // `owner` implements IStateOwner; the renderers under its model root are the targets.
    void Initialise(OrvanEngine::Ref<OrvanEngine::MonoBehaviour> owner, bool disabled);
    void OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);
    void OnStateExit(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);
    bool get_Swapped() const { return m_Swapped; }
    size_t get_TargetCount() const { return m_Targets.size(); }

private:
    std::vector<OrvanEngine::Ref<OrvanEngine::Renderer>> m_Targets;
    std::vector<int32_t> m_Saved;
    bool m_Swapped = false;
};

class StateMoveAlongCurve : public OwnedStateBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::AnimationCurve> Curve;

    // Raises an argument error naming the body's object when the body has no target provider.
    void Initialise(OrvanEngine::Ref<OrvanEngine::MonoBehaviour> owner, bool disabled);
    void OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);
    void OnStateUpdate(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);
    OrvanEngine::Vector3 get_Start() const { return m_Start; }
    OrvanEngine::Vector3 get_Offset() const { return m_Offset; }

private:
    OrvanEngine::Ref<MoveTargetProvider> m_Provider;
    OrvanEngine::Vector3 m_Start{0, 0, 0};
    OrvanEngine::Vector3 m_Offset{0, 0, 0};
};
} // namespace Game
