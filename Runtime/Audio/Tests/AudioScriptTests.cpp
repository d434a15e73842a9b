// Audio sources and clips from script code: the setters' clamps and refusals, a
// dead source, and the main-thread rule.
#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "Runtime/Audio/AudioBindings.h"
#include "Runtime/Audio/AudioClasses.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/AudioSource.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/TypedLookups.h"

namespace OrvanEngine::scripttest
{
namespace
{
struct ScriptAudioSources : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            RegisterAudioBindings();
        }
        go = New<GameObject>("Speaker");
        source = go->AddComponent<OrvanEngine::AudioSource>();
        ASSERT_TRUE(source);
    }
    void TearDown() override
    {
        Object::DestroyImmediate(go);
        ScriptWorld::TearDown();
    }
    ::AudioSource& Native() const { return *static_cast<::AudioSource*>(source->GetCachedNative()); }

    Ref<GameObject> go;
    Ref<OrvanEngine::AudioSource> source;
};
} // namespace

TEST_F(ScriptAudioSources, SettersClampAndRefuseWhatCannotPlay)
{
    struct Case
    {
        float pitch;
        float kept;
        const char* warning;   // null: taken without a word
    };
    const Case cases[] = {
        {1.5f, 1.5f, nullptr},
        {-0.5f, -0.5f, nullptr},   // no clip: a negative pitch plays backwards
        {std::numeric_limits<float>::infinity(), -0.5f, "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"},
        {std::numeric_limits<float>::quiet_NaN(), -0.5f, "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        source->set_pitch(c.pitch);
        EXPECT_EQ(source->get_pitch(), c.kept) << c.pitch;
        if (c.warning)
            EXPECT_TRUE(log.ExpectMessages({c.warning})) << c.pitch;
        else
            EXPECT_TRUE(log.ExpectNothing()) << c.pitch;
    }
    source->set_volume(2.0f);
    EXPECT_EQ(source->get_volume(), 1.0f);
    source->set_volume(-1.0f);
    EXPECT_EQ(source->get_volume(), 0.0f);
    source->set_spatialBlend(0.25f);
    EXPECT_EQ(source->get_spatialBlend(), 0.25f);
    source->set_loop(true);
    EXPECT_TRUE(Native().GetLoop());
    EXPECT_FALSE(source->get_isPlaying());
    EXPECT_TRUE(source->get_isVirtual());
    EXPECT_TRUE(source->get_clip().IsNullReference());
    LogCapture log;
    source->PlayOneShot(Ref<OrvanEngine::AudioClip>(), 1.0f);
    EXPECT_TRUE(log.ExpectMessages({"PlayOneShot was called with a null AudioClip."}));
}

TEST_F(ScriptAudioSources, ACallFromAnotherThreadIsRefusedWithItsName)
{
    source->set_volume(0.5f);
    LogCapture log;
    std::thread worker([this] { source->set_volume(0.25f); });
    worker.join();
    EXPECT_EQ(Native().GetVolume(), 0.5f);
    EXPECT_TRUE(log.ExpectMessages({"Function AudioSource.set_volume may only be called from main thread!"}));
}

TEST_F(ScriptAudioSources, ADestroyedSourceRaisesTheEmptyNullReference)
{
    Ref<OrvanEngine::AudioSource> kept = source;
    Object::DestroyImmediate(kept);
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { kept->Play(); }), "");
    EXPECT_THROW(kept->set_volume(1.0f), NullReferenceException);
}
TEST_F(ScriptAudioSources, ABlendWhoseWeightsDoNotMatchItsSnapshotsRaises)
{
    ::AudioMixer* native = CreateObjectFromCode<::AudioMixer>();
    Ref<ScriptObject> wrapper = GetScriptingObjectFor(native);
    Ref<OrvanEngine::AudioMixer> mixer(static_cast<OrvanEngine::AudioMixer*>(wrapper.Get()));
    ASSERT_TRUE(mixer);
    Ref<Array<Ref<String>>> names = New<Array<Ref<String>>>(2);
    (*names)[0] = String::New("Normal");
    (*names)[1] = String::New("Quiet");
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { mixer->TransitionToSnapshots(names, New<Array<float>>(3), 0); }),
              "Number of items in name and weight lists don't match!");
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { mixer->TransitionToSnapshots(names, Ref<Array<float>>(), 0); }),
              "Number of items in name and weight lists don't match!");
    EXPECT_NO_THROW(mixer->TransitionToSnapshots(Ref<Array<Ref<String>>>(), Ref<Array<float>>(), 0)) << "two null arrays match";
    Object::DestroyImmediate(mixer);
}

