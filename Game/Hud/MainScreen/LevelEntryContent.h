#pragma once
// Content 12, the entry of one level: its name, its number, what winning it pays
// and a play button.
// Play closes the menus, opens the loading window when the manager is free and
// enters the floor with the window's bar as the load's progress.
#include <cstdint>
#include <string>

#include "Game/Menus/MenuBase.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class RewardLineList;

class LevelEntryContent : public MenuBase
{
public:
    static constexpr const char* kTitleKey = "level.entry.title";
    static constexpr const char* kFloorTitleKey = "level.entry.floor";
    static constexpr const char* kPlayKey = "level.entry.play";
    static constexpr const char* kMapKey = "level.entry.map";
    static constexpr int32_t kMapWindow = 19;
    static constexpr const char* kNumberPlaceholder = "$number$";

    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        int32_t FloorNumber = 1;
    };

    OrvanEngine::Ref<OrvanEngine::UI::Text> NameLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NumberLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PlayLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> PlayButton;
    // Optional: the floor map (window 19) in place of this entry.
    OrvanEngine::Ref<OrvanEngine::UI::Button> MapButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> MapLabel;
    // Optional: what winning the floor pays, filled on every opening and emptied on the close.
    OrvanEngine::Ref<RewardLineList> Rewards;
    // The unlock the player needs to see those lines (0: always); short of it the list's
    // title reads the locked text and the lines are hidden.
    int32_t RewardsUnlock = 0;

    int32_t MenuId() const override { return 12; }
    void OnAwake() override;
    // Without parameters the first floor; a floor beyond the table is the last one.
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnClosed() override;
    // Nothing while the manager is busy or an entry is under way.
    void OnPlayClicked();
    // Nothing while the manager is busy or an entry is under way.
    void OnMapClicked();
    int32_t get_FloorNumber() const { return m_FloorNumber; }
    // The title line of a floor number.
    static std::string FloorTitle(int32_t floorNumber);

private:
    int32_t m_FloorNumber = 1;
};
} // namespace Game
