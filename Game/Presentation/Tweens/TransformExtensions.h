#pragma once
// Stateless helpers over the transform hierarchy: children and descendants,
// name-ordered children, siblings, lookups by name, tag or pattern, re-parenting
// that keeps local values, copies of placement and a world (lossy) scale.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ScriptApi/Transform.h"

namespace Game
{
struct TransformExtensions
{
    using TransformRef = OrvanEngine::Ref<OrvanEngine::Transform>;
    using Comparer = std::function<int32_t(const TransformRef&, const TransformRef&)>;

    // Direct children in child order, or every descendant depth-first pre-order.
    static std::vector<TransformRef> GetChildren(const TransformRef& transform, bool recursive);
    static void AddDescendants(std::vector<TransformRef>& list, const TransformRef& transform);
    // The first active descendant (depth first, the transform itself not
    // looked at) with that name, or null.
    static TransformRef FindDescendant(const TransformRef& transform, std::string_view name);
    // Direct children sorted by the comparer, by name without one.
    static std::vector<TransformRef> GetChildrenSorted(const TransformRef& transform, const Comparer& comparer = nullptr);
    // Names compared case-blind first, then lower case before upper; a null
    // name of b sorts b first.
    static int32_t CompareByName(const TransformRef& a, const TransformRef& b);
    // The index-th of the name-sorted children; null at or past the end.
    static TransformRef GetChildByIndex(const TransformRef& transform, int32_t index);
    // Active transforms below the transform.
    static int32_t GetDescendantCount(const TransformRef& transform);
    static std::vector<TransformRef> GetSiblings(const TransformRef& transform);
    // Same parent; two root objects count as siblings.
    static bool IsSiblingOf(const TransformRef& a, const TransformRef& b);
    static void SetParentKeepLocal(const TransformRef& transform, const TransformRef& parent);
    // The first active transform of the hierarchy, the transform itself first.
    static TransformRef FindByName(const TransformRef& transform, std::string_view name);
    static TransformRef FindChildWithTag(const TransformRef& transform, std::string_view tag);
    static TransformRef FindWithTag(const TransformRef& transform, std::string_view tag);
    // A match anywhere in the name; a malformed pattern is the argument error.
    static TransformRef FindChildMatching(const TransformRef& transform, const std::string& pattern, bool recursive);
    static TransformRef FindChildMatchingAny(const TransformRef& transform, const std::vector<std::string>& patterns, bool recursive);
    static void CopyFrom(const TransformRef& transform, const TransformRef& source, bool local);
    // The local scale that gives this world scale under the parents; a parent
    // scale component of exactly 0 leaves that wanted component undivided.
    static void SetLossyScale(const TransformRef& transform, float x, float y, float z);
    static void ScaleBy(const TransformRef& transform, float x, float y, float z);
    static void ScaleByFactor(const TransformRef& transform, float factor);
    // Every object below, inactive ones too, by the deferred destroy; the transform stays.
    static void DestroyChildren(const TransformRef& transform);
    // The same, children before their parents, at once.
    static void DestroyChildrenImmediate(const TransformRef& transform);
};
} // namespace Game