TEST_F(ScriptAudioSources, SnapshotObjectsAreFoundByTheirExactNameAndABlendChecksThemFirst)
{
    // Two mixers with snapshot objects: "Main" (Normal, Quiet) and "Other" (Normal).
    auto makeMixer = [](const char* name, std::vector<const char*> snapshots) {
        ::AudioMixer* mixer = CreateObjectFromCode<::AudioMixer>();
        mixer->SetName(name);
        for (const char* snapshotName : snapshots)
        {
            ::AudioMixerSnapshot* snapshot = CreateObjectFromCode<::AudioMixerSnapshot>();
            snapshot->SetName(snapshotName);
            snapshot->m_AudioMixer = mixer;
            mixer->m_SnapshotObjects.push_back(snapshot);
        }
        return mixer;
    };
    ::AudioMixer* mainNative = makeMixer("Main", {"Normal", "Quiet"});
    ::AudioMixer* otherNative = makeMixer("Other", {"Normal"});
    Ref<OrvanEngine::AudioMixer> main(static_cast<OrvanEngine::AudioMixer*>(GetScriptingObjectFor(mainNative).Get()));
    Ref<OrvanEngine::AudioMixer> other(static_cast<OrvanEngine::AudioMixer*>(GetScriptingObjectFor(otherNative).Get()));
    const Ref<AudioMixerSnapshot> quiet = main->FindSnapshot("Quiet");
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->GetCachedNative(), static_cast<::Object*>(mainNative->m_SnapshotObjects[1]));
    EXPECT_EQ(quiet->get_audioMixer().Get(), main.Get());
    EXPECT_TRUE(main->FindSnapshot("quiet").IsNullReference()) << "the name's case counts";
    const Ref<AudioMixerSnapshot> foreign = other->FindSnapshot("Normal");
    ASSERT_TRUE(foreign);
    auto list = [](std::vector<Ref<AudioMixerSnapshot>> items) {
        Ref<Array<Ref<AudioMixerSnapshot>>> a = New<Array<Ref<AudioMixerSnapshot>>>(int32_t(items.size()));
        for (size_t i = 0; i < items.size(); ++i)
            (*a)[int32_t(i)] = items[i];
        return a;
    };
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { main->TransitionToSnapshots(list({quiet, Ref<AudioMixerSnapshot>()}), New<Array<float>>(2), 0); }),
              "null Snapshot passed to AudioMixer.TransitionToSnapshots of AudioMixer 'Main'");
    // The entries are checked before the weights' count.
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { main->TransitionToSnapshots(list({quiet, foreign}), New<Array<float>>(5), 0); }),
              "Snapshot 'Normal' passed to AudioMixer.TransitionToSnapshots is not a snapshot from AudioMixer 'Main'");
    LogCapture log;
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { main->TransitionToSnapshots(list({quiet, main->FindSnapshot("Normal")}), New<Array<float>>(3), 0); }),
              "Number of items in name and weight lists don't match!");
    // Refused before the mixer was asked: it said nothing.
    EXPECT_TRUE(log.ExpectNothing());
    for (::AudioMixer* mixer : {mainNative, otherNative})
    {
        for (const PPtr<::AudioMixerSnapshot>& snapshot : mixer->m_SnapshotObjects)
            DestroyObject(snapshot);
        DestroyObject(mixer);
    }
}
} // namespace OrvanEngine::scripttest

