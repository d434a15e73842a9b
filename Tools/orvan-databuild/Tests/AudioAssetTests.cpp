// Sounds described in the assets: the builder's checks of a description, the
// samples it synthesises, and the clip and bank entry it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClasses.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Testing/LogCapture.h"
#include "Tools/orvan-databuild/DataBuilder.h"
#include "Tools/orvan-databuild/AudioAssets.h"

namespace
{
// Tests that build engine objects call this first. Both steps may run again in the same process:
// the classes are asked for on every call, and the manager is made only when there is none.
void AudioAssetClasses()
{
    // Every class the data build knows, as a build has them: a part made first would keep the rest out.
    InitializeDataBuildClasses();
    // The manager outlives the test that made it, so a later test finds it in place and must not
    // create a second one.
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
}
} // namespace

// Each row of the table has to be refused in three ways at once: no clip comes back, the error
// text matches word for word, and the bank has gained no sound. The last check matters because a
// clip is tied to its bank entry by position, so a sound left by a refused clip would shift those
// after it.
TEST(AudioAssets, DescriptionsAreCheckedBeforeAnythingIsStored)
{
    AudioAssetClasses();
    // One refused description and the full error it must give. The comparison is exact, so a
    // change to the builder's wording, field path or number format has to be made here too.
    struct Case
    {
        const char* json;
        const char* error;
    };
    // Several limits depend on other fields. The frequency may reach half the rate, so 48000
    // allows 24000; the note of 0.5 Hz gives no rate and still reports 24000, which shows the
    // default rate is 48000. An attack may last as long as the sound, here 1 second. Two notes of
    // 400 seconds each pass alone, but their sum of 800 exceeds the 600 allowed for a tune.
    const Case table[] = {
        {"[1]", "not a JSON object"},
        {R"({"frequency": 440})", "field duration: missing"},
        // A sound of no length would give a clip nothing can play.
        {R"({"frequency": 440, "duration": 0})", "field duration: a sound lasts longer than 0 seconds"},
        {R"({"frequency": 440, "duration": 1, "rate": 7999})", "field rate: 7999.000000 is outside 8000.000000 to 96000.000000"},
        {R"({"frequency": 440, "duration": 1, "rate": 96001})", "field rate: 96001.000000 is outside 8000.000000 to 96000.000000"},
        // Above half the rate the tone folds back to another one.
        {R"({"frequency": 30000, "duration": 1, "rate": 48000})", "field frequency: 30000.000000 is outside 1.000000 to 24000.000000"},
        {R"({"frequency": 440, "duration": 1, "channels": 3})", "field channels: 3.000000 is outside 1.000000 to 2.000000"},
        {R"({"frequency": 440, "duration": 1, "amplitude": "loud"})", "field amplitude: not a number"},
        {R"({"frequency": 440, "duration": 1, "waveform": "organ"})", "field waveform: one of sine, square, saw, noise"},
        {R"({"frequency": 440, "duration": 1, "envelope": {"attack": 2}})", "field envelope.attack: 2.000000 is outside 0.000000 to 1.000000"},
        {R"({"frequency": 440, "duration": 1, "loadType": 3})", "field loadType: 0 (decompress on load), 1 (compressed in memory) or 2 (streaming)"},
        {R"({"frequency": 440, "duration": 1, "loadInBackground": "yes"})", "field loadInBackground: true or false"},
        {R"({"frequency": 440, "duration": 1, "codec": "mp3"})", "field codec: pcm or vorbis"},
        {R"({"frequency": 440, "duration": 1, "codec": "vorbis", "quality": 2})", "field quality: 2.000000 is outside -0.100000 to 1.000000"},
        {R"({"frequency": 440, "duration": 1, "quality": 0.5})", "field quality: only a vorbis sound has a quality"},
        // A tune: its notes give the frequencies and the length.
        {R"({"duration": 1, "notes": [{"frequency": 440, "duration": 1}]})",
         "field notes: a tune takes its frequencies and length from its notes, not from frequency or duration"},
        {R"({"notes": []})", "field notes: an array of notes with frequency and duration, not empty"},
        {R"({"notes": [{"frequency": 440, "duration": 1}, 3]})", "field notes[1]: an object with frequency and duration"},
        {R"({"notes": [{"frequency": 440, "duration": 1}, {"frequency": 220}]})", "field notes[1].duration: missing"},
        {R"({"notes": [{"frequency": 440, "duration": 0}]})", "field notes[0].duration: a sound lasts longer than 0 seconds"},
        {R"({"notes": [{"frequency": 0.5, "duration": 1}]})", "field notes[0].frequency: 0.500000 is outside 1.000000 to 24000.000000"},
        {R"({"notes": [{"frequency": 440, "duration": 400}, {"frequency": 440, "duration": 400}]})",
         "field notes: 800.000000 seconds in all is outside 0 to 600"},
        // The envelope shapes every note, so it fits the shortest.
        {R"({"notes": [{"frequency": 440, "duration": 1}, {"frequency": 220, "duration": 0.25}], "envelope": {"release": 0.5}})",
         "field envelope.release: 0.500000 is outside 0.000000 to 0.250000"},
    };
    for (const Case& c : table)
    {
        // The file and the bank are new for every row, so an empty bank at the end says something
        // about this row alone.
        SerializedFileBuilder file("soundcases.assets");
        SoundBankBuilder bank;
        std::string error;
        LogCapture quiet;
        EXPECT_EQ(BuildAudioClipFromDescription(file, 1, "Case", c.json, bank, error), nullptr) << c.json;
        EXPECT_EQ(error, c.error) << c.json;
        EXPECT_TRUE(bank.sounds.empty()) << c.json;
        // Runs for refused rows as well, before the next row opens a file of the same name.
        file.DestroyObjects();
    }
}

