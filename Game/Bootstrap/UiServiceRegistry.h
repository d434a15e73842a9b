#pragma once
// The menu-side services' registry: the menu-side event hub, created by the
// menu-side bootstrap's set-up and kept for the rest of the run.
#include <cstdint>
#include <memory>
#include <string>

namespace Game
{
class IUiEvents;
}

namespace Game::Ui
{
class RatingPrompt;

// The sprite sheets loaded for the screens, by sheet name.
class ISpriteCache
{
public:
    virtual ~ISpriteCache() = default;
    virtual bool IsSheetLoaded(const std::string& name) = 0;
    virtual void LoadSheet(const std::string& name) = 0;
    virtual void UnloadSheet(const std::string& name, bool flag) = 0;
};

// The menu input's override slots: each slot 0 (released), 1 (forced on) or 2
// (forced off); menu input is enabled while no slot forces it off.
class InputController
{
public:
    static constexpr int32_t kSlotCount = 4;
    void SetInputOverride(int32_t slot, int32_t value);
    int32_t GetInputOverride(int32_t slot) const;
    bool get_InputEnabled() const { return m_InputEnabled; }

private:
    int32_t m_Slots[kSlotCount] = {};
    bool m_InputEnabled = true;
};

struct ServiceRegistry
{
    // Null before the menu-side bootstrap stored it.
    static IUiEvents* get_Events();
    static void set_Events(std::shared_ptr<IUiEvents> hub);
    // None until the menu side has one.
    static ISpriteCache* get_SpriteCache();
    static void set_SpriteCache(std::shared_ptr<ISpriteCache> cache);
    // Made by the menu-side bootstrap's set-up; null before.
    static InputController* get_Input();
    static void set_Input(std::shared_ptr<InputController> input);
    // Made and initialised by the menu-side bootstrap's first set-up; null before.
    static RatingPrompt* get_RatingPrompt();
    static void set_RatingPrompt(std::shared_ptr<RatingPrompt> prompt);
};
} // namespace Game::Ui
