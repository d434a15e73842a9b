// The engine side of script rect offsets (a handle to four integer margins; "GetRef" once
// released) and of RectTransform's rectangle and layout values.
#include "Runtime/Scripting/Bindings/NativeRectOffset.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/HierarchyStateSerial.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/RectOffset.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Vector2.h"

namespace
{
using OrvanEngine::Rect;
using OrvanEngine::ScriptObject;
using OrvanEngine::Vector2;


// Every margin accessor below goes through here, so the null handling sits in one place. The
// result is a writable reference even from a const self, because the handle is const but the
// margins it points at are not; the setters and the getters can therefore share it.
NativeRectOffset& OffsetOf(const OrvanEngine::RectOffset* self)
{
    // A missing script object and one whose handle is empty (before Init or after Cleanup) both
    // come out as null here and raise the same exception.
    NativeRectOffset* o = self ? static_cast<NativeRectOffset*>(self->m_Ptr) : nullptr;
    if (!o)
        OrvanEngine::RaiseNullException("GetRef");
    // The dereference depends on the raise above not returning.
    return *o;
}

// Gives the script object a native block of its own, which it holds until RectOffset_Cleanup. The
// accessors raise until this has run.
void RectOffset_Init(OrvanEngine::RectOffset* self)
{
    if (!self)
        OrvanEngine::RaiseNullException("GetRef");
    // The memory label has to be the one that RectOffset_Cleanup passes to ORVAN_DELETE.
    self->m_Ptr = ORVAN_NEW(NativeRectOffset, kMemDefault)();
}

// A null object or an empty handle is accepted quietly, unlike in the accessors, so cleaning up
// twice does no harm.
void RectOffset_Cleanup(OrvanEngine::RectOffset* self)
{
    if (!self || !self->m_Ptr)
        return;
    ORVAN_DELETE(static_cast<NativeRectOffset*>(self->m_Ptr), kMemDefault);
    // Clearing the handle makes a second Cleanup return early and makes a later accessor raise,
    // where a stale pointer would reach freed memory.
    self->m_Ptr = nullptr;
}

// The values pass through as they are in both directions: no clamping, so negative margins are
// kept.
int32_t RectOffset_GetLeft(const OrvanEngine::RectOffset* self) { return OffsetOf(self).left; }
int32_t RectOffset_GetRight(const OrvanEngine::RectOffset* self) { return OffsetOf(self).right; }
int32_t RectOffset_GetTop(const OrvanEngine::RectOffset* self) { return OffsetOf(self).top; }
int32_t RectOffset_GetBottom(const OrvanEngine::RectOffset* self) { return OffsetOf(self).bottom; }
void RectOffset_SetLeft(OrvanEngine::RectOffset* self, int32_t v) { OffsetOf(self).left = v; }
void RectOffset_SetRight(OrvanEngine::RectOffset* self, int32_t v) { OffsetOf(self).right = v; }
void RectOffset_SetTop(OrvanEngine::RectOffset* self, int32_t v) { OffsetOf(self).top = v; }
void RectOffset_SetBottom(OrvanEngine::RectOffset* self, int32_t v) { OffsetOf(self).bottom = v; }
// Wrapping 32-bit sums, as the margins are plain integers.
int32_t Sum(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
// The sum wraps instead of overflowing, which would be undefined for signed integers: left
// 2147483647 and right 1 give -2147483648.
int32_t RectOffset_GetHorizontal(const OrvanEngine::RectOffset* self)
{
    const NativeRectOffset& o = OffsetOf(self);
    return Sum(o.left, o.right);
}
int32_t RectOffset_GetVertical(const OrvanEngine::RectOffset* self)
{
    const NativeRectOffset& o = OffsetOf(self);
    return Sum(o.top, o.bottom);
}

// Left to right, each margin converted on its own: width + left + right.
void RectOffset_Add(const OrvanEngine::RectOffset* self, const Rect* r, Rect* out)
{
    // The handle is checked before the rectangle is read or the result written, so a raise leaves
    // out as it was.
    const NativeRectOffset& o = OffsetOf(self);
    // Converting before adding keeps the integer wrap of Sum out of the result. With left 2 and
    // right 3, a rectangle at x 10 of width 20 becomes x 8, width 25.
    const float left = static_cast<float>(o.left), right = static_cast<float>(o.right);
    const float top = static_cast<float>(o.top), bottom = static_cast<float>(o.bottom);
    *out = Rect(r->x - left, r->y - top, r->width + left + right, r->height + top + bottom);
}

// The inverse of RectOffset_Add, with the signs turned round. With left 2 and right 3, x 10 and
// width 20 become x 12 and width 15. Nothing stops at zero: a width of 4 would become -1.
void RectOffset_Remove(const OrvanEngine::RectOffset* self, const Rect* r, Rect* out)
{
    const NativeRectOffset& o = OffsetOf(self);
    const float left = static_cast<float>(o.left), right = static_cast<float>(o.right);
    const float top = static_cast<float>(o.top), bottom = static_cast<float>(o.bottom);
    *out = Rect(r->x + left, r->y + top, r->width - left - right, r->height - top - bottom);
}

// The two overloads convert between the engine's vector and the script's, the direction being
// chosen by the argument type. This lets the macro below write the same call in its getter and its
// setter.
Vector2 V(const Vector2f& v) { return Vector2(v.x, v.y); }
Vector2f V(const Vector2& v) { return Vector2f(v.x, v.y); }

// The native rectangle is copied field by field into the script type, so the two types need not
// share a memory layout.
void RectTransform_GetRect(const ScriptObject* self, Rect* out)
{
    const RectTransformRect r = binding::NativeOf<RectTransform>(self).GetRect();
    *out = Rect(r.x, r.y, r.width, r.height);
}

// One use defines a getter and a setter named after the property, so the native class must have
// Get and Set methods of exactly that name. Vectors cross by pointer: the getter fills out, the
// setter reads v.
#define ORVAN_RECT_TRANSFORM_BINDING(Name)                                                                                     \
    void RectTransform_Get##Name(const ScriptObject* self, Vector2* out) { *out = V(binding::NativeOf<RectTransform>(self).Get##Name()); } \
    void RectTransform_Set##Name(const ScriptObject* self, const Vector2* v) { binding::NativeOf<RectTransform>(self).Set##Name(V(*v)); }
ORVAN_RECT_TRANSFORM_BINDING(AnchorMin)
ORVAN_RECT_TRANSFORM_BINDING(AnchorMax)
ORVAN_RECT_TRANSFORM_BINDING(AnchoredPosition)
ORVAN_RECT_TRANSFORM_BINDING(SizeDelta)
ORVAN_RECT_TRANSFORM_BINDING(Pivot)
#undef ORVAN_RECT_TRANSFORM_BINDING

// The script side's steps in one call: each setter reads what the one before it may have
// left (a setter tells the object's components at once), and skips a value that is unchanged.
[[gnu::noinline]] void SetInsetAndSizeSteps(RectTransform& rt, int32_t edge, float inset, float size)
{
    // Edges 2 and 3 work on y (axis 1), other values on x (axis 0). Edges 1 and 2 are the far
    // ends, where the anchor is 1; the rest anchor at 0. SetInsetAndSize repeats this mapping, and
    // the two must stay in step.
    const int axis = (edge == 2 || edge == 3) ? 1 : 0;
    const bool farEnd = edge == 2 || edge == 1;
    const float anchorValue = farEnd ? 1.0f : 0.0f;
    // The whole vector is read and one component replaced, so the other axis keeps its value. Both
    // anchors end at the same point on this axis.
    Vector2f anchor = rt.GetAnchorMin();
    anchor[axis] = anchorValue;
    rt.SetAnchorMin(anchor);
    anchor = rt.GetAnchorMax();
    anchor[axis] = anchorValue;
    rt.SetAnchorMax(anchor);
    // With both anchors together on this axis, the size delta is the size itself, so it can be
    // stored without reading the parent's size.
    Vector2f sizeDelta = rt.GetSizeDelta();
    sizeDelta[axis] = size;
    rt.SetSizeDelta(sizeDelta);
    // Position and pivot are read only now, since the setters above may have caused components to
    // change them.
    Vector2f position = rt.GetAnchoredPosition();
    const Vector2f pivot = rt.GetPivot();
    // The position is that of the pivot, measured from the anchor. With inset 10, size 100 and
    // pivot 0.25, a near edge gives 10 + 25 = 35 and a far edge gives -10 - 75 = -85.
    position[axis] = farEnd ? -inset - (1.0f - pivot[axis]) * size : inset + pivot[axis] * size;
    rt.SetAnchoredPosition(position);
}

// A shortcut in front of SetInsetAndSizeSteps: it works out the final values from the current
// pivot and returns if the rectangle has them already.
inline void SetInsetAndSize(RectTransform& rt, int32_t edge, float inset, float size)
{
    // Already placed so (a layout run again over what it placed): no setter would store anything.
    const int axis = (edge == 2 || edge == 3) ? 1 : 0;
    const bool farEnd = edge == 2 || edge == 1;
    const float anchorValue = farEnd ? 1.0f : 0.0f;
    const float pivotOnAxis = rt.GetPivot()[axis];
    // This must be the same expression as in SetInsetAndSizeSteps, operation for operation,
    // because the result is compared exactly; another order of arithmetic could round differently
    // and defeat the shortcut.
    const float target = farEnd ? -inset - (1.0f - pivotOnAxis) * size : inset + pivotOnAxis * size;
    // All four values have to match on this axis; the other axis plays no part. A NaN compares
    // unequal to everything, so such input goes on to the full steps.
    if (rt.GetAnchorMin()[axis] == anchorValue && rt.GetAnchorMax()[axis] == anchorValue && rt.GetSizeDelta()[axis] == size &&
        rt.GetAnchoredPosition()[axis] == target)
        return;
    SetInsetAndSizeSteps(rt, edge, inset, size);
}

void RectTransform_SetInsetAndSizeFromParentEdge(const ScriptObject* self, int32_t edge, float inset, float size)
{
    SetInsetAndSize(binding::NativeOf<RectTransform>(self), edge, inset, size);
}

// Whether the object is of the class or derives from it: the header's class first, the
// hierarchy only when that is another class.
bool IsOfClass(const Object& o, int32_t classID) { return o.GetStoredClassID() == classID || o.IsDerivedFrom(classID); }

// A layout group's placements in one call, in order: each rectangle hears of its change
// before the next is placed, as with one call each.
void RectTransform_SetInsetsAndSizesFromParentEdge(int32_t edge, const OrvanEngine::Ref<OrvanEngine::RectTransform>* rects, const Vector2* insetAndSize,
                                                   int32_t count)
{
    // The native object is looked up inside the loop, just before its own placement, so the lookup
    // sees what the earlier placements caused. A count of zero or less does nothing.
    for (int32_t i = 0; i < count; ++i)
    {
        // Null and destroyed rectangles are passed over.
        Object* const native = rects[i].IsNullReference() ? nullptr : rects[i]->GetCachedNative();
        if (!native)
            continue;
        // The check has to precede the static_cast below. A raise here ends the call midway:
        // rectangles earlier in the array stay placed and later ones are untouched.
        if (!IsOfClass(*native, ClassID(RectTransform))) [[unlikely]]
            OrvanEngine::RaiseInvalidCastException("The object is not a %s.", RectTransform::GetClassStringStatic());
        // In the pair, x is the inset and y the size. Both arrays share the index, so a skipped
        // rectangle still uses up its pair.
        SetInsetAndSize(*static_cast<RectTransform*>(native), edge, insetAndSize[i].x, insetAndSize[i].y);
    }
}

// Fills one entry per child, in child order. The caller's vector is reused: entries kept from an
// earlier call let their script wrappers be used again.
void RectTransform_GetLayoutChildren(const ScriptObject* self, std::vector<OrvanEngine::LayoutChildFacts>* out)
{
    const Transform& t = binding::NativeOf<Transform>(self);
    const size_t n = t.GetChildCount();
    // Resizing keeps the existing entries, which the wrapper test below relies on; clearing first
    // would force a new lookup for every child.
    out->resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        OrvanEngine::LayoutChildFacts& facts = (*out)[i];
        Transform* child = t.GetChild(int(i));
        if (!child || !IsOfClass(*child, ClassID(RectTransform)))
        {
            // A child without a RectTransform gets a blank entry instead of being left out, so
            // entry i still belongs to child i. The blank also drops whatever an earlier call left
            // there.
            facts = OrvanEngine::LayoutChildFacts{};
            continue;
        }
        // The wrapper is looked up again only if the slot is empty or its native object is not
        // this child, as after a reorder or a destruction.
        if (facts.rect.IsNullReference() || facts.rect->GetCachedNative() != child)
        {
            const OrvanEngine::Ref<ScriptObject> wrapper = GetScriptingObjectFor(child);
            // If the wrapper is not a script RectTransform, the cast gives null and the reference
            // is left null.
            facts.rect = OrvanEngine::Ref<OrvanEngine::RectTransform>(dynamic_cast<OrvanEngine::RectTransform*>(wrapper.Get()));
        }
        facts.childCount = int32_t(child->GetChildCount());
        const GameObject* go = child->GetGameObjectPtr();
        // The entry may hold old values, so every field is assigned, also for a child without a
        // game object: inactive, signature 0 and no scripts.
        facts.activeInHierarchy = go && go->IsActiveInHierarchy();
        facts.componentListSignature = go ? binding::ComponentListSignature(*go) : 0;
        // The script components a component listing returns: those with a script instance.
        uint64_t enabled = 0;
        int32_t scripts = 0;
        const int components = go ? go->GetComponentCount() : 0;
        for (int k = 0; k < components; ++k)
        {
            Orvan::Component& c = go->GetComponentAtIndex(k);
            // Skipped components take no bit, so a bit's position counts script components and is
            // not the component index.
            if (!c.GetCachedScriptingObject() || !IsOfClass(c, ClassID(MonoBehaviour)))
                continue;
            // The mask has room for 64 scripts; later ones are counted but get no bit, and the
            // test also keeps the shift in range. With three scripts of which the first and third
            // are added to their manager, the mask is binary 101, that is 5, and the count is 3.
            if (scripts < 64 && static_cast<Behaviour&>(c).IsAddedToManager())
                enabled |= uint64_t(1) << scripts;
            ++scripts;
        }
        facts.enabledScripts = enabled;
        facts.scriptComponents = scripts;
    }
}

// Takes no object: the serial is not tied to one transform.
uint64_t RectTransform_GetHierarchyStateSerial() { return GetHierarchyStateSerial(); }
}

