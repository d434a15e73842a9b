#pragma once
// Content 21, the developer's cheat menu: four pages chosen by the host window's
// tab (its own page buttons select that tab; a host without tabs shows page 0),
// the build's information, the data file's profiles, quick grants, the floor jump
// within a cycle, time skips and two build switches. Its actions are guarded as
// the game's own buttons are: nothing while a menu moves or a tutorial runs.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Menus/MenuBase.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Player;

class CheatMenu : public MenuBase
{
public:
    static constexpr int32_t kContentId = 21;
    static constexpr int32_t kPageCount = 4;
    static constexpr int32_t kCycleOffset = 3;
    static constexpr const char* kTitleKey = "cheats.title";
    static constexpr const char* kOnKey = "settings.on";
    static constexpr const char* kOffKey = "settings.off";

    OrvanEngine::Ref<OrvanEngine::GameObject> Page0;
    OrvanEngine::Ref<OrvanEngine::GameObject> Page1;
    OrvanEngine::Ref<OrvanEngine::GameObject> Page2;
    OrvanEngine::Ref<OrvanEngine::GameObject> Page3;
    OrvanEngine::Ref<OrvanEngine::UI::Button> PageButton0;
    OrvanEngine::Ref<OrvanEngine::UI::Button> PageButton1;
    OrvanEngine::Ref<OrvanEngine::UI::Button> PageButton2;
    OrvanEngine::Ref<OrvanEngine::UI::Button> PageButton3;
    OrvanEngine::Ref<OrvanEngine::UI::Text> VersionLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> AccountLabel;
    // Profile i of the data file on button i; a button past the profiles is hidden.
    OrvanEngine::Ref<OrvanEngine::UI::Button> ProfileButton0;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ProfileButton1;
    OrvanEngine::Ref<OrvanEngine::UI::Button> MoreGemsButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> MoreKeysButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> OneTimeButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CycleJumpButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> SkipHourButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> SkipDayButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> HudSwitchButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> HudSwitchLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> TimersSwitchButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TimersSwitchLabel;

    int32_t MenuId() const override { return kContentId; }
    bool UsesTabs() const override { return true; }
    std::string TabTitle(int32_t tab) const override;
    void OnTabSelected(int32_t tab) override { ApplyPage(tab); }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;

    // Page index 0..3 → its title key; any other: none.
    static const char* GetPageTitleKey(int32_t page);
    // The host's selected tab, 0 for a host without tabs (or none selected yet).
    int32_t SelectedPage() const;
    // Shows the page's objects only, then refreshes.
    void ApplyPage(int32_t page);
    int32_t get_ShownPage() const { return m_ShownPage; }
    // A page button: the host's tab when there is one, else the page itself.
    void SelectPage(int32_t page);

    void OnPage0() { SelectPage(0); }
    void OnPage1() { SelectPage(1); }
    void OnPage2() { SelectPage(2); }
    void OnPage3() { SelectPage(3); }
    void OnProfile0() { ApplyProfileAt(0); }
    void OnProfile1() { ApplyProfileAt(1); }
    // The profile of that place in the data file, saved, then the game restarts.
    void ApplyProfileAt(size_t index);
    // Applies the named profile (the console's way in); false for no such profile or a refusal.
    static bool ApplyProfileNamed(const std::string& name);
    void OnMoreGems();
    void OnMoreKeys();
    void OnOneTimeGrant();
    void OnCycleJump();
    void OnSkipHour() { SkipMinutes(60); }
    void OnSkipDay() { SkipMinutes(1440); }
    void OnHudSwitch();
    void OnTimersSwitch();

    // The guards of most actions: a player, no menu moving and no tutorial running.
    static Player* FreePlayer(bool tutorialToo);

private:
    void SkipMinutes(int32_t minutes);
    int32_t m_ShownPage = -1;
    // Without a tabbed host the page buttons keep the page here.
    int32_t m_OwnPage = 0;
};
} // namespace Game
