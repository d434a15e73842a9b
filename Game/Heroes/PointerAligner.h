#pragma once
// Moves a detail panel's pointer sideways under a chosen element: the pointer
// keeps its own height, and each alignment starts again from where the pointer
// stood when the aligner was made, so aligning twice to one place lands the same.
#include "ScriptApi/Camera.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class PointerAligner
{
public:
    PointerAligner() = default;
    // Remembers the target and its anchored position now.
    explicit PointerAligner(OrvanEngine::Ref<OrvanEngine::RectTransform> target);
    // Under the world position, through the menus' camera (none: an overlay canvas,
    // whose world positions are screen points).
    void AlignTo(const OrvanEngine::Vector3& worldPosition) const;
    void AlignTo(const OrvanEngine::Vector3& worldPosition, const OrvanEngine::Ref<OrvanEngine::Camera>& camera) const;
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_Target() const { return m_Target; }
    OrvanEngine::Vector2 get_Home() const { return m_Home; }

private:
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Target;
    OrvanEngine::Vector2 m_Home{};
};
} // namespace Game
