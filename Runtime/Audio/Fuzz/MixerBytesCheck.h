#pragma once
// A mixer's stored bytes read through the three readers (the stream, the byte-swapped stream
// and the stored type tree); a mixer its own check accepts is then built on the running kit,
// moved to each snapshot in turn, given its exposed values and mixed. Shared by the fuzz
// target and the test that replays damaged records.
#include <cstdint>
#include <limits>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

namespace mixer_bytes_check
{
// True when the mixer passed its check and ran.
inline bool ReadAndRun(const dynamic_array<uint8_t>& bytes, int reader)
{
    AudioMixer* mixer = CreateObjectFromCode<AudioMixer>();
    if (reader == 0)
        ReadObjectFromVector(*mixer, bytes);
    else if (reader == 1)
        ReadObjectFromVectorSwapped(*mixer, bytes);
    else
    {
        TypeTree tree;
        GenerateTypeTree(*mixer, tree);
        ReadObjectFromVectorByTypeTree(*mixer, bytes, tree);
    }
    // Stored bytes name no live group of another mixer.
    mixer->m_OutputGroup = nullptr;
    bool ran = false;
    audiokit::System* system = GetAudioKitSystem();
    if (system && mixer->Validate().empty() && mixer->EnsureInitialized())
    {
        for (const AudioMixerSnapshotRecord& snapshot : mixer->m_Snapshots)
        {
            mixer->TransitionToSnapshot(snapshot.m_Name.c_str(), 0.01f);
            mixer->Update(0.005f);
            system->mixTo(system->dspClock() + 256);
        }
        const float values[] = {-80.0f, 0.0f, 20.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
        for (const AudioMixerExposedRecord& exposed : mixer->m_Exposed)
            for (float value : values)
                mixer->SetFloat(exposed.m_Name.c_str(), value);
        mixer->Update(0.02f);
        system->mixTo(system->dspClock() + 512);
        ran = true;
    }
    DestroyObject(mixer);
    return ran;
}
} // namespace mixer_bytes_check
