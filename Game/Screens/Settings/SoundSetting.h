#pragma once
// The player's sound switch reaching the mix: the mixer's exposed sound volume at
// 0 dB while the switch is on, -80 dB while it is off, set again whenever the
// settings raise their sound event. "audio state" logs the exposed volumes.
#include <string>

namespace Game
{
class IUiEvents;

class SoundSetting
{
public:
    static constexpr const char* kMixerPath = "Audio/Main.mixer";
    static constexpr const char* kSoundParameter = "SoundVolume";
    static constexpr const char* kMusicParameter = "MusicVolume";
    static constexpr float kOnDecibels = 0.0f;
    static constexpr float kOffDecibels = -80.0f;

    // Sets the mixer's sound volume from the player's switch (on without a player).
    static void Apply();
    // Listens to the sound event of the hub (once per hub) and applies the switch now.
    static void Install(IUiEvents& events);
    // "Audio: SoundVolume -80 dB, MusicVolume 0 dB"; "no mixer" when there is none.
    static std::string StateLine();
    static void RegisterConsoleWord();
};
} // namespace Game
