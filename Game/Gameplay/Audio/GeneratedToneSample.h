#pragma once
// The generated-clip sample: a clip made by script code (`AudioClip::Create`) whose
// samples its reader writes, a sine of `frequency` Hz at `amplitude`, played once on
// the object's source. It logs how many reads filled it and where its position was set; a
// streamed one (`stream`) is read while it plays, and each read logs the audio clock it came at.
#include <cstdint>

#include "ScriptApi/AudioSource.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class GeneratedToneSample : public OrvanEngine::MonoBehaviour
{
public:
    float frequency = 330.0f;
    float amplitude = 0.5f;
    int32_t lengthSamples = 24000;
    bool stream = false;
    void Start();
    void OnReadSamples(OrvanEngine::Ref<OrvanEngine::Array<float>> data);
    void OnSetPosition(int32_t position);

private:
    int64_t m_Position = 0;
    int32_t m_Reads = 0;
    int32_t m_PositionSets = 0;
};
} // namespace Game
