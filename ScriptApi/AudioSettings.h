#pragma once
// OrvanEngine.AudioSettings: the engine calls InvokeOnAudioConfigurationChanged by
// name after the audio output was configured again, with whether the output
// device changed; it runs the callback script code set.
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Events/ScriptAction.h"

namespace OrvanEngine
{
class AudioSettings : public ScriptObject
{
public:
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
