#pragma once
// The immediate-mode GUI of the debug tools, drawn on a screen-space overlay
// canvas of its own. Each pass draws its labels and buttons as canvas children
// taken in call order from a pool; an element's mesh is made again only when
// what it shows changes, and the elements a pass did not use are switched off
// at its end. Rectangles are in screen pixels from the top left, as the tools
// give them.
//
// DebugGuiHost runs one pass a frame, in a debug build only: it opens the pass
// in its LateUpdate and keeps it open for the engine's GUI repaint of that frame,
// in which the components with an OnGUI method draw into it (the log overlays,
// the scene test runner, and the host itself: the web action test panel when a
// web action endpoint is set); the next LateUpdate closes it. The host takes a
// GUI depth below the others', so the repaint draws the panel last, on top.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Utilities/Debug/ImmediateGui.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine
{
class CanvasRenderer;
class Font;
class Material;
class ScriptImageBuilder;
} // namespace OrvanEngine

namespace Game
{
// What a pass reads of the pointer, in the GUI's pixels (top-left origin).
struct GuiInput
{
    OrvanEngine::Vector2 pointer{0.0f, 0.0f};
    // The primary button went up in this frame; pressPoint is where it went down.
    bool released = false;
    OrvanEngine::Vector2 pressPoint{0.0f, 0.0f};
    // Wheel notches this frame, positive away from the user.
    float wheel = 0.0f;
};

class CanvasGui final : public IImmediateGui
{
public:
    static constexpr int32_t kDefaultFontSize = 14;
    static constexpr float kWheelStep = 20.0f;   // pixels a notch
    static constexpr int32_t kSortingOrder = 32000;
    // The button face, opaque so what lies below does not show through.
    static constexpr uint8_t kButtonFace[4] = {64, 64, 64, 255};

    // Makes the canvas object under parent; screen size in pixels.
    CanvasGui(const OrvanEngine::Ref<OrvanEngine::Transform>& parent, int32_t screenWidth, int32_t screenHeight);
    ~CanvasGui() override;
    CanvasGui(const CanvasGui&) = delete;
    CanvasGui& operator=(const CanvasGui&) = delete;

    void BeginPass(const GuiInput& input, int32_t screenWidth, int32_t screenHeight);
    void EndPass();

    OrvanEngine::Vector2 BeginScrollView(const OrvanEngine::Rect& position, OrvanEngine::Vector2 scroll, const OrvanEngine::Rect& view) override;
    void EndScrollView() override;
    void Label(const OrvanEngine::Rect& position, const std::string& text, const GuiStyle& style) override;
    bool Button(const OrvanEngine::Rect& position, const std::string& text) override;

    // The elements switched on after the last pass, and their names in draw order.
    int32_t ShownElements() const;
    OrvanEngine::Ref<OrvanEngine::GameObject> CanvasObject() const { return m_Canvas; }

    // Pure helpers, also the tests' reference.
    static bool Inside(const OrvanEngine::Rect& r, OrvanEngine::Vector2 p);
    static OrvanEngine::Rect Intersect(const OrvanEngine::Rect& a, const OrvanEngine::Rect& b);
    // The scroll after a wheel turn, within 0 .. content - view on each axis.
    static OrvanEngine::Vector2 ClampScroll(OrvanEngine::Vector2 scroll, const OrvanEngine::Rect& position, const OrvanEngine::Rect& view);

private:
    struct Element
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> object;
        OrvanEngine::Ref<OrvanEngine::CanvasRenderer> renderer;
        std::string shown;   // what the mesh was made for
    };
    struct Scope
    {
        OrvanEngine::Vector2 offset;   // content point to screen point
        OrvanEngine::Rect clip;
    };

    Element& NextElement(const char* name);
    // A GUI rectangle of the current scope, on the screen.
    OrvanEngine::Rect ToScreen(const OrvanEngine::Rect& r) const;
    bool Clipped() const { return m_Scopes.size() > 1; }
    void ApplyClip(Element& e);
    void DrawText(Element& e, const OrvanEngine::Rect& screenRect, const std::string& text, OrvanEngine::Color colour, int32_t fontSize,
                  int32_t anchor);
    void DrawFace(Element& e, const OrvanEngine::Rect& screenRect);

    OrvanEngine::Ref<OrvanEngine::GameObject> m_Canvas;
    std::vector<Element> m_Elements;
    size_t m_Used = 0;
    int32_t m_Width = 0, m_Height = 0;
    GuiInput m_Input;
    std::vector<Scope> m_Scopes;
    bool m_FontMissingLogged = false;
    uint64_t m_RebuildsAtStart = 0;
};

class DebugGuiHost : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kCanvasName = "Debug GUI";
    static constexpr const char* kPanelLine = "Debug GUI: web action panel for ";
    static constexpr int32_t kPanelDepth = 0;

    // Set at start: a web action endpoint is configured, so the panel shows.
    bool webActionPanel = false;

    void Start();
    void LateUpdate();
    void OnGUI();
    void OnDestroy();

    CanvasGui* Gui() const { return m_Gui.get(); }
    // The pointer of this frame as the pass reads it; tests put in their own.
    static inline GuiInput (*inputSource)(DebugGuiHost& host) = nullptr;
    static inline bool (*isDebugBuild)() = &OrvanEngine::Debug::get_isDebugBuild;

private:
    GuiInput ReadInput();

    std::unique_ptr<CanvasGui> m_Gui;
    OrvanEngine::Vector2 m_PressPoint{0.0f, 0.0f};
    bool m_Subscribed = false;
    bool m_PassOpen = false;
};

void RegisterCanvasGuiClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
