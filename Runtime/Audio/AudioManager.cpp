/*
 * Runs the audio kit for the player: starts it, feeds it every frame and restarts it when its
 * configuration or device changes. AwakeAfterLoad clamps the settings and starts or restarts the
 * kit; Update then applies volume, listeners, mixers, scheduled starts and sources, in that order,
 * before the kit mixes. Sources, mixers and listeners are held as bare pointers and have to be
 * removed before they die. ResetAudioKit closes and reopens the kit while carrying the clock, the
 * paused time and the playing sources across. With no kit, Update can write silence to the output
 * file instead.
 */
#include "Runtime/Audio/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Audio/AudioBindings.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioEffects.h"
#include "Runtime/Audio/AudioKitFiles.h"
#include "Runtime/Audio/AudioKitMemory.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Serialize/TransferFunctions.h"

// Shared with the master unit. Its tick counts sample frames mixed: the unit adds each block, and
// a start or restart sets it from the kit's clock.
AudioHostState g_AudioHostState;

namespace
{
const char kManagerPath[] = "Runtime/Audio/AudioManager";
AudioOutputOptions s_OutputOptions;

template <class T>
T ClampValue(T v, T lo, T hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

float ClampFloat(float v, float lo, float hi, float fallback)
{
    // Only NaN differs from itself. ClampValue would let it through, since both of its comparisons
    // are false for NaN.
    if (v != v)
        return fallback;
    return ClampValue(v, lo, hi);
}

// Adds the block to the host's tick and passes the mix through.
int MasterDSPProcess(AudioEffectState& state, const float* in, float* out, unsigned length, int inChannels, int)
{
    if (state.host)
        state.host->dspTick += length;
    // The size comes from the input's channels, so `out` has to hold at least as many per frame.
    std::memcpy(out, in, sizeof(float) * size_t(length) * size_t(inChannels));
    return 0;
}

bool MasterDSPProcessInPlace(AudioEffectState& state, float*, unsigned length, int, bool)
{
    if (state.host)
        state.host->dspTick += length;
    // The samples are untouched whatever `silent` says, so the answer is a fixed true.
    return true;
}

const AudioEffectDefinition& MasterDSPDefinition()
{
    // Static because the unit keeps the definition's address for its whole life.
    static const AudioEffectDefinition definition = [] {
        AudioEffectDefinition d{"MasterDSP", &MasterDSPProcess};
        d.processInPlace = &MasterDSPProcessInPlace;
        return d;
    }();
    return definition;
}

// The source works out its own attenuation, so the kit's distance is ignored. A channel with no
// source behind it gets 1, which leaves its level alone.
float RolloffCallback(audiokit::Channel* channel, float)
{
    void* data = nullptr;
    if (!channel || channel->getUserData(&data) != audiokit::kOk)
        return 1.0f;
    const SoundChannelInstance* instance = SoundChannelInstance::FromUserData(data);
    return instance && instance->m_AudioSource ? instance->m_AudioSource->GetDistanceAttenuation() : 1.0f;
}

// A frame's walk over a copy of a list (a step may add or remove members); the
// copy's room is kept in `room`, and a nested walk takes a room of its own.
template <class T, class Step>
void AudioManagerWalkCopy(const std::vector<T*>& list, std::vector<T*>& room, Step step)
{
    // Moving the room out leaves it empty, so a nested walk cannot overwrite this copy. The copy
    // holds bare pointers: an item removed during the walk is still visited, so it has to stay
    // alive until the walk ends.
    std::vector<T*> copy = std::move(room);
    copy.assign(list.begin(), list.end());
    for (T* item : copy)
        step(item);
    room = std::move(copy);
}
} // namespace

void SetAudioOutputOptions(const AudioOutputOptions& options)
{
    s_OutputOptions = options;
}

const AudioOutputOptions& GetAudioOutputOptions()
{
    return s_OutputOptions;
}

void CheckAudioResult(int result, const char* file, int line, const char* call)
{
    if (result == audiokit::kOk)
        return;
    ErrorString(FormatString("%s(%d) : Error executing %s (%s)", file, line, call, audiokit::ResultString(result)).c_str());
}

AudioManager& GetAudioManager()
{
    return *static_cast<AudioManager*>(GetManager(kAudioManager));
}

AudioManager* GetAudioManagerOrNull()
{
    return static_cast<AudioManager*>(GetManagerIfExists(kAudioManager));
}

audiokit::System* GetAudioKitSystem()
{
    AudioManager* manager = GetAudioManagerOrNull();
    return manager ? manager->GetAudioSystem() : nullptr;
}

AudioManager::AudioManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

void AudioManager::InitializeClass() {}
void AudioManager::CleanupClass() {}

void AudioManager::Reset()
{
    Super::Reset();
    m_Volume = 1.0f;
    m_RolloffScale = 1.0f;
    m_DopplerFactor = 1.0f;
    m_DefaultSpeakerMode = 2;
    m_SampleRate = 0;
    m_DSPBufferSize = 0;
    m_VirtualVoiceCount = 512;
    m_RealVoiceCount = 32;
    m_SpatializerPlugin.clear();
    m_DisableAudio = false;
    m_VirtualizeEffects = true;
}

// Brings loaded or script-set values into the ranges the kit is started with. Zero stays allowed
// for the sample rate and the buffer size, where ConfigureOutput takes it as "use the default".
void AudioManager::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = ClampFloat(m_Volume, 0.0f, 1.0f, 1.0f);
    m_RolloffScale = ClampFloat(m_RolloffScale, 0.0f, 10.0f, 1.0f);
    m_DopplerFactor = ClampFloat(m_DopplerFactor, 0.0f, 10.0f, 1.0f);
    // The mode ends within 1 to 7: 0 or less becomes 1, 8 or more becomes 7.
    if (m_DefaultSpeakerMode <= 0)
        m_DefaultSpeakerMode = 1;
    else if (m_DefaultSpeakerMode >= 8)
        m_DefaultSpeakerMode = 7;
    m_SampleRate = ClampValue<int32_t>(m_SampleRate, 0, 96000);
    m_DSPBufferSize = ClampValue<int32_t>(m_DSPBufferSize, 0, 8192);
    m_VirtualVoiceCount = ClampValue<int32_t>(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = ClampValue<int32_t>(m_RealVoiceCount, 1, 255);
}

void AudioManager::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    CheckConsistency();
    if (m_DisableAudio)
    {
        OpenSilenceFile();
        return;
    }
    if (!m_System)
    {
        InitializeAudioKit();
        return;
    }
    // The kit exists but did not come up or was closed; reloading the settings does not try it
    // again.
    if (!m_Running)
        return;
    if (GetRequestedConfiguration() == m_ActiveConfiguration)
        m_ActiveVirtualizeEffects = m_VirtualizeEffects;   // effects follow the voices anyway: nothing restarts
    else
        ResetAudioKit();
    // Doppler and rolloff are not part of the compared configuration, so this is how a change to
    // them reaches a kit that was not restarted.
    if (m_System && m_Running)
        m_System->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

// Holds just the settings that take a restart to change. Volume, doppler and rolloff are left out
// because they apply while the kit runs.
AudioManager::OutputConfiguration AudioManager::GetRequestedConfiguration() const
{
    OutputConfiguration c;
    c.speakerMode = m_DefaultSpeakerMode;
    c.sampleRate = m_SampleRate;
    c.dspBufferSize = m_DSPBufferSize;
    c.virtualVoices = m_VirtualVoiceCount;
    c.realVoices = m_RealVoiceCount;
    return c;
}

void AudioManager::SetRequestedConfiguration(const OutputConfiguration& configuration)
{
    m_DefaultSpeakerMode = configuration.speakerMode;
    m_SampleRate = configuration.sampleRate;
    m_DSPBufferSize = configuration.dspBufferSize;
    m_VirtualVoiceCount = configuration.virtualVoices;
    m_RealVoiceCount = configuration.realVoices;
    // Runs the same path as a load, so the values are clamped first: asking for 0 real voices
    // stores 1. A changed result restarts the kit before this returns.
    AwakeAfterLoad(0);
}

void AudioManager::InvokeOnAudioConfigurationChanged()
{
    if (!m_NotifyPending)
        return;
    // Both flags are cleared before anyone is called, so a change made inside a callback raises a
    // notice of its own.
    m_NotifyPending = false;
    const bool deviceWasChanged = m_DeviceWasChanged;
    m_DeviceWasChanged = false;
    // A callback that sets the configuration restarts the kit and lands here again. The calls at
    // depth 0 and 1 go through; the one at depth 2 is dropped with this error.
    if (m_NotifyDepth >= 2)
    {
        ErrorString("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have been aborted after two "
                    "recursions. Use the deviceWasChanged argument to only call AudioSettings.SetConfiguration in response to device changes.");
        return;
    }
    ++m_NotifyDepth;
    if (m_ConfigurationCallback)
        m_ConfigurationCallback(deviceWasChanged);
    if (IsScriptingRuntimeInitialized())
        if (ScriptingClassPtr klass = ScriptingClassFromName(nullptr, "OrvanEngine", "AudioSettings"))
        {
            ScriptingInvocation invocation(klass, "InvokeOnAudioConfigurationChanged");
            if (invocation.method)
            {
                invocation.AddBoolean(deviceWasChanged);
                invocation.Invoke();
            }
        }
    --m_NotifyDepth;
}

void AudioManager::OpenSilenceFile()
{
    const AudioOutputOptions& options = s_OutputOptions;
    // One file at a time, and not once a kit exists, since the kit may write to the same path
    // itself.
    if (m_SilenceFile || m_System || options.wavPath.empty())
        return;
    m_SilenceFile = std::fopen(options.wavPath.c_str(), "wb");
    if (!m_SilenceFile)
    {
        ErrorString(("Audio output file could not be written: " + options.wavPath).c_str());
        return;
    }
    m_SilenceChannels = m_DefaultSpeakerMode == 1 ? 1 : 2;
    m_SilenceRate = m_SampleRate > 0 ? m_SampleRate : 48000;
    m_SilenceFrames = 0;
    // Written for zero samples; CloseSilenceFile fills in the real sizes.
    const std::vector<uint8_t> header = audiokit::EncodeWavFloat(std::vector<float>(), m_SilenceChannels, m_SilenceRate);
    std::fwrite(header.data(), 1, header.size(), m_SilenceFile);
    // -1 stands for "no clock", and WriteSilence then adds nothing.
    m_ClockStart = options.manualClock && options.clock ? options.clock() : -1;
}

void AudioManager::WriteSilence()
{
    if (!m_SilenceFile || m_ClockStart < 0 || !s_OutputOptions.clock)
        return;
    const double elapsed = s_OutputOptions.clock() - m_ClockStart;
    // Counted from the start and not per frame, so rounding does not add up: 0.1 s at 48000 gives
    // 4800 frames. A clock that went back gives 0.
    const double due = elapsed > 0 ? std::floor(elapsed * m_SilenceRate + 0.5) : 0.0;
    // A WAV's data size is 32 bits: past that the file stops growing.
    const uint64_t limit = 0xffffffd0u / (uint64_t(m_SilenceChannels) * 4u);
    // Compared as doubles before the cast, because converting a double too large for 64 bits is
    // undefined. For stereo the limit is 536870906 frames.
    const uint64_t target = std::min<uint64_t>(due < double(limit) ? uint64_t(due) : limit, limit);
    static const float kZeros[2048] = {};
    while (m_SilenceFrames < target)
    {
        // The zero block holds 2048 floats: 1024 frames in stereo, 2048 in mono.
        const uint64_t frames = std::min<uint64_t>(target - m_SilenceFrames, 2048u / unsigned(m_SilenceChannels));
        // A short write leaves the frame count as it was, so the next call tries that part again.
        if (std::fwrite(kZeros, sizeof(float) * size_t(m_SilenceChannels), size_t(frames), m_SilenceFile) != frames)
            break;
        m_SilenceFrames += frames;
    }
}

void AudioManager::CloseSilenceFile()
{
    if (!m_SilenceFile)
        return;
    // Fits in 32 bits thanks to the limit in WriteSilence, and so does the sum with 36 below. One
    // second of stereo at 48000 is 384000 bytes.
    const uint32_t bytes = uint32_t(m_SilenceFrames * uint64_t(m_SilenceChannels) * 4u);
    const uint32_t sizes[2] = {36u + bytes, bytes};
    // In a WAV with a 44-byte header, offset 4 holds the RIFF size and 40 the data size; the RIFF
    // size also counts the 36 header bytes that follow it.
    const long offsets[2] = {4, 40};
    for (int i = 0; i < 2; ++i)
    {
        // WAV sizes are little-endian, so the bytes are laid out by hand and not copied from
        // memory.
        const uint8_t le[4] = {uint8_t(sizes[i]), uint8_t(sizes[i] >> 8), uint8_t(sizes[i] >> 16), uint8_t(sizes[i] >> 24)};
        if (std::fseek(m_SilenceFile, offsets[i], SEEK_SET) == 0)
            std::fwrite(le, 1, 4, m_SilenceFile);
    }
    std::fclose(m_SilenceFile);
    m_SilenceFile = nullptr;
}

void AudioManager::CleanupBeforeDestroy()
{
    CloseSilenceFile();
    // Sources stop while the kit still runs; then its objects go, then the system itself. This is
    // where the system is released, whereas CloseAudioKit keeps it for a restart.
    StopSources();
    CloseAudioKit();
    if (m_System)
    {
        m_System->release();
        m_System = nullptr;
    }
    Super::CleanupBeforeDestroy();
}

// Keeps the text and code of the latest failure; a later success does not clear them.
bool AudioManager::CheckInitResult(int result, const char* message)
{
    if (result == audiokit::kOk)
        return true;
    m_LastErrorText = audiokit::ResultString(result);
    m_LastErrorCode = result;
    ErrorString((std::string(message) + m_LastErrorText).c_str());
    return false;
}

bool AudioManager::ConfigureOutput()
{
    CheckConsistency();
    const AudioOutputOptions& options = s_OutputOptions;
    int drivers = 0;
    if (!CheckInitResult(m_System->getNumDrivers(&drivers), "Audio kit failed to get number of drivers ... "))
        return false;
    int output = audiokit::kOutputNoSound;
    // A file path wins over the device. The device needs both the option and at least one driver;
    // otherwise the mix goes nowhere.
    if (!options.wavPath.empty())
        output = audiokit::kOutputWavWriter;
    else if (options.device && drivers > 0)
        output = audiokit::kOutputDevice;
    m_System->setOutput(output);
    // A restart goes on writing the same mix file.
    if (output == audiokit::kOutputWavWriter)
        m_System->setOutputFile(options.wavPath, m_Restarting && options.wavPath == m_OutputFile);
    // Remembered for the next restart, which continues the file only if the path is the same.
    // Empty for any output that is not a file.
    m_OutputFile = output == audiokit::kOutputWavWriter ? options.wavPath : std::string();
    m_System->setManualClock(options.manualClock);
    // The speaker mode here is stereo or mono; wider modes mix as stereo.
    const int outChannels = m_DefaultSpeakerMode == 1 ? 1 : 2;
    const int rate = m_SampleRate > 0 ? m_SampleRate : 48000;
    // A rate the kit refuses falls back to 48000 with the same channel count.
    if (m_System->setSoftwareFormat(rate, outChannels) != audiokit::kOk)
        m_System->setSoftwareFormat(48000, outChannels);
    // A size of 0 leaves the kit's own default; a small one is raised, so 8 becomes 16.
    if (m_DSPBufferSize > 0)
        m_System->setDSPBufferSize(unsigned(std::max(m_DSPBufferSize, 16)), 4);
    m_System->setSoftwareChannels(m_RealVoiceCount);
    int result = m_System->init(m_VirtualVoiceCount);
    if (result != audiokit::kOk && output == audiokit::kOutputDevice)
    {
        // The device refused: the mix goes nowhere.
        CheckInitResult(result, "Audio kit failed to initialize the output device ... ");
        m_System->setOutput(audiokit::kOutputNoSound);
        result = m_System->init(m_VirtualVoiceCount);
    }
    // Asked back from the kit, since the fallback above may have changed it. ResetAudioKit
    // compares this value to tell whether the mix now goes elsewhere.
    m_OutputKind = audiokit::kOutputNoSound;
    m_System->getOutput(&m_OutputKind);
    return CheckInitResult(result, "Audio kit failed to initialize ... ");
}

// Used for the first start and for restarts, where m_System is kept from before. A failure at any
// step returns with m_Running unset, so callers have to check the result before using the kit.
bool AudioManager::InitializeAudioKit()
{
    if (m_DisableAudio)
        return false;
    // Closed first, since the kit's file writer may be about to open the same path.
    CloseSilenceFile();
    // The kit's memory is the engine's from its first block on. Refused only while blocks of
    // another heap live (a kit made outside the manager): the kit then keeps that heap.
    if (!m_System)
        InstallAudioKitMemory();
    if (!m_System && !CheckInitResult(audiokit::System::Create(&m_System), "Audio kit failed to initialize ... "))
        return false;
    m_System->setFileSystem(GetAudioKitFileSystem());
    if (!ConfigureOutput())
        return false;
    if (!CheckInitResult(m_System->setCallback(&AudioKitSystemCallback), "Audio kit failed to setup system callbacks ... "))
        return false;
    if (!CheckInitResult(m_System->set3DRolloffCallback(&RolloffCallback), "Audio kit failed to setup channel callbacks ... "))
        return false;
    m_System->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
    if (!CheckInitResult(m_System->getMasterChannelGroup(&m_Master), "Audio kit failed to setup channel groups ... "))
        return false;
    int rate = 0;
    m_System->getSoftwareFormat(&rate, nullptr);
    unsigned length = 0;
    m_System->getDSPBufferSize(&length, nullptr);
    // Filled before the master unit is made, as that unit works on this state from its first
    // block. The tick starts from the kit's clock.
    g_AudioHostState.sampleRate = rate;
    g_AudioHostState.dspBufferLength = length;
    g_AudioHostState.dspTick = m_System->dspClock();
    AUDIO_CHECK(AudioEffectDSPFactory::CreateDSP(*m_System, MasterDSPDefinition(), &g_AudioHostState, &m_MasterDSP), kManagerPath);
    // Failing to make or add the unit is logged but does not stop the start: sound plays, but the
    // host's tick is no longer moved on by blocks.
    if (m_MasterDSP)
        AUDIO_CHECK(m_Master->addDSP(m_MasterDSP, 0), kManagerPath);
    audiokit::ChannelGroup** groups[] = {&m_FXIgnoreVolume, &m_FXUseVolume, &m_NoFXIgnoreVolume, &m_NoFXUseVolume};
    const char* names[] = {"FX_IgnoreVol", "FX_UseVol", "NoFX_IgnoreVol", "NoFX_UseVol"};
    for (int i = 0; i < 4; ++i)
        if (!CheckInitResult(m_System->createChannelGroup(names[i], groups[i]), "Audio kit failed to setup channel groups ... "))
            return false;
    // Each UseVol group hangs below its IgnoreVol group, and both IgnoreVol groups hang below the
    // master. The volume is set on the UseVol groups only, so sounds in the IgnoreVol groups keep
    // their level.
    if (!CheckInitResult(m_Master->addGroup(m_FXIgnoreVolume), "Audio kit failed to setup channel groups ... ") ||
        !CheckInitResult(m_FXIgnoreVolume->addGroup(m_FXUseVolume), "Audio kit failed to setup channel groups ... ") ||
        !CheckInitResult(m_Master->addGroup(m_NoFXIgnoreVolume), "Audio kit failed to setup channel groups ... ") ||
        !CheckInitResult(m_NoFXIgnoreVolume->addGroup(m_NoFXUseVolume), "Audio kit failed to setup channel groups ... "))
        return false;
    m_FXUseVolume->setVolume(m_Volume);
    m_NoFXUseVolume->setVolume(m_Volume);
    m_ActiveVolume = m_Volume;
    m_SoundManager = new SoundManager(*m_System);
    m_ClockStart = s_OutputOptions.clock ? s_OutputOptions.clock() : -1;
    m_PausedDSPTicks = 0;
    m_PauseOpen = false;
    m_MixerClock = 0;
    // Set only after every step that can fail.
    m_Running = true;
    // What the kit really started with; AwakeAfterLoad compares later requests with it to decide
    // on a restart.
    m_ActiveConfiguration = GetRequestedConfiguration();
    m_ActiveVirtualizeEffects = m_VirtualizeEffects;
    return true;
}

// Takes down everything built on the kit but keeps the system object, so InitializeAudioKit can
// start it again. The listeners stay in their list for ResetAudioKit to reattach.
void AudioManager::CloseAudioKit()
{
    if (!m_System)
        return;
    // Walks a copy, as releasing channels may change the list. The sources let go of their
    // channels before the sound manager is deleted and the system closed.
    for (AudioSource* source : std::vector<AudioSource*>(m_Sources))
        source->ReleaseChannels();
    m_Sources.clear();
    // Mixers keep their description and build again on the next kit.
    for (AudioMixer* mixer : std::vector<AudioMixer*>(m_Mixers))
        mixer->DestroyRuntime();
    m_Mixers.clear();
    m_Scheduled.clear();
    ReleaseAllAudioCustomFilterDSPs();
    delete m_SoundManager;
    m_SoundManager = nullptr;
    m_System->close();
    m_Running = false;
    // Nulled so nothing reaches the closed kit's groups; a start fills them again.
    m_Master = m_FXIgnoreVolume = m_FXUseVolume = m_NoFXIgnoreVolume = m_NoFXUseVolume = nullptr;
    m_MasterDSP = nullptr;
}

void AudioManager::ResetAudioKit()
{
    if (!m_System)
        return;
    // What goes on after the restart: the sources, with where the playing ones were (or the
    // start they wait for, or the start asked for this frame), and the timeline.
    struct Resume
    {
        AudioSource* source;
        AudioSource::ResumeState state;
        bool asked;   // a start asked for and not yet taken by the frame's step
        double time;
    };
    const bool wasRunning = m_Running;
    // Read while the kit still runs, and set on the new one below so scheduled ticks and the audio
    // time go on without a jump.
    const uint64_t clock = wasRunning ? m_System->dspClock() : 0;
    std::vector<Resume> sources;
    for (AudioSource* source : m_Sources)
    {
        // Closing the kit empties m_Scheduled, so a start asked for this frame has to be picked up
        // here or it would be lost.
        auto asked = std::find_if(m_Scheduled.begin(), m_Scheduled.end(), [&](const Scheduled& s) { return s.source == source; });
        Resume r{source, source->GetResumeState(clock), asked != m_Scheduled.end(), 0};
        if (r.asked)
        {
            r.time = asked->time;
            r.state.startTick = asked->tick;
        }
        sources.push_back(r);
    }
    // Saved because the start overwrites the clock start, the paused ticks and the output it
    // compares against.
    const double clockStart = m_ClockStart;
    const uint64_t pausedTicks = m_PausedDSPTicks;
    const int outputKind = m_OutputKind;
    const std::string outputFile = m_OutputFile;
    CloseAudioKit();
    // Tells ConfigureOutput that this is a restart, so a file output goes on where it was.
    m_Restarting = wasRunning;
    const bool started = InitializeAudioKit();
    m_Restarting = false;
    ++m_RestartCount;
    // The mix going elsewhere (another output, another file, or none when the kit did not come back)
    // is what scripts are told to set their configuration again for.
    if (wasRunning && (!started || m_OutputKind != outputKind || m_OutputFile != outputFile))
        m_DeviceWasChanged = true;
    if (started && wasRunning)
    {
        m_System->setDSPClock(clock);
        g_AudioHostState.dspTick = clock;
        m_ClockStart = clockStart;
        m_PausedDSPTicks = pausedTicks;
        // Keeps the next Update from handing the mixers the whole clock as one frame's time.
        m_MixerClock = clock;
        for (AudioListener* listener : m_Listeners)
            listener->AttachCustomFilters();
        for (const Resume& r : sources)
        {
            AddAudioSource(*r.source);
            // A pending start at a fixed tick waits for that tick, one asked for by time is asked
            // for again with Play, and everything else resumes from its saved state.
            if (r.asked && r.state.startTick)
            {
                AudioSource::ResumeState waiting;
                waiting.kind = AudioSource::ResumeState::kWaiting;
                waiting.startTick = r.state.startTick;
                r.source->Resume(waiting);
            }
            else if (r.asked)
                r.source->Play(r.time);
            else
                r.source->Resume(r.state);
        }
        LogString(FormatString("Audio: the output restarted at sample %llu, %d of %d sources playing on", static_cast<unsigned long long>(clock),
                               int(std::count_if(sources.begin(), sources.end(),
                                                 [](const Resume& r) { return r.asked || r.state.kind != AudioSource::ResumeState::kNone; })),
                               int(sources.size()))
                      .c_str());
    }
    // Raised even when the kit failed to come back, so scripts hear about that too.
    m_NotifyPending = true;
    InvokeOnAudioConfigurationChanged();
}

uint64_t AudioManager::GetDSPClock() const
{
    if (!GetAudioSystem())
        return 0;
    uint32_t hi = 0, lo = 0;
    m_System->getDSPClock(&hi, &lo);
    // The kit gives the clock in two 32-bit halves: a high half of 1 and a low half of 5 make
    // 4294967301.
    return (uint64_t(hi) << 32) | lo;
}

int AudioManager::GetOutputSampleRate() const
{
    int rate = 0;
    if (GetAudioSystem())
        m_System->getSoftwareFormat(&rate, nullptr);
    return rate;
}

double AudioManager::GetDSPTime() const
{
    const int rate = GetOutputSampleRate();
    return rate > 0 ? double(GetDSPClock()) / rate : 0.0;
}

// Turns a requested time into a clock tick. A positive time is absolute and leaves out pauses, so
// the paused ticks are added: at 48000, 2 s gives 96000 plus those. A negative time is a delay
// from now: -0.5 gives the present clock plus 24000. Zero, NaN, infinity or no kit give 0, meaning
// no set tick.
uint64_t AudioManager::ScheduledStartTick(double time) const
{
    const int rate = GetOutputSampleRate();
    if (!(time == time) || rate <= 0 || time == 0 || std::isinf(time))
        return 0;
    const double ticks = std::fabs(time) * rate;
    // Beyond about 12 million years of audio the start is never reached anyway.
    const double capped = ticks > 4.0e17 ? 4.0e17 : ticks;
    if (time < 0)
        return GetDSPClock() + uint64_t(capped);
    return uint64_t(capped) + m_PausedDSPTicks;
}

void AudioManager::SetVolume(float volume)
{
    // NaN keeps the present volume. The kit hears of the change in the next Update, which compares
    // it with m_ActiveVolume.
    m_Volume = ClampFloat(volume, 0.0f, 1.0f, m_Volume);
}

void AudioManager::SetPause(bool paused)
{
    if (m_IsPaused == paused)
        return;
    m_IsPaused = paused;
    // Bit 2 follows this pause alone; the listener pause does not touch it.
    g_AudioHostState.flags = paused ? (g_AudioHostState.flags | 2u) : (g_AudioHostState.flags & ~2u);
    UpdatePauseState();
}

void AudioManager::SetListenerPause(bool paused)
{
    if (m_IsListenerPaused == paused)
        return;
    m_IsListenerPaused = paused;
    UpdatePauseState();
}

void AudioManager::UpdatePauseState()
{
    // Two causes share one span: it opens with the first and closes when both are gone. Paused at
    // tick 48000 and released at 60000, it adds 12000 to the paused ticks that ScheduledStartTick
    // makes up for.
    const bool paused = m_IsPaused || m_IsListenerPaused;
    if (paused && !m_PauseOpen)
    {
        m_PauseOpen = true;
        m_PauseStart = GetDSPClock();
    }
    else if (!paused && m_PauseOpen)
    {
        m_PauseOpen = false;
        const uint64_t now = GetDSPClock();
        // A clock behind the start adds nothing; the unsigned difference would wrap to a huge
        // number.
        m_PausedDSPTicks += now > m_PauseStart ? now - m_PauseStart : 0;
        m_PauseStart = 0;
    }
    // Walks the list itself and not a copy, so a source's UpdatePauseState must not add or remove
    // sources.
    for (AudioSource* source : m_Sources)
        source->UpdatePauseState();
}

void AudioManager::AddAudioSource(AudioSource& source)
{
    if (std::find(m_Sources.begin(), m_Sources.end(), &source) == m_Sources.end())
        m_Sources.push_back(&source);
}

void AudioManager::RemoveAudioSource(AudioSource& source)
{
    m_Sources.erase(std::remove(m_Sources.begin(), m_Sources.end(), &source), m_Sources.end());
    // A start still waiting goes too, or the next frame would start a source that has left.
    UnscheduleSource(source);
}

void AudioManager::ScheduleSource(AudioSource& source, double time)
{
    // At most one start waits per source; the latest request replaces the one before.
    UnscheduleSource(source);
    m_Scheduled.push_back(Scheduled{&source, time});
    AddAudioSource(source);
}

void AudioManager::ScheduleSourceAtTick(AudioSource& source, uint64_t tick)
{
    UnscheduleSource(source);
    // ProcessScheduledSources uses the tick when it is not 0 and the time otherwise, so a tick of
    // 0 means the same as no tick.
    m_Scheduled.push_back(Scheduled{&source, 0, tick});
    AddAudioSource(source);
}

void AudioManager::UnscheduleSource(AudioSource& source)
{
    m_Scheduled.erase(std::remove_if(m_Scheduled.begin(), m_Scheduled.end(), [&](const Scheduled& s) { return s.source == &source; }),
                      m_Scheduled.end());
}

void AudioManager::ProcessScheduledSources()
{
    // Starting a source can schedule another: work on a copy.
    const std::vector<Scheduled> due(m_Scheduled);
    // Emptied before the first start, so whatever a start schedules stays in the list for the next
    // frame.
    m_Scheduled.clear();
    for (const Scheduled& s : due)
        s.source->StartScheduled(s.tick ? s.tick : ScheduledStartTick(s.time));
}

void AudioManager::AddAudioMixer(AudioMixer& mixer)
{
    if (std::find(m_Mixers.begin(), m_Mixers.end(), &mixer) == m_Mixers.end())
        m_Mixers.push_back(&mixer);
}

void AudioManager::ReattachSourcesOf(AudioMixer& mixer)
{
    for (AudioSource* source : m_Sources)
        if (source->GetOutputMixer() == &mixer)
            source->UpdateRouting();
}

void AudioManager::RemoveAudioMixer(AudioMixer& mixer)
{
    m_Mixers.erase(std::remove(m_Mixers.begin(), m_Mixers.end(), &mixer), m_Mixers.end());
}

void AudioManager::AddAudioListener(AudioListener& listener)
{
    // Taken out first, so adding a listener again moves it to the end as the latest.
    RemoveAudioListener(listener);
    m_Listeners.push_back(&listener);
}

void AudioManager::RemoveAudioListener(AudioListener& listener)
{
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), &listener), m_Listeners.end());
}

