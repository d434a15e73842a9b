#pragma once
// A mark on an animator state: an id and an object, for code that looks an
// animator's behaviours up. It answers none of the state messages.
#include <cstdint>

#include "ScriptApi/StateMachineBehaviour.h"

namespace Game
{
class AnimatorStateTag : public OrvanEngine::StateMachineBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::Object> target;
    int32_t id = 0;

    const OrvanEngine::Ref<OrvanEngine::Object>& get_Target() const { return target; }
    void set_Target(const OrvanEngine::Ref<OrvanEngine::Object>& value) { target = value; }
    int32_t get_Id() const { return id; }
    void set_Id(int32_t value) { id = value; }
};

void RegisterAnimatorStateTagClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
