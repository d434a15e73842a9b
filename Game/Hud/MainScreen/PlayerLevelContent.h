#pragma once
// Content 11, shown in window 20: the player's level and how far the experience
// has come towards the next level, against the price the level-up spends.
#include <cstdint>
#include <string>

#include "Game/Menus/MenuBase.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class PlayerLevelContent : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 11;
    static constexpr int32_t kWindowId = 20;
    static constexpr const char* kLevelKey = "playerlevel.level";
    static constexpr const char* kExperienceKey = "playerlevel.experience";

    OrvanEngine::Ref<OrvanEngine::UI::Text> LevelText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ExperienceText;

    int32_t MenuId() const override { return kMenuId; }
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void Refresh();

    struct Progress
    {
        double within = 0;   // experience held towards the next level, 0 up to the price
        double needed = 0;   // the level's price; 0 only where none is configured
    };
    // A level-up spends its price out of the experience, so what the save holds is the
    // progress within the level. Held beyond the price (at the cap) it shows full; a
    // hostile negative or non-number amount shows none.
    static Progress ProgressOf(double experience, double price);
    // A whole amount without a fraction, any other finite amount rounded down, a non-number as 0.
    static std::string AmountText(double amount);
    // Opens the content over the screen in front; nothing while the manager is busy.
    static void Show();
};
} // namespace Game
