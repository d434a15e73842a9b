/*
 * Keeps a stack of nested clip rectangles and rewrites the event's mouse position and delta in
 * place to match the innermost one. Begin saves the screen pointer and pushes a base record, Push
 * and Pop change the top, and End puts the screen pointer back. After each change Apply starts
 * again from the saved screen pointer, not from the converted one, so rounding does not add up.
 * The GUI matrix is undone before the clip offsets, through its stored inverse.
 */
#include "Runtime/IMGUI/GUIClipStack.h"

#include "Runtime/IMGUI/GUIDefaultResources.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Input/InputEvent.h"

namespace
{
GUIClipRecord TopLevelClipRecord()
{
    GUIClipRecord r;
    // The scroll cancels the corner, -10000 + 10000 = 0, so local and screen coordinates agree at
    // this level while the area spans -10000 to 30000 both ways.
    r.physical = r.rect = GUIRect{-10000.0f, -10000.0f, 40000.0f, 40000.0f};
    r.scroll = Vector2f(10000.0f, 10000.0f);
    return r;
}

// A point through a matrix as a position; (0, 0) when w is next to zero.
Vector2f GUIMatrixPoint(const Matrix4x4f& m, Vector2f p)
{
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 3);
    // Written as a negated greater-than so that a NaN w also ends here.
    if (!(std::fabs(w) > 1e-7f))
        return Vector2f(0.0f, 0.0f);
    return Vector2f(x / w, y / w);
}
} // namespace

void GUIClipStack::Begin(InputEvent& event)
{
    m_AbsoluteMouse = event.mousePosition;
    m_AbsolutePrevious = Vector2f(event.mousePosition.x - event.delta.x, event.mousePosition.y - event.delta.y);
    m_Matrix = m_Inverse = Matrix4x4f::identity;
    m_HasMatrix = false;
    m_Records.clear();
    m_Records.push_back(TopLevelClipRecord());
    Apply(event);
}

