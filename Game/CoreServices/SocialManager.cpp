/*
 * Makes one manager on first use and never deletes it.
 */
#include "Game/CoreServices/SocialManager.h"

namespace Game
{
SocialManager& SocialManager::Current()
{
    static auto* manager = new SocialManager();
    return *manager;
}
} // namespace Game
