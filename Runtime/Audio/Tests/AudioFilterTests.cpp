// Script components with an audio-filter method: on the listener they filter
// the whole mix, on a source without a clip they are what plays.
#include <cmath>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Audio/AudioBindings.h"
#include "Runtime/Audio/AudioClasses.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/AudioSource.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{
// Plays a constant: whatever came in is replaced.
class ConstantTone : public MonoBehaviour
{
public:
    void OnAudioFilterRead(Ref<Array<float>> data, int32_t channels)
    {
        // Length counts the samples of all channels together, so a stereo block of 1024 frames
        // gives 2048. The first test uses both fields to check that blocks come as whole left and
        // right pairs.
        lastLength = data->Length();
        lastChannels = channels;
        for (float& v : *data)
            v = 0.25f;
    }
    int32_t lastLength = 0;
    int32_t lastChannels = 0;
};
class Halver : public MonoBehaviour
{
public:
    // Scaling by a power of two is exact for floats of this size, which is why the first test may
    // compare the halved mix with EXPECT_EQ instead of a tolerance.
    void OnAudioFilterRead(Ref<Array<float>> data, int32_t)
    {
        for (float& v : *data)
            v *= 0.5f;
    }
};
class RaisingFilter : public MonoBehaviour
{
public:
    void OnAudioFilterRead(Ref<Array<float>>, int32_t) { RaiseInvalidOperationException("filter broke"); }
};

// Seconds, read by the manager through FilterClock. SetUp sets it back to zero and Frame moves it
// on; nothing else makes audio fall due.
double s_FilterClock = 0;
double FilterClock()
{
    return s_FilterClock;
}

// The last block that reached the output.
std::vector<float> s_Heard;
// Each call replaces s_Heard, so it holds one block and never the whole run. The input is also
// copied to the output, because a unit that left out unwritten would change the mix it is meant to
// observe.
int RecordOutput(audiokit::DSP*, const float* in, float* out, unsigned frames, int inChannels, int)
{
    s_Heard.assign(in, in + size_t(frames) * size_t(inChannels));
    std::copy(in, in + size_t(frames) * size_t(inChannels), out);
    return 0;
}

struct ScriptAudioFilters : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        // SetUp runs again for every test, but the bindings, the script image and the script
        // manager belong to the whole process, so they are registered by the first test and stay.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            RegisterAudioBindings();
            ScriptImageBuilder img = RegisterScriptImage("AudioTest.dll");
            img.Class<ConstantTone>("AudioTest", "ConstantTone").Base<MonoBehaviour>().Method("OnAudioFilterRead", &ConstantTone::OnAudioFilterRead);
            img.Class<Halver>("AudioTest", "Halver").Base<MonoBehaviour>().Method("OnAudioFilterRead", &Halver::OnAudioFilterRead);
            img.Class<RaisingFilter>("AudioTest", "RaisingFilter").Base<MonoBehaviour>().Method("OnAudioFilterRead", &RaisingFilter::OnAudioFilterRead);
            auto* scripts = static_cast<MonoManager*>(CreateObjectFromCode(ClassID(MonoManager)));
            scripts->m_AssemblyNames = {"OrvanEngine.dll", "AudioTest.dll"};
            SetManager(kMonoManager, scripts);
            LogCapture quiet;
            scripts->AwakeAfterLoad(0);
        }
        InstallAudioFilterHooks();
        // The clock is set back before the options name it and before the manager starts, so each
        // test's audio time begins at zero.
        s_FilterClock = 0;
        AudioOutputOptions options;
        options.manualClock = true;
        options.clock = &FilterClock;
        SetAudioOutputOptions(options);
        manager = CreateObjectFromCode<AudioManager>();
        manager->Reset();
        SetManager(kAudioManager, manager);
        manager->AwakeAfterLoad(0);
        audiokit::DSPDescription recorder;
        recorder.name = "recorder";
        recorder.read = &RecordOutput;
        // The unit can only be made after the manager's awake, which brings the system up. The
        // assertion stops a failed creation from putting a null unit on the master group.
        ASSERT_EQ(manager->GetAudioSystem()->createDSP(recorder, &probe), audiokit::kOk);
        manager->GetChannelGroup_Master()->addDSP(probe, 0);
    }
    void TearDown() override
    {
        // The script world is torn down while the audio manager still exists, so sources and
        // listeners it ends can still reach it. The manager is unregistered before it is
        // destroyed.
        ScriptWorld::TearDown();
        SetManager(kAudioManager, nullptr);
        DestroyObject(manager);
        SetAudioOutputOptions(AudioOutputOptions());
        s_Heard.clear();
    }
    // A frame's audio step; the level of the last sample heard on the left.
    float Frame()
    {
        s_FilterClock += 1.0 / 60;
        manager->Update();
        // Samples are interleaved left and right, so the last pair begins two from the end. With
        // nothing recorded the answer is -1, which no test takes for silence, since silence is 0.
        return s_Heard.size() >= 2 ? s_Heard[s_Heard.size() - 2] : -1.0f;
    }

    AudioManager* manager = nullptr;
    audiokit::DSP* probe = nullptr;
};
} // namespace

