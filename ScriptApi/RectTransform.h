#pragma once
// OrvanEngine.RectTransform: the transform of a user-interface object, placed in its father's
// rectangle by anchors, anchored position, size delta and pivot.
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptApi/Events/ScriptAction.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector2.h"

namespace OrvanEngine
{
class RectTransform : public Transform
{
public:
    // Computed first when it never was.
    Rect get_rect() const;
    // Setters ignore a value within the engine's tolerance of the stored one.
    Vector2 get_anchorMin() const;
    void set_anchorMin(Vector2 value);
    Vector2 get_anchorMax() const;
    void set_anchorMax(Vector2 value);
    Vector2 get_anchoredPosition() const;
    void set_anchoredPosition(Vector2 value);
    Vector2 get_sizeDelta() const;
    void set_sizeDelta(Vector2 value);
    Vector2 get_pivot() const;
    void set_pivot(Vector2 value);

    // The rectangle's corners in world space, clockwise from the bottom left, into
    // the first four elements; a null or shorter array is refused with an error.
    void GetWorldCorners(const Ref<Array<Vector3>>& corners) const;

    // OrvanEngine.RectTransform/ReapplyDrivenProperties: the rect transform whose
    // driven values must be set again (layout code subscribes).
    using ReapplyDrivenProperties = ScriptAction<Ref<RectTransform>>;
    static void add_reapplyDrivenProperties(const ReapplyDrivenProperties& callback);
    static void remove_reapplyDrivenProperties(const ReapplyDrivenProperties& callback);
    // Called by the engine by name after a rect transform woke from loading or changed.
    static void SendReapplyDrivenProperties(Ref<RectTransform> driven);
};
} // namespace OrvanEngine
