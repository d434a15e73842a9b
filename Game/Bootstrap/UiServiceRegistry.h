#pragma once
// The menu-side services' registry: the menu-side event hub, created by the
// menu-side bootstrap's set-up and kept for the rest of the run.
#include <memory>

namespace Game
{
class IUiEvents;
}

namespace Game::Ui
{
struct ServiceRegistry
{
    // Null before the menu-side bootstrap stored it.
    static IUiEvents* get_Events();
    static void set_Events(std::shared_ptr<IUiEvents> hub);
};
} // namespace Game::Ui