void AudioManager::UpdateListenerAttributes(const audiokit::Vector& position, const audiokit::Vector& velocity, const audiokit::Vector& up,
                                            const audiokit::Vector& forward)
{
    if (audiokit::System* system = GetAudioSystem())
        AUDIO_CHECK(system->set3DListenerAttributes(0, position, velocity, forward, up), kManagerPath);
}

void AudioManager::StopSources()
{
    // Walks a copy, as stopping a source may take it off the list.
    for (AudioSource* source : std::vector<AudioSource*>(m_Sources))
        source->Stop();
}

int AudioManager::GetNumOutputDrivers() const
{
    int count = 0;
    if (audiokit::System* system = GetAudioSystem())
        AUDIO_CHECK(system->getNumDrivers(&count), kManagerPath);
    return count;
}

bool AudioManager::SelectOutputDriver(const uint8_t* guid)
{
    return SelectOutputDriverResult(guid) == audiokit::kOk;
}

int AudioManager::SelectOutputDriverResult(const uint8_t* guid)
{
    audiokit::System* system = GetAudioSystem();
    if (!system)
        return audiokit::kErrNotReady;
    static const uint8_t kNone[16] = {};
    // No identifier means driver 0; the stored choice is cleared and no notice is raised.
    if (!guid || std::memcmp(guid, kNone, 16) == 0)
    {
        std::memset(m_CurrentOutput, 0, 16);
        return system->setDriver(0);
    }
    int count = 0, current = 0;
    if (const int r = system->getNumDrivers(&count); r != audiokit::kOk)
        return r;
    if (const int r = system->getDriver(&current); r != audiokit::kOk)
        return r;
    uint8_t id[16];
    // The wanted driver is already in use: nothing is set again and scripts are not told.
    if (system->getDriverInfo(current, nullptr, id) == audiokit::kOk && std::memcmp(id, guid, 16) == 0)
        return audiokit::kOk;
    // No device of that identifier is refused as an output that cannot start.
    int failed = audiokit::kErrOutputInit;
    for (int i = 0; i < count; ++i)
    {
        if (system->getDriverInfo(i, nullptr, id) != audiokit::kOk || std::memcmp(id, guid, 16) != 0)
            continue;
        const int r = system->setDriver(i);
        if (r == audiokit::kOk)
        {
            m_NotifyPending = true;
            m_DeviceWasChanged = true;
            std::memcpy(m_CurrentOutput, guid, 16);
            return audiokit::kOk;
        }
        // The device would not start, so the driver used before is put back and the search ends.
        // Any other error moves on to the next driver with the same identifier, and the last such
        // error is returned.
        if (r == audiokit::kErrOutputInit)
        {
            system->setDriver(current);
            return r;
        }
        failed = r;
    }
    return failed;
}

