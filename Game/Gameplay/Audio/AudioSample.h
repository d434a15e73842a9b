#pragma once
// The audio sample's script: once a second of audio has played it moves the main
// mixer to its "Quiet" snapshot at once and logs the audio sample it did so at;
// asked to, it restarts the output with another DSP buffer length beforehand.
#include "ScriptApi/AudioSource.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class AudioSample : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kMixer = "Audio/Main.mixer";
    float switchAt = 1.0f;   // seconds of audio time
    // When set (seconds of audio time), the output restarts then with this DSP buffer length.
    float restartAt = -1.0f;
    int32_t restartBufferSize = 1024;
    void OnEnable();
    void OnDisable();
    void Update();

private:
    void OnConfigurationChanged(bool deviceWasChanged);
    bool m_Switched = false;
    bool m_Restarted = false;
};
} // namespace Game