// Two sounds go into one bank, which is then written to bytes, read back through its table and
// decoded. This follows a sample all the way from the description to what a reader of the bank
// gets, including the rounding to 16 bits.
TEST(AudioAssets, ASineBecomesAClipOfItsBankEntry)
{
    AudioAssetClasses();
    SerializedFileBuilder file("soundgood.assets");
    SoundBankBuilder bank;
    std::string error;
    // This sound exists mainly to take the first place in the bank, so that the second clip has an
    // index other than 0. It also sets loadInBackground, which the second leaves out to show the
    // default of false.
    AudioClip* first =
        BuildAudioClipFromDescription(file, 1, "Low", R"({"frequency": 100, "duration": 0.5, "rate": 8000, "amplitude": 0.5, "loadInBackground": true})",
                                      bank, error);
    // Uses two channels and an attack of 0.125 s, which is 1000 frames at 8000 Hz. That is half of
    // the sound's 2000 frames, so samples can be taken both on the ramp and after it.
    AudioClip* second = BuildAudioClipFromDescription(file, 2, "Tone",
                                                      R"({"frequency": 1000, "duration": 0.25, "rate": 8000, "channels": 2, "amplitude": 0.5,
                                                          "envelope": {"attack": 0.125}})",
                                                      bank, error);
    ASSERT_NE(first, nullptr) << error;
    ASSERT_NE(second, nullptr) << error;
    // The index counts from 0 in the order the sounds were added. It is the clip's only link to
    // its data checked here, and it must agree with entries[1] below.
    EXPECT_EQ(second->GetSubsoundIndex(), 1);
    EXPECT_TRUE(first->GetLoadInBackground());
    EXPECT_FALSE(second->GetLoadInBackground());
    EXPECT_EQ(second->GetChannels(), 2);
    EXPECT_EQ(second->GetFrequency(), 8000);
    EXPECT_FLOAT_EQ(second->GetLength(), 0.25f);
    // The table read back gives each entry an offset from the start of these bytes, so the vector
    // has to stay alive and unchanged until the sample data has been decoded.
    const std::vector<uint8_t> bytes = audiokit::WriteBank(bank.sounds);
    std::vector<audiokit::BankEntry> entries;
    ASSERT_EQ(audiokit::ReadBankTable(bytes.data(), bytes.size(), entries), audiokit::kOk);
    // An ASSERT and not an EXPECT, since entries[1] is read next and a shorter table would be
    // indexed past its end.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, "Tone");
    std::vector<float> samples;
    int channels = 0, rate = 0;
    // No codec is named in the description, so the entry holds PCM in a WAV container and the WAV
    // decoder can read it.
    ASSERT_EQ(audiokit::DecodeWav(bytes.data() + entries[1].offset, size_t(entries[1].size), samples, channels, rate), audiokit::kOk);
    // 0.25 s at 8000 Hz is 2000 frames, and two channels make 4000 floats. Channels are
    // interleaved: frame f starts at index 2 * f, with the second channel right after it.
    ASSERT_EQ(samples.size(), 2u * 2000u);
    // 1000 Hz at 8000 Hz: a peak every eighth sample, sample 2 of each period; the
    // attack ramps from 0 at the start to full at 0.125 s (frame 1000).
    EXPECT_EQ(samples[0], 0.0f);
    // Encoding multiplies by 32767 and rounds, while decoding divides by 32768, so the expected
    // value has to go through both. Here 0.5 * 32767 is 16383.5, which rounds away from zero to
    // 16384 and decodes to exactly 0.5.
    const float full = std::round(0.5f * 32767.0f) / 32768.0f;
    // Frame 1002 is 125 whole periods of 8 frames plus 2, so it is a peak, and it lies just past
    // the end of the attack at frame 1000. Both channels must carry the same wave.
    EXPECT_NEAR(samples[2 * 1002], full, 1e-6f);
    EXPECT_NEAR(samples[2 * 1002 + 1], full, 1e-6f);
    // Frame 498 is also a peak (62 * 8 + 2), but on the ramp at 498/1000 of full level: 0.5 *
    // 0.498 * 32767 rounds to 8159. The tolerance of 2e-5 is smaller than one 16-bit step, about
    // 3.05e-5, so even a value one step off fails.
    EXPECT_NEAR(samples[2 * 498], std::round(0.5f * 0.498f * 32767.0f) / 32768.0f, 2e-5f);
    file.DestroyObjects();
}

