/*
 * Draws labels, buttons and scroll views as canvas elements that are kept from pass to pass. The
 * host's LateUpdate closes the open pass and begins the next with fresh input; drawing calls then
 * take elements from a pool in call order, and EndPass hides those not taken. An element remembers
 * a key of what it shows and is rebuilt only when the key differs. A stack of scopes supplies the
 * offset and clip that both drawing and clicks go through.
 */
#include "Game/Utilities/Debug/CanvasGui.h"

#include <algorithm>
#include <cmath>

#include "Game/Generic/CanvasLabel.h"
#include "Game/Utilities/Debug/DebugTools.h"
#include "Game/Utilities/Web/WebActionClient.h"
#include "Game/Utilities/Web/WebActionTestPanel.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Font.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/TextGenerator.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/TypeOf.h"

namespace Game
{
using namespace OrvanEngine;

namespace
{
constexpr int32_t kCanvasGuiUpperLeft = 0;
constexpr int32_t kCanvasGuiMiddleCenter = 4;

// A key for what an element shows, so an unchanged element keeps its mesh.
std::string GuiShownKey(const char* kind, const Rect& r, const std::string& text, Color c, int32_t size, bool clipped, const Rect& clip)
{
    std::string k = kind;
    for (float v : {r.x, r.y, r.width, r.height, c.r, c.g, c.b, c.a, float(size)})
        k += ' ' + std::to_string(v);
    if (clipped)
        for (float v : {clip.x, clip.y, clip.width, clip.height})
            k += ' ' + std::to_string(v);
    // The kind and the numbers hold no bar, so the first one marks where the text begins and no
    // text can pass for a rectangle or a clip.
    k += '|';
    k += text;
    return k;
}

// Counts the rebuilds of any font's glyph texture: a rebuild leaves every mesh
// made before it with stale glyph positions.
uint64_t g_CanvasGuiFontRebuilds = 0;
void CanvasGuiFontRebuilt(Ref<Font>) { ++g_CanvasGuiFontRebuilds; }
} // namespace

CanvasGui::CanvasGui(const Ref<Transform>& parent, int32_t screenWidth, int32_t screenHeight) : m_Width(screenWidth), m_Height(screenHeight)
{
    m_Canvas = New<GameObject>(DebugGuiHost::kCanvasName);
    m_Canvas->AddComponent(TypeOf<RectTransform>());
    if (parent)
        m_Canvas->get_transform()->SetParent(parent, false);
    Ref<Canvas> canvas = m_Canvas->AddComponent<Canvas>();
    if (canvas)
    {
        canvas->set_renderMode(RenderMode::ScreenSpaceOverlay);
        canvas->set_sortingOrder(kSortingOrder);
    }
    // The destructor removes an equal handler built from the same function. The count is shared
    // between instances, so each one compares it with the value it noted in BeginPass.
    Font::add_textureRebuilt(Font::TextureRebuilt(&CanvasGuiFontRebuilt));
}

CanvasGui::~CanvasGui() { Font::remove_textureRebuilt(Font::TextureRebuilt(&CanvasGuiFontRebuilt)); }

// The left and top edges belong to the rectangle, the right and bottom ones do not, so a point on
// the line between two touching buttons hits one of them. A rectangle without size holds no point.
bool CanvasGui::Inside(const Rect& r, Vector2 p) { return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height; }

Rect CanvasGui::Intersect(const Rect& a, const Rect& b)
{
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not meet give size 0 instead of a negative one: 0 to 10 and 20 to 30 give
    // x0 = 20, x1 = 10 and the width 0, which Inside never matches.
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

Vector2 CanvasGui::ClampScroll(Vector2 scroll, const Rect& position, const Rect& view)
{
    // A view 300 high in a window of 100 scrolls from 0 to 200. A view smaller than its window
    // gets the maximum 0, which also keeps the bounds given to clamp in order.
    const float maxX = std::max(0.0f, view.width - position.width), maxY = std::max(0.0f, view.height - position.height);
    return Vector2(std::clamp(scroll.x, 0.0f, maxX), std::clamp(scroll.y, 0.0f, maxY));
}

void CanvasGui::BeginPass(const GuiInput& input, int32_t screenWidth, int32_t screenHeight)
{
    m_Input = input;
    m_Width = screenWidth;
    m_Height = screenHeight;
    m_Used = 0;
    m_RebuildsAtStart = g_CanvasGuiFontRebuilds;
    m_Scopes.clear();
    // The base scope covers the whole screen. EndScrollView never pops it, so back() has an entry
    // throughout the pass.
    m_Scopes.push_back({Vector2(0.0f, 0.0f), Rect(0.0f, 0.0f, float(screenWidth), float(screenHeight))});
}

void CanvasGui::EndPass()
{
    // Texts drawn before a rebuild of this pass are drawn again in the next.
    if (g_CanvasGuiFontRebuilds != m_RebuildsAtStart)
        for (Element& e : m_Elements)
            e.shown.clear();
    for (size_t i = m_Used; i < m_Elements.size(); ++i)
    {
        Element& e = m_Elements[i];
        if (e.object != nullptr && e.object->get_activeSelf())
            e.object->SetActive(false);
    }
}

int32_t CanvasGui::ShownElements() const
{
    int32_t n = 0;
    for (const Element& e : m_Elements)
        if (e.object != nullptr && e.object->get_activeSelf())
            ++n;
    return n;
}

Rect CanvasGui::ToScreen(const Rect& r) const
{
    const Vector2 o = m_Scopes.back().offset;
    return Rect(r.x + o.x, r.y + o.y, r.width, r.height);
}

Vector2 CanvasGui::BeginScrollView(const Rect& position, Vector2 scroll, const Rect& view)
{
    const Rect onScreen = ToScreen(position);
    // The wheel counts only over the part of the view that the enclosing clip leaves visible. A
    // positive wheel lowers the scroll, towards the top of the content.
    if (m_Input.wheel != 0.0f && Inside(Intersect(onScreen, m_Scopes.back().clip), m_Input.pointer))
        scroll.y -= m_Input.wheel * kWheelStep;
    scroll = ClampScroll(scroll, position, view);
    // A view at screen height 100, scrolled by 30 with view.y at 0, gets the offset 70, so content
    // at 30 lands on its top edge. The clip is cut by the enclosing one, which keeps a nested view
    // inside its parent.
    m_Scopes.push_back({Vector2(onScreen.x - scroll.x - view.x, onScreen.y - scroll.y - view.y), Intersect(onScreen, m_Scopes.back().clip)});
    // Nothing here stores the scroll: the caller keeps the clamped value and passes it in again on
    // the next pass.
    return scroll;
}

void CanvasGui::EndScrollView()
{
    if (m_Scopes.size() > 1)
        m_Scopes.pop_back();
}

CanvasGui::Element& CanvasGui::NextElement(const char* name)
{
    // An element is found by its place in the call order alone. A control added ahead shifts the
    // later ones to other elements, whose keys then decide whether they are redrawn.
    if (m_Used == m_Elements.size())
        m_Elements.emplace_back();
    Element& e = m_Elements[m_Used++];
    // The canvas may have gone with a scene; a lost element is made again.
    if (e.object == nullptr || m_Canvas == nullptr)
    {
        // The place is already counted, so later calls keep theirs; callers test the object and
        // the renderer before drawing.
        if (m_Canvas == nullptr)
            return e;
        e.object = NewCanvasChild(name, m_Canvas);
        e.renderer = e.object->AddComponent<CanvasRenderer>();
        // The new renderer is blank, so the key of the lost one must not match.
        e.shown.clear();
    }
    else if (!e.object->get_activeSelf())
        e.object->SetActive(true);
    return e;
}

void CanvasGui::ApplyClip(Element& e)
{
    if (!Clipped())
    {
        // The element may have been clipped in an earlier pass, and that setting stays on the
        // renderer until it is turned off.
        e.renderer->DisableRectClipping();
        return;
    }
    // Clipping is in canvas space: the origin at the screen's centre, y up.
    const Rect& c = m_Scopes.back().clip;
    // On an 800 by 600 screen a clip at 100, 50 sized 200 by 100 starts at -300, 150: its lower
    // edge, 150 from the top, is 300 - 150 above the centre. Texts and faces use the same
    // whole-number halves, so an odd screen size shifts all three alike.
    e.renderer->EnableRectClipping(Rect(c.x - float(m_Width / 2), float(m_Height / 2) - (c.y + c.height), c.width, c.height));
}

void CanvasGui::DrawText(Element& e, const Rect& screenRect, const std::string& text, Color colour, int32_t fontSize, int32_t anchor)
{
    Ref<Font> font = Resources::GetBuiltinResource<Font>("Arial.ttf");
    if (!font)
    {
        if (!m_FontMissingLogged)
            Debug::LogWarning("Debug GUI: no built-in font; texts are not drawn");
        m_FontMissingLogged = true;
        e.renderer->Clear();
        return;
    }
    TextGenerationSettings settings;
    settings.font = font;
    settings.fontSize = fontSize;
    settings.color = colour;
    settings.textAnchor = anchor;
    // Puts the origin at the top left corner, which the mesh offset below counts on.
    settings.pivot = Vector2(0, 1);
    settings.generationExtents = Vector2(screenRect.width, screenRect.height);
    settings.horizontalOverflow = 1;
    settings.verticalOverflow = 1;
    TextGenerator generator;
    if (!generator.Populate(String::New(text), settings))
    {
        // Drops the mesh of an earlier text, which a reused element would otherwise go on showing.
        e.renderer->Clear();
        return;
    }
    // The generator's origin is the box's top left.
    Ref<Mesh> mesh = TextQuadMesh(generator, Vector3(screenRect.x - float(m_Width / 2), float(m_Height / 2) - screenRect.y, 0));
    Ref<Material> fontMaterial = font->get_material().As<Material>();
    e.renderer->SetMesh(mesh);
    // Only the glyph texture is taken from the font's material; the drawing itself uses the
    // default canvas material.
    e.renderer->SetMaterial(Canvas::GetDefaultCanvasMaterial(), fontMaterial ? fontMaterial->get_mainTexture() : Ref<Texture>());
}

void CanvasGui::DrawFace(Element& e, const Rect& r)
{
    // The y axis turns over: on a screen 600 high, a face at 50 with height 20 reaches from y0 =
    // 230 up to y1 = 250.
    const float x0 = r.x - float(m_Width / 2), y1 = float(m_Height / 2) - r.y;
    const float x1 = x0 + r.width, y0 = y1 - r.height;
    Ref<Mesh> quad = New<Mesh>();
    quad->set_vertices(Array<Vector3>::From({Vector3(x0, y0, 0), Vector3(x0, y1, 0), Vector3(x1, y1, 0), Vector3(x1, y0, 0)}));
    quad->set_uv(Array<Vector2>::From({Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)}));
    const Color32 face(kButtonFace[0], kButtonFace[1], kButtonFace[2], kButtonFace[3]);
    quad->set_colors32(Array<Color32>::From({face, face, face, face}));
    quad->set_triangles(QuadTriangles(1));
    e.renderer->SetMesh(quad);
    e.renderer->SetMaterial(Canvas::GetDefaultCanvasMaterial(), Texture2D::get_whiteTexture());
}

void CanvasGui::Label(const Rect& position, const std::string& text, const GuiStyle& style)
{
    Element& e = NextElement("Label");
    // Without a renderer (a world without canvases) the element only holds its place.
    if (e.object == nullptr || e.renderer == nullptr)
        return;
    const Rect r = ToScreen(position);
    // A size of 0 or less selects the default. The chosen size goes into the key, so a style that
    // names the default size outright gives the same key.
    const int32_t size = style.fontSize > 0 ? style.fontSize : kDefaultFontSize;
    std::string key = GuiShownKey("label", r, text, style.textColor, size, Clipped(), m_Scopes.back().clip);
    if (key == e.shown)
        return;
    DrawText(e, r, text, style.textColor, size, kCanvasGuiUpperLeft);
    // Runs only on a changed key, which is enough because the key holds the clip whenever there is
    // one.
    ApplyClip(e);
    e.shown = std::move(key);
}

bool CanvasGui::Button(const Rect& position, const std::string& text)
{
    const Rect r = ToScreen(position);
    const Rect hit = Intersect(r, m_Scopes.back().clip);
    // Press and release must both fall on the visible part, so a press begun elsewhere and dragged
    // onto the button does not click. This is settled before any drawing and works without a
    // renderer.
    const bool clicked = m_Input.released && Inside(hit, m_Input.pointer) && Inside(hit, m_Input.pressPoint);
    Element& face = NextElement("Button");
    if (face.object != nullptr && face.renderer != nullptr)
    {
        std::string key = GuiShownKey("face", r, "", Color(1, 1, 1, 1), 0, Clipped(), m_Scopes.back().clip);
        if (key != face.shown)
        {
            DrawFace(face, r);
            ApplyClip(face);
            face.shown = std::move(key);
        }
    }
    // Taken on every call, even when the face could not be drawn, so a button uses up two places
    // in each pass and the elements after it keep theirs.
    Element& label = NextElement("Button text");
    if (label.object != nullptr && label.renderer != nullptr)
    {
        const Color white(1, 1, 1, 1);
        std::string key = GuiShownKey("button", r, text, white, kDefaultFontSize, Clipped(), m_Scopes.back().clip);
        if (key != label.shown)
        {
            DrawText(label, r, text, white, kDefaultFontSize, kCanvasGuiMiddleCenter);
            ApplyClip(label);
            label.shown = std::move(key);
        }
    }
    return clicked;
}

void DebugGuiHost::Start()
{
    if (!isDebugBuild())
    {
        // Outside a debug build nothing is drawn, so the overlays collect nothing either.
        for (const Ref<DebugLogOverlay>& overlay : get_gameObject()->GetComponents<DebugLogOverlay>())
            overlay->set_enabled(false);
        set_enabled(false);
        return;
    }
    m_Gui = std::make_unique<CanvasGui>(get_transform(), Screen::get_width(), Screen::get_height());
    IImmediateGui::SetCurrent(m_Gui.get());
    const std::string endpoint = WebActionSettings::Endpoint();
    webActionPanel = !endpoint.empty();
    if (webActionPanel)
    {
        WebActionTestPanel::Subscribe();
        // Tells OnDestroy that there is a subscription to take back.
        m_Subscribed = true;
        Debug::Log(String::New(kPanelLine + endpoint));
    }
}

GuiInput DebugGuiHost::ReadInput()
{
    if (inputSource)
        return inputSource(*this);
    GuiInput input;
    const float height = float(Screen::get_height());
    const Vector3 mouse = Input::get_mousePosition();
    // The mouse is measured from the bottom and the GUI from the top: 500 on a screen 600 high
    // becomes 100.
    input.pointer = Vector2(mouse.x, height - mouse.y);
    // Kept in a member because the release can come many frames after the press.
    if (Input::GetMouseButtonDown(0))
        m_PressPoint = input.pointer;
    input.released = Input::GetMouseButtonUp(0);
    input.pressPoint = m_PressPoint;
    input.wheel = Input::get_mouseScrollDelta().y;
    return input;
}

void DebugGuiHost::LateUpdate()
{
    if (!m_Gui)
        return;
    // A pass stays open until the next LateUpdate, so whatever is drawn in between, OnGUI
    // included, falls into it. Only the first call finds none to close.
    if (m_PassOpen)
        m_Gui->EndPass();
    m_Gui->BeginPass(ReadInput(), Screen::get_width(), Screen::get_height());
    m_PassOpen = true;
    IImmediateGui::SetCurrent(m_Gui.get());
}

void DebugGuiHost::OnGUI()
{
    // In front of the overlays: the repaint draws lower depths last.
    if (GUIPass::IsRunning())
        GUI::set_depth(kPanelDepth);
    if (m_Gui && webActionPanel)
        WebActionTestPanel::DrawGui();
}

void DebugGuiHost::OnDestroy()
{
    if (m_Subscribed)
        WebActionTestPanel::Unsubscribe();
    m_Subscribed = false;
    // The current GUI was set as a bare pointer to the object m_Gui owns, so it is cleared before
    // reset destroys that object.
    IImmediateGui::ClearCurrent(m_Gui.get());
    m_Gui.reset();
    m_PassOpen = false;
}

void RegisterCanvasGuiClasses(ScriptImageBuilder& img)
{
    img.Class<DebugGuiHost>("Game", "DebugGuiHost")
        .Base<MonoBehaviour>()
        .Method("Start", &DebugGuiHost::Start)
        .Method("LateUpdate", &DebugGuiHost::LateUpdate)
        .Method("OnGUI", &DebugGuiHost::OnGUI)
        .Method("OnDestroy", &DebugGuiHost::OnDestroy);
}
} // namespace Game