TEST_F(ScriptAudioFilters, AFilterOnASourceWithoutAClipIsWhatPlaysAndTheListenersFilterHalvesTheMix)
{
    Ref<GameObject> speaker = New<GameObject>("Speaker");
    Ref<ConstantTone> tone = speaker->AddComponent<ConstantTone>();
    Ref<OrvanEngine::AudioSource> source = speaker->AddComponent<OrvanEngine::AudioSource>();
    {
        // A source with neither clip nor filter logs a complaint when played. Silence in the log
        // shows that the filter component counts as something to play.
        LogCapture log;
        source->Play();
        EXPECT_TRUE(log.ExpectNothing());
    }
    EXPECT_TRUE(source->get_isPlaying());
    Frame();
    // The level of the second frame is the reference for the rest of the test; the first frame's
    // level is thrown away.
    const float full = Frame();
    EXPECT_GT(full, 0.1f) << "the tone reaches the output";
    EXPECT_EQ(tone->lastChannels, 2);
    EXPECT_EQ(tone->lastLength % 2, 0);

    Ref<GameObject> ear = New<GameObject>("Ear");
    Ref<Halver> halver = ear->AddComponent<Halver>();
    ASSERT_TRUE(AddComponent(*NativeGameObject(ear), ClassID(AudioListener)));
    EXPECT_EQ(Frame(), full * 0.5f) << "the listener's filter runs on the whole mix";
    halver->set_enabled(false);
    EXPECT_EQ(Frame(), full) << "a disabled filter is bypassed";
    halver->set_enabled(true);
    EXPECT_EQ(Frame(), full * 0.5f);
    Object::DestroyImmediate(halver);
    EXPECT_EQ(Frame(), full) << "a destroyed behaviour takes its filter with it";

    source->Stop();
    // One frame passes after the stop before the level is read, so the block checked was mixed
    // entirely without the source.
    Frame();
    EXPECT_EQ(Frame(), 0.0f);
    Object::DestroyImmediate(ear);
    Object::DestroyImmediate(speaker);
}

TEST_F(ScriptAudioFilters, ARaisingFilterIsSilentAndItsExceptionLogged)
{
    Ref<GameObject> speaker = New<GameObject>("Speaker");
    speaker->AddComponent<ConstantTone>();
    Ref<OrvanEngine::AudioSource> source = speaker->AddComponent<OrvanEngine::AudioSource>();
    source->Play();
    Frame();
    // The tone must be heard first, or the silence asserted further down would prove nothing about
    // the raising filter.
    ASSERT_GT(Frame(), 0.1f);
    Ref<GameObject> ear = New<GameObject>("Ear");
    ear->AddComponent<RaisingFilter>();
    // Capturing begins before the listener exists, since the listener is what puts the filter on
    // the mix and the exception can come from then on.
    LogCapture log;
    ASSERT_TRUE(AddComponent(*NativeGameObject(ear), ClassID(AudioListener)));
    EXPECT_EQ(Frame(), 0.0f);
    bool logged = false;
    for (const std::string& m : log.Messages())
        logged = logged || m.find("filter broke") != std::string::npos;
    EXPECT_TRUE(logged);
    Object::DestroyImmediate(ear);
    Object::DestroyImmediate(speaker);
}