// Each note starts its wave afresh and is shaped by the envelope on its own, so a
// tune is its notes laid end to end (as a sound editor joining single tones makes it).
TEST(AudioAssets, ATunesNotesFollowEachOtherEachWithItsOwnEnvelope)
{
    // The synthesis is called directly and makes no engine objects, so this test needs no
    // AudioAssetClasses(). Its floats have not been rounded to 16 bits, which is why a tolerance
    // of 1e-6 is enough below.
    std::vector<float> samples;
    int channels = 0, rate = 0;
    std::string error;
    ASSERT_TRUE(SynthesiseSound(R"({"notes": [{"frequency": 1000, "duration": 0.25}, {"frequency": 2000, "duration": 0.5}], "rate": 8000,
                                   "amplitude": 0.5, "envelope": {"attack": 0.125}})",
                                samples, channels, rate, error))
        << error;
    // The description names no channels and gets one, so a sample index is also a frame index in
    // the rest of this test.
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(rate, 8000);
    // 0.25 s and 0.5 s at 8000 Hz give 2000 and 4000 frames, so the second note starts at index
    // 2000 with no gap or overlap.
    ASSERT_EQ(samples.size(), 2000u + 4000u);
    // The frame i counts from the start of the note, not of the tune, so both the phase and the
    // attack begin again. For the first note, frame 2 is a peak at 2/1000 of the ramp and gives
    // 0.001; from frame 1000 on min() holds the ramp at 1, so frame 1002 gives the full 0.5.
    const auto expected = [](double frequency, size_t i) {
        const double t = double(i) / 8000.0;
        return 0.5 * std::min(1.0, t / 0.125) * std::sin(2 * 3.14159265358979323846 * frequency * t);
    };
    // The frames cover the start, the ramp, the first peak after the ramp and the last frame
    // before the next note.
    for (size_t i : {size_t(0), size_t(2), size_t(500), size_t(1002), size_t(1999)})
        EXPECT_NEAR(samples[i], expected(1000, i), 1e-6) << "first note, frame " << i;
    // The second note rises from silence again and has its own period (a peak every fourth frame).
    for (size_t i : {size_t(0), size_t(1), size_t(501), size_t(1001), size_t(3999)})
        EXPECT_NEAR(samples[2000 + i], expected(2000, i), 1e-6) << "second note, frame " << i;
    // Compared exactly, unlike the frames above: at the start of a note both the sine and the ramp
    // are 0, so no rounding can enter.
    EXPECT_EQ(samples[2000], 0.0f);
}

