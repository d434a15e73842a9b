#include "Game/Gameplay/Mode/ModeConfig.h"

#include "ScriptApi/System.h"

namespace Game
{
void RegisterModeConfigClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<SurvivalModeConfig>("Mode", "SurvivalModeConfig")
        .Base<OrvanEngine::ScriptableObject>()
        .Field("enemyModifier", &SurvivalModeConfig::enemyModifier)
        .Field("engageDistance", &SurvivalModeConfig::engageDistance)
        .Field("scaleBase", &SurvivalModeConfig::scaleBase)
        .Field("scalePerCycle", &SurvivalModeConfig::scalePerCycle)
        .Field("scalePerCycleSquared", &SurvivalModeConfig::scalePerCycleSquared);
}
} // namespace Game
