#pragma once
// Content 11, shown in window 20: the player's level and how far the experience
// has come within it, against the level threshold table.
#include <cstdint>
#include <string>

#include "Game/Menus/MenuBase.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class LevelThresholdTable;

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
        double within = 0;   // experience beyond the level's threshold (below it: negative)
        double needed = 0;   // the span to the next level; 0 at the table's last level
    };
    static Progress ProgressOf(const LevelThresholdTable& table, int32_t level, double experience);
    // A whole amount without a fraction, any other finite amount rounded down, a non-number as 0.
    static std::string AmountText(double amount);
    // Opens the content over the screen in front; nothing while the manager is busy.
    static void Show();
};
} // namespace Game
