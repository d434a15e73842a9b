#pragma once
// Ancestry and point conversion on transforms.
#include "ScriptApi/Transform.h"

namespace Game
{
class TransformUtil
{
public:
    // The transform itself counts; a missing parent or a transform its own parent ends the walk.
    static bool IsDescendantOf(const OrvanEngine::Ref<OrvanEngine::Transform>& transform, const OrvanEngine::Ref<OrvanEngine::Transform>& ancestor);
    static OrvanEngine::Vector3 TransformPoint(const OrvanEngine::Ref<OrvanEngine::Transform>& transform, OrvanEngine::Vector3 point);
    static OrvanEngine::Vector3 InverseTransformPoint(const OrvanEngine::Ref<OrvanEngine::Transform>& transform, OrvanEngine::Vector3 point);
};
} // namespace Game
