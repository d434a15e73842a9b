#pragma once
// The animator evaluation the player installs: each controller playable gets its
// controller memory and state machine workspaces, each animator its bindings
// (the transforms its clips' curves name, below its game object) and pose
// buffers. The state pass updates the state machines on job workers; the pose
// pass samples the weighted clips there too; the writes to the transforms and
// the clip events run on the main thread.
#include <cstdint>

#include "Runtime/Animation/AnimatorEvaluation.h"

class Animator;

const AnimatorEvaluation& GetAnimatorRuntimeEvaluation();

// The current state of one layer, for scripts and logs.
struct AnimatorStateQuery
{
    uint32_t fullPathHash = 0;
    uint32_t nameHash = 0;
    uint32_t tagHash = 0;
    float normalizedTime = 0;
    float length = 0;
    bool loop = false;
    bool inTransition = false;
    uint32_t nextFullPathHash = 0;
};
bool GetAnimatorStateQuery(Animator& animator, int32_t layer, AnimatorStateQuery& out);
// A cross-fade (duration 0: a play) to the state with this id on the layer (-1: the first layer).
bool AnimatorCrossFade(Animator& animator, int32_t stateID, int32_t layer, float normalizedTime, float duration, bool fixedDuration);
