/*
 * Declares the rectangle arithmetic, the conversion to canvas space and the mask component that
 * combines them. The component keeps its targets in a set keyed by the clippable pointer, and
 * carries the list of masks and the last rectangle from one pass to the next. Change events set a
 * flag instead of recomputing, so the stored list may be stale until PerformClipping runs.
 */
#pragma once
// Rectangular clipping without the stencil: a RectMask2D clips the maskable
// graphics below it to the intersection of its rectangle with those of the
// rectangular masks above it, and culls those wholly outside.
#include <array>
#include <unordered_set>
#include <vector>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/EventSystem/UIBehaviour.h"
#include "UILibrary/Graphics/ClipperRegistry.h"
#include "UILibrary/Graphics/GraphicInterfaces.h"

namespace OrvanEngine::UI
{
class RectMask2D;

struct Clipping
{
    // Sets validRect on each path; false comes with a zero rectangle, for an empty list or no
    // overlap.
    static Rect FindCullAndClipWorldRect(const std::vector<Ref<RectMask2D>>& rectMaskParents, bool& validRect);
    static Rect RectIntersect(Rect a, Rect b);
};

class RectangularVertexClipper
{
public:
    Rect GetCanvasRect(const Ref<RectTransform>& t, const Ref<Canvas>& c);

private:
    // Reused by successive calls, so its contents last until the next one.
    Ref<Array<Vector3>> m_WorldCorners = New<Array<Vector3>>(4);
};

class RectMask2D : public UIBehaviour, public IClipper, public ICanvasRaycastFilter
{
public:
    Rect get_canvasRect() const;
    Ref<RectTransform> get_rectTransform() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;
    bool IsRaycastLocationValid(Vector2 sp, const Ref<Camera>& eventCamera) override;
    void PerformClipping() override;
    void AddClippable(IClippable* clippable, const Ref<ScriptObject>& owner);
    void RemoveClippable(IClippable* clippable);

    int32_t TargetCount() const { return static_cast<int32_t>(m_ClipTargets.size()); }

private:
    struct Target
    {
        // Asked whether it is still alive before the raw pointer beside it is called.
        Ref<ScriptObject> owner;
        IClippable* clippable;
        bool operator==(const Target& o) const noexcept { return clippable == o.clippable; }
    };
    struct TargetHash
    {
        // Hashes the same field that equality compares, as the set requires.
        size_t operator()(const Target& t) const noexcept { return std::hash<const void*>()(t.clippable); }
    };

    // Mutable because the const get_canvasRect writes to its corner buffer.
    mutable RectangularVertexClipper m_VertexClipper;
    mutable Ref<RectTransform> m_RectTransform;
    std::unordered_set<Target, TargetHash> m_ClipTargets;
    std::vector<Target> m_WalkScratch;
    bool m_ShouldRecalculateClipRects = false;
    std::vector<Ref<RectMask2D>> m_Clippers;
    Rect m_LastClipRectCanvasSpace{0, 0, 0, 0};
    bool m_LastValidClipRect = false;
    bool m_ForceClip = false;
};
} // namespace OrvanEngine::UI
