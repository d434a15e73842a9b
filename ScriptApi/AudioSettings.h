#pragma once
// OrvanEngine.AudioSettings: the engine calls InvokeOnAudioConfigurationChanged by
// name after the audio output was configured again, with whether the output
// device changed; it runs the callback script code set.
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Events/ScriptAction.h"

namespace OrvanEngine
{
// The output settings: speaker mode (1 mono, 2 stereo, up to 7), the DSP buffer length in
// samples (0: the kit's own), the sample rate (0: the device's), real and virtual voices.
struct AudioConfiguration
{
    int32_t speakerMode = 2;
    int32_t dspBufferSize = 0;
    int32_t sampleRate = 0;
    int32_t numRealVoices = 32;
    int32_t numVirtualVoices = 512;
};

class AudioSettings : public ScriptObject
{
public:
    static AudioConfiguration GetConfiguration();
    // Applies the settings (clamped as stored ones are); a change restarts the output, which
    // keeps playing sources where they were and then raises OnAudioConfigurationChanged(false).
    // False while audio is off.
    static bool Reset(const AudioConfiguration& configuration);
    // OrvanEngine.AudioSettings/AudioConfigurationChangeHandler.
    using AudioConfigurationChangeHandler = ScriptAction<bool>;
    // Empty until script code subscribes.
    static AudioConfigurationChangeHandler& OnAudioConfigurationChanged();

    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);
    // The audio clock in seconds (the samples the output mixed over its rate), and that rate.
    static double get_dspTime();
    static int32_t get_outputSampleRate();
};

void RegisterAudioSettingsClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
