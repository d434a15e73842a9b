#pragma once
// The immediate-mode GUI the debug tools draw through: scroll views, labels and
// buttons in screen pixels. The engine has no GUI controls or styles of its own
// yet: until a GUI is set (SetCurrent) the tools draw nothing, and inside the
// engine's GUI passes they draw in the repaint only.
#include <cstdint>
#include <string>

#include "ScriptApi/Color.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector2.h"

namespace Game
{
struct GuiStyle
{
    OrvanEngine::Color textColor{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t fontSize = 0;
};

class IImmediateGui
{
public:
    virtual ~IImmediateGui() = default;
    // The scroll position after this pass's input.
    virtual OrvanEngine::Vector2 BeginScrollView(const OrvanEngine::Rect& position, OrvanEngine::Vector2 scroll, const OrvanEngine::Rect& view) = 0;
    virtual void EndScrollView() = 0;
    virtual void Label(const OrvanEngine::Rect& position, const std::string& text, const GuiStyle& style) = 0;
    // True when the button was clicked in this pass.
    virtual bool Button(const OrvanEngine::Rect& position, const std::string& text) = 0;

    static IImmediateGui* Current();
    static void SetCurrent(IImmediateGui* gui);
    // Unsets the GUI when it is this one.
    static void ClearCurrent(const IImmediateGui* gui);
};
} // namespace Game
