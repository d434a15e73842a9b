#pragma once
// The audio sample's script: once a second of audio has played it moves the main
// mixer to its "Quiet" snapshot at once and logs the audio sample it did so at.
#include "ScriptApi/AudioSource.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class AudioSample : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kMixer = "Audio/Main.mixer";
    float switchAt = 1.0f;   // seconds of audio time
    void Update();

private:
    bool m_Switched = false;
};
} // namespace Game
