#pragma once
// The survival mode's configuration asset ("Config/SurvivalMode"): the factor
// on every spawned enemy, the AI engagement distance during a run and the
// scaling coefficients of a cycle. The mode works on a loaded copy.
#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class SurvivalModeConfig : public OrvanEngine::ScriptableObject
{
public:
    static constexpr const char* kResourcePath = "Config/SurvivalMode";
    float enemyModifier = 1.0f;
    float engageDistance = 10.0f;
    // The scale of cycle n is c0 + n c1 + n^2 c2 (times the entry's factor).
    double scaleBase = 1.0, scalePerCycle = 0.0, scalePerCycleSquared = 0.0;
};
using SurvivalModeConfigRef = OrvanEngine::Ref<SurvivalModeConfig>;

void RegisterModeConfigClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
