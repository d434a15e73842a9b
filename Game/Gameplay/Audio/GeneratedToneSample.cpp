/*
 * Builds a clip from a sine computed in callbacks and plays it on the object's source. Both
 * callbacks work on m_Position: one sets it, the other reads on from it and advances it. The
 * counts logged in Start cover the callbacks that came before that line.
 */
#include "Game/Gameplay/Audio/GeneratedToneSample.h"

#include <cmath>
#include <string>

#include "Game/Base/GameLog.h"
#include "ScriptApi/AudioSettings.h"

namespace Game
{
using OrvanEngine::Ref;

void GeneratedToneSample::Start()
{
    const Ref<OrvanEngine::AudioSource> source = GetComponent<OrvanEngine::AudioSource>();
    if (source.IsNullReference())
    {
        Log("Generated tone: no source");
        return;
    }
    // With one channel, an array element is one step in time, and 24000 of them last half a
    // second. The rate of 48000 is repeated in the sine and must agree with it.
    const Ref<OrvanEngine::AudioClip> clip = OrvanEngine::AudioClip::Create(
        "GeneratedTone", lengthSamples, 1, 48000, stream,
        OrvanEngine::AudioClip::PCMReaderCallback(OrvanEngine::RefTo(this), &GeneratedToneSample::OnReadSamples),
        OrvanEngine::AudioClip::PCMSetPositionCallback(OrvanEngine::RefTo(this), &GeneratedToneSample::OnSetPosition));
    if (clip.IsNullReference())
    {
        Log("Generated tone: the clip was refused");
        return;
    }
    Log("Generated tone: " + std::to_string(m_Reads) + " reads filled " + std::to_string(m_Position) + " samples, position set " +
        std::to_string(m_PositionSets) + " times");
    source->set_clip(clip);
    source->Play();
}

void GeneratedToneSample::OnReadSamples(Ref<OrvanEngine::Array<float>> data)
{
    // m_Position carries over between reads: a period at 330 Hz is about 145.45 samples, so a
    // block that began again at zero would break the wave.
    ++m_Reads;
    // In float, as the check's transcription computes it.
    for (int32_t i = 0; i < data->Length(); ++i, ++m_Position)
        (*data)[i] = amplitude * float(std::sin(2.0 * M_PI * double(frequency) * double(m_Position) / 48000.0));
    if (stream)
        Log("Generated tone: read to sample " + std::to_string(m_Position) + " at audio sample " +
            std::to_string(std::llround(OrvanEngine::AudioSettings::get_dspTime() * 48000.0)));
}

void GeneratedToneSample::OnSetPosition(int32_t position)
{
    ++m_PositionSets;
    // The next read computes its sine from here; 0 starts the wave at phase zero.
    m_Position = position;
}
} // namespace Game
