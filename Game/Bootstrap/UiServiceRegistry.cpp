#include "Game/Bootstrap/UiServiceRegistry.h"

#include "Game/Events/UiEvents.h"

namespace Game::Ui
{
namespace
{
std::shared_ptr<IUiEvents>& Hub()
{
    // Never destroyed: readers may run while the process exits.
    static auto* hub = new std::shared_ptr<IUiEvents>();
    return *hub;
}
std::shared_ptr<ISpriteCache>& Sprites()
{
    static auto* cache = new std::shared_ptr<ISpriteCache>();
    return *cache;
}
} // namespace

ISpriteCache* ServiceRegistry::get_SpriteCache() { return Sprites().get(); }
void ServiceRegistry::set_SpriteCache(std::shared_ptr<ISpriteCache> cache) { Sprites() = std::move(cache); }
IUiEvents* ServiceRegistry::get_Events() { return Hub().get(); }
void ServiceRegistry::set_Events(std::shared_ptr<IUiEvents> hub) { Hub() = std::move(hub); }
} // namespace Game::Ui
