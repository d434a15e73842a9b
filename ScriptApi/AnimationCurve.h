#pragma once
// A keyframe curve owned by script code: the script object holds a pointer to its native curve,
// made by the constructor and released when the object goes away.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/Keyframe.h"

namespace OrvanEngine
{
class AnimationCurve : public ScriptObject
{
public:
    AnimationCurve();
    explicit AnimationCurve(const Ref<Array<Keyframe>>& keys);
    ~AnimationCurve() override;

    float Evaluate(float time) const;
    Ref<Array<Keyframe>> get_keys() const;
    void set_keys(const Ref<Array<Keyframe>>& keys);
    // The new key's index; -1 when a key with that time exists.
    int32_t AddKey(Keyframe key);
    Keyframe get_Item(int32_t index) const;
    int32_t get_length() const;
    void RemoveKey(int32_t index);

    // Two keys joined by a straight segment.
    static Ref<AnimationCurve> Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);

    // The native curve; null once released (the bindings then raise "GetRef").
    void* m_Ptr = nullptr;
};
}
