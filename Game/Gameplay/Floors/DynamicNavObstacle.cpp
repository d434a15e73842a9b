#include "Game/Gameplay/Floors/DynamicNavObstacle.h"

#include <cmath>

#include "Game/Base/GameRandom.h"
#include "Game/CoreServices/Layers.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
std::shared_ptr<INavGraphKit>& INavGraphKit::Active()
{
    static auto* kit = new std::shared_ptr<INavGraphKit>();
    return *kit;
}

void DynamicNavObstacle::Start()
{
    if (!Collider)
        Collider = GetComponent<OrvanEngine::Collider>();
    if (!Collider)
        Collider = GetComponentInChildren<OrvanEngine::Collider>();
    if (!Collider)
    {
        set_enabled(false);
        return;
    }
    Collider->get_gameObject()->set_layer(Core::Layers::Layer09);
}

void DynamicNavObstacle::Update()
{
    if (!Collider)
        return;
    const float now = OrvanEngine::Time::get_time();
    if (now < NextCheckTime)
        return;
    Check(now, Collider->get_bounds());
}

void DynamicNavObstacle::Check(float now, const OrvanEngine::Bounds& current)
{
    std::shared_ptr<INavGraphKit> kit = INavGraphKit::Active();
    if (!kit || !(kit->LastScanTime() > 0))
        return;
    if (now < NextCheckTime)
        return;
    if (NextCheckTime == 0)
    {
        NextCheckTime = now + GameRandom::Range(0.0f, 1.5f);
        return;
    }
    OrvanEngine::Bounds merged = current;
    merged.Encapsulate(PreviousBounds);
    const OrvanEngine::Vector3 dMin = merged.get_min() - current.get_min();
    const OrvanEngine::Vector3 dMax = merged.get_max() - current.get_max();
    const float sides[] = {dMin.x, dMin.y, dMin.z, dMax.x, dMax.y, dMax.z};
    for (float d : sides)
        if (std::fabs(d) > UpdateError)
        {
            DoUpdateGraphs(current);
            break;
        }
    NextCheckTime = now + CheckInterval * GameRandom::Range(0.75f, 1.25f);
}

void DynamicNavObstacle::DoUpdateGraphs(const OrvanEngine::Bounds& current)
{
    OrvanEngine::Bounds merged = current;
    merged.Encapsulate(PreviousBounds);
    auto send = [](const OrvanEngine::Bounds& region) {
        if (std::shared_ptr<INavGraphKit> kit = INavGraphKit::Active())
            kit->UpdateGraphs(region);
    };
    if (BoundsVolume(merged) < BoundsVolume(current) + BoundsVolume(PreviousBounds))
        send(merged);
    else
    {
        send(PreviousBounds);
        send(current);
    }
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
