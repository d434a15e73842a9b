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
};

void RegisterAudioSettingsClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
