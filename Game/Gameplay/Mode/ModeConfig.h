#pragma once
// The survival mode's configuration asset ("Config/SurvivalMode"): the factor
// on every spawned enemy and the AI engagement distance during a run (the
// cycle's scaling coefficients are the balance's). The mode works on a loaded copy.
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
};
using SurvivalModeConfigRef = OrvanEngine::Ref<SurvivalModeConfig>;

void RegisterModeConfigClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
