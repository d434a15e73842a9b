#pragma once
// The engine's immediate-mode GUI in a sample scene: a titled window that can be
// dragged by its title, holding a large label, a button, a toggle, a horizontal
// slider, a text field, a label cut by a group and an automatically laid-out
// scroll view of rows. Every change is logged ("GUISample: ..."). With a guiScale
// other than 1 everything is drawn and hit under GUI.matrix scaled about kScalePivot.
#include <cstdint>
#include <string>

#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector2.h"

namespace Game
{
class GUISample : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefix = "GUISample: ";
    static constexpr const char* kTitle = "GUI sample";
    static constexpr const char* kBigText = "ORVAN GUI 42";
    static constexpr int32_t kWindowID = 42;
    static constexpr int32_t kRows = 12;

    OrvanEngine::Rect windowRect{100, 100, 420, 330};
    int32_t presses = 0;
    bool toggled = false;
    float slider = 0.0f;
    std::string text;
    OrvanEngine::Vector2 scroll{0, 0};
    int32_t rowPresses = 0;
    float guiScale = 1.0f;
    static constexpr OrvanEngine::Vector2 kScalePivot{100, 100};

    // Where the window's parts lie, in the window's coordinates.
    static constexpr OrvanEngine::Rect kLabel{10, 30, 400, 56};
    static constexpr OrvanEngine::Rect kButton{10, 92, 120, 30};
    static constexpr OrvanEngine::Rect kToggle{140, 92, 120, 30};
    static constexpr OrvanEngine::Rect kSlider{10, 132, 312, 12};
    static constexpr OrvanEngine::Rect kField{10, 152, 200, 26};
    static constexpr OrvanEngine::Rect kGroup{270, 92, 60, 30};
    static constexpr OrvanEngine::Rect kRowArea{10, 188, 400, 130};

    void OnGUI();

private:
    void DrawWindow(int32_t id);
    OrvanEngine::Ref<OrvanEngine::GUIStyle> m_Big;
};
} // namespace Game
