/*
 * Answers whether one transform sits at or below another by climbing parent links, and hands point
 * conversions to the engine once the transform is known to be present. Both forms of absence, an
 * empty reference and one that compares equal to null, count the same.
 */
#include "Game/Visuals/Lod/TransformUtil.h"

#include "Game/Base/Errors.h"

namespace Game
{
using OrvanEngine::Ref;
using OrvanEngine::Transform;

namespace
{
bool TransformAbsent(const Ref<Transform>& t) { return t.IsNullReference() || t == nullptr; }

const Ref<Transform>& TransformRequired(const Ref<Transform>& t)
{
    if (TransformAbsent(t))
        ThrowNullReference();
    return t;
}
} // namespace

bool TransformUtil::IsDescendantOf(const Ref<Transform>& transform, const Ref<Transform>& ancestor)
{
    // Two absent arguments count as the same transform, so the answer is true; an absent start
    // with a present ancestor throws instead of answering false.
    if (TransformAbsent(transform))
    {
        if (TransformAbsent(ancestor))
            return true;
        ThrowNullReference();
    }
    Ref<Transform> t = transform;
    while (true)
    {
        if (t == ancestor)
            return true;
        const Ref<Transform> parent = t->get_parent();
        if (TransformAbsent(parent) || parent == t)
            return false;
        t = parent;
    }
}

OrvanEngine::Vector3 TransformUtil::TransformPoint(const Ref<Transform>& transform, OrvanEngine::Vector3 point)
{
    return TransformRequired(transform)->TransformPoint(point);
}

OrvanEngine::Vector3 TransformUtil::InverseTransformPoint(const Ref<Transform>& transform, OrvanEngine::Vector3 point)
{
    return TransformRequired(transform)->InverseTransformPoint(point);
}
} // namespace Game
