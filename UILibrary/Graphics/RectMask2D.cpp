/*
 * Limits a set of targets to the overlap of several mask rectangles, measured in canvas space.
 * Enabling a mask enters it in the clipper registry, whose pass calls PerformClipping. Hierarchy
 * and target changes merely mark the list of masks as stale; the next pass collects it again,
 * intersects the rectangles, hands the result to the targets where needed and then lets them cull.
 */
#include "UILibrary/Graphics/RectMask2D.h"

#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Graphics/Mask.h"
#include "UILibrary/Graphics/ObjectPool.h"

namespace OrvanEngine::UI
{
// Spans 0 to 10 and 5 to 15 meet in 5 to 10, so x is 5 and the width 5. Rectangles that just touch
// give a zero width or height at the shared edge; separate ones give the zero rectangle.
Rect Clipping::RectIntersect(Rect a, Rect b)
{
    const float xMin = std::max(a.x, b.x);
    const float xMax = std::min(a.x + a.width, b.x + b.width);
    const float yMin = std::max(a.y, b.y);
    const float yMax = std::min(a.y + a.height, b.y + b.height);
    if (xMax >= xMin && yMax >= yMin)
        return Rect(xMin, yMin, xMax - xMin, yMax - yMin);
    return Rect(0, 0, 0, 0);
}

Rect Clipping::FindCullAndClipWorldRect(const std::vector<Ref<RectMask2D>>& rectMaskParents, bool& validRect)
{
    if (rectMaskParents.empty())
    {
        validRect = false;
        return Rect(0, 0, 0, 0);
    }
    Rect compound = rectMaskParents[0]->get_canvasRect();
    for (const Ref<RectMask2D>& m : rectMaskParents)
        compound = RectIntersect(compound, m->get_canvasRect());
    // Touching masks count as no overlap. Once the overlap has lost its area, later intersections
    // cannot give it back.
    if (compound.width <= 0.0f || compound.height <= 0.0f)
    {
        validRect = false;
        return Rect(0, 0, 0, 0);
    }
    validRect = true;
    return Rect::MinMaxRect(compound.x, compound.y, compound.x + compound.width, compound.y + compound.height);
}

Rect RectangularVertexClipper::GetCanvasRect(const Ref<RectTransform>& t, const Ref<Canvas>& c)
{
    if (!c)
        return Rect(0, 0, 0, 0);
    t->GetWorldCorners(m_WorldCorners);
    const Ref<Transform> canvasTransform = c->get_transform();
    Vector3 canvasCorners[4];
    for (int32_t i = 0; i < 4; ++i)
        canvasCorners[i] = canvasTransform->InverseTransformPoint((*m_WorldCorners)[i]);
    // Corners 0 and 2 are opposite ones, which describes the rectangle as long as its sides run
    // along the canvas axes.
    return Rect(canvasCorners[0].x, canvasCorners[0].y, canvasCorners[2].x - canvasCorners[0].x, canvasCorners[2].y - canvasCorners[0].y);
}

Ref<RectTransform> RectMask2D::get_rectTransform() const
{
    if (m_RectTransform.IsNullReference())
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

Rect RectMask2D::get_canvasRect() const
{
    PooledList<Ref<Canvas>> canvases;
    GetComponentsInParent<Canvas>(false, canvases.get());
    // The last canvas found is used. Without one the rectangle is zero, which makes the whole clip
    // invalid.
    const Ref<Canvas> canvas = canvases->Count() > 0 ? (*canvases)[canvases->Count() - 1] : nullptr;
    return m_VertexClipper.GetCanvasRect(get_rectTransform(), canvas);
}

void RectMask2D::OnEnable()
{
    m_ShouldRecalculateClipRects = true;
    ClipperRegistry::Register(RefTo<ScriptObject>(this), this);
    MaskUtilities::Notify2DMaskStateChanged(RefTo<Component>(this));
}

void RectMask2D::OnDisable()
{
    m_ClipTargets.clear();
    m_Clippers.clear();
    ClipperRegistry::Unregister(this);
    MaskUtilities::Notify2DMaskStateChanged(RefTo<Component>(this));
}

void RectMask2D::OnTransformParentChanged() { m_ShouldRecalculateClipRects = true; }
void RectMask2D::OnCanvasHierarchyChanged() { m_ShouldRecalculateClipRects = true; }

bool RectMask2D::IsRaycastLocationValid(Vector2 sp, const Ref<Camera>& eventCamera)
{
    // A disabled mask blocks no raycast.
    if (!get_isActiveAndEnabled())
        return true;
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), sp, eventCamera);
}

void RectMask2D::AddClippable(IClippable* clippable, const Ref<ScriptObject>& owner)
{
    if (!clippable)
        return;
    m_ShouldRecalculateClipRects = true;
    // Entries compare by clippable alone, so adding one again keeps the entry and owner already
    // there.
    m_ClipTargets.insert(Target{owner, clippable});
    m_ForceClip = true;
}

void RectMask2D::RemoveClippable(IClippable* clippable)
{
    if (!clippable)
        return;
    m_ShouldRecalculateClipRects = true;
    // Clipping is lifted before the target leaves the set, as later passes no longer reach it.
    clippable->SetClipRect(Rect(0, 0, 0, 0), false);
    // The null owner is enough for the lookup, which ignores that field.
    m_ClipTargets.erase(Target{nullptr, clippable});
    m_ForceClip = true;
}

void RectMask2D::PerformClipping()
{
    if (m_ShouldRecalculateClipRects)
    {
        MaskUtilities::GetRectMasksForClip(RefTo(this), m_Clippers);
        m_ShouldRecalculateClipRects = false;
    }
    bool validRect = true;
    // The rectangles are read again in each pass, so a mask that moved is noticed without the
    // stale flag.
    const Rect clipRect = Clipping::FindCullAndClipWorldRect(m_Clippers, validRect);
    // The walks go over a copy, as a target's work may change the set; the copy keeps
    // its room from frame to frame (taken out while walking, in case of a nested pass).
    std::vector<Target> targets;
    targets.swap(m_WalkScratch);
    targets.assign(m_ClipTargets.begin(), m_ClipTargets.end());
    // A target removed from the set, or destroyed, by an earlier one's work is not called.
    auto stillTarget = [this](const Target& t) {
        // A null owner means there is no lifetime to check.
        return m_ClipTargets.count(t) != 0 && (t.owner.IsNullReference() || t.owner->IsAliveForScript());
    };
    const Rect& last = m_LastClipRectCanvasSpace;
    if (clipRect.x != last.x || clipRect.y != last.y || clipRect.width != last.width || clipRect.height != last.height || m_ForceClip)
    {
        for (const Target& t : targets)
            if (stillTarget(t))
                t.clippable->SetClipRect(clipRect, validRect);
        m_LastClipRectCanvasSpace = clipRect;
        m_LastValidClipRect = validRect;
    }
    // Culling runs even when the rectangle is unchanged, because a target may have moved against
    // it.
    for (const Target& t : targets)
        if (stillTarget(t))
            t.clippable->Cull(m_LastClipRectCanvasSpace, m_LastValidClipRect);
    // Emptied before it goes back, so the scratch list holds no owners between passes but keeps
    // its capacity.
    targets.clear();
    m_WalkScratch.swap(targets);
}
} // namespace OrvanEngine::UI
