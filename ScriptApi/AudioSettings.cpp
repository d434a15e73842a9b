/*
 * Moves the audio output settings between the AudioConfiguration struct and the engine, and passes
 * the engine's change notice on to the one handler that script code sets.
 */
#include "ScriptApi/AudioSettings.h"

#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine
{
AudioSettings::AudioConfigurationChangeHandler& AudioSettings::OnAudioConfigurationChanged()
{
    // Kept to the end of the process: a callback target may outlive the script runtime's statics.
    static auto* s_Handler = new AudioConfigurationChangeHandler();
    return *s_Handler;
}

void AudioSettings::InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
{
    // Works on a copy, so a handler that replaces or clears the stored one during the call does
    // not alter the one running.
    const AudioConfigurationChangeHandler handler = OnAudioConfigurationChanged();
    if (handler)
        handler.Invoke(deviceWasChanged);
}

AudioConfiguration AudioSettings::GetConfiguration()
{
    static InternalCall<void(int32_t*)> ic{"OrvanEngine.AudioSettings::GetConfiguration(System.Int32[])"};
    // Filled with the struct's own defaults, so a slot the engine leaves unwritten still gives a
    // usable value. The slot order is mode, buffer, rate, real voices, virtual voices, the same as
    // the arguments in Reset.
    int32_t values[5] = {2, 0, 0, 32, 512};
    ic(values);
    AudioConfiguration c;
    c.speakerMode = values[0];
    c.dspBufferSize = values[1];
    c.sampleRate = values[2];
    c.numRealVoices = values[3];
    c.numVirtualVoices = values[4];
    return c;
}

bool AudioSettings::Reset(const AudioConfiguration& c)
{
    static InternalCall<bool(int32_t, int32_t, int32_t, int32_t, int32_t)> ic{
        "OrvanEngine.AudioSettings::Reset(System.Int32,System.Int32,System.Int32,System.Int32,System.Int32)"};
    // The settings travel as five separate integers, so a swapped pair would still compile.
    return ic(c.speakerMode, c.dspBufferSize, c.sampleRate, c.numRealVoices, c.numVirtualVoices);
}

double AudioSettings::get_dspTime()
{
    static InternalCall<double()> ic{"OrvanEngine.AudioSettings::get_dspTime()"};
    return ic();
}

int32_t AudioSettings::get_outputSampleRate()
{
    static InternalCall<int32_t()> ic{"OrvanEngine.AudioSettings::get_outputSampleRate()"};
    return ic();
}

void RegisterAudioSettingsClasses(ScriptImageBuilder& img)
{
    img.Class<AudioSettings>("OrvanEngine", "AudioSettings", kScriptClassAbstract | kScriptClassSealed)
        .StaticMethod("InvokeOnAudioConfigurationChanged", &AudioSettings::InvokeOnAudioConfigurationChanged);
}
} // namespace OrvanEngine