// The first half builds one valid mixer and checks where each named setting lands in the flat list
// of parameters that every snapshot holds values for. The second half gives descriptions with one
// mistake each and checks the exact error.
TEST(AudioAssets, MixerDescriptionsCompileToParametersAndBrokenOnesAreRefused)
{
    AudioAssetClasses();
    // The order matters: Master, Music and SFX become groups 0, 1 and 2, and the parameter numbers
    // expected below are counted from these positions.
    const std::string groups = R"("groups": [{"name": "Master"}, {"name": "Music", "parent": "Master"}, {"name": "SFX", "parent": "Master"}])";
    // Duck is effect 0 and Send effect 1. The settings written here, Ratio 4 and level -6, hold in
    // every snapshot that does not give its own value. Send names its target, which is stored as
    // the effect's position.
    const std::string effects =
        R"("effects": [{"name": "Duck", "type": "Duck Volume", "group": "Music", "Ratio": 4}, {"name": "Send", "type": "Send", "group": "SFX", "target": "Duck", "level": -6}])";
    {
        // Normal changes nothing and so shows the defaults, while Quiet overrides one value of
        // each kind. The exposed list covers a group with no parameter named, an effect's setting,
        // a pitch and a volume.
        const std::string json = "{" + groups + ", " + effects + R"(, "snapshots": [{"name": "Normal"},
            {"name": "Quiet", "volumes": {"Music": -20}, "pitches": {"SFX": 0.5}, "effects": {"Duck": {"Threshold": -40}, "Send": {"level": -80}},
             "transitions": {"Music": "smoothstep"}}],
            "exposed": [{"name": "MusicVolume", "group": "Music"}, {"name": "DuckThreshold", "effect": "Duck", "parameter": "Threshold"},
                        {"name": "SfxPitch", "group": "SFX", "parameter": "Pitch"}, {"name": "SfxVolume", "group": "SFX", "parameter": "Volume"}],
            "suspendThreshold": -60, "updateMode": "unscaled"})";
        SerializedFileBuilder file("mixercases.assets");
        int64_t local = 1;
        std::vector<AudioMixerGroup*> made;
        std::string error;
        AudioMixer* mixer = BuildAudioMixerFromDescription(file, local, "Main", json, made, error);
        ASSERT_NE(mixer, nullptr) << error;
        ASSERT_EQ(made.size(), 3u);
        // Volumes 0..2, pitches 3..5, the duck's seven settings 6..12, the send's level 13.
        ASSERT_EQ(mixer->GetParameterCount(), 14u);
        const AudioMixerSnapshotRecord& quiet = mixer->m_Snapshots[1];
        // Music is group 1 and volumes come first, so its volume is parameter 1.
        EXPECT_EQ(quiet.m_Values[1], -20.0f);
        // Pitches follow the three volumes, so the pitch of SFX, group 2, is parameter 3 + 2 = 5.
        EXPECT_EQ(quiet.m_Values[5], 0.5f);
        // An effect keeps the parameter number of each of its settings. The threshold is the first
        // of the duck's seven, right after three volumes and three pitches, hence 6.
        EXPECT_EQ(mixer->m_Effects[0].m_ParameterIndices[kDuckThreshold], 6);
        EXPECT_EQ(quiet.m_Values[6], -40.0f);
        EXPECT_EQ(mixer->m_Snapshots[0].m_Values[6], -10.0f) << "an unset setting keeps its default";
        // Normal does not mention the ratio, so this 4 comes from the effect's own description: a
        // snapshot starts from that before its overrides are applied.
        EXPECT_EQ(mixer->m_Snapshots[0].m_Values[7], 4.0f);
        EXPECT_EQ(mixer->m_Effects[1].m_SendTarget, 0);
        // A send's level is found through m_WetIndex. It is the last parameter, 13, as the send
        // comes after the duck.
        EXPECT_EQ(mixer->m_Effects[1].m_WetIndex, 13);
        EXPECT_EQ(mixer->m_Snapshots[0].m_Values[13], -6.0f);
        EXPECT_EQ(quiet.m_Values[13], -80.0f);
        // Types and indices are two lists read in parallel, with an entry only for the transitions
        // that are named. The index 1 is Music, whose place among the groups and whose volume
        // parameter are the same number.
        EXPECT_EQ(quiet.m_TransitionTypes, std::vector<int32_t>{kMixerTransitionSmoothStep});
        EXPECT_EQ(quiet.m_TransitionIndices, std::vector<int32_t>{1});
        EXPECT_EQ(mixer->m_Exposed[1].m_Index, 6);
        EXPECT_EQ(mixer->m_Exposed[2].m_Index, 5) << "the SFX group's pitch";
        EXPECT_EQ(mixer->m_Exposed[3].m_Index, 2) << "the SFX group's volume";
        EXPECT_EQ(mixer->m_SuspendThreshold, -60.0f);
        EXPECT_EQ(mixer->m_UpdateMode, 1);
        // Every snapshot is an object of the mixer too, in order, with its own identifier.
        ASSERT_EQ(mixer->m_SnapshotObjects.size(), mixer->m_Snapshots.size());
        // The records and the objects describe the same snapshots at the same positions. The size
        // check before the loop keeps m_SnapshotObjects[i] within its bounds.
        for (size_t i = 0; i < mixer->m_Snapshots.size(); ++i)
        {
            const AudioMixerSnapshot* snapshot = mixer->m_SnapshotObjects[i];
            ASSERT_NE(snapshot, nullptr);
            EXPECT_EQ(std::string(snapshot->GetName()), mixer->m_Snapshots[i].m_Name.c_str());
            EXPECT_EQ(static_cast<const AudioMixer*>(snapshot->m_AudioMixer), mixer);
            EXPECT_TRUE(snapshot->m_SnapshotID.IsValid());
        }
        EXPECT_NE(static_cast<const AudioMixerSnapshot*>(mixer->m_SnapshotObjects[0])->m_SnapshotID,
                  static_cast<const AudioMixerSnapshot*>(mixer->m_SnapshotObjects[1])->m_SnapshotID);
        // A lookup by name must give the very object in the list, not another one with an equal
        // name.
        EXPECT_EQ(mixer->FindSnapshotObject("Quiet"), static_cast<AudioMixerSnapshot*>(mixer->m_SnapshotObjects[1]));
        file.DestroyObjects();
    }
    // The json is a std::string because the rows are joined at run time from the shared pieces; a
    // plain pointer into such a temporary would dangle once the table was built.
    struct Case
    {
        std::string json;
        const char* error;
    };
    // The smallest valid list of snapshots, added to rows whose mistake lies elsewhere, so that
    // missing snapshots are not what gets reported.
    const std::string snap = R"("snapshots": [{"name": "Normal"}])";
    // The row with group Nowhere also has a send aimed at itself, which is no valid target, and
    // the expected error shows that the group is checked first. The volume of 40 is reported in
    // another form, with the mixer's name, which is the "Case" passed in the loop below. The
    // exposed Duck names nothing because that row has no effects.
    const Case table[] = {
        {"{" + groups + R"(, "effects": [{"name": "X", "type": "Reverb", "group": "Music"}], )" + snap + "}",
         "field effects[0].type: not Duck Volume, Receive, Send, EmbeddedFader, Orvan Gain, Orvan Lowpass, Orvan Reverb"},
        {"{" + groups + R"(, "effects": [{"name": "X", "type": "Orvan Lowpass", "group": "Music", "Cutoff": 5}], )" + snap + "}",
         "field effects[0].Cutoff: a number from 10.000000 to 22000.000000"},
        {"{" + groups + R"(, "effects": [{"name": "X", "type": "Orvan Gain", "group": "Music"}], "snapshots": [{"name": "Normal", "effects": {"X": {"Gain": 30}}}]})",
         "field snapshots[0].effects.X.Gain: a number from -80.000000 to 20.000000"},
        {"{" + groups + R"(, "effects": [{"name": "X", "type": "Orvan Gain", "group": "Music"}], "snapshots": [{"name": "Normal", "effects": {"X": {"Cutoff": 300}}}]})",
         "field snapshots[0].effects.X.Cutoff: the effect has no such setting"},
        {"{" + groups + R"(, "effects": [{"name": "X", "type": "Send", "group": "Music", "target": "Nobody"}], )" + snap + "}",
         "field effects[0].target: names no Duck Volume or Receive of the mixer"},
        {"{" + groups + R"(, "effects": [{"name": "X", "type": "Duck Volume", "group": "Music", "Ratio": 50}], )" + snap + "}",
         "field effects[0].Ratio: a number from 0.200000 to 10.000000"},
        {"{" + groups + R"(, "effects": [{"name": "X", "type": "Send", "group": "Nowhere", "target": "X"}], )" + snap + "}",
         "field effects[0].group: names no group"},
        {"{" + groups + ", " + effects + R"(, "snapshots": [{"name": "N", "effects": {"Duck": {"Loudness": 1}}}]})",
         "field snapshots[0].effects.Duck.Loudness: the effect has no such setting"},
        {"{" + groups + R"(, "snapshots": [{"name": "N", "transitions": {"Music": "wobbly"}}]})",
         "field snapshots[0].transitions.Music: not linear, smoothstep, squared, squareroot, jumpAtStart or jumpAtEnd"},
        {"{" + groups + R"(, "snapshots": [{"name": "N", "volumes": {"Music": 40}}]})", "mixer Case: snapshot N: a volume outside -80 to 20 dB"},
        {"{" + groups + ", " + snap + R"(, "exposed": [{"name": "E", "effect": "Duck", "parameter": "Threshold"}]})",
         "field exposed[0]: names no group volume or pitch or effect setting"},
        {"{" + groups + ", " + snap + R"(, "exposed": [{"name": "E", "group": "SFX", "parameter": "Loudness"}]})",
         "field exposed[0]: names no group volume or pitch or effect setting"},
        {"{" + groups + ", " + snap + R"(, "suspendThreshold": 3})", "field suspendThreshold: a level in dB from -200 to 0"},
        {"{" + groups + R"(, "snapshots": [{"name": "N"}, {"name": "Q"}, {"name": "N"}]})", "field snapshots[2].name: 'N' names an earlier snapshot too"},
    };
    for (const Case& c : table)
    {
        SerializedFileBuilder file("mixercases.assets");
        int64_t local = 1;
        std::vector<AudioMixerGroup*> made;
        std::string error;
        LogCapture quiet;
        EXPECT_EQ(BuildAudioMixerFromDescription(file, local, "Case", c.json, made, error), nullptr) << c.json;
        EXPECT_EQ(error, c.error) << c.json;
        file.DestroyObjects();
    }
}