namespace OrvanEngine::scripttest
{
TEST_F(ScriptAudioSources, ACreatedClipIsWrittenByItsReaderAfterItsPositionIsSetAndRefusesSizesItCannotHave)
{
    std::vector<std::string> calls;
    int32_t written = 0;
    const Ref<OrvanEngine::AudioClip> clip = OrvanEngine::AudioClip::Create(
        "Generated", 5000, 2, 44100, false,
        OrvanEngine::AudioClip::PCMReaderCallback([&](Ref<Array<float>> data) {
            calls.push_back("read " + std::to_string(data->Length()));
            for (int32_t i = 0; i < data->Length(); ++i)
                (*data)[i] = float(written++) / 16384.0f;
        }),
        OrvanEngine::AudioClip::PCMSetPositionCallback([&](int32_t position) { calls.push_back("position " + std::to_string(position)); }));
    ASSERT_TRUE(clip);
    // 4096 frames a read, two channels each.
    EXPECT_EQ(calls, (std::vector<std::string>{"position 0", "read 8192", "read 1808"}));
    EXPECT_EQ(clip->get_channels(), 2);
    EXPECT_EQ(clip->get_frequency(), 44100);
    EXPECT_FLOAT_EQ(clip->get_length(), 5000.0f / 44100.0f);
    ::AudioClip& native = *static_cast<::AudioClip*>(clip->GetCachedNative());
    ASSERT_EQ(native.GeneratedSamples().size(), 10000u);
    for (size_t i = 0; i < 10000; i += 997)
        EXPECT_EQ(native.GeneratedSamples()[i], float(i) / 16384.0f) << i;

    // Without a reader the clip is silence, and asking it to read does nothing.
    const Ref<OrvanEngine::AudioClip> silent = OrvanEngine::AudioClip::Create("Silent", 10, 1, 48000, false);
    ASSERT_TRUE(silent);
    Ref<Array<float>> untouched = New<Array<float>>(3);
    (*untouched)[1] = 7.0f;
    silent->InvokePCMReaderCallback_Internal(untouched);
    silent->InvokePCMSetPositionCallback_Internal(5);
    EXPECT_EQ((*untouched)[1], 7.0f);
    EXPECT_EQ(static_cast<::AudioClip*>(silent->GetCachedNative())->GeneratedSamples(), std::vector<float>(10, 0.0f));

    struct Refused
    {
        int32_t length, channels, frequency;
        const char* message;
    };
    const Refused refused[] = {
        {0, 1, 48000, "Length of created clip must be larger than 0"},
        {10, 0, 48000, "Number of channels in created clip must be greater than 0"},
        {10, 33, 48000, "Number of channels in created clip must be 32 or fewer"},
        {10, 1, -1, "Frequency in created clip must be greater than 0"},
        {1 << 25, 4, 48000, "The created clip is too large"},
    };
    for (const Refused& r : refused)
    {
        LogCapture log;
        EXPECT_FALSE(OrvanEngine::AudioClip::Create("Refused", r.length, r.channels, r.frequency, false)) << r.message;
        EXPECT_TRUE(log.ExpectMessages({r.message}));
    }

    // A reader that destroys its own clip ends the filling; nothing reads the clip after.
    int reads = 0;
    const Ref<OrvanEngine::AudioClip> doomed =
        OrvanEngine::AudioClip::Create("Doomed", 9000, 1, 48000, false, OrvanEngine::AudioClip::PCMReaderCallback([&](Ref<Array<float>>) {
                                           ++reads;
                                           const ObjectArray<OrvanEngine::AudioClip> clips = Object::FindObjectsOfType<OrvanEngine::AudioClip>();
                                           for (int32_t i = 0; i < clips.Length(); ++i)
                                               if (clips[i]->get_name() && ToUTF8(clips[i]->get_name()) == "Doomed")
                                                   Object::DestroyImmediate(clips[i]);
                                       }));
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(doomed) << "the clip is gone";
    Object::DestroyImmediate(clip);
    Object::DestroyImmediate(silent);
}
} // namespace OrvanEngine::scripttest
