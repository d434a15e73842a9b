/*
 * Describes the mode's configuration asset and three preview components to the script image,
 * giving each its base class and its fields and methods by name. The names are strings beside the
 * member pointers, so renaming a C++ member leaves the registered name unchanged.
 */
#include "Game/Gameplay/Mode/ModeConfig.h"

#include "Game/Gameplay/Mode/ModePreviews.h"
#include "ScriptApi/System.h"

namespace Game
{
void RegisterModeConfigClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<SurvivalModeConfig>("Mode", "SurvivalModeConfig")
        .Base<OrvanEngine::ScriptableObject>()
        .Field("enemyModifier", &SurvivalModeConfig::enemyModifier)
        .Field("engageDistance", &SurvivalModeConfig::engageDistance);
    // The preview components a scene may hold.
    img.Class<MenuPreviewStepper>("Mode", "MenuPreviewStepper")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("menu", &MenuPreviewStepper::menu)
        .Method("Start", &MenuPreviewStepper::Start)
        .Method("Update", &MenuPreviewStepper::Update)
        .Method("OnDestroy", &MenuPreviewStepper::OnDestroy);
    // Start, Update and OnDestroy have to be listed for each component; a method added to the
    // class is not registered until it gets its own line here.
    img.Class<MenuPreviewCounter>("Mode", "MenuPreviewCounter")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("menu", &MenuPreviewCounter::menu)
        .Field("counter", &MenuPreviewCounter::counter)
        .Method("Start", &MenuPreviewCounter::Start)
        .Method("Update", &MenuPreviewCounter::Update)
        .Method("OnDestroy", &MenuPreviewCounter::OnDestroy);
    img.Class<ModeHudPreview>("Mode", "ModeHudPreview")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("hud", &ModeHudPreview::hud)
        .Method("Start", &ModeHudPreview::Start)
        .Method("Update", &ModeHudPreview::Update)
        .Method("OnDestroy", &ModeHudPreview::OnDestroy);
}
} // namespace Game
