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
} // namespace

IUiEvents* ServiceRegistry::get_Events() { return Hub().get(); }
void ServiceRegistry::set_Events(std::shared_ptr<IUiEvents> hub) { Hub() = std::move(hub); }
} // namespace Game::Ui