void GUIClipStack::End(InputEvent& event)
{
    if (event.type != InputEvent::kIgnore && event.type != InputEvent::kUsed)
    {
        if (m_Records.empty())
        {
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
        // One record, the one Begin pushed, is the balanced state. Extra ones outlive the pop
        // below until the next Begin clears them.
        if (m_Records.size() > 1)
            ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    if (!m_Records.empty())
        m_Records.pop_back();
    event.mousePosition = m_AbsoluteMouse;
    event.delta = Vector2f(m_AbsoluteMouse.x - m_AbsolutePrevious.x, m_AbsoluteMouse.y - m_AbsolutePrevious.y);
}

void GUIClipStack::Push(InputEvent& event, const GUIRect& rect, Vector2f scroll, Vector2f render, bool resetOffset)
{
    if (m_Records.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipRecord p = m_Records.back();
    float x = rect.x + p.physical.x + p.scroll.x;
    if (x < p.physical.x)
    {
        // The part cut off at the left goes into scroll, which keeps the local origin in place.
        // With the parent at 100, no scrolls, rect.x = -20 and width 50, x is 80, scroll.x becomes
        // -20, x becomes 100 and the width ends as 30.
        scroll.x += x - p.physical.x;
        x = p.physical.x;
    }
    float y = rect.y + p.physical.y + p.scroll.y;
    if (y < p.physical.y)
    {
        scroll.y += y - p.physical.y;
        y = p.physical.y;
    }
    const float right = std::min(p.scroll.x + p.physical.x + rect.x + rect.width, p.physical.XMax());
    const float bottom = std::min(p.scroll.y + p.physical.y + rect.y + rect.height, p.physical.YMax());
    // A rectangle wholly outside its parent gets size 0 here, not a negative one.
    float width = std::max(x, right) - x, height = std::max(y, bottom) - y;
    GUIClipRecord r;
    r.rect = rect;
    if (resetOffset)
    {
        // The matrix's translation undone by its scale.
        const float sx = 1.0f / (m_Matrix.Get(0, 0) + 0.000001f), sy = 1.0f / (m_Matrix.Get(1, 1) + 0.000001f);
        // The scroll passed in is replaced. At a matrix scale of 2, sx is about 0.5, so a width of
        // 100 becomes 50 and x moves by 25, which keeps the centre.
        scroll = Vector2f(sx * m_Matrix.Get(0, 3), sy * m_Matrix.Get(1, 3));
        x += width * (1.0f - sx) * 0.5f;
        y += height * (1.0f - sy) * 0.5f;
        width *= sx;
        height *= sy;
        r.globalScroll = Vector2f(scroll.x + p.globalScroll.x, scroll.y + p.globalScroll.y);
        r.render = Vector2f(x + scroll.x + render.x, y + scroll.y + render.y);
    }
    else
    {
        r.globalScroll = Vector2f(p.globalScroll.x + scroll.x, p.globalScroll.y + scroll.y);
        r.render = Vector2f(p.render.x + render.x, p.render.y + render.y);
    }
    r.physical = GUIRect{x, y, width, height};
    r.scroll = scroll;
    m_Records.push_back(r);
    Apply(event);
}

void GUIClipStack::Pop(InputEvent& event)
{
    // The last record belongs to Begin and End, so Pop refuses to take it.
    if (m_Records.size() < 2)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Records.pop_back();
    Apply(event);
}

Vector2f GUIClipStack::Unclip(Vector2f p) const
{
    if (m_Records.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClipRecord& t = m_Records.back();
    // Records are kept in GUI space, so the matrix has to be undone before the offset is taken
    // off.
    if (m_HasMatrix)
        p = GUIMatrixPoint(m_Inverse, p);
    return Vector2f(p.x - t.physical.x - t.scroll.x, p.y - t.physical.y - t.scroll.y);
}

Vector2f GUIClipStack::ScreenToGUI(Vector2f p) const { return m_HasMatrix ? GUIMatrixPoint(m_Inverse, p) : p; }

Vector2f GUIClipStack::ScreenToGUI(const Matrix4x4f& matrix, Vector2f p)
{
    Matrix4x4f inverse;
    return matrix.InvertFull(inverse) ? GUIMatrixPoint(inverse, p) : p;
}

bool GUIClipStack::SetGUIMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    // Inverting into a local leaves the old matrix and inverse in use when the new one is refused.
    Matrix4x4f inverse;
    bool finite = true;
    for (float v : matrix.m_Data)
        finite = finite && std::isfinite(v);
    if (!finite || !matrix.InvertFull(inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?");
        return false;
    }
    m_Matrix = matrix;
    m_Inverse = inverse;
    m_HasMatrix = !CompareApproximately(matrix, Matrix4x4f::identity, 0.0f);
    if (!m_Records.empty())
        Apply(event);
    return true;
}

Vector2f GUIClipStack::LocalToScreenOffset() const
{
    if (m_Records.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClipRecord& t = m_Records.back();
    return Vector2f(t.physical.x + t.scroll.x, t.physical.y + t.scroll.y);
}

Vector2f GUIClipStack::Clip(Vector2f p) const
{
    const Vector2f o = LocalToScreenOffset();
    return Vector2f(p.x + o.x, p.y + o.y);
}

void GUIClipStack::Apply(InputEvent& event)
{
    if (m_Records.empty())
        return;
    const GUIClipRecord& t = m_Records.back();
    event.mousePosition = Unclip(m_AbsoluteMouse);
    const Vector2f q = m_HasMatrix ? GUIMatrixPoint(m_Inverse, m_AbsoluteMouse) : m_AbsoluteMouse;
    // Left and top edges count as inside, right and bottom do not, so rectangles that only touch
    // never both hold the pointer.
    m_PointerInside = t.physical.x <= q.x && q.x < t.physical.XMax() && t.physical.y <= q.y && q.y < t.physical.YMax();
    if (event.type != InputEvent::kScrollWheel)
    {
        // Converting both ends makes the delta follow the matrix: at scale 2 a screen move of 10
        // becomes 5. A wheel event's delta is left as it came.
        const Vector2f previous = Unclip(m_AbsolutePrevious);
        event.delta = Vector2f(event.mousePosition.x - previous.x, event.mousePosition.y - previous.y);
    }
    // The physical corner is -scroll in local coordinates, so a scroll.x of -20 from a left cut
    // makes the visible area start at 20. A draw clip set earlier is replaced.
    m_Visible = GUIRect{-t.scroll.x, -t.scroll.y, t.physical.width, t.physical.height};
    SetDrawClipRect(m_Visible);
}

void GUIClipStack::SetDrawClipRect(const GUIRect& r) { m_DrawClip = r; }

Matrix4x4f GUIClipStack::ClipTextureMatrix() const { return GUIClipTextureMatrix(m_DrawClip.x, m_DrawClip.y, m_DrawClip.width, m_DrawClip.height); }
