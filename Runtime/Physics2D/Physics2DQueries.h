#pragma once
// Queries of the 2D world: segments, rays, moving circles, points and circles,
// and a 3D ray through the colliders' planes. Each returns the number of records
// written (at most the limit), nearest first; overlaps sort by the colliders' z.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics2D/IPhysics2D.h"

class Collider2D;

namespace Physics2DQueries
{
constexpr float kUnboundedDepth = 3.4028235e38f;

int LinecastAll(const Vector2f& start, const Vector2f& end, int32_t layerMask, Collider2D* ignore, bool forceStartCheck, RaycastHit2DNative* hits,
                int limit, float minDepth = -kUnboundedDepth, float maxDepth = kUnboundedDepth);
int RaycastAll(const Vector2f& origin, const Vector2f& direction, int32_t layerMask, Collider2D* ignore, bool forceStartCheck,
               RaycastHit2DNative* hits, int limit, float distance, float minDepth = -kUnboundedDepth, float maxDepth = kUnboundedDepth);
int CircleCastAll(const Vector2f& origin, const Vector2f& direction, int32_t layerMask, Collider2D* ignore, bool ignoreBody, RaycastHit2DNative* hits,
                  int limit, float radius, float distance, float minDepth = -kUnboundedDepth, float maxDepth = kUnboundedDepth);
int GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, int32_t layerMask, Collider2D* ignore,
                          std::vector<RaycastHit2DNative>& out, float distance);
int GetRayIntersection(const Vector3f& origin, const Vector3f& direction, int32_t layerMask, Collider2D* ignore, RaycastHit2DNative* hits, int limit,
                       float distance);
Collider2D* OverlapPoint(const Vector2f& point, int32_t layerMask, Collider2D* ignore, float minDepth = -kUnboundedDepth,
                         float maxDepth = kUnboundedDepth);
int OverlapPointAll(const Vector2f& point, int32_t layerMask, Collider2D* ignore, std::vector<Collider2D*>& out, float minDepth = -kUnboundedDepth,
                    float maxDepth = kUnboundedDepth);
Collider2D* OverlapCircle(const Vector2f& point, int32_t layerMask, Collider2D* ignore, float radius, float minDepth = -kUnboundedDepth,
                          float maxDepth = kUnboundedDepth);
} // namespace Physics2DQueries
