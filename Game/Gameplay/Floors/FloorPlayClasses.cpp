/*
 * Registers the script classes used while a floor is played, so that the script side knows them by
 * name. Some modules bring their own registration function, which is called here; the phase
 * controller and the audio components are described member by member in place. Each quoted name is
 * paired with a C++ member, so renaming or retyping a member means revisiting its entry.
 */
#include "Game/Gameplay/Floors/FloorPlayClasses.h"

#include "Game/Gameplay/Audio/AudioSample.h"
#include "Game/Gameplay/Audio/AudioStreamSample.h"
#include "Game/Gameplay/Audio/GeneratedToneSample.h"
#include "Game/Gameplay/Audio/MixGain.h"
#include "Game/Gameplay/Audio/FightSounds.h"
#include "Game/Gameplay/Effects/FloorEffects.h"
#include "Game/Gameplay/Floors/CharacterRemoval.h"
#include "Game/Gameplay/Floors/DecorationProps.h"
#include "Game/Gameplay/Floors/DungeonBlocks.h"
#include "Game/Gameplay/Floors/DynamicNavObstacle.h"
#include "Game/Gameplay/Floors/FloorPhaseController.h"
#include "Game/Gameplay/Floors/FloorSpawner.h"
#include "Game/Gameplay/Floors/KillRewards.h"
#include "Game/Gameplay/Floors/ProximityActivator.h"
#include "Game/Gameplay/Floors/SpotDecorations.h"
#include "Game/Gameplay/Services/TrackerService.h"
#include "ScriptApi/System.h"

namespace Game
{
void RegisterFloorPlayClasses(OrvanEngine::ScriptImageBuilder& img)
{
    // OnPhaseChanged is not listed because it is reached through the event subscription made in
    // Start, not by name.
    img.Class<FloorPhaseController>("Game", "FloorPhaseController")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Start", &FloorPhaseController::Start)
        .Method("Update", &FloorPhaseController::Update)
        .Method("OnDestroy", &FloorPhaseController::OnDestroy);
    // The floor marker classes are not among these calls; RegisterFloorMarkerClasses has to be
    // called separately for them.
    RegisterFloorSpawnerClasses(img);
    RegisterDungeonBlockClasses(img);
    RegisterCharacterRemovalClasses(img);
    RegisterKillRewardClasses(img);
    RegisterDynamicNavObstacleClass(img);
    RegisterProximityActivatorClass(img);
    RegisterTrackerServiceClass(img);
    RegisterDecorationPropClasses(img);
    RegisterSpotDecorationClasses(img);
    RegisterFloorEffectsClasses(img);
    // Has no registered fields, so nothing about it can be set by name; only its enable and
    // disable methods are exposed.
    img.Class<FightSounds>("Game", "FightSounds")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("OnEnable", &FightSounds::OnEnable)
        .Method("OnDisable", &FightSounds::OnDisable);
    // The three fields are the values that can be set by name; any other state of the component
    // stays on the C++ side.
    img.Class<AudioSample>("Game", "AudioSample")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("switchAt", &AudioSample::switchAt)
        .Field("restartAt", &AudioSample::restartAt)
        .Field("restartBufferSize", &AudioSample::restartBufferSize)
        .Method("OnEnable", &AudioSample::OnEnable)
        .Method("OnDisable", &AudioSample::OnDisable)
        .Method("Update", &AudioSample::Update);
    // Start and OnDestroy are registered along with Update, so the component can be set up,
    // advanced and torn down by name.
    img.Class<AudioStreamSample>("Game", "AudioStreamSample")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("url", &AudioStreamSample::url)
        .Field("releaseUrl", &AudioStreamSample::releaseUrl)
        .Field("releaseAfter", &AudioStreamSample::releaseAfter)
        .Field("audioType", &AudioStreamSample::audioType)
        .Field("legacy", &AudioStreamSample::legacy)
        .Field("playAfterProgress", &AudioStreamSample::playAfterProgress)
        .Method("Start", &AudioStreamSample::Start)
        .Method("Update", &AudioStreamSample::Update)
        .Method("OnDestroy", &AudioStreamSample::OnDestroy);
    // Besides Start, the two sample callbacks are registered, which makes them reachable by name
    // like the others.
    img.Class<GeneratedToneSample>("Game", "GeneratedToneSample")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("frequency", &GeneratedToneSample::frequency)
        .Field("amplitude", &GeneratedToneSample::amplitude)
        .Field("lengthSamples", &GeneratedToneSample::lengthSamples)
        .Field("stream", &GeneratedToneSample::stream)
        .Method("Start", &GeneratedToneSample::Start)
        .Method("OnReadSamples", &GeneratedToneSample::OnReadSamples)
        .Method("OnSetPosition", &GeneratedToneSample::OnSetPosition);
    // The filter callback is its only registered method, so it gets no start, update or teardown
    // call by name.
    img.Class<MixGain>("Game", "MixGain")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("gain", &MixGain::gain)
        .Method("OnAudioFilterRead", &MixGain::OnAudioFilterRead);
}
} // namespace Game
