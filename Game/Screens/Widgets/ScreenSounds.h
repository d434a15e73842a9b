#pragma once
// What the screens play: a sound of a group or a sound by its id, through the
// menu side's audio service when it answers these calls; silent otherwise.
#include <cstdint>
#include <string>

namespace Game
{
class IScreenSoundPlayer
{
public:
    virtual ~IScreenSoundPlayer() = default;
    virtual void PlayFromGroup(int32_t group, int32_t index) = 0;
    virtual void PlayById(int32_t id) = 0;
    // What played so far, group by group ("7 x2, 80 x3"); empty when nothing did.
    virtual std::string PlayedGroupsText() const { return {}; }
};

struct ScreenSounds
{
    static void PlayFromGroup(int32_t group, int32_t index);
    static void PlayById(int32_t id);
    // "none" without a player or before any group played.
    static std::string PlayedGroupsText();
};
} // namespace Game
