#include "ScriptApi/RectTransform.h"

#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine
{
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
} // namespace OrvanEngine
