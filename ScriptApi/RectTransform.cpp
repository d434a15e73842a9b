/*
 * Reads and writes a rectangle's anchors, position, size and pivot through engine calls, and
 * derives corner offsets, anchor-independent sizes and corner points from them in C++. The derived
 * setters hold no state: they read the current properties, compute, and write back through the
 * basic setters, so their order of reads and writes matters. Layout code gets batch calls that
 * cover many rectangles at once. One process-wide callback list links subscribers to the engine's
 * notice that driven values must be applied again.
 */
#include "ScriptApi/RectTransform.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Debug.h"

namespace OrvanEngine
{
namespace
{
// Kept to the end of the process: a callback target may outlive the script runtime's statics.
RectTransform::ReapplyDrivenProperties& ReapplyCallbacks()
{
    // Built on first use, so a subscriber running during static initialisation finds it ready. It
    // is never deleted, so no destructor runs for it at exit.
    static auto* s_Callbacks = new RectTransform::ReapplyDrivenProperties();
    return *s_Callbacks;
}
} // namespace

// Both functions change the one shared list through the returned reference.
void RectTransform::add_reapplyDrivenProperties(const ReapplyDrivenProperties& callback) { ReapplyCallbacks() += callback; }
void RectTransform::remove_reapplyDrivenProperties(const ReapplyDrivenProperties& callback) { ReapplyCallbacks() -= callback; }

void RectTransform::SendReapplyDrivenProperties(Ref<RectTransform> driven)
{
    // Invoked through a local value and not the shared reference, so a handler that subscribes or
    // unsubscribes while running assigns to the shared object, not to the one being invoked. With
    // no subscribers nothing is called.
    const ReapplyDrivenProperties callbacks = ReapplyCallbacks();
    if (callbacks)
        callbacks.Invoke(driven);
}

Rect RectTransform::get_rect() const
{
    static InternalCall<void(const ScriptObject*, Rect*)> ic{"OrvanEngine.RectTransform::INTERNAL_get_rect(OrvanEngine.Rect&)"};
    Rect r{};
    ic(this, &r);
    return r;
}

// Each use defines a getter and a setter with their own static calls. Vector2 crosses by address,
// which is why the signatures end in Vector2& and carry the INTERNAL_ prefix; the name argument
// must be spelled as the engine spells it.
#define ORVAN_RECT_TRANSFORM_PROPERTY(name)                                                                                        \
    Vector2 RectTransform::get_##name() const                                                                                      \
    {                                                                                                                              \
        static InternalCall<void(const ScriptObject*, Vector2*)> ic{"OrvanEngine.RectTransform::INTERNAL_get_" #name "(OrvanEngine.Vector2&)"}; \
        Vector2 v{};                                                                                                               \
        ic(this, &v);                                                                                                              \
        return v;                                                                                                                  \
    }                                                                                                                              \
    void RectTransform::set_##name(Vector2 value)                                                                                  \
    {                                                                                                                              \
        static InternalCall<void(const ScriptObject*, const Vector2*)> ic{"OrvanEngine.RectTransform::INTERNAL_set_" #name "(OrvanEngine.Vector2&)"}; \
        ic(this, &value);                                                                                                          \
    }
ORVAN_RECT_TRANSFORM_PROPERTY(anchorMin)
ORVAN_RECT_TRANSFORM_PROPERTY(anchorMax)
ORVAN_RECT_TRANSFORM_PROPERTY(anchoredPosition)
ORVAN_RECT_TRANSFORM_PROPERTY(sizeDelta)
ORVAN_RECT_TRANSFORM_PROPERTY(pivot)
#undef ORVAN_RECT_TRANSFORM_PROPERTY
void RectTransform::set_anchoredPosition3D(Vector3 value)
{
    // The anchored position goes first and the local position is read only afterwards. Reading it
    // earlier would write back the old x and y and undo the move.
    set_anchoredPosition(Vector2(value.x, value.y));
    const Vector3 local = get_localPosition();
    set_localPosition(Vector3(local.x, local.y, value.z));
}

// The pivot sits at the anchored position, and pivot times size is the part lying below and left
// of it. Anchored (10, 20), size (100, 50) and pivot (0.5, 0.5) give (-40, -5).
Vector2 RectTransform::get_offsetMin() const { return get_anchoredPosition() - Vector2::Scale(get_sizeDelta(), get_pivot()); }

void RectTransform::set_offsetMin(Vector2 value)
{
    // The shift is fixed before either setter runs, because both change its inputs. With anchored
    // x 10, width 100 and pivot 0.5, moving the minimum from -40 to -20 gives offset 20, width 80
    // and anchored x 20; the maximum stays at 20 + 40 = 60.
    const Vector2 offset = value - (get_anchoredPosition() - Vector2::Scale(get_sizeDelta(), get_pivot()));
    set_sizeDelta(get_sizeDelta() - offset);
    set_anchoredPosition(get_anchoredPosition() + Vector2::Scale(offset, Vector2::get_one() - get_pivot()));
}

Vector2 RectTransform::get_offsetMax() const { return get_anchoredPosition() + Vector2::Scale(get_sizeDelta(), Vector2::get_one() - get_pivot()); }

void RectTransform::set_offsetMax(Vector2 value)
{
    // Mirror of set_offsetMin: size grows by the offset and the pivot moves by its own share. From
    // the same start, moving the maximum from 60 to 80 gives width 120 and anchored x 20, so the
    // minimum stays at 20 - 60 = -40.
    const Vector2 offset = value - (get_anchoredPosition() + Vector2::Scale(get_sizeDelta(), Vector2::get_one() - get_pivot()));
    set_sizeDelta(get_sizeDelta() + offset);
    set_anchoredPosition(get_anchoredPosition() + Vector2::Scale(offset, get_pivot()));
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
{
    static InternalCall<void(const ScriptObject*, int32_t, float, float)> ic{
        "OrvanEngine.RectTransform::SetInsetAndSizeFromParentEdge(OrvanEngine.RectTransform/Edge,System.Single,System.Single)"};
    ic(this, static_cast<int32_t>(edge), inset, size);
}

void RectTransform::SetInsetsAndSizesFromParentEdge(Edge edge, const Ref<RectTransform>* rects, const Vector2* insetAndSize, int32_t count)
{
    // A static call with no this. One count serves both raw pointers, so each must point to at
    // least count elements, paired by index.
    static InternalCall<void(int32_t, const Ref<RectTransform>*, const Vector2*, int32_t)> ic{
        "OrvanEngine.RectTransform::SetInsetsAndSizesFromParentEdge(OrvanEngine.RectTransform/Edge,OrvanEngine.RectTransform[],OrvanEngine.Vector2[],System.Int32)"};
    ic(static_cast<int32_t>(edge), rects, insetAndSize, count);
}

void RectTransform::GetLayoutChildren(std::vector<LayoutChildFacts>& children) const
{
    static InternalCall<void(const ScriptObject*, std::vector<LayoutChildFacts>*)> ic{
        "OrvanEngine.RectTransform::GetLayoutChildren(System.Collections.Generic.List`1<OrvanEngine.LayoutChildFacts>)"};
    // The caller's vector is filled in place, which is what lets entries from an earlier read be
    // reused; pass the same vector again to benefit.
    ic(this, &children);
}

uint64_t RectTransform::GetHierarchyStateSerial()
{
    static InternalCall<uint64_t()> ic{"OrvanEngine.RectTransform::GetHierarchyStateSerial()"};
    return ic();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    // The Axis values 0 and 1 double as Vector2 component indices.
    const int32_t i = static_cast<int32_t>(axis);
    Vector2 sizeDelta = get_sizeDelta();
    const Vector2 parentSize = GetParentSize();
    const Vector2 anchorMax = get_anchorMax(), anchorMin = get_anchorMin();
    // Size delta is the size beyond what the anchors already span. With a parent 800 wide, anchors
    // at 0.25 and 0.75 and a wanted size of 500, it becomes 500 - 800 * 0.5 = 100. The other
    // component is written back as read.
    sizeDelta.set_Item(i, size - parentSize.get_Item(i) * (anchorMax.get_Item(i) - anchorMin.get_Item(i)));
    set_sizeDelta(sizeDelta);
}

Vector2 RectTransform::GetParentSize() const
{
    const Ref<RectTransform> parent = get_parent().As<RectTransform>();
    // A zero parent size cancels the anchor term in SetSizeWithCurrentAnchors, so the size delta
    // then equals the wanted size.
    if (!parent)
        return Vector2(0.0f, 0.0f);
    const Rect r = parent->get_rect();
    return Vector2(r.width, r.height);
}

void RectTransform::GetLocalCorners(const Ref<Array<Vector3>>& corners) const
{
    // The null test must come first, since the short circuit keeps Length from being called on a
    // null array. Elements past the fourth are left alone.
    if (corners.IsNullReference() || corners->Length() < 4)
    {
        Debug::LogError("Calling GetLocalCorners with an array that is null or has less than 4 elements.");
        return;
    }
    // A rect at (-50, -25) sized 100 by 50 yields (-50, -25), (-50, 25), (50, 25), (50, -25), all
    // with z 0.
    const Rect r = get_rect();
    (*corners)[0] = Vector3(r.x, r.y, 0.0f);
    (*corners)[1] = Vector3(r.x, r.y + r.height, 0.0f);
    (*corners)[2] = Vector3(r.x + r.width, r.y + r.height, 0.0f);
    (*corners)[3] = Vector3(r.x + r.width, r.y, 0.0f);
}

void RectTransform::GetWorldCorners(const Ref<Array<Vector3>>& corners) const
{
    // Checked here as well as in GetLocalCorners, which only logs and returns: without this test
    // the loop below would go on to index the refused array.
    if (corners.IsNullReference() || corners->Length() < 4)
    {
        Debug::LogError("Calling GetWorldCorners with an array that is null or has less than 4 elements.");
        return;
    }
    // The caller's array serves as working storage: local corners are written first, then each is
    // replaced by its world position.
    GetLocalCorners(corners);
    for (int32_t i = 0; i < 4; ++i)
        (*corners)[i] = TransformPoint((*corners)[i]);
}
} // namespace OrvanEngine