void AudioManager::OutputDevicesChanged()
{
    uint8_t stored[16];
    // A copy, because the call writes m_CurrentOutput from its argument, and memcpy must not be
    // given the same memory for both.
    std::memcpy(stored, m_CurrentOutput, 16);
    const int result = SelectOutputDriverResult(stored);
    if (result == audiokit::kOk)
    {
        m_NotifyPending = true;
        m_DeviceWasChanged = true;
        return;
    }
    WarningString(FormatString("Default audio device was changed, but the audio system failed to initialize it (%s). Attempting to reset sound system.",
                               audiokit::ResultString(result))
                      .c_str());
    // Only noted here: this runs inside a kit callback, where closing the kit would pull it out
    // from under its own call. Update does the restart after the kit's update has returned.
    m_ResetRequested = true;
}

int AudioKitSystemCallback(audiokit::System* system, int type, void*, void* commandData2, void*)
{
    if (type == audiokit::kSystemCallbackCommand)
        return commandData2 ? audiokit::kErrInvalidParam : audiokit::kOk;
    if (type != audiokit::kSystemCallbackDeviceListChanged)
        return audiokit::kOk;
    int drivers = 0;
    // With no driver there is nothing to switch to, so the change is ignored and the present
    // output stays.
    if (!system || system->getNumDrivers(&drivers) != audiokit::kOk || drivers <= 0)
        return audiokit::kOk;
    // Other kit systems may share this callback; only the manager's own leads to a change of
    // device.
    if (AudioManager* manager = GetAudioManagerOrNull())
        if (manager->GetAudioSystem() == system)
            manager->OutputDevicesChanged();
    return audiokit::kOk;
}

