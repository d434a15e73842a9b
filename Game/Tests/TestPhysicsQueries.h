#pragma once
// The sphere check that floor tests stand in for the physics binding: spheres
// touching one of the taken points hit something, every other one is free. One
// function for every test file, so the call site resolves the same one
// whichever test calls it first.
#include <vector>

#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Vector3.h"

namespace Game::test
{
inline std::vector<OrvanEngine::Vector3>& TakenPoints()
{
    static std::vector<OrvanEngine::Vector3> points;
    return points;
}
inline bool TestCheckSphere(const OrvanEngine::Vector3* centre, float radius, int32_t, int32_t)
{
    for (const OrvanEngine::Vector3& p : TakenPoints())
        if (OrvanEngine::Vector3::Distance(p, *centre) < radius)
            return true;
    return false;
}
inline void StandInForSphereChecks()
{
    OrvanEngine::scripttest::StandInForInternalCall(
        "OrvanEngine.Physics::INTERNAL_CALL_CheckSphere(OrvanEngine.Vector3&,System.Single,System.Int32,OrvanEngine.QueryTriggerInteraction)", &TestCheckSphere);
}
} // namespace Game::test