// A streamed clip made by script code keeps nothing when made: its reader writes while it plays,
// never much more than a second ahead of the voice, and one that destroys its clip ends the reads.
TEST_F(ScriptAudioFilters, AStreamedScriptClipIsReadWhileItPlaysAndAReaderDestroyingItsClipStopsTheReads)
{
    // Both callbacks capture these locals by reference, so the clip has to be destroyed before the
    // test returns. The clip is mono, so samples written equal frames written.
    int64_t written = 0;
    std::vector<int32_t> positions;
    const Ref<OrvanEngine::AudioClip> clip = OrvanEngine::AudioClip::Create(
        "Streamed", 4 * 48000, 1, 48000, true,
        OrvanEngine::AudioClip::PCMReaderCallback([&](Ref<Array<float>> data) {
            for (float& v : *data)
                v = 0.25f;
            written += data->Length();
        }),
        OrvanEngine::AudioClip::PCMSetPositionCallback([&](int32_t position) { positions.push_back(position); }));
    ASSERT_TRUE(clip);
    EXPECT_EQ(written, 0) << "nothing is read when it is made";
    EXPECT_EQ(positions, std::vector<int32_t>{0});
    EXPECT_TRUE(static_cast<::AudioClip*>(clip->GetCachedNative())->GeneratedSamples().empty());

    Ref<GameObject> speaker = New<GameObject>("Speaker");
    Ref<OrvanEngine::AudioSource> source = speaker->AddComponent<OrvanEngine::AudioSource>();
    source->set_clip(clip);
    source->Play();
    // Ninety frames play 72000 of the clip's 192000 frames, so the reader never reaches the end
    // here. At frame 90 between 115904 and 124096 samples must have been written.
    for (int frame = 1; frame <= 90; ++frame)
    {
        const float heard = Frame();
        // 800 frames mixed a frame; about a second ahead, give or take a block of 4096.
        const int64_t played = int64_t(frame) * 800;
        ASSERT_LE(written, played + 48000 + 4096) << "frame " << frame;
        ASSERT_GE(written, std::min<int64_t>(played + 48000 - 4096, 4 * 48000)) << "frame " << frame;
        if (frame > 1)
        {
            // A mono voice in the centre reaches each side at the square root of one half: 0.25
            // becomes about 0.177. The first frame's level is left unchecked.
            ASSERT_FLOAT_EQ(heard, 0.25f * std::sqrt(0.5f)) << "frame " << frame;
        }
    }

    // A reader that destroys its own clip: the reads end there, and nothing reads a freed sound.
    int reads = 0;
    const Ref<OrvanEngine::AudioClip> doomed = OrvanEngine::AudioClip::Create(
        "Doomed", 4 * 48000, 1, 48000, true, OrvanEngine::AudioClip::PCMReaderCallback([&](Ref<Array<float>>) {
            // The third read destroys the clip from inside its own callback. It is reached through
            // the source, which holds it by then because making a clip reads nothing.
            if (++reads == 3)
                Object::DestroyImmediate(source->get_clip());
        }));
    ASSERT_TRUE(doomed);
    source->set_clip(doomed);
    source->Play();
    Frame();
    Frame();
    // Exactly three: two frames have run, yet no fourth read came after the clip was destroyed.
    EXPECT_EQ(reads, 3);
    EXPECT_FALSE(doomed) << "the clip is gone";
    Object::DestroyImmediate(speaker);
    Object::DestroyImmediate(clip);
}
} // namespace OrvanEngine::scripttest
