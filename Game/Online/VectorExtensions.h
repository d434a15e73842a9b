#pragma once
// Ground-plane helpers on the engine's vectors (x and z; y is up).
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace Game::Online
{
struct VectorExtensions
{
    static OrvanEngine::Vector3 Flatten(OrvanEngine::Vector3 v) { return OrvanEngine::Vector3(v.x, 0, v.z); }
    static OrvanEngine::Vector2 ToXZ(OrvanEngine::Vector3 v) { return OrvanEngine::Vector2(v.x, v.z); }
    static float DistanceXZ(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b) { return OrvanEngine::Vector2::Distance(ToXZ(a), ToXZ(b)); }
    // Unit length on the ground; zero when the two differ only in height.
    static OrvanEngine::Vector3 DirectionXZ(OrvanEngine::Vector3 from, OrvanEngine::Vector3 to) { return OrvanEngine::Vector3::Normalize(Flatten(to - from)); }
    // The angle between them in degrees, negative when `to` lies to the left of `from` seen from above.
    static float SignedAngleY(OrvanEngine::Vector3 from, OrvanEngine::Vector3 to)
    {
        const float angle = OrvanEngine::Vector3::Angle(from, to);
        const float side = OrvanEngine::Vector3::Dot(to, OrvanEngine::Vector3::Cross(OrvanEngine::Vector3(0, 1, 0), from));
        return side < 0 ? -angle : angle;
    }
};

struct Vector2Extensions
{
    static OrvanEngine::Vector2 Rotate(OrvanEngine::Vector2 v, float degrees)
    {
        const OrvanEngine::Vector3 r = OrvanEngine::Quaternion::Euler(0, 0, degrees) * OrvanEngine::Vector3(v.x, v.y, 0);
        return OrvanEngine::Vector2(r.x, r.y);
    }
};
} // namespace Game::Online