void RegisterRectBindings()
{
    using OrvanEngine::RegisterInternalCall;
    // The string names the script method that the function serves, so renaming either side means
    // changing it here too.
    RegisterInternalCall("OrvanEngine.RectOffset::Init", &RectOffset_Init);
    RegisterInternalCall("OrvanEngine.RectOffset::Cleanup", &RectOffset_Cleanup);
    RegisterInternalCall("OrvanEngine.RectOffset::get_left", &RectOffset_GetLeft);
    RegisterInternalCall("OrvanEngine.RectOffset::set_left", &RectOffset_SetLeft);
    RegisterInternalCall("OrvanEngine.RectOffset::get_right", &RectOffset_GetRight);
    RegisterInternalCall("OrvanEngine.RectOffset::set_right", &RectOffset_SetRight);
    RegisterInternalCall("OrvanEngine.RectOffset::get_top", &RectOffset_GetTop);
    RegisterInternalCall("OrvanEngine.RectOffset::set_top", &RectOffset_SetTop);
    RegisterInternalCall("OrvanEngine.RectOffset::get_bottom", &RectOffset_GetBottom);
    RegisterInternalCall("OrvanEngine.RectOffset::set_bottom", &RectOffset_SetBottom);
    RegisterInternalCall("OrvanEngine.RectOffset::get_horizontal", &RectOffset_GetHorizontal);
    RegisterInternalCall("OrvanEngine.RectOffset::get_vertical", &RectOffset_GetVertical);
    RegisterInternalCall("OrvanEngine.RectOffset::INTERNAL_CALL_Add", &RectOffset_Add);
    RegisterInternalCall("OrvanEngine.RectOffset::INTERNAL_CALL_Remove", &RectOffset_Remove);
    // The entries with INTERNAL in their name exchange Rect and Vector2 values through pointers,
    // with results written to a last out parameter.
    RegisterInternalCall("OrvanEngine.RectTransform::INTERNAL_get_rect", &RectTransform_GetRect);
    RegisterInternalCall("OrvanEngine.RectTransform::INTERNAL_get_anchorMin", &RectTransform_GetAnchorMin);
    RegisterInternalCall("OrvanEngine.RectTransform::INTERNAL_set_anchorMin", &RectTransform_SetAnchorMin);
    RegisterInternalCall("OrvanEngine.RectTransform::INTERNAL_get_anchorMax", &RectTransform_GetAnchorMax);
    RegisterInternalCall("OrvanEngine.RectTransform::INTERNAL_set_anchorMax", &RectTransform_SetAnchorMax);
    RegisterInternalCall("OrvanEngine.RectTransform::INTERNAL_get_anchoredPosition", &RectTransform_GetAnchoredPosition);
    RegisterInternalCall("OrvanEngine.RectTransform::INTERNAL_set_anchoredPosition", &RectTransform_SetAnchoredPosition);
    RegisterInternalCall("OrvanEngine.RectTransform::INTERNAL_get_sizeDelta", &RectTransform_GetSizeDelta);
    RegisterInternalCall("OrvanEngine.RectTransform::INTERNAL_set_sizeDelta", &RectTransform_SetSizeDelta);
    RegisterInternalCall("OrvanEngine.RectTransform::INTERNAL_get_pivot", &RectTransform_GetPivot);
    RegisterInternalCall("OrvanEngine.RectTransform::INTERNAL_set_pivot", &RectTransform_SetPivot);
    RegisterInternalCall("OrvanEngine.RectTransform::SetInsetAndSizeFromParentEdge", &RectTransform_SetInsetAndSizeFromParentEdge);
    RegisterInternalCall("OrvanEngine.RectTransform::SetInsetsAndSizesFromParentEdge", &RectTransform_SetInsetsAndSizesFromParentEdge);
    RegisterInternalCall("OrvanEngine.RectTransform::GetLayoutChildren", &RectTransform_GetLayoutChildren);
    RegisterInternalCall("OrvanEngine.RectTransform::GetHierarchyStateSerial", &RectTransform_GetHierarchyStateSerial);
}
