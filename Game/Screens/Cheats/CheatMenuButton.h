#pragma once
// The HUD's debug button of a build with the cheat menu: drawn with the
// immediate-mode GUI at the top right; every second press opens the cheat menu
// (window 9, content 21) while no menu moves and no tutorial runs. The console
// word "cheats" opens it too, applies a profile ("cheats profile NAME"), or runs
// a quick grant ("cheats more KIND", "cheats once").
#include <cstdint>

#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class CheatMenuButton : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kObjectName = "CheatMenuButton";
    static constexpr const char* kLabel = "DEBUG";
    static constexpr int32_t kWindow = 9;
    static constexpr float kReferenceHeight = 1242.0f;

    // Made under the parent once (an existing button is returned).
    static OrvanEngine::Ref<CheatMenuButton> Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);
    // The button's rectangle on a screen of those pixels: 200 × 80 at 20 from the top right, scaled by the height.
    static OrvanEngine::Rect ButtonRect(int32_t screenWidth, int32_t screenHeight);
    // Opens window 9 with the cheat menu unless the switch is off, a menu moves or a tutorial runs.
    static bool OpenCheatMenu();

    void OnGUI();
    // A press: counted; the second opens the menu and starts the count again.
    void Press();
    int32_t get_Presses() const { return m_Presses; }
    static void RegisterConsoleWord();

private:
    int32_t m_Presses = 0;
    OrvanEngine::Ref<OrvanEngine::GUIStyle> m_Style;
};
} // namespace Game
