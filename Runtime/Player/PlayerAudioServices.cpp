// The audio module in the player: its classes, the module published as
// GetIAudio(), the loop's audio steps (slot 2 every fixed step, slot 3 every
// frame), the pause switch (slot 1) and the stop of every source at shutdown.
// Headless, the kit mixes exactly what the player's clock made due (800 frames a
// refresh at 48 kHz), into nothing or, with "-audio-out FILE", into a WAV file; in a
// window it plays on the sound device.
#include "Platform/AudioKit/AudioKitEffects.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioClasses.h"
#include "Runtime/Audio/AudioEffects.h"
#include "Runtime/Audio/AudioKitFiles.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Player/IAudio.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "ScriptApi/WWW.h"

namespace
{
void AudioFixedUpdateStep()
{
    if (IAudio* audio = GetIAudio())
        audio->FixedUpdate();
}

void AudioUpdateStep()
{
    if (IAudio* audio = GetIAudio())
        audio->Update();
}

void AudioSetPause(bool paused)
{
    if (IAudio* audio = GetIAudio())
        audio->SetPause(paused);
}

void StopAllAudioSources()
{
    if (AudioManager* manager = GetAudioManagerOrNull())
        manager->StopSources();
}

double PlayerAudioClock()
{
    return pal::ClockNow();
}

// A legacy download's clip, made by the module's slot 9 (null while audio is not there
// or when the clip refuses the download, which it logs).
OrvanEngine::Ref<OrvanEngine::ScriptObject> WWW_GetAudioClipInternal(const OrvanEngine::ScriptObject* self, bool stream, bool compressed,
                                                                     int32_t audioType)
{
    const auto* script = static_cast<const OrvanEngine::WWW*>(OrvanEngine::ScriptingRequireNonNull(self));
    if (script->m_Ptr == 0)
        OrvanEngine::RaiseNullException("%s", "WWW class has already been disposed.");
    IAudio* audio = GetIAudio();
    ::AudioClip* clip = audio ? audio->CreateAudioClipFromWWW(reinterpret_cast<::WWW*>(script->m_Ptr), stream, compressed, audioType) : nullptr;
    return clip ? GetScriptingObjectFor(clip) : OrvanEngine::Ref<OrvanEngine::ScriptObject>();
}

void InitializeAudioModule()
{
    if (GetIAudio())
        return;
    AudioOutputOptions options;
    options.manualClock = pal::IsVirtualClock();
    options.device = !options.manualClock;
    options.wavPath = GetFirstCommandLineValue("audio-out").c_str();
    options.clock = &PlayerAudioClock;
    SetAudioOutputOptions(options);
    SetAudioFileRoot(GetPlayerDataFolder());
    // The kit's effect units, as a linked plugin: mixers name them.
    RegisterAudioEffectPlugin(&audiokit::GetEffectPluginUnits);
    SetIAudio(CreateAudioModule());
    PlayerLoopServices& loop = GetPlayerLoopServices();
    loop.audioFixedUpdate = &AudioFixedUpdateStep;
    loop.audioUpdate = &AudioUpdateStep;
}

void CleanupAudioModule()
{
    IAudio* audio = GetIAudio();
    if (!audio)
        return;
    if (AudioManager* manager = GetAudioManagerOrNull())
        if (audiokit::System* system = manager->GetAudioSystem())
            LogString(FormatString("Audio: mixed %llu frames", static_cast<unsigned long long>(system->dspClock())).c_str());
    PlayerLoopServices& loop = GetPlayerLoopServices();
    loop.audioFixedUpdate = nullptr;
    loop.audioUpdate = nullptr;
    SetIAudio(nullptr);
    DestroyAudioModule(audio);
}
} // namespace

void InstallAudioEngineServices()
{
    AddAudioModuleClasses();
    OrvanEngine::RegisterInternalCall("OrvanEngine.WWW::GetAudioClipInternal", &WWW_GetAudioClipInternal);
    PlayerEngineServices& services = GetPlayerEngineServices();
    services.audioSetPause = &AudioSetPause;
    services.stopAllAudioSources = &StopAllAudioSources;
    EngineCallbacks& callbacks = GetEngineCallbacks();
    RegisterOnce(callbacks.initializeModules, &InitializeAudioModule);
    RegisterOnce(callbacks.cleanupModules, &CleanupAudioModule);
}
