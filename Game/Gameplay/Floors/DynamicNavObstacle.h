#pragma once
// A scene object that moves or changes size while a floor is played asks the
// pathfinding kit to update its graphs where its collider's bounds were and
// are: one merged region, or the old and the new region apart when that covers
// less. Checks are spread over time so that obstacles do not all check at once.
#include <memory>

#include "ScriptApi/Bounds.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Physics.h"

namespace Game
{
// The pathfinding kit as the obstacles reach it; none until the kit has started.
class INavGraphKit
{
public:
    virtual ~INavGraphKit() = default;
    // The time of the last graph scan (0 or less: none yet).
    virtual float LastScanTime() = 0;
    virtual void UpdateGraphs(const OrvanEngine::Bounds& region) = 0;
    // A kit set in place of the scene's (tests); empty by default.
    static std::shared_ptr<INavGraphKit>& Active();
    // The kit set in place, else the scene's enabled pathfinding system; none without either.
    static std::shared_ptr<INavGraphKit> Get();
};

class DynamicNavObstacle : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::Collider> Collider;
    OrvanEngine::Bounds PreviousBounds;
    float UpdateError = 1;
    float CheckInterval = 5;
    float NextCheckTime = 0;

    void Start();
    void ResetBounds() { PreviousBounds = OrvanEngine::Bounds(); }
    void Update();
    void DoUpdateGraphs() { DoUpdateGraphs(Collider->get_bounds()); }

    // The check of a frame at `now` with the collider's bounds `current`.
    void Check(float now, const OrvanEngine::Bounds& current);
    void DoUpdateGraphs(const OrvanEngine::Bounds& current);
    static float BoundsVolume(const OrvanEngine::Bounds& b);
};

void RegisterDynamicNavObstacleClass(OrvanEngine::ScriptImageBuilder& image);
} // namespace Game
