/*
 * Gives script tests a working audio manager whose time moves only when a test says so.
 * Construction installs a manual clock and puts a new manager in the global slot; MakeClip writes
 * real WAV files and wraps them as script clips, and Advance moves the clock and updates the
 * manager. The destructor undoes all this. The clock is one variable for the whole process, so
 * only one ScopedTestAudio should exist at a time.
 */
#include "ScriptApi/Tests/AudioFacingWorld.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioBindings.h"
#include "Runtime/Audio/AudioClasses.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"

namespace OrvanEngine::scripttest
{
namespace
{
double s_TestAudioClock = 0;
double TestAudioClock() { return s_TestAudioClock; }
} // namespace

struct ScopedTestAudio::State
{
    AudioManager* manager = nullptr;
    std::vector<std::string> files;
    std::vector<::AudioClip*> clips;
};

void EnsureAudioBindings()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    InitializeAudioModuleClasses();
    RegisterAudioBindings();
}

ScopedTestAudio::ScopedTestAudio() : m(std::make_unique<State>())
{
    EnsureAudioBindings();
    s_TestAudioClock = 0;
    AudioOutputOptions options;
    options.manualClock = true;
    options.clock = &TestAudioClock;
    SetAudioOutputOptions(options);
    m->manager = CreateObjectFromCode<AudioManager>();
    m->manager->Reset();
    SetManager(kAudioManager, m->manager);
    // Comes last, once the clock options are set and the manager is in its slot.
    m->manager->AwakeAfterLoad(0);
}

ScopedTestAudio::~ScopedTestAudio()
{
    // Clips go while the manager still exists, and the slot is emptied before the manager is
    // destroyed.
    for (::AudioClip* clip : m->clips)
        DestroyObject(clip);
    SetManager(kAudioManager, nullptr);
    DestroyObject(m->manager);
    SetAudioOutputOptions(AudioOutputOptions());
    for (const std::string& file : m->files)
        std::remove(file.c_str());
}

Ref<AudioClip> ScopedTestAudio::MakeClip(float seconds)
{
    // Half a second gives 24000 frames. Zero or less still writes one sample, so the file is not
    // empty, while the clip's description keeps the length asked for.
    const int frames = static_cast<int>(seconds * 48000.0f);
    const std::string path = "/tmp/orvan-test-audio-" + std::to_string(getpid()) + "-" + std::to_string(m->files.size()) + ".wav";
    const std::vector<uint8_t> wav = audiokit::EncodeWavFloat(std::vector<float>(static_cast<size_t>(frames > 0 ? frames : 1), 0.25f), 1, 48000);
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // clip refers to it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    m->files.push_back(path);
    StreamedResource resource;
    resource.m_Source = path.c_str();
    resource.m_Size = wav.size();
    ::AudioClip* clip = CreateObjectFromCode<::AudioClip>();
    clip->SetName("TestTone");
    clip->SetDescription(48000, 1, 32, seconds, 0, 0);
    clip->SetResource(resource, -1);
    m->clips.push_back(clip);
    return GetScriptingObjectFor(clip).As<AudioClip>();
}

void ScopedTestAudio::Advance(double seconds)
{
    // The clock moves first, so both updates below see the new time.
    s_TestAudioClock += seconds;
    m->manager->Update();
    if (SoundManager* sounds = m->manager->GetSoundManager())
        sounds->Update();
}
} // namespace OrvanEngine::scripttest