// The encoder loses detail, so the decoded wave is compared by its signal to noise ratio and not
// sample by sample. Format, size, length and repeatability are checked exactly or against a limit.
TEST(AudioAssets, AVorbisSoundIsACompressedClipWhoseBankEntryDecodesToTheSynthesisedWave)
{
    AudioAssetClasses();
    SerializedFileBuilder file("soundvorbis.assets");
    SoundBankBuilder bank;
    std::string error;
    // The same text goes to the clip builder and to SynthesiseSound, so the wave compared below is
    // the one the encoder was given.
    const char* description = R"({"frequency": 440, "duration": 0.5, "rate": 48000, "channels": 2, "amplitude": 0.5, "codec": "vorbis"})";
    AudioClip* clip = BuildAudioClipFromDescription(file, 1, "Tone", description, bank, error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->GetCompressionFormat(), int(kAudioCompressionVorbis));
    ASSERT_EQ(bank.sounds.size(), 1u);
    EXPECT_EQ(bank.sounds[0].second.first, int(audiokit::kSoundTypeOggVorbis));
    const std::vector<uint8_t>& ogg = bank.sounds[0].second.second;
    // The size is checked first since the next line reads four bytes. Every Ogg page starts with
    // "OggS".
    ASSERT_GE(ogg.size(), 4u);
    EXPECT_EQ(std::string(ogg.begin(), ogg.begin() + 4), "OggS");
    std::vector<float> wave, decoded;
    int channels = 0, rate = 0;
    ASSERT_TRUE(SynthesiseSound(description, wave, channels, rate, error)) << error;
    // The wave has 0.5 * 48000 * 2 = 48000 samples, or 96000 bytes as 16-bit PCM, so the stream
    // has to stay below 24000 bytes.
    EXPECT_LT(ogg.size(), wave.size() * 2 / 4) << "well under the 16-bit PCM size";
    int decodedChannels = 0, decodedRate = 0;
    ASSERT_EQ(audiokit::DecodeVorbis(ogg.data(), ogg.size(), decoded, decodedChannels, decodedRate), audiokit::kOk);
    EXPECT_EQ(decodedChannels, 2);
    EXPECT_EQ(decodedRate, 48000);
    // Vorbis works in blocks, so padding of the last one must not show up as extra frames. The
    // equal sizes also keep decoded[i] in range in the loop below.
    ASSERT_EQ(decoded.size(), wave.size()) << "every frame, no more";
    double signal = 0, noise = 0;
    for (size_t i = 0; i < wave.size(); ++i)
    {
        signal += double(wave[i]) * wave[i];
        noise += double(decoded[i] - wave[i]) * (decoded[i] - wave[i]);
    }
    // 30 dB means the error has less than a thousandth of the signal's power. This catches a shift
    // in time too: one frame late at 440 Hz and 48000 Hz would already bring the ratio down to
    // about 25 dB.
    EXPECT_GT(10 * std::log10(signal / noise), 30.0) << "signal to noise in dB";
    // The same sound encodes to the same bytes (builds are reproducible).
    SoundBankBuilder again;
    // The clip gets another number and a new bank, and its bytes must still be equal. Anything
    // that varies between runs, such as a random Ogg stream serial number, would fail here.
    ASSERT_NE(BuildAudioClipFromDescription(file, 2, "Tone", description, again, error), nullptr) << error;
    EXPECT_EQ(again.sounds[0].second.second, ogg);
    std::vector<uint8_t> refused;
    // Three channels and a quality that is not a number are both refused, and the output must stay
    // empty, so a caller never finds half a stream there.
    EXPECT_EQ(audiokit::EncodeVorbis(wave, 3, 48000, 0.5f, refused), audiokit::kErrInvalidParam);
    EXPECT_EQ(audiokit::EncodeVorbis(wave, 2, 48000, std::nanf(""), refused), audiokit::kErrInvalidParam);
    EXPECT_TRUE(refused.empty());
    file.DestroyObjects();
}

