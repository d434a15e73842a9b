/*
 * Forwards each sound request to the audio service in the UI registry, looked up anew on every
 * call, so a service registered later is picked up without a reset here.
 */
#include "Game/Screens/Widgets/ScreenSounds.h"

#include "Game/Bootstrap/UiServiceRegistry.h"

namespace Game
{
namespace
{
// A null object and a service without this interface both cast to null, so callers test one
// pointer.
IScreenSoundPlayer* ScreenSoundPlayer() { return dynamic_cast<IScreenSoundPlayer*>(Ui::ServiceRegistry::GetObject(Ui::UiService::Audio).Get()); }
} // namespace

void ScreenSounds::PlayFromGroup(int32_t group, int32_t index)
{
    if (IScreenSoundPlayer* player = ScreenSoundPlayer())
        player->PlayFromGroup(group, index);
}

void ScreenSounds::PlayById(int32_t id)
{
    if (IScreenSoundPlayer* player = ScreenSoundPlayer())
        player->PlayById(id);
}
std::string ScreenSounds::PlayedGroupsText()
{
    const IScreenSoundPlayer* player = ScreenSoundPlayer();
    std::string text = player ? player->PlayedGroupsText() : std::string();
    return text.empty() ? std::string("none") : text;
}
} // namespace Game
