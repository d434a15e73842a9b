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
    const AudioConfigurationChangeHandler handler = OnAudioConfigurationChanged();
    if (handler)
        handler.Invoke(deviceWasChanged);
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
