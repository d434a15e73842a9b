#pragma once
// The chain of nested GUI rectangles (groups, scroll views, windows) of one
// display. It turns the event's pointer into the innermost rectangle's
// coordinates, tells whether the pointer is inside it, and gives the drawing
// code the offset from local to screen coordinates and the rectangle that cuts
// what is drawn.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"

struct InputEvent;

struct GUIRect
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
};

struct GUIClipRecord
{
    GUIRect physical;   // on screen, cut to the parent's
    GUIRect rect;       // as pushed, in the parent's coordinates
    Vector2f scroll{0.0f, 0.0f};
    Vector2f globalScroll{0.0f, 0.0f};
    Vector2f render{0.0f, 0.0f};
};

class GUIClipStack
{
public:
    // The frame of one OnGUI call: the pointer (screen) is kept, one top-level record pushed.
    void Begin(InputEvent& event);
    // The balance check (skipped for ignored and used events), then the pointer back in screen coordinates.
    void End(InputEvent& event);
    // After an exception: everything goes without a check.
    void Clear() { m_Records.clear(); }

    void Push(InputEvent& event, const GUIRect& rect, Vector2f scroll, Vector2f render, bool resetOffset);
    void Pop(InputEvent& event);

    // The transform of all GUI drawing (identity at every frame's start). A matrix
    // without inverse is refused with the error and changes nothing: false.
    bool SetGUIMatrix(InputEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GUIMatrix() const { return m_Matrix; }
    const Matrix4x4f& InverseGUIMatrix() const { return m_Inverse; }
    bool HasGUIMatrix() const { return m_HasMatrix; }
    // A screen point in GUI space (before the matrix), and a point of a given matrix's GUI space.
    Vector2f ScreenToGUI(Vector2f screenPoint) const;
    static Vector2f ScreenToGUI(const Matrix4x4f& matrix, Vector2f screenPoint);

    // A screen point in the top record's coordinates (through the inverse GUI
    // matrix); (0, 0) with no record.
    Vector2f Unclip(Vector2f screenPoint) const;
    // A local point of the top record on the screen.
    Vector2f Clip(Vector2f localPoint) const;
    Vector2f LocalToScreenOffset() const;

    size_t Depth() const { return m_Records.size(); }
    const GUIClipRecord* Top() const { return m_Records.empty() ? nullptr : &m_Records.back(); }
    // The top record's area in its own coordinates.
    const GUIRect& VisibleRect() const { return m_Visible; }
    bool PointerInside() const { return m_PointerInside; }
    Vector2f AbsoluteMousePosition() const { return m_AbsoluteMouse; }

    // The rectangle (local coordinates) that cuts drawing, and the clip-texture
    // matrix it stands for (GUIClipTextureMatrix): texels 1 to 14 of the 16 x 16
    // clip texture cover the rectangle; a width or height not above 0 gives an
    // infinite scale, so nothing passes. Made on demand: drawing sets many.
    void SetDrawClipRect(const GUIRect& rect);
    const GUIRect& DrawClipRect() const { return m_DrawClip; }
    Matrix4x4f ClipTextureMatrix() const;

private:
    void Apply(InputEvent& event);

    std::vector<GUIClipRecord> m_Records;
    Matrix4x4f m_Matrix = Matrix4x4f::identity;
    Matrix4x4f m_Inverse = Matrix4x4f::identity;
    bool m_HasMatrix = false;
    Vector2f m_AbsoluteMouse{0.0f, 0.0f};
    Vector2f m_AbsolutePrevious{0.0f, 0.0f};
    GUIRect m_Visible;
    bool m_PointerInside = false;
    GUIRect m_DrawClip;
};
