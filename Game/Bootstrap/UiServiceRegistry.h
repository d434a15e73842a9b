#pragma once
// The menu-side services' registry: the menu-side event hub, created by the
// menu-side bootstrap's set-up and kept for the rest of the run.
#include <memory>
#include <string>

namespace Game
{
class IUiEvents;
}

namespace Game::Ui
{
// The sprite sheets loaded for the screens, by sheet name.
class ISpriteCache
{
public:
    virtual ~ISpriteCache() = default;
    virtual bool IsSheetLoaded(const std::string& name) = 0;
    virtual void LoadSheet(const std::string& name) = 0;
    virtual void UnloadSheet(const std::string& name, bool flag) = 0;
};

struct ServiceRegistry
{
    // Null before the menu-side bootstrap stored it.
    static IUiEvents* get_Events();
    static void set_Events(std::shared_ptr<IUiEvents> hub);
    // None until the menu side has one.
    static ISpriteCache* get_SpriteCache();
    static void set_SpriteCache(std::shared_ptr<ISpriteCache> cache);
};
} // namespace Game::Ui