// The accepted routes form a chain: Deep plays into Inner, Inner into Main, and Main to the
// device. The refused requests then try to break or close that chain, and the last part checks the
// form of the path itself.
TEST(AudioAssets, AMixerPlaysIntoTheGroupItsOutputNamesAndABrokenOrCircularOutputIsRefused)
{
    AudioAssetClasses();
    SerializedFileBuilder file("mixerroutes.assets");
    int64_t local = 1;
    std::map<std::string, AudioMixerGroup*> groups;
    std::vector<AudioMixer*> mixers;
    std::vector<std::string> outputs;
    const char* const names[] = {"Main", "Inner", "Deep"};
    // Runs parallel to names. An empty route means the description gets no output field at all.
    const char* const routes[] = {"", "Assets/Resources/Audio/Main.mixer.json/Music", "Assets/Resources/Audio/Inner.mixer.json/Master"};
    for (int i = 0; i < 3; ++i)
    {
        // The closing brace is left off on purpose: the next line adds it, with the output field
        // before it when there is a route.
        std::string json = R"({"groups": [{"name": "Master"}, {"name": "Music", "parent": "Master"}], "snapshots": [{"name": "Normal"}])";
        json += *routes[i] ? std::string(R"(, "output": ")") + routes[i] + "\"}" : std::string("}");
        std::vector<AudioMixerGroup*> made;
        std::string error, output;
        // Building only hands back the path it read. The link is made later by RouteMixerOutputs,
        // when the groups of all the mixers exist and can be looked up, so the order in which the
        // mixers are built does not matter.
        AudioMixer* mixer = BuildAudioMixerFromDescription(file, local, names[i], json, made, error, &output);
        ASSERT_NE(mixer, nullptr) << error;
        EXPECT_EQ(output, routes[i]);
        for (AudioMixerGroup* group : made)
            groups[std::string("Assets/Resources/Audio/") + names[i] + ".mixer.json/" + group->GetName()] = group;
        mixers.push_back(mixer);
    }
    // Uses find() and not operator[], which would add a null group for every unknown path. The
    // null result is how RouteMixerOutputs learns that a path names no group.
    const auto find = [&groups](const std::string& path) -> AudioMixerGroup* {
        auto it = groups.find(path);
        return it == groups.end() ? nullptr : it->second;
    };
    std::string error;
    // Each request holds the mixer, the path of the group it plays into, and the name that opens
    // its error message. Main has no output and so needs no request.
    ASSERT_TRUE(RouteMixerOutputs({{mixers[1], routes[1], "Inner.mixer.json"}, {mixers[2], routes[2], "Deep.mixer.json"}}, find, error)) << error;
    EXPECT_EQ(static_cast<AudioMixerGroup*>(mixers[2]->m_OutputGroup), groups[routes[2]]);
    EXPECT_EQ(static_cast<AudioMixerGroup*>(mixers[1]->m_OutputGroup), groups[routes[1]]);
    EXPECT_TRUE(mixers[0]->m_OutputGroup.IsNull()) << "no output: the device";
    struct Case
    {
        std::vector<MixerOutputRequest> requests;
        std::string error;
    };
    // The first path names a group Main does not have. The second would close the loop Main, Deep,
    // Inner, Main, so it can only be found by following the links already made. The third is the
    // shortest loop, a mixer that plays into its own group.
    const Case cases[] = {
        {{{mixers[1], "Assets/Resources/Audio/Main.mixer.json/Voices", "Inner.mixer.json"}},
         "Inner.mixer.json: field output: no mixer group Assets/Resources/Audio/Main.mixer.json/Voices"},
        {{{mixers[0], "Assets/Resources/Audio/Deep.mixer.json/Music", "Main.mixer.json"}},
         "Main.mixer.json: field output: Assets/Resources/Audio/Deep.mixer.json/Music plays back into this mixer"},
        {{{mixers[0], "Assets/Resources/Audio/Main.mixer.json/Music", "Main.mixer.json"}},
         "Main.mixer.json: field output: Assets/Resources/Audio/Main.mixer.json/Music plays back into this mixer"},
    };
    for (const Case& c : cases)
    {
        // Main starts each case without an output, so a link from an earlier case cannot cause the
        // refusal. Inner and Deep are left alone, since the second case needs their links to find
        // the loop.
        mixers[0]->m_OutputGroup = nullptr;
        std::string why;
        EXPECT_FALSE(RouteMixerOutputs(c.requests, find, why));
        EXPECT_EQ(why, c.error);
    }
    // A value that is not text, a path that does not start at Assets/Resources/, and a path with
    // an empty group name all give the same error, which shows the expected form.
    for (const char* bad : {R"("output": 3)", R"("output": "Audio/Main.mixer.json/Music")", R"("output": "Assets/Resources/Audio/Main.mixer.json/")"})
    {
        const std::string json = std::string(R"({"groups": [{"name": "Master"}], "snapshots": [{"name": "Normal"}], )") + bad + "}";
        std::vector<AudioMixerGroup*> made;
        std::string why, output;
        EXPECT_EQ(BuildAudioMixerFromDescription(file, local, "Bad", json, made, why, &output), nullptr) << bad;
        EXPECT_EQ(why, "field output: a mixer group, as \"Assets/Resources/<mixer>.mixer.json/<group>\"") << bad;
    }
    // All the mixers share this one file and point at each other's groups, so their objects are
    // destroyed together and only after the last check.
    file.DestroyObjects();
}
