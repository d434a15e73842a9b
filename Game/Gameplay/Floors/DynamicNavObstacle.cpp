/*
 * Tells the pathfinding graphs when an obstacle's collider has left the space it was last reported
 * in. Each frame leads to a check only once the scheduled time has come, and the check compares
 * the current bounds with the last ones sent. A large enough difference sends the old and new
 * regions to the graph kit, which is either one set in place or a thin wrapper over the scene's
 * active system. Nothing is scheduled or sent until that kit reports a first scan.
 */
#include "Game/Gameplay/Floors/DynamicNavObstacle.h"

#include <cmath>

#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Base/Text.h"
#include "Game/CoreServices/Layers.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Pathfinding.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
// The scene's pathfinding system as the obstacles reach it; looked up at every
// use, since a floor's load replaces the system.
class SceneNavGraphKit final : public INavGraphKit
{
public:
    float LastScanTime() override
    {
        // Zero without a system reads as "not scanned yet", which makes Check return early.
        OrvanEngine::Ref<Pathfinding::PathfindingSystem> system = Pathfinding::PathfindingSystem::get_active();
        return system ? system->get_lastScanTime() : 0.0f;
    }
    void UpdateGraphs(const OrvanEngine::Bounds& region) override
    {
        OrvanEngine::Ref<Pathfinding::PathfindingSystem> system = Pathfinding::PathfindingSystem::get_active();
        if (!system)
            return;
        system->UpdateGraphs(region);
        const OrvanEngine::Vector3 c = region.center, s = region.get_size();
        Log("Navigation obstacle: graphs updated around " + ToText(c.x) + ", " + ToText(c.y) + ", " + ToText(c.z) + " in " + ToText(s.x) + " by " +
            ToText(s.y) + " by " + ToText(s.z));
    }
};
} // namespace

std::shared_ptr<INavGraphKit>& INavGraphKit::Active()
{
    static auto* kit = new std::shared_ptr<INavGraphKit>();
    return *kit;
}

std::shared_ptr<INavGraphKit> INavGraphKit::Get()
{
    if (std::shared_ptr<INavGraphKit> set = Active())
        return set;
    if (!Pathfinding::PathfindingSystem::get_active())
        return nullptr;
    // The wrapper holds no state and looks the system up on each call, so a single instance can
    // serve every floor.
    static auto* scene = new std::shared_ptr<INavGraphKit>(std::make_shared<SceneNavGraphKit>());
    return *scene;
}

void DynamicNavObstacle::Start()
{
    if (!Collider)
        Collider = GetComponent<OrvanEngine::Collider>();
    // A collider assigned beforehand is kept; otherwise the object's own comes before a child's.
    // The layer below goes to the collider's object, which may be that child.
    if (!Collider)
        Collider = GetComponentInChildren<OrvanEngine::Collider>();
    if (!Collider)
    {
        set_enabled(false);
        return;
    }
    // The obstacle layer, on which the walkable grids look for what blocks them.
    Collider->get_gameObject()->set_layer(Core::Layers::Layer15);
}

void DynamicNavObstacle::Update()
{
    if (!Collider)
        return;
    // Testing the time here spares reading the collider's bounds on frames without a check. Check
    // repeats the test for those who call it directly.
    const float now = OrvanEngine::Time::get_time();
    if (now < NextCheckTime)
        return;
    Check(now, Collider->get_bounds());
}

void DynamicNavObstacle::Check(float now, const OrvanEngine::Bounds& current)
{
    std::shared_ptr<INavGraphKit> kit = INavGraphKit::Get();
    if (!kit || !(kit->LastScanTime() > 0))
        return;
    if (now < NextCheckTime)
        return;
    // Zero means not scheduled yet. The first call after a scan only picks a delay of up to 1.5
    // seconds, so obstacles that start together spread out.
    if (NextCheckTime == 0)
    {
        NextCheckTime = now + GameRandom::Range(0.0f, 1.5f);
        return;
    }
    OrvanEngine::Bounds merged = current;
    merged.Encapsulate(PreviousBounds);
    // Each difference is how far the previous bounds reach beyond the current ones on one side. If
    // x went from 0..2 to 3..5, the merged minimum is 0, the difference is -3, and an UpdateError
    // of 1 is exceeded. PreviousBounds stays as it is when nothing is sent, so slow drift adds up:
    // steps of 0.4 trigger on the third check, at 1.2.
    const OrvanEngine::Vector3 dMin = merged.get_min() - current.get_min();
    const OrvanEngine::Vector3 dMax = merged.get_max() - current.get_max();
    const float sides[] = {dMin.x, dMin.y, dMin.z, dMax.x, dMax.y, dMax.z};
    for (float d : sides)
        if (std::fabs(d) > UpdateError)
        {
            DoUpdateGraphs(current);
            break;
        }
    // With the default interval of 5 the next check falls 3.75 to 6.25 seconds later, whether or
    // not an update was sent.
    NextCheckTime = now + CheckInterval * GameRandom::Range(0.75f, 1.25f);
}

void DynamicNavObstacle::DoUpdateGraphs(const OrvanEngine::Bounds& current)
{
    OrvanEngine::Bounds merged = current;
    merged.Encapsulate(PreviousBounds);
    auto send = [](const OrvanEngine::Bounds& region) {
        if (std::shared_ptr<INavGraphKit> kit = INavGraphKit::Get())
            kit->UpdateGraphs(region);
    };
    // A cube of side 2 moved by 1 gives a merged volume of 12 against 8 + 8, so one region is
    // sent. Moved by 3 it gives 20, and the two are sent apart, sparing the gap between them.
    // Equal volumes, including flat bounds of volume 0, also go apart.
    if (BoundsVolume(merged) < BoundsVolume(current) + BoundsVolume(PreviousBounds))
        send(merged);
    else
    {
        send(PreviousBounds);
        send(current);
    }
    // This has to come last, since the old region is still needed above.
    PreviousBounds = current;
}

float DynamicNavObstacle::BoundsVolume(const OrvanEngine::Bounds& b)
{
    const OrvanEngine::Vector3 s = b.get_size();
    return std::fabs(s.x * s.y * s.z);
}

void RegisterDynamicNavObstacleClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<DynamicNavObstacle>("Game", "DynamicNavObstacle")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("UpdateError", &DynamicNavObstacle::UpdateError)
        .Field("CheckInterval", &DynamicNavObstacle::CheckInterval)
        .Method("Start", &DynamicNavObstacle::Start)
        .Method("Update", &DynamicNavObstacle::Update);
}
} // namespace Game
