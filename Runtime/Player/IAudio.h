#pragma once
// The audio module as the engine core reaches it, slot by slot: the loop's fixed
// step and frame update, the player's pause switch, the script components'
// custom filters and the VR device's driver choice. GetIAudio() is null in a
// build without the audio module; every caller checks. The defaults answer as
// a player without audio.
#include <cstdint>

class Object;
class AudioClip;
class AudioCustomFilter;
class MonoBehaviour;
class WWW;
namespace audiokit
{
class DSP;
}

class IAudio
{
public:
    virtual ~IAudio() = default;
    virtual void SetListenerPause(bool) {}                                     // 0
    virtual void SetPause(bool) {}                                             // 1: the player's pause switch
    virtual void FixedUpdate() {}                                              // 2: every fixed step
    virtual void Update() {}                                                   // 3: the frame's audio step
    virtual void OnPlayerCleanup() {}                                          // 4
    virtual void OnRenderFrame() {}                                            // 5
    virtual void OnSceneLoaded() {}                                            // 6
    virtual void OnMediaEvent7() {}                                            // 7
    virtual void OnMediaEvent8() {}                                            // 8
    virtual AudioClip* CreateAudioClipFromWWW(WWW*, bool, bool, int) { return nullptr; }   // 9
    virtual bool IsStreamableURL(const char*) { return false; }               // 10
    virtual audiokit::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter*) { return nullptr; }   // 11
    virtual AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour*) { return nullptr; }     // 12
    virtual void DestroyAudioCustomFilter(AudioCustomFilter*) {}             // 13
    virtual audiokit::DSP* GetCustomFilterDSP(AudioCustomFilter*) { return nullptr; }          // 14
    virtual int SetDSPBypass(audiokit::DSP*, bool) { return 0; }              // 15
    virtual void ApplyAudioSettings(int) {}                                    // 16
    // A 16-byte driver identifier, or null for the default; false when it cannot be selected.
    virtual bool SelectOutputDriver(const uint8_t* identifier) = 0;           // 17
    virtual void SetPreferredOutputDriver(const uint8_t*) {}                  // 18
    virtual int GetNumOutputDrivers() { return 0; }                            // 19
    virtual bool IsAudioDisabled() const = 0;                                  // 20
    // The VR device's recording device (no recording in this build).
    virtual void SetInputDriver(const uint8_t* identifier) = 0;
};
