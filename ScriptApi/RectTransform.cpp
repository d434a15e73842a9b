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
    static auto* s_Callbacks = new RectTransform::ReapplyDrivenProperties();
    return *s_Callbacks;
}
} // namespace

void RectTransform::add_reapplyDrivenProperties(const ReapplyDrivenProperties& callback) { ReapplyCallbacks() += callback; }
void RectTransform::remove_reapplyDrivenProperties(const ReapplyDrivenProperties& callback) { ReapplyCallbacks() -= callback; }

void RectTransform::SendReapplyDrivenProperties(Ref<RectTransform> driven)
{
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
void RectTransform::GetWorldCorners(const Ref<Array<Vector3>>& corners) const
{
    if (corners.IsNullReference() || corners->Length() < 4)
    {
        Debug::LogError("Calling GetWorldCorners with an array that is null or has less than 4 elements.");
        return;
    }
    const Rect r = get_rect();
    const Vector3 local[4] = {Vector3(r.x, r.y, 0.0f), Vector3(r.x, r.y + r.height, 0.0f), Vector3(r.x + r.width, r.y + r.height, 0.0f),
                              Vector3(r.x + r.width, r.y, 0.0f)};
    for (int32_t i = 0; i < 4; ++i)
        (*corners)[i] = TransformPoint(local[i]);
}
} // namespace OrvanEngine
