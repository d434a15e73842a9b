#pragma once
// OrvanEngine.RectTransform: the transform of a user-interface object, placed in its father's
// rectangle by anchors, anchored position, size delta and pivot.
#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptApi/Events/ScriptAction.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector2.h"

namespace OrvanEngine
{
struct LayoutChildFacts;

class RectTransform : public Transform
{
public:
    enum class Edge : int32_t { Left = 0, Right = 1, Top = 2, Bottom = 3 };
    enum class Axis : int32_t { Horizontal = 0, Vertical = 1 };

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

    // Anchored position (x, y) with the local position's z.
    void set_anchoredPosition3D(Vector3 value);
    // The lower-left corner relative to the lower-left anchor; setting it keeps the upper-right corner.
    Vector2 get_offsetMin() const;
    void set_offsetMin(Vector2 value);
    // The upper-right corner relative to the upper-right anchor; setting it keeps the lower-left corner.
    Vector2 get_offsetMax() const;
    void set_offsetMax(Vector2 value);
    // Both anchors on the parent's edge, the size on that axis, the near side inset from the edge.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // SetInsetAndSizeFromParentEdge for each rectangle in turn with its (inset, size);
    // null and destroyed rectangles are passed over.
    static void SetInsetsAndSizesFromParentEdge(Edge edge, const Ref<RectTransform>* rects, const Vector2* insetAndSize, int32_t count);
    // What layout reads of every child, in child order, in one call: an entry that
    // already holds the child's rect transform keeps it.
    void GetLayoutChildren(std::vector<LayoutChildFacts>& children) const;
    // Moves on whenever a behaviour starts or stops being active and enabled, an object's
    // activation may change, any transform's children or any object's components change:
    // facts read by GetLayoutChildren hold while it stays.
    static uint64_t GetHierarchyStateSerial();
    // The size along the axis, whatever the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // The rectangle's corners in local space, clockwise from the bottom left, into the first four elements.
    void GetLocalCorners(const Ref<Array<Vector3>>& corners) const;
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

private:
    // The parent rectangle's size; (0, 0) without a live rectangle-transform parent.
    Vector2 GetParentSize() const;
};

struct LayoutChildFacts
{
    // Null when the child is not a rect transform.
    Ref<RectTransform> rect;
    // As Component::GetComponentListSignature.
    int64_t componentListSignature = 0;
    // Bit k: the k-th script component (those GetComponents<MonoBehaviour> lists, in its order)
    // is active and enabled; bits past 64 are not kept.
    uint64_t enabledScripts = 0;
    int32_t scriptComponents = 0;
    int32_t childCount = 0;
    bool activeInHierarchy = false;
};
} // namespace OrvanEngine
