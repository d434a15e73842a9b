#pragma once
// The developer's typed console: one text field at the top left, drawn with the
// immediate-mode GUI. Backslash, Less or 1 shows and hides it; Return runs the
// line through the console table (its words and refusals logged as every console
// line is) and hides the field. Return while hidden runs the last line again.
#include <cstdint>
#include <functional>
#include <string>

#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class DebugConsole : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kObjectName = "DebugConsole";
    static constexpr float kReferenceHeight = 1242.0f;
    static constexpr int32_t kFontSize = 40;

    // Made under the parent (once: an existing console is returned) and shown.
    static OrvanEngine::Ref<DebugConsole> Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);

    bool get_Visible() const { return m_Visible; }
    void set_Visible(bool visible) { m_Visible = visible; }
    const std::string& get_Text() const { return m_Text; }
    void set_Text(std::string text) { m_Text = std::move(text); }

    void Start();
    void Update();
    void OnGUI();
    // The line through the console table, as a console line the program starts with.
    void Execute(const std::string& line);
    // The field's rectangle on a screen of those pixels: scaled by the height, its width
    // cut where it would run past the right edge (keeping the left margin there too).
    static OrvanEngine::Rect FieldRect(int32_t screenWidth, int32_t screenHeight);
    // kFontSize, or the largest size below it whose line (lineHeight of a size) fits the room.
    static int32_t FittingFontSize(float room, const std::function<float(int32_t)>& lineHeight);
    // The field's style: a copy of the skin's text field, so that no other user of the skin's style sees the change.
    const OrvanEngine::Ref<OrvanEngine::GUIStyle>& get_FieldStyle() const { return m_Style; }

private:
    bool m_Visible = false;
    std::string m_Text;
    OrvanEngine::Ref<OrvanEngine::GUIStyle> m_Style;
    // The field's key event ran the line on a Return the frame check has not seen yet,
    // or the frame check ran it this frame.
    bool m_FieldTookReturn = false;
    bool m_FrameTookReturn = false;
};
} // namespace Game