void AudioManager::SetPreferredOutputDriver(const uint8_t* guid)
{
    if (guid)
        std::memcpy(m_PreferredOutput, guid, 16);
    else
        std::memset(m_PreferredOutput, 0, 16);
}

void AudioManager::FixedUpdate()
{
    if (!GetAudioSystem())
        return;
    AudioManagerWalkCopy(m_Sources, m_SourceWalk, [](AudioSource* source) { source->FixedUpdateChannels(); });
}

void AudioManager::Update()
{
    audiokit::System* system = GetAudioSystem();
    if (!system)
    {
        // Without a kit the frame only adds the silence that is due, so the output file still
        // covers this time.
        WriteSilence();
        return;
    }
    if (m_ActiveVolume != m_Volume)
    {
        m_FXUseVolume->setVolume(m_Volume);
        m_NoFXUseVolume->setVolume(m_Volume);
        m_ActiveVolume = m_Volume;
    }
    AudioManagerWalkCopy(m_Listeners, m_ListenerWalk, [](AudioListener* listener) { listener->UpdateAttributes(); });
    // Mixer transitions move on by the audio time mixed since the last frame.
    const uint64_t clock = GetDSPClock();
    const int rate = GetOutputSampleRate();
    // 960 ticks at 48000 make 0.02 s. A clock that has not moved, or has gone back, gives 0 so
    // transitions do not run backwards.
    const float mixed = rate > 0 && clock > m_MixerClock ? float(double(clock - m_MixerClock) / rate) : 0.0f;
    m_MixerClock = clock;
    AudioManagerWalkCopy(m_Mixers, m_MixerWalk, [mixed](AudioMixer* mixer) { mixer->Update(mixed); });
    // Before UpdateChannels, so a source started in this frame is also updated in it and heard in
    // this frame's mix.
    ProcessScheduledSources();
    AudioManagerWalkCopy(m_Sources, m_SourceWalk, [](AudioSource* source) { source->UpdateChannels(); });
    // Script readers write what their streams want before the frame's mix; nothing of the kit is held across them.
    PumpGeneratedClipStreams();
    // Scripts ran just now and may have closed the kit, so the pointer from the top of the frame
    // is not reused.
    system = GetAudioSystem();
    if (!system)
        return;
    if (s_OutputOptions.manualClock && s_OutputOptions.clock)
    {
        // Exactly the frames the player's clock made due since the kit started.
        const double elapsed = s_OutputOptions.clock() - m_ClockStart;
        const int rate = GetOutputSampleRate();
        // The target counts from the start and not from the last frame, so rounding never adds up:
        // 0.5 s at 48000 mixes up to frame 24000.
        if (elapsed > 0 && rate > 0)
            AUDIO_CHECK(system->mixTo(uint64_t(std::llround(elapsed * rate))), kManagerPath);
    }
    AUDIO_CHECK(system->update(), kManagerPath);
    // Set once the kit has had its first update; nothing here clears it.
    g_AudioHostState.flags |= 1u;
    // A device change the stored driver could not follow: the kit starts again on what is there now.
    if (m_ResetRequested)
    {
        m_ResetRequested = false;
        // Set before the restart, since ResetAudioKit sends the notice itself and passes this flag
        // on.
        m_DeviceWasChanged = true;
        ResetAudioKit();
    }
    // Delivers notices raised during the frame, such as a device change. After a restart above
    // there is usually nothing left to send.
    InvokeOnAudioConfigurationChanged();
}

// The names are keys in saved data, spaces included, and the order is the layout of the binary
// form; changing either breaks settings already saved.
template <class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", 0x800);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(m_SpatializerPlugin, "m_SpatializerPlugin");
    // The string may end at any byte, and the two flags after it are a byte each, so both places
    // realign before what follows.
    transfer.Align();
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    transfer.Transfer(m_VirtualizeEffects, "m_VirtualizeEffects");
    transfer.Align();
}

ORVAN_IMPLEMENT_SERIALIZE(AudioManager)
