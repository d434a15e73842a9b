#pragma once
// An audio filter of the sample: on the listener's game object it scales the
// whole mix by its gain, on a source's it scales that source.
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class MixGain : public OrvanEngine::MonoBehaviour
{
public:
    float gain = 1.0f;
    void OnAudioFilterRead(OrvanEngine::Ref<OrvanEngine::Array<float>> data, int32_t)
    {
        if (!data)
            return;
        for (float& v : *data)
            v *= gain;
    }
};
} // namespace Game
