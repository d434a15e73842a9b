#pragma once
// The audio module as the VR device reaches it: which output and input drivers play
// and record. No audio module is linked into this build, so GetIAudio() stays empty
// in the player.
#include <cstdint>

class IAudio
{
public:
    virtual ~IAudio() = default;
    // A 16-byte driver identifier, or null for the default; false when it cannot be selected.
    virtual bool SelectOutputDriver(const uint8_t* identifier) = 0;
    virtual void SetInputDriver(const uint8_t* identifier) = 0;
    virtual bool IsAudioDisabled() const = 0;
};
